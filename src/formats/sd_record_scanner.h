#pragma once
// The records of a Molfile or SD file found where they stand in the file's blocks: the thread
// that reads the file only finds where each record ends and copies its bytes at once; its lines
// are made from them later, on the thread that reads the record.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chem/gzip_input.h"
#include "formats/sd_records.h"

namespace kelsor {

/// The bytes of one record as they stand in its file, and where each of its lines lies in them.
struct TMolfileRecordBytes {
  struct TLine {
    std::uint32_t Start;   ///< in Text
    std::uint32_t Length;  ///< without the line end and the CRs before it
  };
  std::string Text;
  std::vector<TLine> Lines;
  std::int32_t RecordNumber = 0;  ///< 1-based, in its file
  std::int64_t FirstLine = 0;     ///< line number of the record's first line
  bool ReadFailed = false;        ///< the file could not be read beyond this record
  bool TooLarge = false;          ///< Lines holds only the first lines of a record beyond MaxRecordBytes
};

/// Takes the records of a Molfile or SD file one after the other by the rules of
/// TSdRecordCollector, from the lines of a structure file input read in place (LineAt).
class TSdRecordScanner {
 public:
  explicit TSdRecordScanner(TStructureFileInput& input) : input_(input) {}
  /// Takes the next record into Record; false when nothing but blank lines is left.
  bool Collect(TMolfileRecordBytes& record);
  /// Records collected so far.
  std::int32_t RecordCount() const { return recordNumber_; }

 private:
  bool LineAt(std::int64_t offset, std::string_view& line, std::int64_t& next);
  /// After "M  END": data items or "$$$$" follow (blank lines looked through), not a next header.
  bool TrailerFollows();

  TStructureFileInput& input_;
  std::int64_t offset_ = 0;      ///< where the next line begins in the file's text
  std::int64_t lineNumber_ = 0;  ///< lines taken
  std::int32_t recordNumber_ = 0;
};

/// The lines of Bytes in Record, as TSdRecordCollector gives them.
void UnpackRecordLines(const TMolfileRecordBytes& bytes, TMolfileRecordText& record);

}  // namespace kelsor
