#include "app/smatrix_engine.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

#include "database/database.h"
#include "database/database_record.h"
#include "platform/physical_memory.h"
#include "platform/run_reporter.h"
#include "search/substructure.h"
#include "structure/dataset.h"

namespace kelsor {
namespace {

/// Structures per chunk of a threaded row; the calling thread checks for Cancel after each of its chunks.
constexpr std::int32_t ChunkSize = 1024;
/// Entries loaded between two questions whether the run may go on.
constexpr std::int32_t LoadPoll = 4096;

void Prepare(TSubStructure& work, const TStructure& query, TResultOptions options) {
  work.Assign(query);
  work.SearchOptions = SearchOptionsOf(options);
  work.PrepareQuery();
}

/// Answers of structures First..Last-1.
void ComputeRange(TSubStructure& query, const TMatchScreen& need, const TMolecularBlock::TForm& form,
                  std::int32_t first, std::int32_t last, std::uint8_t* hits) {
  for (std::int32_t j = first; j < last; ++j) {
    const std::uint32_t start = form.Start[j];
    const auto count = static_cast<std::uint8_t>(form.Start[j + 1] - start);
    if (!MayMatch(need, form.Screens[j])) {
      hits[j] = 0;
      continue;
    }
    // The match list holds the matches of one pair alone (see SearchPair).
    if (query.MatchList != nullptr) query.ClearMatchList();
    hits[j] = query.Matches(form.Atoms + start, count) ? 1 : 0;
  }
}

/// Readies one structure as the pairs see it and appends its atoms, screen and computed
/// hydrogen counts.
void Ready(const TStructure& source, bool identity, TStructure& work, TStructure& withHydrogens,
           std::vector<TAtom>& atoms, std::vector<TMatchScreen>& screens, std::vector<std::uint8_t>& hCounts) {
  work.Assign(source);
  if (!identity) {
    withHydrogens.Assign(work);
    withHydrogens.ComputeHydrogens(255);
    withHydrogens.FoldHydrogens(false);
    work.FoldHydrogens(false);
    for (int i = 0; i < work.AtomCount; ++i) hCounts.push_back(static_cast<std::uint8_t>(withHydrogens.Atoms[i].HCount()));
  }
  atoms.insert(atoms.end(), work.Atoms, work.Atoms + work.AtomCount);
  screens.push_back(TargetScreen(work.Atoms, work.AtomCount));
}

}  // namespace

int SMatrixThreadCount(int requested) {
  if (requested > 0) return requested;
  if (const char* text = std::getenv("KELSOR_THREADS"); text != nullptr && *text != '\0') {
    int value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error == std::errc() && stop == end && value > 0) return value;
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? static_cast<int>(hardware) : 1;
}

bool TMolecularBlock::Load(TDataset& set, TResultOptions options, int threads, TRunReporter& reporter) {
  identity_ = (options & OptIdentity) != 0;
  bool goOn = true;
  if (threads > 1 && LoadInParallel(set, threads, reporter, goOn)) return goOn;
  TStructure work;
  TStructure withHydrogens;
  for (std::int32_t j = 0; set.Fetch(j, PartStructure); ++j) {
    const TEntryFault fault = set.EntryFault();
    if (fault == TEntryFault::Corrupt || fault == TEntryFault::TooManyAtoms) {
      if (unreadable_++ == 0) firstUnreadable_ = set.EntryError();
    }
    idents_.push_back(set.Ident);
    Ready(set.Structure, identity_, work, withHydrogens, atoms_, screens_, computedHCounts_);
    start_.push_back(static_cast<std::uint32_t>(atoms_.size()));
    if ((j + 1) % LoadPoll == 0 && !reporter.KeepGoing()) return false;
  }
  atoms_.shrink_to_fit();
  computedHCounts_.shrink_to_fit();
  return true;
}

void TMolecularBlock::Append(TPart& part) {
  std::size_t unread = 0;
  for (std::size_t e = 0; e < part.Sizes.size(); ++e) {
    if (unread < part.Unreadable.size() && part.Unreadable[unread] == static_cast<std::int32_t>(e)) {
      if (unreadable_++ == 0) firstUnreadable_ = part.Errors[unread];
      ++unread;
    }
    start_.push_back(start_.back() + part.Sizes[e]);
  }
  atoms_.insert(atoms_.end(), part.Atoms.begin(), part.Atoms.end());
  screens_.insert(screens_.end(), part.Screens.begin(), part.Screens.end());
  computedHCounts_.insert(computedHCounts_.end(), part.ComputedHCounts.begin(), part.ComputedHCounts.end());
  idents_.insert(idents_.end(), part.Idents.begin(), part.Idents.end());
}

bool TMolecularBlock::LoadInParallel(TDataset& set, int threads, TRunReporter& reporter, bool& goOn) {
  auto* base = dynamic_cast<TStructureDatabase*>(&set);
  if (base == nullptr || base->Count <= 0) return false;
  // The whole data file is held while the entries are decoded; a very large one is read entry by entry.
  const std::uint64_t physical = PhysicalMemoryBytes();
  const std::uint64_t limit = physical > 0 ? physical / 8 : std::uint64_t{256} << 20;
  if (static_cast<std::uint64_t>(base->BlockCount()) * BlockSize > limit) return false;
  const std::vector<std::uint8_t> blocks = base->ReadDataBlocks();

  // Batches of Batch entries; within one, parts of LoadPoll entries are taken in turn by the
  // threads and then joined to the block in order, asking Reporter after each whole part, as
  // the entry by entry load does.
  constexpr std::int32_t PartsPerBatch = 16;
  const std::int32_t total = base->Count;
  std::vector<TPart> parts(PartsPerBatch);
  for (std::int32_t first = 0; first < total; first += PartsPerBatch * LoadPoll) {
    const std::int32_t partCount =
        std::min<std::int32_t>(PartsPerBatch, (total - first + LoadPoll - 1) / LoadPoll);
    std::atomic<std::int32_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&] {
      try {
        TStructure decoded;
        TStructure ready;
        TStructure withHydrogens;
        std::int32_t ident = 0;
        TEntryFault fault = TEntryFault::None;
        std::string error;
        for (;;) {
          const std::int32_t p = next.fetch_add(1, std::memory_order_relaxed);
          if (p >= partCount) return;
          // A part's buffers are kept from batch to batch: fresh ones would be faulted in again.
          TPart& part = parts[static_cast<std::size_t>(p)];
          part.Sizes.clear();
          part.Atoms.clear();
          part.Screens.clear();
          part.ComputedHCounts.clear();
          part.Idents.clear();
          part.Unreadable.clear();
          part.Errors.clear();
          const std::int32_t begin = first + p * LoadPoll;
          const std::int32_t end = std::min(total, begin + LoadPoll);
          for (std::int32_t j = begin; j < end; ++j) {
            base->DecodeStructure(blocks, j, decoded, ident, fault, error);
            if (fault == TEntryFault::Corrupt || fault == TEntryFault::TooManyAtoms) {
              part.Unreadable.push_back(j - begin);
              part.Errors.push_back(error);
            }
            part.Idents.push_back(ident);
            const std::size_t before = part.Atoms.size();
            Ready(decoded, identity_, ready, withHydrogens, part.Atoms, part.Screens, part.ComputedHCounts);
            part.Sizes.push_back(static_cast<std::uint32_t>(part.Atoms.size() - before));
          }
        }
      } catch (...) {
        const std::lock_guard<std::mutex> hold(failureLock);
        if (!failure) failure = std::current_exception();
      }
    };
    std::vector<std::thread> workers;
    const int helpers = std::min(threads, partCount) - 1;
    workers.reserve(static_cast<std::size_t>(std::max(helpers, 0)));
    for (int t = 0; t < helpers; ++t) workers.emplace_back(work);
    work();
    for (std::thread& w : workers) w.join();
    if (failure) std::rethrow_exception(failure);

    if (first == 0) {
      // Room for the whole block, judged from the first batch, so that it is not copied as it grows.
      std::size_t atoms = 0;
      for (std::int32_t p = 0; p < partCount; ++p) atoms += parts[static_cast<std::size_t>(p)].Atoms.size();
      const std::int32_t entries = std::min(total, partCount * LoadPoll);
      const auto expected = static_cast<std::size_t>(static_cast<double>(atoms) / entries * total * 1.02) + 64;
      atoms_.reserve(expected);
      if (!identity_) computedHCounts_.reserve(expected);
      screens_.reserve(static_cast<std::size_t>(total));
      idents_.reserve(static_cast<std::size_t>(total));
      start_.reserve(static_cast<std::size_t>(total) + 1);
    }
    for (std::int32_t p = 0; p < partCount; ++p) {
      TPart& part = parts[static_cast<std::size_t>(p)];
      Append(part);
      const std::int32_t done = first + (p + 1) * LoadPoll;
      if (done <= total && !reporter.KeepGoing()) {
        // The set holds the last entry loaded, as after the entry by entry load.
        set.Fetch(done - 1, PartStructure);
        goOn = false;
        return true;
      }
    }
  }
  // The set holds what the fetch past the last entry leaves.
  set.Fetch(total, PartStructure);
  // Copying a block of a few hundred megabytes to give back a little room is not worth it.
  if (atoms_.capacity() - atoms_.size() > atoms_.size() / 8) atoms_.shrink_to_fit();
  if (computedHCounts_.capacity() - computedHCounts_.size() > computedHCounts_.size() / 8) computedHCounts_.shrink_to_fit();
  goOn = true;
  return true;
}

TMolecularBlock::TForm TMolecularBlock::Form(bool queryHasHydrogens) {
  // The identity check computes no hydrogens: its form is the one for every query.
  if (!queryHasHydrogens || identity_) return {atoms_.data(), start_.data(), screens_.data()};
  if (atomsH_.size() != atoms_.size() || screensH_.size() != screens_.size()) {
    atomsH_ = atoms_;
    for (std::size_t a = 0; a < atomsH_.size(); ++a) atomsH_[a].SetHCount(computedHCounts_[a]);
    screensH_.resize(screens_.size());
    for (std::size_t j = 0; j + 1 < start_.size(); ++j)
      screensH_[j] = TargetScreen(atomsH_.data() + start_[j], static_cast<int>(start_[j + 1] - start_[j]));
  }
  return {atomsH_.data(), start_.data(), screensH_.data()};
}

std::int32_t ComputeRow(const TStructure& query, TResultOptions options, const TMolecularBlock::TForm& form,
                        std::int32_t count, int threads, TRunReporter& reporter, std::vector<std::uint8_t>& hits,
                        bool& goOn) {
  goOn = true;
  hits.assign(static_cast<std::size_t>(count), 0);
  TSubStructure prepared;
  Prepare(prepared, query, options);
  const TMatchScreen need = QueryScreen(prepared);
  const std::int32_t chunks = (count + ChunkSize - 1) / ChunkSize;
  threads = std::min(threads, chunks);

  if (threads <= 1) {
    for (std::int32_t j = 0; j < count; ++j) {
      ComputeRange(prepared, need, form, j, j + 1, hits.data());
      if (!reporter.KeepGoing()) {
        goOn = false;
        return j + 1;
      }
    }
    return count;
  }

  // Chunks are taken in turn; each answer depends only on its pair, so the row is the same
  // whichever thread computes which chunk.
  std::atomic<std::int32_t> next{0};
  std::atomic<bool> stop{false};
  std::vector<std::uint8_t> done(static_cast<std::size_t>(chunks), 0);
  auto work = [&](TSubStructure& q, bool calling) {
    for (;;) {
      if (stop.load(std::memory_order_relaxed)) return;
      const std::int32_t c = next.fetch_add(1, std::memory_order_relaxed);
      if (c >= chunks) return;
      const std::int32_t first = c * ChunkSize;
      ComputeRange(q, need, form, first, std::min(count, first + ChunkSize), hits.data());
      done[static_cast<std::size_t>(c)] = 1;
      if (calling && !reporter.KeepGoing()) stop.store(true, std::memory_order_relaxed);
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(threads - 1));
  for (int t = 1; t < threads; ++t) {
    workers.emplace_back([&] {
      TSubStructure own;
      Prepare(own, query, options);
      work(own, false);
    });
  }
  work(prepared, true);
  for (std::thread& w : workers) w.join();
  if (!stop.load()) return count;
  goOn = false;
  std::int32_t complete = 0;
  while (complete < chunks && done[static_cast<std::size_t>(complete)] != 0) ++complete;
  return std::min(count, complete * ChunkSize);
}

}  // namespace kelsor
