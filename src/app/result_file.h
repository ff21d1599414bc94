#pragma once
// The result file of an S-matrix run: text lines ended by CR LF, in two layouts.
//
// Normal layout (one line per molecular structure, one column per substructure):
//   Number of substructures=     2            size lines, with OptHeader; counts right-aligned
//   Number of molecular structures=     3     in 6 characters (more when longer)
//   0,1,2                                     with OptSubstructureIds: the substructure
//                                             identifiers, led by the corner cell "0" and the
//                                             separator when OptStructureIds is also set
//        1,1,0                                per molecular structure: with OptStructureIds its
//                                             identifier right-aligned in 6 and the separator,
//                                             then the values joined by the value delimiter
// Transposed layout (direct output, one line per substructure): the size lines; in batch mode
// the line "Matrix is too large: Output file containes transposed matrix."; with OptStructureIds
// the molecular structure identifiers (corner cell with OptSubstructureIds); per substructure its
// identifier without padding and the separator (OptSubstructureIds), then the values.

#include <cstdint>
#include <string>
#include <vector>

#include "app/bit_vector.h"
#include "app/result_options.h"
#include "chem/files.h"

namespace kelsor {

class TDataset;

/// The text of the batch-mode line that announces the transposed layout.
inline constexpr const char* TransposedNotice =
    "Matrix is too large: Output file containes transposed matrix.";

/// A text file whose lines end with CR LF, written under a temporary name in the folder of Path
/// and renamed onto Path by Close only when everything was written: until then an earlier file of
/// that name stays as it was, and a run that fails or is killed never leaves a part of a result.
/// Remembers whether every write went through.
class TResultFile {
 public:
  /// Creates the temporary file for Path; false when that is impossible (the folder cannot take
  /// a new file, or an existing Path may not be written).
  bool Create(const std::string& path);
  void Write(const std::string& text) { Write(text.data(), text.size()); }
  void Write(const char* data, std::size_t size);
  void EndLine() { Write("\r\n"); }
  void WriteLine(const std::string& text) { Write(text); EndLine(); }
  /// Writes what is left and renames the file onto Path; true when it was created and everything
  /// was written and renamed. Otherwise the temporary file is removed and Path is as it was.
  bool Close();
  /// Removes the temporary file: a failed run leaves nothing that could pass for a result, and
  /// an earlier file of that name as it was.
  void Discard();
  const std::string& Path() const { return path_; }
  /// Why Create or Close failed.
  const std::string& Error() const { return file_.Error(); }

 private:
  static constexpr std::size_t BufferSize = std::size_t{1} << 20;
  /// Pieces from this size on are not copied into the buffer but written as they are.
  static constexpr std::size_t DirectSize = std::size_t{1} << 16;
  void Flush();
  std::string buffer_;  ///< large writes: a matrix of a million lines goes out in few system calls
  TReplacementFile file_;
  std::string path_;
  bool open_ = false;
  bool failed_ = false;
};

/// "Number of substructures=" and "Number of molecular structures=" with their counts.
void WriteSizeLines(TResultFile& file, std::int32_t substructures, std::int32_t molecules);

/// The identifiers of all entries of Set in set order.
std::vector<std::int32_t> CollectIdents(const TDataset& set);

/// An identifier line: optionally the corner cell "0" and Separator, then the identifiers in
/// decimal without padding, Separator between two of them and nothing after the last.
std::string IdentifierLine(const std::vector<std::int32_t>& idents, bool corner,
                           const std::string& separator);

/// Writes the normal layout after the search (without the size lines): the substructure
/// identifier line when asked for, then one line per molecular structure with the values of the
/// first Completed substructures (row k of Matrix, bit j for molecular structure j).
/// MoleculeIdents, when given, holds what fetching every molecular structure would give (its
/// identifier, one per entry), which then spares the fetches; its lines are then formatted on
/// Threads threads.
void WriteNormalMatrix(TResultFile& file, const TDataset& substructures, const TDataset& molecules,
                       const std::vector<TBitVector>& matrix, std::int32_t completed,
                       TResultOptions options, const std::vector<std::int32_t>* moleculeIdents = nullptr,
                       int threads = 1);

}  // namespace kelsor
