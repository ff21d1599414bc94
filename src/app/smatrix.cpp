#include "app/smatrix.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <new>
#include <stdexcept>
#include <vector>

#include "app/bit_text.h"
#include "app/bit_vector.h"
#include "app/result_file.h"
#include "app/smatrix_engine.h"
#include "chem/scanning.h"
#include "search/substructure.h"
#include "structure/dataset.h"

namespace kelsor {
namespace {

static_assert(SearchOptionsOf(OptIdentity) == SearchExactDegree);

constexpr std::int32_t MillisecondsPerDay = 86400000;
/// Substructures searched in one pass over the molecular structures: as many as the search
/// looks at together in one target (TPlanGroup::Width).
constexpr std::int32_t QueriesPerPass = 16;

/// Allocates one row per substructure with one bit per molecular structure; an empty matrix
/// when that is not possible (or larger than allowed): the run then writes directly.
bool AllocateBitMatrix(std::vector<TBitVector>& matrix, std::int32_t n, std::int32_t m,
                       std::uint64_t byteLimit) {
  try {
    const std::uint64_t bytes = static_cast<std::uint64_t>(n) * TBitVector::BytesFor(m);
    if (bytes > byteLimit) throw std::bad_alloc();
    matrix.reserve(static_cast<std::size_t>(n));
    for (std::int32_t k = 0; k < n; ++k) matrix.emplace_back(m);
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  std::vector<TBitVector>().swap(matrix);
  return false;
}

/// Loads a substructure into the query object and prepares it once for all molecular structures.
/// Answers whether any query atom carries a hydrogen count.
bool PrepareQuery(const TStructure& substructure, TSubStructure& query, TResultOptions options) {
  query.Assign(substructure);
  // OptIdentity lands on SearchExactDegree, which also keeps the query's hydrogens unfolded.
  query.SearchOptions = SearchOptionsOf(options);
  query.PrepareQuery();
  for (int i = 1; i <= query.AtomCount; ++i)
    if (query.Atom(i).HCount() != 0) return true;
  return false;
}

/// Counts a database entry whose structure could not be read: it takes part as an empty structure,
/// which must not go unnoticed.
void NoteUnreadableEntry(const TEntry& entry, TSMatrixResult& result) {
  if (!entry.Unreadable()) return;
  if (result.UnreadableEntries++ == 0) result.FirstUnreadableEntry = entry.Error;
}

}  // namespace

std::string UnreadableEntriesText(const TSMatrixResult& result) {
  if (result.UnreadableEntries == 0) return "";
  return IntToText(result.UnreadableEntries, 0) +
         " database entries could not be read and were searched as empty structures.\r" +
         result.FirstUnreadableEntry;
}

bool SearchPair(TSubStructure& query, TStructure& target, bool queryHasHydrogens, TResultOptions options) {
  if (!(options & OptIdentity)) {
    if (queryHasHydrogens) target.ComputeHydrogens(255);
    target.FoldHydrogens(false);
  }
  query.ClearMatchList();
  return query.Matches(target.Atoms, target.AtomCount);
}

std::string CancelledSearchText(const std::string& fileName, TResultOptions options, std::int32_t substructures,
                                std::int32_t completed, bool directOutput, bool partialMatrixWritten) {
  std::string text = "The search was cancelled after " + IntToText(completed, 0) + " of " +
                     IntToText(substructures, 0) + " substructures.\rThe result file " + fileName + " holds ";
  const bool header = (options & OptHeader) != 0;
  if (directOutput) {
    text += std::string(header ? "the size lines and " : "") + "the lines of the substructures searched";
    if (completed < substructures) text += "; the last line ends where the search stopped";
  } else if (partialMatrixWritten) {
    text += "the matrix of the first " + IntToText(completed, 0) + " substructures";
  } else {
    text += header ? "only the size lines; no answer was written" : "nothing; no answer was written";
  }
  return text + ".";
}

int SMatrixPercentage(std::int32_t k, std::int32_t n) {
  if (n <= 0) return 100;
  return static_cast<int>((static_cast<std::int64_t>(k) * 200 + n) / (2 * static_cast<std::int64_t>(n)));
}

std::int32_t ElapsedMilliseconds(std::int32_t start, std::int32_t end) {
  std::int32_t elapsed = end - start;
  if (elapsed < -100) elapsed += MillisecondsPerDay;
  return elapsed;
}

std::string SearchTimeText(std::int32_t elapsedMs, char decimalSeparator) {
  std::string seconds = elapsedMs < 0 ? "-" : "";
  const std::int32_t magnitude = std::abs(elapsedMs);
  seconds += std::to_string(magnitude / 1000);
  std::string fraction = std::to_string(1000 + magnitude % 1000).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) seconds += decimalSeparator + fraction;
  if (seconds == "-0") seconds = "0";
  return "Search time:" + seconds + " s.";
}

TSMatrixResult ComputeSMatrix(const TDataset& subSet, const TDataset& molSet, const std::string& fileName,
                              TResultOptions options, const TSMatrixEnvironment& environment) {
  TRunReporter& reporter = *environment.Reporter;
  const std::int32_t n = subSet.Count();
  const std::int32_t m = molSet.Count();
  TSMatrixResult result;

  TResultFile file;
  if (!file.Create(fileName)) {
    reporter.Fail("Cannot create the result file " + fileName + ".");
    result.Outcome = TSMatrixOutcome::ResultFileFailed;
    return result;
  }

  try {
    if (options & OptHeader) WriteSizeLines(file, n, m);
    const TBitText values(ValueDelimiter(options));
    const std::string separator = IdSeparator(options);

    TMolecularBlock molecules;
    bool loaded = false;
    bool loadComplete = false;
    const int threads = SMatrixThreadCount(environment.Threads);
    reporter.OpenProgress("Substructure Search");

    bool goOn = true;
    std::vector<TBitVector> matrix;
    const bool direct = !AllocateBitMatrix(matrix, n, m, environment.MatrixByteLimit);
    if (direct) {
      if (const std::string notice = reporter.ResultNotice(TransposedNotice); !notice.empty()) file.WriteLine(notice);
      if (options & OptStructureIds)
        file.WriteLine(IdentifierLine(CollectIdents(molSet), (options & OptSubstructureIds) != 0, separator));
    }
    result.DirectOutput = direct;

    const std::int32_t start = MillisecondsToday();
    std::int32_t number = 0;  // the 1-based number of the substructure being searched

    // Substructure K's turn: its identifier (direct output), the progress and the question
    // whether to go on (the stop file in batch mode).
    auto announce = [&](std::int32_t k, const TEntry& entry) {
      number = k + 1;
      NoteUnreadableEntry(entry, result);
      if (direct && (options & OptSubstructureIds)) file.Write(IntToText(entry.Ident, 0) + separator);
      const int percent = SMatrixPercentage(number, n);
      goOn = reporter.ReportPercent(percent);
      reporter.SetProgressTitle("Now searching:");
      reporter.SetProgressItem(IntToText(entry.Ident, 0));
      reporter.SetProgressGeneral("Already done:" + IntToText(percent, 4) + " %");
      result.Started = number;
    };
    // The first Complete answers of substructure K's row.
    auto store = [&](std::int32_t k, const TRowBits& hits, std::int32_t complete) {
      if (direct) {
        std::string line(values.Length(static_cast<std::size_t>(complete)) + TBitText::Slack, '\0');
        line.resize(static_cast<std::size_t>(values.PutRow(line.data(), hits.data(), static_cast<std::size_t>(complete)) -
                                             line.data()));
        file.Write(line);
        return;
      }
      matrix[static_cast<std::size_t>(k)].SetBits(hits.data(), complete);
    };

    // The substructures are searched in groups, each group in one pass over the block. The first
    // of a group is announced before the pass, the others after it, in order: a stop seen at one
    // of them leaves what it would have left had each substructure been searched on its own.
    std::vector<TSubStructure> queries(QueriesPerPass);
    std::vector<TRowBits> hits(QueriesPerPass);
    std::vector<TEntry> entries;
    std::vector<TRowQuery> rows;
    for (std::int32_t k = 0; k < n && goOn; k += static_cast<std::int32_t>(entries.size())) {
      entries.clear();
      entries.push_back(subSet.Read(k, PartStructure));
      for (std::int32_t i = k + 1; i < std::min(n, k + QueriesPerPass); ++i) {
        // An entry that cannot be read ends the group; it fails again when its turn comes.
        try {
          entries.push_back(subSet.Read(i, PartStructure));
        } catch (...) {
          break;
        }
      }
      std::vector<bool> hasHydrogens;
      for (std::size_t i = 0; i < entries.size(); ++i)
        hasHydrogens.push_back(PrepareQuery(entries[i].Structure, queries[i], options));

      announce(k, entries.front());
      if (goOn && !loaded) {
        loaded = true;
        goOn = molecules.Load(molSet, options, threads, reporter);
        loadComplete = goOn;
        // Each molecular structure is counted once; a set searched against itself is counted above.
        if (&molSet != &subSet && molecules.UnreadableEntries() > 0) {
          if (result.UnreadableEntries == 0) result.FirstUnreadableEntry = molecules.FirstUnreadableEntry();
          result.UnreadableEntries += molecules.UnreadableEntries();
        }
      }
      if (goOn) {
        rows.clear();
        for (std::size_t i = 0; i < entries.size(); ++i)
          rows.push_back({&queries[i], molecules.Form(hasHydrogens[i], threads), &hits[i]});
        const std::int32_t complete = ComputeRows(rows, molecules.Count(), threads, reporter, goOn);
        store(k, hits[0], complete);
      }
      if (direct) file.EndLine();
      for (std::size_t i = 1; i < entries.size() && goOn; ++i) {
        const auto current = k + static_cast<std::int32_t>(i);
        announce(current, entries[i]);
        if (goOn) {
          // Cancel pressed while this substructure was announced ends its row at the row's first
          // question, as it would have searched alone.
          std::int32_t complete = molecules.Count();
          if (complete > 0 && !reporter.KeepGoing()) {
            goOn = false;
            complete = AnswersBeforeFirstQuestion(complete, threads);
          }
          store(current, hits[i], complete);
        }
        if (direct) file.EndLine();
      }
    }

    if (!direct && (goOn || reporter.KeepsPartialResult())) {
      const std::int32_t completed = goOn ? n : number - 1;
      reporter.SetProgressTitle("Search complete.");
      reporter.SetProgressItem(" ");
      reporter.SetProgressGeneral("Writing matrix to file.");
      reporter.DisableCancel();
      WriteNormalMatrix(file, subSet, molSet, matrix, completed, options,
                        loadComplete ? &molecules.Idents() : nullptr, threads);
    }
    // The caller may keep the answers (a complete run in the normal layout only).
    std::vector<TBitVector>* keptMatrix = !direct && goOn ? environment.KeepMatrix : nullptr;
    if (keptMatrix == nullptr) std::vector<TBitVector>().swap(matrix);

    if (!file.Close()) {
      file.Discard();
      reporter.CloseProgress();
      reporter.Fail("Cannot write the result file " + fileName + ".");
      result.Outcome = TSMatrixOutcome::ResultFileFailed;
      return result;
    }

    result.ElapsedMs = ElapsedMilliseconds(start, MillisecondsToday());
    result.TimeText = SearchTimeText(result.ElapsedMs, environment.DecimalSeparator);
    result.Outcome = goOn ? TSMatrixOutcome::Complete : TSMatrixOutcome::Cancelled;
    reporter.CloseProgress();
    if (goOn) {
      reporter.Inform(result.TimeText, "Search complete");
    } else {
      const bool partialMatrix = !direct && reporter.KeepsPartialResult();
      reporter.Inform(CancelledSearchText(fileName, options, n, number - 1, direct, partialMatrix) + '\r' +
                          result.TimeText,
                      "Search canceled");
    }
    if (keptMatrix != nullptr) *keptMatrix = std::move(matrix);
    if (result.UnreadableEntries > 0) reporter.Warn(UnreadableEntriesText(result));
    return result;
  } catch (...) {
    // A run that failed half-way leaves no file that could be taken for its result.
    reporter.CloseProgress();
    file.Discard();
    throw;
  }
}

}  // namespace kelsor
