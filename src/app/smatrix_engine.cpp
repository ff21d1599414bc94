#include "app/smatrix_engine.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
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
    // The match list holds the matches of one pair alone.
    query.ClearMatchList();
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
  if (threads > 1 && set.Count() > LoadPoll) return LoadInParallel(set, threads, reporter);
  TStructure work;
  TStructure withHydrogens;
  const std::int32_t total = set.Count();
  for (std::int32_t j = 0; j < total; ++j) {
    const TEntry entry = set.Read(j, PartStructure);
    if (entry.Unreadable() && unreadable_++ == 0) firstUnreadable_ = entry.Error;
    idents_.push_back(entry.Ident);
    Ready(entry.Structure, identity_, work, withHydrogens, atoms_, screens_, computedHCounts_);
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

bool TMolecularBlock::LoadInParallel(const TDataset& set, int threads, TRunReporter& reporter) {
  // Parts of LoadPoll entries are decoded by the helper threads at most Window parts ahead of the
  // block; the calling thread joins them to the block in order (decoding parts itself while the
  // next one is not ready) and asks Reporter after each whole part, as the entry by entry load does.
  constexpr std::int32_t Window = 32;
  const std::int32_t total = set.Count();
  const std::int32_t partCount = (total + LoadPoll - 1) / LoadPoll;
  std::vector<TPart> slots(static_cast<std::size_t>(std::min(Window, partCount)));
  const auto slotCount = static_cast<std::int32_t>(slots.size());
  std::unique_ptr<std::atomic<std::int32_t>[]> ready(new std::atomic<std::int32_t>[slots.size()]);
  for (std::int32_t k = 0; k < slotCount; ++k) ready[k].store(-1);
  std::atomic<std::int32_t> next{0};    // the next part nobody has taken
  std::atomic<std::int32_t> joined{0};  // parts joined to the block
  std::atomic<bool> stop{false};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failureLock;

  auto decode = [&](std::int32_t p, TStructure& readied, TStructure& withHydrogens) {
    // A slot's buffers are kept from part to part: fresh ones would be faulted in again.
    TPart& part = slots[static_cast<std::size_t>(p % slotCount)];
    try {
      part.Sizes.clear();
      part.Atoms.clear();
      part.Screens.clear();
      part.ComputedHCounts.clear();
      part.Idents.clear();
      part.Unreadable.clear();
      part.Errors.clear();
      const std::int32_t begin = p * LoadPoll;
      const std::int32_t end = std::min(total, begin + LoadPoll);
      for (std::int32_t j = begin; j < end; ++j) {
        const TEntry entry = set.Read(j, PartStructure);
        if (entry.Unreadable()) {
          part.Unreadable.push_back(j - begin);
          part.Errors.push_back(entry.Error);
        }
        part.Idents.push_back(entry.Ident);
        const std::size_t before = part.Atoms.size();
        Ready(entry.Structure, identity_, readied, withHydrogens, part.Atoms, part.Screens, part.ComputedHCounts);
        part.Sizes.push_back(static_cast<std::uint32_t>(part.Atoms.size() - before));
      }
    } catch (...) {
      const std::lock_guard<std::mutex> hold(failureLock);
      if (!failure) failure = std::current_exception();
      failed.store(true);
    }
    ready[p % slotCount].store(p, std::memory_order_release);
    ready[p % slotCount].notify_all();
  };
  auto helper = [&] {
    TStructure readied, withHydrogens;
    for (;;) {
      if (stop.load()) return;
      const std::int32_t p = next.fetch_add(1);
      if (p >= partCount) return;
      // The slot is free once the part Window before it has joined the block.
      for (std::int32_t j = joined.load(std::memory_order_acquire); p >= j + slotCount;
           j = joined.load(std::memory_order_acquire)) {
        if (stop.load()) return;
        joined.wait(j, std::memory_order_acquire);
      }
      decode(p, readied, withHydrogens);
    }
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < std::min(threads, partCount); ++t) helpers.emplace_back(helper);
  auto finish = [&] {
    stop.store(true);
    joined.fetch_add(1);
    joined.notify_all();
    for (std::thread& h : helpers) h.join();
    if (failure) std::rethrow_exception(failure);
  };

  TStructure readied, withHydrogens;
  for (std::int32_t p = 0; p < partCount; ++p) {
    std::atomic<std::int32_t>& slotReady = ready[p % slotCount];
    for (std::int32_t seen = slotReady.load(std::memory_order_acquire); seen != p;
         seen = slotReady.load(std::memory_order_acquire)) {
      // Help with a part inside the window; with none left, wait for this one.
      std::int32_t q = next.load();
      if (q < partCount && q < p + slotCount && next.compare_exchange_weak(q, q + 1))
        decode(q, readied, withHydrogens);
      else if (q >= partCount || q >= p + slotCount)
        slotReady.wait(seen, std::memory_order_acquire);
    }
    if (failed.load()) finish();
    TPart& part = slots[static_cast<std::size_t>(p % slotCount)];
    if (p == 0) {
      // Room for the whole block, judged from the first part, so that it is not copied as it grows.
      const auto expected =
          static_cast<std::size_t>(static_cast<double>(part.Atoms.size()) / part.Sizes.size() * total * 1.05) + 64;
      atoms_.reserve(expected);
      if (!identity_) computedHCounts_.reserve(expected);
      screens_.reserve(static_cast<std::size_t>(total));
      idents_.reserve(static_cast<std::size_t>(total));
      start_.reserve(static_cast<std::size_t>(total) + 1);
    }
    Append(part);
    joined.store(p + 1, std::memory_order_release);
    joined.notify_all();
    const std::int32_t done = (p + 1) * LoadPoll;
    if (done <= total && !reporter.KeepGoing()) {
      finish();
      return false;
    }
  }
  finish();
  // Copying a block of a few hundred megabytes to give back a little room is not worth it.
  if (atoms_.capacity() - atoms_.size() > atoms_.size() / 8) atoms_.shrink_to_fit();
  if (computedHCounts_.capacity() - computedHCounts_.size() > computedHCounts_.size() / 8) computedHCounts_.shrink_to_fit();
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

std::int32_t ComputeRow(TSubStructure& query, const TMolecularBlock::TForm& form, std::int32_t count, int threads,
                        TRunReporter& reporter, std::vector<std::uint8_t>& hits, bool& goOn) {
  goOn = true;
  hits.assign(static_cast<std::size_t>(count), 0);
  const TMatchScreen need = QueryScreen(query);
  const std::int32_t chunks = (count + ChunkSize - 1) / ChunkSize;
  threads = std::min(threads, chunks);

  if (threads <= 1) {
    for (std::int32_t j = 0; j < count; ++j) {
      ComputeRange(query, need, form, j, j + 1, hits.data());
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
  // Each worker searches with its own copy, made before any search changes the query's matches.
  std::vector<std::unique_ptr<TSubStructure>> copies;
  for (int t = 1; t < threads; ++t) {
    copies.push_back(std::make_unique<TSubStructure>());
    copies.back()->AssignPrepared(query);
  }
  std::vector<std::thread> workers;
  workers.reserve(copies.size());
  for (const auto& copy : copies) workers.emplace_back([&work, &copy] { work(*copy, false); });
  work(query, true);
  for (std::thread& w : workers) w.join();
  if (!stop.load()) return count;
  goOn = false;
  std::int32_t complete = 0;
  while (complete < chunks && done[static_cast<std::size_t>(complete)] != 0) ++complete;
  return std::min(count, complete * ChunkSize);
}

}  // namespace kelsor
