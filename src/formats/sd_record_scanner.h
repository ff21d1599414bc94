#pragma once
// The records of a Molfile or SD file found where they stand in the file's blocks: the thread
// that reads the file only finds where each record and its lines end, and copies the record's
// bytes at once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chem/gzip_input.h"
#include "formats/sd_records.h"

namespace kelsor {

/// Takes the records of a Molfile or SD file one after the other by the rules of
/// TSdRecordCollector, from the lines of a structure file input read in place (LineAt).
class TSdRecordScanner {
 public:
  explicit TSdRecordScanner(TStructureFileInput& input) : input_(input) {}
  /// Takes the next record into Record; false when nothing but blank lines is left.
  bool Collect(TMolfileRecordText& record);
  /// Records collected so far.
  std::int32_t RecordCount() const { return recordNumber_; }

 private:
  /// The line at Offset, LineNumber in the file; see TStructureFileInput::LineAt.
  bool LineAt(std::int64_t offset, std::int64_t lineNumber, std::string_view& line, std::int64_t& next);
  /// After "M  END": data items or "$$$$" follow (blank lines looked through), not a next header.
  bool TrailerFollows();

  TStructureFileInput& input_;
  std::int64_t offset_ = 0;      ///< where the next line begins in the file's text
  std::int64_t lineNumber_ = 0;  ///< lines taken
  std::int32_t recordNumber_ = 0;
};

}  // namespace kelsor
