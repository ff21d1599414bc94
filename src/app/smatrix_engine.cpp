#include "app/smatrix_engine.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/enumerable_thread_specific.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>

#include "app/lane_hits.h"
#include "database/compact_decoding.h"
#include "database/database.h"
#include "platform/run_reporter.h"
#include "search/plan_group.h"
#include "search/query_plan.h"
#include "search/substructure.h"
#include "structure/dataset.h"

namespace kelsor {
namespace {

/// Structures per chunk of a threaded row; the calling thread asks whether to go on after each of
/// its chunks. A multiple of 64, so that no two threads write one word of a row.
constexpr std::int32_t ChunkSize = 1024;
static_assert(ChunkSize % 64 == 0);
/// Entries loaded between two questions whether the run may go on.
constexpr std::int32_t LoadPoll = 4096;
/// Entries one thread decodes as one piece of a threaded load; LoadPoll is a multiple of it.
constexpr std::int32_t LoadPiece = 1024;
static_assert(LoadPoll % LoadPiece == 0);
static_assert(TLaneHits::Lanes == TPlanGroup::Width);

/// The answer of Plan (or, for a structure held apart, of Query) for structure J of Form.
bool Answer(const TQueryPlan& plan, TSubStructure& query, const TMolecularBlock::TForm& form, std::int32_t j) {
  const std::uint32_t start = form.Start[j];
  const auto count = static_cast<std::uint8_t>(form.Start[j + 1] - start);
  const TCompactTarget target{form.Atoms + start, count};
  if (!target.Exact()) {
    TAtom atoms[MaxAtoms]{};  // a neighbour past the count reads a blank atom, as in the structure itself
    std::copy_n(form.Block->HeldApart(j), count, atoms);
    if (form.HCounts != nullptr)
      for (int a = 0; a < count; ++a) atoms[a].SetHCount(form.HCounts[start + a]);
    // The match list holds the matches of one pair alone.
    query.ClearMatchList();
    return query.Matches(atoms, count);
  }
  if (form.HCounts == nullptr) return plan.Matches(target);
  TCompactAtom withHydrogens[MaxAtoms];
  for (int a = 0; a < count; ++a) {
    withHydrogens[a] = target.Atoms[a];
    withHydrogens[a].AtomFlags =
        static_cast<std::uint8_t>((target.Atoms[a].AtomFlags & ~HCountMask) | (form.HCounts[start + a] & HCountMask));
  }
  return plan.Matches(TCompactTarget{withHydrogens, count});
}

/// What the rows of a group search with, made once per group: per query its screen, its plan and
/// the search for the structures held apart, and the plans side by side, up to sixteen to a TPlanGroup.
struct TGroupSearch {
  std::span<const TRowQuery> Group;
  std::vector<TMatchScreen> Needs;
  std::vector<TReadyScreen::TNeed> ReadyNeeds;  ///< Needs laid out for TReadyScreen
  std::vector<const TMatchScreen*> Screens;  ///< per query, the screens of its form
  std::vector<std::uint64_t*> Hits;          ///< per query, the words of its row (sized before)
  std::vector<TQueryPlan> Plans;
  std::vector<TPlanGroup> PlanGroups;
  /// Every form of the group has the same atoms and computed hydrogen counts (the block's own
  /// forms do), so a structure is looked at once for all the group's plans.
  bool SharedAtoms = true;
  const std::uint8_t* HCounts = nullptr;
  /// Per TPlanGroup, the screens its queries are tested on: the form with and the form without
  /// hydrogen counts give at most two arrays, First for the lanes not in SecondLanes. Null First
  /// when the queries have more arrays than two.
  struct TGroupScreens {
    const TMatchScreen* First = nullptr;
    const TMatchScreen* Second = nullptr;
    unsigned SecondLanes = 0;
  };
  std::vector<TGroupScreens> GroupScreens;

  explicit TGroupSearch(std::span<const TRowQuery> group) : Group(group) {
    for (const TRowQuery& row : group) {
      Needs.push_back(QueryScreen(*row.Query));
      ReadyNeeds.push_back(TReadyScreen::Need(Needs.back()));
      Screens.push_back(row.Form.Screens);
      Hits.push_back(row.Hits->data());
      Plans.push_back(TQueryPlan::Compile(*row.Query));
      if (row.Form.HCounts != nullptr) HCounts = row.Form.HCounts;
    }
    for (const TRowQuery& row : group)
      SharedAtoms = SharedAtoms && row.Form.Atoms == group[0].Form.Atoms && row.Form.Start == group[0].Form.Start &&
                    (row.Form.HCounts == nullptr || row.Form.HCounts == HCounts);
    PlanGroups.reserve((group.size() + TPlanGroup::Width - 1) / TPlanGroup::Width);
    for (std::size_t first = 0; first < group.size(); first += TPlanGroup::Width) {
      const int count = static_cast<int>(std::min<std::size_t>(TPlanGroup::Width, group.size() - first));
      unsigned withHydrogens = 0;
      for (int q = 0; q < count; ++q)
        withHydrogens |= static_cast<unsigned>(group[first + static_cast<std::size_t>(q)].Form.HCounts != nullptr) << q;
      PlanGroups.emplace_back(Plans.data() + first, count, withHydrogens);
      TGroupScreens screens{Screens[first]};
      for (int q = 1; q < count && screens.First != nullptr; ++q) {
        const TMatchScreen* own = Screens[first + static_cast<std::size_t>(q)];
        if (own == screens.First) continue;
        if (screens.Second == nullptr) screens.Second = own;
        if (own == screens.Second)
          screens.SecondLanes |= 1u << q;
        else
          screens.First = nullptr;
      }
      GroupScreens.push_back(screens);
    }
  }
};

/// Sets the answer of structure J in the words of a row.
void SetHit(std::uint64_t* row, std::int32_t j) {
  row[static_cast<std::size_t>(j) / 64] |= std::uint64_t{1} << (static_cast<unsigned>(j) % 64);
}

/// The answers of structures First..Last-1 for every query of the group, structure by structure.
/// Queries[q] is the group's query q itself or a copy of it, for the structures held apart. After
/// each structure J, GoOn(J) says whether to go on; answers the structures whose answers are
/// complete.
template <class TGoOn>
std::int32_t ComputeRange(const TGroupSearch& search, TSubStructure* const* queries, std::int32_t first,
                          std::int32_t last, TGoOn&& goOn) {
  const std::span<const TRowQuery> group = search.Group;
  const std::size_t n = group.size();
  if (!search.SharedAtoms) {
    for (std::int32_t j = first; j < last; ++j) {
      for (std::size_t q = 0; q < n; ++q)
        if (MayMatch(search.Needs[q], search.Screens[q][j]) && Answer(search.Plans[q], *queries[q], group[q].Form, j))
          SetHit(search.Hits[q], j);
      if (!goOn(j)) return j + 1 - first;
    }
    return last - first;
  }
  const TMolecularBlock::TForm& shared = group[0].Form;
  // What each plan group's lanes test with, looked up once for the range.
  struct TLaneSet {
    const TPlanGroup* Plans;
    std::size_t Base;          ///< the group's first query
    unsigned All;              ///< a bit for each of its queries
    unsigned Searched;         ///< the lanes its plans search together
    const TReadyScreen::TNeed* ReadyNeeds;
    const TMatchScreen* Needs;
    const TMatchScreen* const* Screens;
    TGroupSearch::TGroupScreens GroupScreens;
    std::uint64_t* const* Hits;
    int Width;
  };
  std::vector<TLaneSet> laneSets;
  for (std::size_t base = 0; base < n; base += TPlanGroup::Width) {
    const std::size_t width = std::min<std::size_t>(TPlanGroup::Width, n - base);
    const TPlanGroup& plans = search.PlanGroups[base / TPlanGroup::Width];
    laneSets.push_back({&plans, base, (1u << width) - 1, plans.Searched(), search.ReadyNeeds.data() + base,
                        search.Needs.data() + base, search.Screens.data() + base, search.GroupScreens[base / TPlanGroup::Width],
                        search.Hits.data() + base, static_cast<int>(width)});
  }
  // The answers go into the rows 64 structures at a time (and when the loop ends).
  std::vector<TLaneHits> gathered(laneSets.size());
  const auto putGathered = [&](std::int32_t j) {
    for (std::size_t b = 0; b < laneSets.size(); ++b)
      gathered[b].Flush(laneSets[b].Hits, laneSets[b].Width, static_cast<std::size_t>(j) / 64);
  };
  const TLaneSet* const sets = laneSets.data();
  const std::size_t setCount = laneSets.size();
  const std::uint32_t* const starts = shared.Start;
  const TCompactAtom* const atoms = shared.Atoms;
  const std::uint8_t* const allHCounts = search.HCounts;
  for (std::int32_t j = first; j < last; ++j) {
    const std::uint32_t start = starts[j];
    const TCompactTarget target{atoms + start, static_cast<std::uint8_t>(starts[j + 1] - start)};
    // A regular target is searched by the plans of a group together; any other by each query alone.
    const bool together = target.Regular();
    const std::uint8_t* hCounts = allHCounts != nullptr ? allHCounts + start : nullptr;
    for (std::size_t b = 0; b < setCount; ++b) {
      const TLaneSet& set = sets[b];
      // The group's lookup first, as it rules out more than the screens for less; then the screens
      // of the plans it leaves and of the queries searched alone.
      const unsigned own = together ? set.Searched : 0;
      TPlanGroup::TLookup lookup;
      unsigned which = own != 0 ? set.Plans->Look(target, hCounts, own, lookup) : 0;
      which |= set.All & ~own;
      if (which == 0) continue;
      // A target's screen is readied once for all the lanes that test on it.
      const auto screenOut = [&](unsigned lanes, const TMatchScreen& have) {
        const TReadyScreen ready(have);
        unsigned kept = 0;
        for (unsigned left = lanes; left != 0; left &= left - 1) {
          const int q = std::countr_zero(left);
          kept |= static_cast<unsigned>(ready.Admits(set.ReadyNeeds[q])) << q;
        }
        which = (which & ~lanes) | kept;
      };
      if (set.GroupScreens.First != nullptr) {
        if (const unsigned lanes = which & ~set.GroupScreens.SecondLanes; lanes != 0)
          screenOut(lanes, set.GroupScreens.First[j]);
        if (const unsigned lanes = which & set.GroupScreens.SecondLanes; lanes != 0)
          screenOut(lanes, set.GroupScreens.Second[j]);
      } else {
        for (unsigned lanes = which; lanes != 0; lanes &= lanes - 1) {
          const int q = std::countr_zero(lanes);
          if (!MayMatch(set.Needs[q], set.Screens[q][j])) which &= ~(1u << q);
        }
      }
      if (which == 0) continue;
      const unsigned searched = which & own;
      unsigned hits = searched != 0 ? set.Plans->Search(target, lookup, searched) : 0;
      for (unsigned alone = which & ~own; alone != 0; alone &= alone - 1) {
        const std::size_t q = set.Base + static_cast<std::size_t>(std::countr_zero(alone));
        if (Answer(search.Plans[q], *queries[q], group[q].Form, j)) hits |= 1u << (q - set.Base);
      }
      if (hits != 0) gathered[b].Set(j, hits);
    }
    if (j % 64 == 63) putGathered(j);
    if (!goOn(j)) {
      putGathered(j);
      return j + 1 - first;
    }
  }
  if (last > first) putGathered(last - 1);
  return last - first;
}

/// Empties Part, keeping its buffers.
void Clear(TMolecularBlock::TPart& part) {
  part.Sizes.clear();
  part.Atoms.clear();
  part.Screens.clear();
  part.Apart.clear();
  part.ApartAtoms.clear();
  part.ComputedHCounts.clear();
  part.Idents.clear();
  part.Unreadable.clear();
  part.Errors.clear();
}

/// Reads and readies entry J of Set through Read and appends it to Part, which begins with entry
/// Base: the structure as the pairs see it, its screen and its computed hydrogen counts.
void DecodeInFull(const TDataset& set, bool identity, std::int32_t base, std::int32_t j, TMolecularBlock::TPart& part,
                  TStructure& withHydrogens) {
  TEntry entry = set.Read(j, PartStructure);
  if (entry.Unreadable()) {
    part.Unreadable.push_back(j - base);
    part.Errors.push_back(entry.Error);
  }
  part.Idents.push_back(entry.Ident);
  TStructure& work = entry.Structure;
  if (!identity) {
    withHydrogens.Assign(work);
    withHydrogens.ComputeHydrogens(255);
    withHydrogens.FoldHydrogens(false);
    work.FoldHydrogens(false);
    for (int i = 0; i < work.AtomCount; ++i)
      part.ComputedHCounts.push_back(static_cast<std::uint8_t>(withHydrogens.Atoms[i].HCount()));
  }
  const std::size_t before = part.Atoms.size();
  part.Atoms.resize(before + work.AtomCount);
  WriteCompactAtoms(work.Atoms, work.AtomCount, part.Atoms.data() + before);
  if (!TCompactTarget{part.Atoms.data() + before, work.AtomCount}.Exact()) {
    part.Apart.push_back(j - base);
    part.ApartAtoms.insert(part.ApartAtoms.end(), work.Atoms, work.Atoms + work.AtomCount);
  }
  part.Screens.push_back(TargetScreen(work.Atoms, work.AtomCount));
  part.Sizes.push_back(static_cast<std::uint32_t>(part.Atoms.size() - before));
}

/// Reads and readies entries Begin..End-1 of Set and appends them to Part, which begins with
/// entry Base. The entries of a database (Database, when Set is one) that hold an ordinary
/// structure go from their codes straight into compact form; every other entry, and every entry
/// of another set, is read in full.
void Decode(const TDataset& set, const TStructureDatabase* database, bool identity, std::int32_t base,
            std::int32_t begin, std::int32_t end, TMolecularBlock::TPart& part) {
  TStructure withHydrogens;
  // The screen is gathered as the codes are read, not from the atoms afterwards.
  TTargetScreenBuilder screen;
  // The atoms (and counts) go straight into room for every entry left at its largest (the
  // part's vectors leave what they grow by unwritten), cut back to those read at the end.
  std::size_t atoms = part.Atoms.size();
  const auto makeRoom = [&](std::int32_t entries) {
    const std::size_t room = atoms + static_cast<std::size_t>(entries) * MaxAtoms;
    part.Atoms.resize(room);
    if (!identity) part.ComputedHCounts.resize(room);
  };
  makeRoom(end - begin);
  for (std::int32_t j = begin; j < end; ++j) {
    std::span<const std::uint8_t> codes;
    std::int32_t ident = 0;
    int count = -1;
    if (database != nullptr && database->StructureCodes(j, codes, ident)) {
      count = DecodeCompactTarget(codes, part.Atoms.data() + atoms, identity ? nullptr : part.ComputedHCounts.data() + atoms,
                                  screen);
      if (count < 0) screen.Take();
    }
    if (count < 0) {
      // Read in full, appended where the atoms read so far end.
      part.Atoms.resize(atoms);
      if (!identity) part.ComputedHCounts.resize(atoms);
      DecodeInFull(set, identity, base, j, part, withHydrogens);
      atoms = part.Atoms.size();
      makeRoom(end - j - 1);
      continue;
    }
    atoms += static_cast<std::size_t>(count);
    part.Idents.push_back(ident);
    part.Screens.push_back(screen.Take());
    part.Sizes.push_back(static_cast<std::uint32_t>(count));
  }
  part.Atoms.resize(atoms);
  if (!identity) part.ComputedHCounts.resize(atoms);
}

}  // namespace

int MaxThreadCount() {
  const unsigned hardware = std::thread::hardware_concurrency();
  return static_cast<int>(std::min(hardware > 0 ? hardware : 1u, 1024u)) * 4;
}

int SMatrixThreadCount(int requested) {
  // More threads than a few per hardware thread only cost memory, and the system refuses to
  // start some thousands of them.
  if (requested > 0) return std::min(requested, MaxThreadCount());
  if (const char* text = std::getenv("KELSOR_THREADS"); text != nullptr && *text != '\0') {
    int value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error == std::errc() && stop == end && value > 0) return std::min(value, MaxThreadCount());
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? static_cast<int>(hardware) : 1;
}

bool TMolecularBlock::Load(const TDataset& set, TResultOptions options, int threads, TRunReporter& reporter) {
  identity_ = (options & OptIdentity) != 0;
  const auto* database = inFullOnly_ ? nullptr : dynamic_cast<const TStructureDatabase*>(&set);
  if (threads > 1 && set.Count() > LoadPoll) return LoadInParallel(set, database, threads, reporter);
  // One thread decodes straight into one part that becomes the block.
  const std::int32_t total = set.Count();
  TPart whole;
  for (std::int32_t first = 0; first < total; first += LoadPoll) {
    Decode(set, database, identity_, 0, first, std::min(total, first + LoadPoll), whole);
    if (first == 0) {
      // With room for the next entries at their largest, as Decode makes it.
      const auto expected = Expected(whole.Atoms.size(), static_cast<std::int32_t>(whole.Sizes.size()), total) +
                            static_cast<std::size_t>(LoadPoll) * MaxAtoms;
      whole.Atoms.reserve(expected);
      if (!identity_) whole.ComputedHCounts.reserve(expected);
      whole.Screens.reserve(static_cast<std::size_t>(total));
      whole.Idents.reserve(static_cast<std::size_t>(total));
      whole.Sizes.reserve(static_cast<std::size_t>(total));
    }
    if (first + LoadPoll <= total && !reporter.KeepGoing()) {
      Adopt(std::move(whole));
      return false;
    }
  }
  Adopt(std::move(whole));
  GiveBackRoom();
  return true;
}

void TMolecularBlock::Adopt(TPart&& whole) {
  JoinFaultsAndApart(whole, 0);
  start_.assign(1, 0);
  start_.reserve(whole.Sizes.size() + 1);
  for (const std::uint32_t size : whole.Sizes) start_.push_back(start_.back() + size);
  atoms_ = std::move(whole.Atoms);
  screens_ = std::move(whole.Screens);
  computedHCounts_ = std::move(whole.ComputedHCounts);
  idents_ = std::move(whole.Idents);
}

void TMolecularBlock::GiveBackRoom() {
  // Copying a block of a few hundred megabytes to give back a little room is not worth it.
  if (atoms_.capacity() - atoms_.size() > atoms_.size() / 8) atoms_.shrink_to_fit();
  if (computedHCounts_.capacity() - computedHCounts_.size() > computedHCounts_.size() / 8) computedHCounts_.shrink_to_fit();
}

void TMolecularBlock::JoinFaultsAndApart(const TPart& part, std::int32_t base) {
  for (std::size_t u = 0; u < part.Unreadable.size(); ++u)
    if (unreadable_++ == 0) firstUnreadable_ = part.Errors[u];
  std::size_t apartAt = 0;
  for (const std::int32_t e : part.Apart) {
    apart_.push_back(base + e);
    apartStart_.push_back(static_cast<std::uint32_t>(apartAtoms_.size() + apartAt));
    apartAt += part.Sizes[static_cast<std::size_t>(e)];
  }
  apartAtoms_.insert(apartAtoms_.end(), part.ApartAtoms.begin(), part.ApartAtoms.end());
}

void TMolecularBlock::Place(const TPart& part, std::size_t base, std::size_t atomBase) {
  std::uint32_t at = static_cast<std::uint32_t>(atomBase);
  for (std::size_t e = 0; e < part.Sizes.size(); ++e) {
    at += part.Sizes[e];
    start_[base + e + 1] = at;
  }
  std::copy(part.Atoms.begin(), part.Atoms.end(), atoms_.begin() + static_cast<std::ptrdiff_t>(atomBase));
  std::copy(part.Screens.begin(), part.Screens.end(), screens_.begin() + static_cast<std::ptrdiff_t>(base));
  std::copy(part.ComputedHCounts.begin(), part.ComputedHCounts.end(),
            computedHCounts_.begin() + static_cast<std::ptrdiff_t>(atomBase));
  std::copy(part.Idents.begin(), part.Idents.end(), idents_.begin() + static_cast<std::ptrdiff_t>(base));
}

std::size_t TMolecularBlock::Expected(std::size_t atoms, std::int32_t entries, std::int32_t total) {
  return static_cast<std::size_t>(static_cast<double>(atoms) / std::max(entries, 1) * total * 1.05) + 64;
}

void TMolecularBlock::Reserve(std::size_t atoms, std::int32_t entries, std::int32_t total) {
  // Room for the whole block, judged from the first entries, so that it is not copied (and its
  // pages faulted in again) as it grows.
  const std::size_t expected = Expected(atoms, entries, total);
  atoms_.reserve(expected);
  if (!identity_) computedHCounts_.reserve(expected);
  screens_.reserve(static_cast<std::size_t>(total));
  idents_.reserve(static_cast<std::size_t>(total));
  start_.reserve(static_cast<std::size_t>(total) + 1);
}

bool TMolecularBlock::LoadInParallel(const TDataset& set, const TStructureDatabase* database, int threads,
                                     TRunReporter& reporter) {
  // The entries go in rounds: the threads decode a round's pieces side by side; the calling
  // thread then works out where each piece goes in the block, in order, asking Reporter after
  // every LoadPoll entries as the entry by entry load does, and the threads copy the pieces into
  // place side by side. The pieces' buffers are kept from round to round.
  const std::int32_t total = set.Count();
  const std::int32_t pieceCount = (total + LoadPiece - 1) / LoadPiece;
  const std::int32_t perRound = std::min(pieceCount, threads * 4 * (LoadPoll / LoadPiece));
  std::vector<TPart> pieces(static_cast<std::size_t>(perRound));
  std::vector<std::size_t> atomBase(static_cast<std::size_t>(perRound));
  bool goOn = true;
  RunOnThreads(threads, [&] {
    for (std::int32_t first = 0; first < pieceCount && goOn; first += perRound) {
      const std::int32_t used = std::min(perRound, pieceCount - first);
      tbb::parallel_for(
          tbb::blocked_range<std::int32_t>(0, used, 1),
          [&](const tbb::blocked_range<std::int32_t>& range) {
            for (std::int32_t p = range.begin(); p != range.end(); ++p) {
              const std::int32_t begin = (first + p) * LoadPiece;
              TPart& piece = pieces[static_cast<std::size_t>(p)];
              Clear(piece);
              Decode(set, database, identity_, begin, begin, std::min(total, begin + LoadPiece), piece);
            }
          },
          tbb::simple_partitioner());
      if (first == 0) Reserve(pieces.front().Atoms.size(), static_cast<std::int32_t>(pieces.front().Sizes.size()), total);
      const std::size_t entryBase = idents_.size();
      std::size_t atoms = atoms_.size();
      std::int32_t taken = 0;
      while (taken < used) {
        const TPart& piece = pieces[static_cast<std::size_t>(taken)];
        JoinFaultsAndApart(piece, (first + taken) * LoadPiece);
        atomBase[static_cast<std::size_t>(taken)] = atoms;
        atoms += piece.Atoms.size();
        ++taken;
        const std::int32_t done = (first + taken) * LoadPiece;
        if (done % LoadPoll == 0 && done <= total && !reporter.KeepGoing()) {
          goOn = false;
          break;
        }
      }
      const std::size_t entries = std::min<std::size_t>(static_cast<std::size_t>(first + taken) * LoadPiece,
                                                        static_cast<std::size_t>(total));
      atoms_.resize(atoms);
      if (!identity_) computedHCounts_.resize(atoms);
      screens_.resize(entries);
      idents_.resize(entries);
      start_.resize(entries + 1);
      tbb::parallel_for(
          tbb::blocked_range<std::int32_t>(0, taken, 1),
          [&](const tbb::blocked_range<std::int32_t>& range) {
            for (std::int32_t p = range.begin(); p != range.end(); ++p)
              Place(pieces[static_cast<std::size_t>(p)], entryBase + static_cast<std::size_t>(p) * LoadPiece,
                    atomBase[static_cast<std::size_t>(p)]);
          },
          tbb::simple_partitioner());
    }
  });
  if (!goOn) return false;
  GiveBackRoom();
  return true;
}

TMolecularBlock::TForm TMolecularBlock::Form(bool queryHasHydrogens, int threads) {
  // The identity check computes no hydrogens: its form is the one for every query.
  if (!queryHasHydrogens || identity_) return {atoms_.data(), start_.data(), screens_.data(), nullptr, this};
  if (screensH_.size() != screens_.size()) {
    screensH_.resize(screens_.size());
    const auto screenRange = [this](std::size_t first, std::size_t last) {
      for (std::size_t j = first; j < last; ++j) {
        const std::uint32_t start = start_[j];
        const auto count = static_cast<std::uint8_t>(start_[j + 1] - start);
        const TCompactTarget target{atoms_.data() + start, count};
        // An exact compact form gives back all the screen reads; the screens differ in the
        // hydrogen counts only.
        if (target.Exact()) {
          screensH_[j] = WithHydrogenCounts(screens_[j], target, computedHCounts_.data() + start);
          continue;
        }
        TAtom withHydrogens[MaxAtoms]{};  // as in atoms: nothing of an earlier structure past the count
        std::copy_n(HeldApart(static_cast<std::int32_t>(j)), count, withHydrogens);
        for (int a = 0; a < count; ++a) withHydrogens[a].SetHCount(computedHCounts_[start + a]);
        screensH_[j] = TargetScreen(withHydrogens, count);
      }
    };
    // Each screen depends on its structure alone: the same screens whichever thread builds them.
    const std::size_t total = screensH_.size();
    if (threads <= 1 || total <= static_cast<std::size_t>(LoadPoll)) {
      screenRange(0, total);
    } else {
      RunOnThreads(threads, [&] {
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, total, static_cast<std::size_t>(LoadPiece)),
                          [&](const tbb::blocked_range<std::size_t>& range) { screenRange(range.begin(), range.end()); });
      });
    }
  }
  return {atoms_.data(), start_.data(), screensH_.data(), computedHCounts_.data(), this};
}

const TAtom* TMolecularBlock::HeldApart(std::int32_t j) const {
  const auto at = std::lower_bound(apart_.begin(), apart_.end(), j);
  if (at == apart_.end() || *at != j) return nullptr;
  return apartAtoms_.data() + apartStart_[static_cast<std::size_t>(at - apart_.begin())];
}

std::int32_t ComputeRows(std::span<const TRowQuery> group, std::int32_t count, int threads, TRunReporter& reporter,
                         bool& goOn) {
  goOn = true;
  std::vector<TSubStructure*> queries;
  for (const TRowQuery& row : group) {
    row.Hits->assign((static_cast<std::size_t>(count) + 63) / 64, 0);
    queries.push_back(row.Query);
  }
  const TGroupSearch search(group);
  const std::int32_t chunks = (count + ChunkSize - 1) / ChunkSize;
  threads = std::min(threads, chunks);

  if (threads <= 1) {
    // The reporter is asked after each structure, the last one included.
    const auto keepGoing = [&reporter, &goOn](std::int32_t) { return goOn = reporter.KeepGoing(); };
    return ComputeRange(search, queries.data(), 0, count, keepGoing);
  }

  // Each answer depends only on its pair, so the rows are the same whichever thread computes
  // which chunk. Every thread searches with copies of its own, made on its first chunk; the
  // queries themselves are only read while the threads work.
  using TCopies = std::vector<std::unique_ptr<TSubStructure>>;
  tbb::enumerable_thread_specific<TCopies> copies([&] {
    TCopies own;
    for (const TRowQuery& row : group) {
      own.push_back(std::make_unique<TSubStructure>());
      own.back()->AssignPrepared(*row.Query);
    }
    return own;
  });
  const std::thread::id calling = std::this_thread::get_id();
  std::atomic<bool> stop{false};
  std::vector<std::uint8_t> done(static_cast<std::size_t>(chunks), 0);
  RunOnThreads(threads, [&] {
    tbb::parallel_for(
        tbb::blocked_range<std::int32_t>(0, chunks, 1),
        [&](const tbb::blocked_range<std::int32_t>& range) {
          TCopies& own = copies.local();
          std::vector<TSubStructure*> searchers;
          for (const auto& copy : own) searchers.push_back(copy.get());
          for (std::int32_t c = range.begin(); c != range.end(); ++c) {
            if (stop.load(std::memory_order_relaxed)) return;
            const std::int32_t first = c * ChunkSize;
            ComputeRange(search, searchers.data(), first, std::min(count, first + ChunkSize), [](std::int32_t) { return true; });
            done[static_cast<std::size_t>(c)] = 1;
            // The reporter is asked on the calling thread only (a desktop's reporter pumps its events).
            if (std::this_thread::get_id() == calling && !reporter.KeepGoing())
              stop.store(true, std::memory_order_relaxed);
          }
        },
        tbb::simple_partitioner());
  });
  if (!stop.load()) return count;
  goOn = false;
  std::int32_t complete = 0;
  while (complete < chunks && done[static_cast<std::size_t>(complete)] != 0) ++complete;
  return std::min(count, complete * ChunkSize);
}

std::int32_t AnswersBeforeFirstQuestion(std::int32_t count, int threads) {
  const std::int32_t chunks = (count + ChunkSize - 1) / ChunkSize;
  if (std::min(threads, chunks) <= 1) return std::min(count, 1);
  // The calling thread starts with the first chunk.
  return std::min(count, ChunkSize);
}

}  // namespace kelsor
