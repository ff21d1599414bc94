#pragma once
// The work of an S-matrix run: every molecular structure decoded and readied once per run, in a
// packed block, and one substructure's row of answers computed over them, split over threads.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "app/result_options.h"
#include "search/match_screen.h"
#include "structure/structure.h"

namespace kelsor {

class TDataset;
class TRunReporter;
class TSubStructure;

/// The most threads a run uses: four per hardware thread.
int MaxThreadCount();

/// The number of threads a run uses: Requested when above 0, else the environment variable
/// KELSOR_THREADS when it holds a whole number above 0, else the hardware threads; at least 1
/// and at most MaxThreadCount().
int SMatrixThreadCount(int requested);

/// The molecular structures of a run as the pairs see them. Each structure is stored once, with
/// only its AtomCount atoms, in the form a query without hydrogen counts needs (explicit
/// hydrogens folded into counts, or, with the identity check, as stored). The form a query with
/// hydrogen counts needs (hydrogens computed by valence first) differs only in the counts; it is
/// built from the first such query on. Per structure: its atoms (32 bytes each), the screen
/// counts of each form (24 bytes), a start offset (4 bytes) and the computed hydrogen counts
/// (1 byte per atom).
class TMolecularBlock {
 public:
  /// Reads the entries of Set in order. Every LoadPoll entries it asks Reporter whether to go on
  /// (a desktop stays responsive); false when it was told to stop. With Threads above 1 the
  /// entries are read on that many threads, with the same block, faults and questions to
  /// Reporter as one thread gives.
  bool Load(const TDataset& set, TResultOptions options, int threads, TRunReporter& reporter);

  std::int32_t Count() const { return static_cast<std::int32_t>(start_.size()) - 1; }
  /// The identifier of each structure as its fetch gave it.
  const std::vector<std::int32_t>& Idents() const { return idents_; }
  /// Damaged database entries met while loading (searched as empty structures), and the first one.
  std::int32_t UnreadableEntries() const { return unreadable_; }
  const std::string& FirstUnreadableEntry() const { return firstUnreadable_; }

  /// The answer of one pair, as SearchPair gives it for the same query and structure.
  struct TForm {
    const TAtom* Atoms;
    const std::uint32_t* Start;
    const TMatchScreen* Screens;
  };
  /// The form for a query with (or without) hydrogen counts.
  TForm Form(bool queryHasHydrogens);

  /// Structures readied on one thread before they join the block.
  struct TPart {
    std::vector<std::uint32_t> Sizes;
    std::vector<TAtom> Atoms;
    std::vector<TMatchScreen> Screens;
    std::vector<std::uint8_t> ComputedHCounts;
    std::vector<std::int32_t> Idents;
    std::vector<std::int32_t> Unreadable;  ///< entries (relative to the part) that could not be read
    std::vector<std::string> Errors;       ///< their texts
  };

 private:
  bool LoadInParallel(const TDataset& set, int threads, TRunReporter& reporter);
  void Append(TPart& part);

  bool identity_ = false;
  std::vector<std::uint32_t> start_{0};
  std::vector<TAtom> atoms_;
  std::vector<TMatchScreen> screens_;
  std::vector<std::uint8_t> computedHCounts_;
  std::vector<std::int32_t> idents_;
  std::vector<TAtom> atomsH_;
  std::vector<TMatchScreen> screensH_;
  std::int32_t unreadable_ = 0;
  std::string firstUnreadable_;
};

/// One row: the answers of the prepared Query against structures 0..Count-1 of Form, one byte
/// 0/1 each in Hits. Threads above 1 split the row into chunks taken in turn by worker threads
/// (each searching with its own copy of the prepared query) and the calling thread; the calling
/// thread asks Reporter whether to go on after each of its pairs (one thread) or chunks
/// (several); GoOn is false once it was told to stop. Answers the number of leading structures
/// whose answers are complete (Count unless the run was stopped before the row's end).
std::int32_t ComputeRow(TSubStructure& query, const TMolecularBlock::TForm& form, std::int32_t count, int threads,
                        TRunReporter& reporter, std::vector<std::uint8_t>& hits, bool& goOn);

}  // namespace kelsor
