#include "app/smatrix_engine.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>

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

bool TMolecularBlock::Load(TDataset& set, TResultOptions options, TRunReporter& reporter) {
  identity_ = (options & OptIdentity) != 0;
  TStructure work;
  TStructure withHydrogens;
  for (std::int32_t j = 0; set.Fetch(j, PartStructure); ++j) {
    const TEntryFault fault = set.EntryFault();
    if (fault == TEntryFault::Corrupt || fault == TEntryFault::TooManyAtoms) {
      if (unreadable_++ == 0) firstUnreadable_ = set.EntryError();
    }
    work.Assign(set.Structure);
    if (!identity_) {
      withHydrogens.Assign(work);
      withHydrogens.ComputeHydrogens(255);
      withHydrogens.FoldHydrogens(false);
      work.FoldHydrogens(false);
      for (int i = 0; i < work.AtomCount; ++i) computedHCounts_.push_back(static_cast<std::uint8_t>(withHydrogens.Atoms[i].HCount()));
    }
    atoms_.insert(atoms_.end(), work.Atoms, work.Atoms + work.AtomCount);
    start_.push_back(static_cast<std::uint32_t>(atoms_.size()));
    screens_.push_back(TargetScreen(work.Atoms, work.AtomCount));
    if ((j + 1) % LoadPoll == 0 && !reporter.KeepGoing()) return false;
  }
  atoms_.shrink_to_fit();
  computedHCounts_.shrink_to_fit();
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
