#pragma once
// The S-matrix run: every substructure of one set against every molecular structure of another
// (or of the same) set, answers kept one bit per pair and written to the result file.

#include <cstdint>
#include <iosfwd>
#include <limits>
#include <string>
#include <vector>

#include "app/bit_vector.h"

#include "app/result_options.h"
#include "platform/run_reporter.h"

namespace kelsor {

class TDataset;
class TStructure;
class TSubStructure;

/// How a run talks to its surroundings.
struct TSMatrixEnvironment {
  /// Progress, Cancel or the stop file, messages (required).
  TRunReporter* Reporter = nullptr;
  /// The largest bit matrix, in bytes, the run may hold; a larger one is treated like an
  /// allocation failure and the answers go straight into the file in the transposed layout.
  std::uint64_t MatrixByteLimit = std::numeric_limits<std::uint64_t>::max();
  char DecimalSeparator = '.';      ///< of the search time text (the user's locale on a desktop)
  /// Threads that share each substructure's row; 0: the variable KELSOR_THREADS, else the
  /// hardware threads. The result does not depend on it.
  int Threads = 0;
  /// When given, a complete run in the normal layout leaves its answers here: one vector per
  /// substructure in set order, bit j for molecular structure j. Untouched otherwise.
  std::vector<TBitVector>* KeepMatrix = nullptr;
};

enum class TSMatrixOutcome {
  Complete,          ///< every pair was searched and the file written
  Cancelled,         ///< Cancel pressed in the progress window, or the stop file appeared
  ResultFileFailed,  ///< the result file could not be created or written; no file is left
};

struct TSMatrixResult {
  TSMatrixOutcome Outcome = TSMatrixOutcome::Complete;
  bool DirectOutput = false;     ///< the transposed layout was written during the search
  std::int32_t Started = 0;      ///< substructures whose search began (progress was reported)
  std::int32_t ElapsedMs = 0;
  std::string TimeText;          ///< "Search time:12.5 s."
  /// Database entries whose structure could not be read (damaged, or more atoms than a structure
  /// holds); they took part as empty structures. The first one's description.
  std::int32_t UnreadableEntries = 0;
  std::string FirstUnreadableEntry;
};

/// The warning about unreadable database entries, empty when there were none.
std::string UnreadableEntriesText(const TSMatrixResult& result);

/// Runs the S-matrix of SubSet against MolSet into FileName with the option word Options. Both
/// sets must exist (they may be the same set). The molecular structures are decoded once per run
/// (TMolecularBlock); each cell is the search of the query in that one readied molecular structure.
/// Raises whatever the sets raise on read errors; the result file is then removed.
TSMatrixResult ComputeSMatrix(const TDataset& subSet, const TDataset& molSet, const std::string& fileName,
                              TResultOptions options, const TSMatrixEnvironment& environment);

/// One cell of the S-matrix: readies the copied molecular structure Target as the options ask
/// (unless the identity check is on: hydrogen counts computed when the query carries any, then
/// explicit hydrogens folded) and answers whether the prepared Query occurs in it. The query's
/// match list (filled only with SearchAllMatches) holds the matches of this pair alone: nothing
/// reads it across pairs, and kept for a whole run it would grow with every pair and make each
/// new match search a longer list.
bool SearchPair(TSubStructure& query, TStructure& target, bool queryHasHydrogens, TResultOptions options);

/// What the box of a cancelled run says before the search time: how far the search came and what
/// the result file FileName holds (Completed substructures were searched completely).
std::string CancelledSearchText(const std::string& fileName, TResultOptions options, std::int32_t substructures,
                                std::int32_t completed, bool directOutput, bool partialMatrixWritten);

/// Percentage of substructure number K (1-based) of N, rounded half away from zero.
int SMatrixPercentage(std::int32_t k, std::int32_t n);

/// End minus Start in milliseconds of the day, corrected once when the clock passed midnight.
std::int32_t ElapsedMilliseconds(std::int32_t start, std::int32_t end);

/// "Search time:" + seconds (shortest text of at most 8 significant digits) + " s.".
std::string SearchTimeText(std::int32_t elapsedMs, char decimalSeparator);

}  // namespace kelsor
