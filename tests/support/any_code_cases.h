#pragma once
// The cases of the differential tests: pairs of structures of every code a reader or a database can
// store, each structure as query against the other and against itself, under every option byte, the
// query prepared and the target readied as the S-matrix run does.

#include <cstdint>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "search/substructure.h"
#include "support/query_loading.h"
#include "support/random_pairs.h"

namespace kelsor::testing {

/// Each option bit alone (bits without an effect too), all that have an effect together, and none.
inline constexpr std::uint8_t AnyCodeOptionBytes[] = {
    0x00, SearchAllMatches, SearchExactDegree, SearchComponents, SearchPropertyBits, SearchStereo, 0x20,
    SearchAtomLabel, 0x80, SearchAllMatches | SearchExactDegree | SearchPropertyBits | SearchStereo | SearchAtomLabel};

/// Draws Pairs pairs from TAnyCodePairs(Seed) and calls Check(query, target, where) for each role
/// (first in second, second in first, each in itself) under each of AnyCodeOptionBytes and one more
/// byte that runs through all 256 values over the pairs. Stops at the first failure of the test.
template <class Check>
void ForEachAnyCodeCase(std::uint32_t seed, int pairs, Check check) {
  TAnyCodePairs generator(seed);
  TStructure first;
  TStructure second;
  TSubStructure query;
  for (int i = 0; i < pairs; ++i) {
    generator.Next(first, second);
    const TStructure* roles[][2] = {{&first, &second}, {&second, &first}, {&first, &first}, {&second, &second}};
    for (int r = 0; r < 4; ++r) {
      std::uint8_t options[std::size(AnyCodeOptionBytes) + 1];
      std::copy(std::begin(AnyCodeOptionBytes), std::end(AnyCodeOptionBytes), options);
      options[std::size(AnyCodeOptionBytes)] = static_cast<std::uint8_t>(i * 4 + r);
      for (const std::uint8_t option : options) {
        query.ClearMatchList();
        LoadQuery(query, *roles[r][0], option);
        query.PrepareQuery();
        const TStructure target = ReadyTarget(query, *roles[r][1]);
        check(query, target,
              "pair " + std::to_string(i) + " role " + std::to_string(r) + " options " + std::to_string(option));
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

}  // namespace kelsor::testing
