// The compiled plan answers exactly as today's search: over pairs of structures of every code in
// both roles and against themselves under every option byte, over ring-rich pairs, on hand-made
// cases a naive plan gets wrong, from several threads at once, and on queries and targets its own
// search does not take.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "search/query_plan.h"
#include "search/substructure.h"
#include "structure/compact_target.h"
#include "support/any_code_cases.h"
#include "support/query_loading.h"
#include "support/random_pairs.h"
#include "support/structure_builder.h"

namespace kelsor {
namespace {

using testing::Describe;
using testing::ForEachAnyCodeCase;
using testing::LoadQuery;
using testing::ReadyTarget;
using testing::MakeStructure;
using testing::TAnyCodePairs;
using testing::TRandomPairs;

/// Compares the plan of Query with today's search on Target, directly and through the compact
/// form's expansion; answers the search's result.
bool ExpectPlanAgrees(TSubStructure& query, const TStructure& target, const std::string& where) {
  // The plan is compiled from the query as the caller hands it over, before any of the searches
  // below has run on it.
  const TQueryPlan plan = TQueryPlan::Compile(query);
  std::vector<TCompactAtom> compact;
  AppendCompactAtoms(target.Atoms, target.AtomCount, compact);
  // The view only borrows the atoms in compact, so compact must stay alive and must not grow while
  // the view is in use.
  const TCompactTarget view{compact.data(), target.AtomCount};
  TAtom expanded[MaxAtoms];
  ExpandAtoms(view, expanded);

  // The query object is also where matches are collected, so the list is cleared before each run;
  // otherwise sets left by one search could colour the next answer that is compared.
  query.ClearMatchList();
  const bool expected = query.Matches(target);
  query.ClearMatchList();
  // Searching the expanded atoms separates two kinds of failure: if this answer differs from the
  // expected one, the compact form lost something, whereas a difference in the planned answer
  // alone points at the plan.
  const bool onExpanded = query.Matches(expanded, target.AtomCount);
  query.ClearMatchList();
  const bool planned = plan.Matches(view);
  // A plan that did not compile still answers, through the search, and would agree with it
  // trivially. This check makes sure that the equality below compares two different ways of
  // searching.
  EXPECT_TRUE(plan.Compiled()) << where;
  EXPECT_EQ(onExpanded, expected) << where;
  EXPECT_EQ(planned, expected) << where << "\nquery (prepared, options " << int{query.SearchOptions} << ")\n"
                               << Describe(query) << "target\n" << Describe(target);
  // The search's answer is returned rather than the plan's, so callers that count hits or compare
  // with a fixed expectation are testing the search itself.
  return expected;
}

TEST(QueryPlanDifferential, AnswersAsTheSearchForEveryCodeAndOptionByte) {
  // The two counters guard against a generator that drifts towards one answer, which would let a
  // plan that is constantly true or constantly false pass.
  int hits = 0;
  int misses = 0;
  ForEachAnyCodeCase(20261216, 4000, [&](TSubStructure& query, const TStructure& target, const std::string& where) {
    (ExpectPlanAgrees(query, target, where) ? hits : misses)++;
  });
  // Each answer must outnumber a quarter of the other: 900 hits against 3600 misses fail, since
  // 3600 / 4 is 900 and the comparison is strict. A run without a single case fails too, as 0 is
  // not greater than 0.
  EXPECT_GT(hits, misses / 4);
  EXPECT_GT(misses, hits / 4);
}

TEST(QueryPlanDifferential, AnswersAsTheSearchOnRingRichPairs) {
  // The seed is fixed, so the pair number in a failure message leads back to the same pair on the
  // next run.
  TRandomPairs pairs(4242);
  TStructure target;
  TSubStructure query;
  // ExpectPlanAgrees reports through EXPECT and does not stop the test, so the loop condition ends
  // it after the first pair that disagrees instead of printing thousands of structures.
  for (int i = 0; i < 6000 && !::testing::Test::HasFailure(); ++i) {
    pairs.Next(target, query);
    ExpectPlanAgrees(query, ReadyTarget(query, target), "pair " + std::to_string(i));
  }
}

// Takes the structure by value, so a builder call can be wrapped inside the case table. The flags
// are replaced, not merged: 3 gives a hydrogen count of three with the other bits clear, while
// 0x10 sets one property bit and leaves the count at zero. The label is overwritten as well, with
// 0 unless one is given.
TStructure With(TStructure s, int atom, std::uint8_t flags, std::uint8_t label = 0) {
  s.Atom(atom).AtomFlags = flags;
  s.Atom(atom).AtomLabel = label;
  return s;
}

/// A carbon centre with four different neighbours, in the slot order given.
TStructure Centre(std::initializer_list<int> neighbours) {
  // The centre is atom 1 and neighbour k of the list becomes atom k + 1. Centre({9, 17, 35, 53})
  // thus has fluorine as atom 2 in the first slot; exchanging the first two entries is a single
  // swap, which reverses the arrangement round the centre.
  TStructure s = MakeStructure({6}, {});
  for (int e : neighbours) {
    s.Atom(++s.AtomCount).Element = static_cast<std::uint8_t>(e);
    testing::AddBond(s, 1, s.AtomCount, 1);
  }
  // The flag is merged into the centre's flags only; the neighbours stay unmarked, so one centre
  // alone decides the stereo cases.
  s.Atom(1).AtomFlags |= StereoFlag;
  return s;
}

// Expected is held against the search's answer, and the plan is held against the search, so each
// row pins down both. Options is the option byte given to LoadQuery.
struct TPlanCase {
  const char* Name;
  TStructure Query;
  TStructure Target;
  std::uint8_t Options;
  bool Expected;
};

// Bonds are {atom, atom, code}, with atoms counted from 1. Several rows need a first choice
// undone. In "a lone component placed after a bonded one" the lone oxygen may first land on target
// atom 2, but that is the only oxygen bonded to nitrogen, so it has to move to atom 4. In
// "four-ring in a bicycle" target atom 1 lies in no four-ring, so a search starting there must go
// on to ring 2-3-4-5.
const TPlanCase PlanCases[] = {
    {"empty query in an empty target", TStructure(), TStructure(), 0, true},
    {"query larger than target", MakeStructure({6, 6}, {{1, 2, 1}}), MakeStructure({6}, {}), 0, false},
    {"one carbon cannot serve two components", MakeStructure({6, 8, 6}, {{2, 3, 1}}),
     MakeStructure({6, 8, 7}, {{1, 2, 1}}), 0, false},
    {"two components on overlapping atoms", MakeStructure({6, 8, 6}, {{2, 3, 1}}),
     MakeStructure({6, 8, 6}, {{1, 2, 1}, {2, 3, 1}}), 0, true},
    {"a lone component placed after a bonded one", MakeStructure({6, 8, 8, 7}, {{3, 4, 1}}),
     MakeStructure({6, 8, 7, 8}, {{2, 3, 1}}), 0, true},
    {"two oxygens need two", MakeStructure({8, 8}, {}), MakeStructure({8, 6}, {{1, 2, 1}}), 0, false},
    {"ring closure: three-ring in propane", MakeStructure({6, 6, 6}, {{1, 2, 1}, {2, 3, 1}, {3, 1, 1}}),
     MakeStructure({6, 6, 6}, {{1, 2, 1}, {2, 3, 1}}), 0, false},
    {"ring closure: four-ring in a bicycle", MakeStructure({6, 6, 6, 6}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 1, 1}}),
     MakeStructure({6, 6, 6, 6, 6}, {{1, 2, 1}, {2, 3, 1}, {3, 1, 1}, {3, 4, 1}, {4, 5, 1}, {5, 2, 1}}), 0, true},
    {"ring closure with the wrong code", MakeStructure({6, 6, 6}, {{1, 2, 1}, {2, 3, 1}, {3, 1, 2}}),
     MakeStructure({6, 6, 6}, {{1, 2, 1}, {2, 3, 1}, {3, 1, 1}}), 0, false},
    {"code 9 takes aromatic", MakeStructure({6, 8}, {{1, 2, 9}}), MakeStructure({6, 8}, {{1, 2, 4}}), 0, true},
    {"code 9 refuses triple", MakeStructure({6, 7}, {{1, 2, 9}}), MakeStructure({6, 7}, {{1, 2, 3}}), 0, false},
    {"code 9 refuses stereo single", MakeStructure({6, 8}, {{1, 2, 9}}), MakeStructure({6, 8}, {{1, 2, 6}}), 0, false},
    {"code 10 refuses single", MakeStructure({6, 8}, {{1, 2, 10}}), MakeStructure({6, 8}, {{1, 2, 1}}), 0, false},
    {"code 10 in a target takes code 10", MakeStructure({6, 8}, {{1, 2, 10}}), MakeStructure({6, 8}, {{1, 2, 10}}), 0, true},
    {"single takes stereo single", MakeStructure({6, 8}, {{1, 2, 1}}), MakeStructure({6, 8}, {{1, 2, 6}}), 0, true},
    {"A refuses a hydrocarbon", MakeStructure({121}, {}), MakeStructure({6, 1}, {{1, 2, 1}}), 0, false},
    {"A refuses element 100", MakeStructure({121}, {}), MakeStructure({100}, {}), 0, false},
    {"A takes an A of the target", MakeStructure({121}, {}), MakeStructure({121}, {}), 0, true},
    {"carbon refuses a Q of the target", MakeStructure({6}, {}), MakeStructure({120}, {}), 0, false},
    {"Q takes anything", MakeStructure({120, 120}, {{1, 2, 8}}), MakeStructure({0, 255}, {{1, 2, 15}}), 0, true},
    {"exact degree refuses a bigger oxygen", MakeStructure({6, 8}, {{1, 2, 1}}),
     MakeStructure({6, 8, 6}, {{1, 2, 1}, {2, 3, 1}}), SearchExactDegree, false},
    {"exact degree refuses a bigger carbon", MakeStructure({6, 8}, {{1, 2, 1}}),
     MakeStructure({6, 8, 6}, {{1, 2, 1}, {1, 3, 1}}), SearchExactDegree, false},
    {"exact degree takes equal atoms", MakeStructure({6, 8}, {{1, 2, 1}}),
     MakeStructure({6, 8, 6}, {{1, 2, 1}}), SearchExactDegree, true},
    {"three hydrogens are not two", With(MakeStructure({6}, {}), 1, 3), With(MakeStructure({6}, {}), 1, 2), SearchExactDegree, false},
    {"two hydrogens within three", With(MakeStructure({6}, {}), 1, 2), With(MakeStructure({6}, {}), 1, 3), SearchExactDegree, true},
    {"property bits differ", With(MakeStructure({6}, {}), 1, 0x10), With(MakeStructure({6}, {}), 1, 0x20), SearchPropertyBits, false},
    {"property bits of 0 take any", With(MakeStructure({6}, {}), 1, 0x10), MakeStructure({6}, {}), SearchPropertyBits, true},
    {"labels differ", With(MakeStructure({6}, {}), 1, 0, 2), With(MakeStructure({6}, {}), 1, 0, 3), SearchAtomLabel, false},
    {"labels ignored without the option", With(MakeStructure({6}, {}), 1, 0, 2), With(MakeStructure({6}, {}), 1, 0, 3), 0, true},
    {"stereo: same arrangement", Centre({9, 17, 35, 53}), Centre({9, 17, 35, 53}), SearchStereo, true},
    {"stereo: two neighbours exchanged", Centre({9, 17, 35, 53}), Centre({17, 9, 35, 53}), SearchStereo, false},
    {"stereo: exchanged, but not tested", Centre({9, 17, 35, 53}), Centre({17, 9, 35, 53}), 0, true},
};

TEST(QueryPlan, HandMadeCasesAnswerAsTheSearch) {
  for (const TPlanCase& c : PlanCases) {
    SCOPED_TRACE(c.Name);
    // Each case gets a query of its own, so neither options nor collected matches carry over from
    // the row before.
    TSubStructure query;
    LoadQuery(query, c.Query, c.Options);
    query.PrepareQuery();
    EXPECT_EQ(ExpectPlanAgrees(query, c.Target, c.Name), c.Expected);
  }
}

// One compiled plan is shared by four threads, and each must give the answers that the search gave
// beforehand on a single thread.
TEST(QueryPlan, OnePlanAnswersFromSeveralThreadsAtOnce) {
  TAnyCodePairs pairs(99);
  std::vector<TStructure> structures(400);
  TStructure other;
  // Both structures of a pair are filled in, but only the first is kept; the second is scratch
  // space.
  for (TStructure& s : structures) pairs.Next(s, other);
  // A one-sided bond in every tenth target sends it to today's search, inside the plan.
  for (std::size_t i = 0; i < structures.size(); i += 10) {
    // Dropping the last slot of atom 1 leaves the other atom still listing the bond. The test for
    // zero keeps the count from wrapping round. Structures 0, 10, 20 and 30 also serve as queries
    // below, so this test does not ask whether the plan compiled.
    if (structures[i].Atom(1).NeighbourCount > 0) structures[i].Atom(1).NeighbourCount--;
  }
  std::vector<TCompactAtom> block;
  std::vector<TCompactTarget> targets;
  // Offsets are kept instead of pointers because the block may move each time it grows. The views
  // are built from them only once the last structure has been appended.
  std::vector<std::size_t> offsets;
  for (const TStructure& s : structures) {
    offsets.push_back(block.size());
    AppendCompactAtoms(s.Atoms, s.AtomCount, block);
  }
  for (std::size_t i = 0; i < structures.size(); ++i) targets.push_back({block.data() + offsets[i], structures[i].AtomCount});

  for (int qi = 0; qi < 40; ++qi) {
    TSubStructure query;
    // Even queries run without options and odd ones with the stereo test, so both kinds of plan
    // are shared between threads.
    LoadQuery(query, structures[qi], static_cast<std::uint8_t>(qi % 2 == 0 ? 0 : SearchStereo));
    query.PrepareQuery();
    const TQueryPlan plan = TQueryPlan::Compile(query);
    std::vector<char> expected;
    // The expected answers are worked out before any thread starts, since searching with the query
    // changes its match list; the threads use the plan alone.
    for (const TStructure& s : structures) {
      query.ClearMatchList();
      expected.push_back(query.Matches(s) ? 1 : 0);
    }
    // All four vectors get their full size here, and each thread writes only to its own, so the
    // results need no lock.
    std::vector<std::vector<char>> answers(4, std::vector<char>(targets.size()));
    std::vector<std::thread> threads;
    for (auto& mine : answers) {
      threads.emplace_back([&plan, &targets, &mine] {
        for (std::size_t i = 0; i < targets.size(); ++i) mine[i] = plan.Matches(targets[i]) ? 1 : 0;
      });
    }
    // Every thread is joined before the first ASSERT. A failing ASSERT leaves the function at
    // once, and destroying a thread that is still joinable would end the whole program.
    for (std::thread& t : threads) t.join();
    for (const auto& mine : answers) ASSERT_EQ(mine, expected) << "query " << qi;
  }
}

TEST(QueryPlan, IrregularTargetsAnswerThroughTheSearch) {
  // The carbon says single, the oxygen double: the search reads the code on the side it comes from.
  TStructure disagreeing = MakeStructure({6, 8}, {{1, 2, 1}});
  // Only the oxygen's slot is changed, so a query of code 1 and one of code 2 each agree with just
  // one side of the bond.
  disagreeing.Atom(2).Bond(1) = 2;
  TStructure oneSided = MakeStructure({6, 8}, {{1, 2, 1}});
  // The carbon still lists the oxygen, but the oxygen no longer lists anything.
  oneSided.Atom(2).NeighbourCount = 0;
  for (const std::uint8_t code : {1, 2}) {
    TSubStructure query;
    LoadQuery(query, MakeStructure({6, 8}, {{1, 2, code}}));
    query.PrepareQuery();
    const TQueryPlan plan = TQueryPlan::Compile(query);
    for (const TStructure& target : {disagreeing, oneSided}) {
      std::vector<TCompactAtom> compact;
      AppendCompactAtoms(target.Atoms, target.AtomCount, compact);
      query.ClearMatchList();
      // No answer is written down here: whatever the search says about such a target is what the
      // plan has to say.
      EXPECT_EQ(plan.Matches({compact.data(), target.AtomCount}), query.Matches(target)) << "code " << int{code};
    }
  }
}

TEST(QueryPlan, QueriesItCannotCompileAnswerThroughTheSearch) {
  // A bond listed by one of its atoms only; and two components without the option that says so.
  TStructure oneSided = MakeStructure({6, 8, 7}, {{1, 2, 1}, {2, 3, 2}});
  // The oxygen keeps its bond to the nitrogen while the nitrogen has none, so the two sides of the
  // query's table contradict each other.
  oneSided.Atom(3).NeighbourCount = 0;
  TSubStructure broken;
  LoadQuery(broken, oneSided, SearchExactDegree);
  broken.PrepareQuery();
  TSubStructure unmarked;
  LoadQuery(unmarked, MakeStructure({6, 8}, {}));
  unmarked.PrepareQuery();
  // The option is cleared after PrepareQuery, so nothing that runs before Compile can set it
  // again. The cast is needed because ~ works on an int.
  unmarked.SearchOptions &= static_cast<std::uint8_t>(~SearchComponents);

  const TStructure targets[] = {oneSided, MakeStructure({6, 8, 7}, {{1, 2, 1}, {2, 3, 2}}), MakeStructure({8, 6}, {}),
                                MakeStructure({6, 8}, {{1, 2, 1}})};
  for (TSubStructure* query : {&broken, &unmarked}) {
    const TQueryPlan plan = TQueryPlan::Compile(*query);
    // Refusing to compile is checked first; the loop then shows that the refused plan still gives
    // the search's answers.
    EXPECT_FALSE(plan.Compiled());
    for (const TStructure& target : targets) {
      std::vector<TCompactAtom> compact;
      AppendCompactAtoms(target.Atoms, target.AtomCount, compact);
      query->ClearMatchList();
      EXPECT_EQ(plan.Matches({compact.data(), target.AtomCount}), query->Matches(target));
    }
  }
}

// A lone carbon would match atom 1 without following a bond, so the exception has to come from
// looking at the target as a whole and not from stumbling over the bad neighbour on the way.
TEST(QueryPlan, RefusesATargetTheCompactFormDoesNotHold) {
  TStructure target = MakeStructure({6, 8}, {{1, 2, 1}});
  target.Atom(2).Neighbour(1) = 7;  // past the atom count
  std::vector<TCompactAtom> compact;
  // Copying into the compact form lets the bad index through; an exception here would escape
  // EXPECT_THROW and fail the test.
  AppendCompactAtoms(target.Atoms, target.AtomCount, compact);
  TSubStructure query;
  LoadQuery(query, MakeStructure({6}, {}));
  query.PrepareQuery();
  EXPECT_THROW(TQueryPlan::Compile(query).Matches({compact.data(), target.AtomCount}), std::invalid_argument);
}

}  // namespace
}  // namespace kelsor
