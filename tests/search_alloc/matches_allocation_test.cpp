// Matches allocates nothing but the growth of the match list, at most once per new distinct match. This executable replaces
// the global operator new with a counting one, which is why it is kept apart from test_search.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "support/query_loading.h"
#include "support/random_pairs.h"
#include "search/substructure.h"

namespace {
std::atomic<long> Allocations{0};

void* CountedAllocation(std::size_t size) {
  Allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return CountedAllocation(size); }
void* operator new[](std::size_t size) { return CountedAllocation(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  Allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  Allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace kelsor {
namespace {

using testing::MatchListLength;

TEST(MatchesAllocation, AllocatesOnlyWhenTheMatchListGrows) {
  testing::TRandomPairs pairs(424242);
  TStructure target;
  TSubStructure query;
  int searchesWithNewNodes = 0;
  for (int i = 0; i < 3000; ++i) {
    pairs.Next(target, query);
    SCOPED_TRACE("pair " + std::to_string(i));
    // Search twice: the second search of a collecting query finds only known matches.
    for (int round = 0; round < 2; ++round) {
      const int before = MatchListLength(query);
      const long allocationsBefore = Allocations.load();
      query.Matches(target);
      const long allocated = Allocations.load() - allocationsBefore;
      const int added = MatchListLength(query) - before;
      ASSERT_LE(allocated, added);
      if (round == 1) {
        ASSERT_EQ(added, 0);
      }
      if (added > 0) ++searchesWithNewNodes;
    }
  }
  // Also shows that the pairs grow match lists, where the hook sees the allocations.
  EXPECT_GT(searchesWithNewNodes, 100) << "the pairs should exercise collecting searches";
}

}  // namespace
}  // namespace kelsor
