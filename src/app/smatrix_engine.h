#pragma once
// The work of an S-matrix run: every molecular structure decoded and readied once per run, in a
// packed block, and the rows of answers of a group of substructures computed over them in one pass,
// split over threads.

#include <cstdint>
#include <span>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/task_arena.h>

#include "app/result_options.h"
#include "search/match_screen.h"
#include "structure/compact_target.h"
#include "structure/structure.h"

namespace kelsor {

class TDataset;
class TStructureDatabase;
class TRunReporter;
class TSubStructure;

/// The most threads a run uses: four per hardware thread.
int MaxThreadCount();

/// The number of threads a run uses: Requested when above 0, else the environment variable
/// KELSOR_THREADS when it holds a whole number above 0, else the hardware threads; at least 1
/// and at most MaxThreadCount().
int SMatrixThreadCount(int requested);

/// Runs Work on the calling thread inside a task arena of Threads threads (the calling thread one
/// of them): the parallel loops in it use at most that many threads, and as many as that when
/// there are fewer hardware threads.
template <class Work>
void RunOnThreads(int threads, Work&& work) {
  const tbb::global_control allow(tbb::global_control::max_allowed_parallelism,
                                  static_cast<std::size_t>(threads < 1 ? 1 : threads));
  tbb::task_arena arena(threads < 1 ? 1 : threads);
  arena.execute(std::forward<Work>(work));
}

/// Allocates as std::allocator does, but leaves the elements a vector grows by (resize) as the
/// memory holds them, for types of plain bytes that are written right after: a block of a few
/// hundred megabytes is then not written twice, nor its pages faulted in by one thread.
template <class T>
struct TUnfilledAllocator : std::allocator<T> {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  template <class U>
  struct rebind {
    using other = TUnfilledAllocator<U>;
  };
  TUnfilledAllocator() = default;
  template <class U>
  TUnfilledAllocator(const TUnfilledAllocator<U>&) noexcept {}
  template <class U>
  void construct(U*) noexcept {}
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

/// A vector of the block: resize leaves the new elements unwritten.
template <class T>
using TBlockVector = std::vector<T, TUnfilledAllocator<T>>;

/// The molecular structures of a run as the pairs see them. Each structure is stored once, with
/// only its AtomCount atoms, in compact form (16 bytes per atom), as a query without hydrogen
/// counts needs it (explicit hydrogens folded into counts, or, with the identity check, as
/// stored). The few structures the compact form cannot hold exactly keep their atoms beside it,
/// and are searched on those. The form a query with hydrogen counts needs (hydrogens computed by
/// valence first) differs only in the counts: it shares the atoms, takes the computed counts kept
/// beside them (1 byte per atom), and has screens of its own, built from the first such query on.
/// Per structure besides: the screen of each form, a start offset (4 bytes) and the identifier.
class TMolecularBlock {
 public:
  /// Reads the entries of Set in order. Every LoadPoll entries it asks Reporter whether to go on
  /// (a desktop stays responsive); false when it was told to stop. With Threads above 1 the
  /// entries are read on that many threads, with the same block, faults and questions to
  /// Reporter (all asked on the calling thread) as one thread gives.
  bool Load(const TDataset& set, TResultOptions options, int threads, TRunReporter& reporter);

  /// Reads every entry of a database in full, through Read, as the entries of any other set are
  /// (the block is the same; the entries that hold an ordinary structure are otherwise decoded
  /// straight into compact form).
  void ReadEntriesInFull(bool inFull) { inFullOnly_ = inFull; }

  std::int32_t Count() const { return static_cast<std::int32_t>(start_.size()) - 1; }
  /// The identifier of each structure as its fetch gave it.
  const std::vector<std::int32_t>& Idents() const { return idents_; }
  /// Damaged database entries met while loading (searched as empty structures), and the first one.
  std::int32_t UnreadableEntries() const { return unreadable_; }
  const std::string& FirstUnreadableEntry() const { return firstUnreadable_; }

  /// The answer of one pair, as SearchPair gives it for the same query and structure. The form
  /// for a query with hydrogen counts shares the atoms of the other and gives each atom's
  /// computed count beside it (HCounts, one per atom; null in the form without).
  struct TForm {
    const TCompactAtom* Atoms;
    const std::uint32_t* Start;
    const TMatchScreen* Screens;
    const std::uint8_t* HCounts;
    const TMolecularBlock* Block;  ///< for the structures the compact form does not hold
  };
  /// The form for a query with (or without) hydrogen counts. The screens of the form with
  /// hydrogen counts are built on its first use, on Threads threads.
  TForm Form(bool queryHasHydrogens, int threads = 1);
  /// The atoms of structure J as readied, when the compact form does not hold it exactly.
  const TAtom* HeldApart(std::int32_t j) const;

  /// Structures readied on one thread before they join the block.
  struct TPart {
    std::vector<std::uint32_t> Sizes;
    TBlockVector<TCompactAtom> Atoms;
    TBlockVector<TMatchScreen> Screens;
    std::vector<std::int32_t> Apart;      ///< entries (relative to the part) held apart
    std::vector<TAtom> ApartAtoms;        ///< their atoms, one entry after the other
    TBlockVector<std::uint8_t> ComputedHCounts;
    std::vector<std::int32_t> Idents;
    std::vector<std::int32_t> Unreadable;  ///< entries (relative to the part) that could not be read
    std::vector<std::string> Errors;       ///< their texts
  };

 private:
  /// Database is Set when it is a database whose entries may be decoded straight, else null.
  bool LoadInParallel(const TDataset& set, const TStructureDatabase* database, int threads, TRunReporter& reporter);
  /// Room for Total structures, judged from the first Entries, which hold Atoms atoms.
  void Reserve(std::size_t atoms, std::int32_t entries, std::int32_t total);
  static std::size_t Expected(std::size_t atoms, std::int32_t entries, std::int32_t total);
  void GiveBackRoom();
  /// Takes over a part that holds every structure loaded.
  void Adopt(TPart&& whole);
  /// Counts Part's unreadable entries and takes over its structures held apart, for a part whose
  /// first entry is structure Base of the block.
  void JoinFaultsAndApart(const TPart& part, std::int32_t base);
  /// Copies Part into the block from structure Base and atom AtomBase on (the block holds room).
  void Place(const TPart& part, std::size_t base, std::size_t atomBase);

  bool identity_ = false;
  bool inFullOnly_ = false;
  TBlockVector<std::uint32_t> start_{0};
  TBlockVector<TCompactAtom> atoms_;
  TBlockVector<TMatchScreen> screens_;
  std::vector<std::int32_t> apart_;         ///< structures held apart, ascending
  std::vector<std::uint32_t> apartStart_;   ///< where each one's atoms begin in apartAtoms_
  std::vector<TAtom> apartAtoms_;
  TBlockVector<std::uint8_t> computedHCounts_;
  std::vector<std::int32_t> idents_;
  TBlockVector<TMatchScreen> screensH_;
  std::int32_t unreadable_ = 0;
  std::string firstUnreadable_;
};

/// The answers of one row: bit j (bit j mod 64 of word j div 64) for molecular structure j.
using TRowBits = std::vector<std::uint64_t>;

inline bool RowBit(const TRowBits& bits, std::int32_t j) {
  return (bits[static_cast<std::size_t>(j) / 64] >> (static_cast<unsigned>(j) % 64)) & 1;
}

/// One substructure of a group searched in one pass: the prepared query, the form of the block
/// it searches (with or without hydrogen counts) and its row of answers.
struct TRowQuery {
  TSubStructure* Query = nullptr;
  TMolecularBlock::TForm Form{};
  TRowBits* Hits = nullptr;
};

/// The rows of a group of prepared queries against structures 0..Count-1, in one pass over the
/// block: each structure is searched by every query of the group in turn, so it comes into the
/// cache once for the group. With one thread the calling thread asks Reporter whether to go on
/// after each structure; Threads above 1 split the rows into chunks of structures shared by the
/// threads of a task arena (each searching with its own copies of the queries), and the calling
/// thread asks after each chunk it computed. GoOn is false once it was told to stop. Answers the
/// number of leading structures whose answers are complete in every row of the group (Count
/// unless the run was stopped before the end).
std::int32_t ComputeRows(std::span<const TRowQuery> group, std::int32_t count, int threads, TRunReporter& reporter,
                         bool& goOn);

/// How many leading answers of a row of Count structures on Threads threads are complete when
/// the first question whether to go on, asked as ComputeRows asks it, is answered no.
std::int32_t AnswersBeforeFirstQuestion(std::int32_t count, int threads);

}  // namespace kelsor
