// One pair of the S-matrix searched on its own: the answer of the run's SearchPair and the atoms
// of its matches.
#include <gtest/gtest.h>

#include <sstream>

#include "app/pair_match.h"
#include "chem/line_source.h"
#include "formats/molfile_reader.h"
#include "support/sd_text.h"

namespace kelsor {
namespace {

TStructure Read(const std::string& molfile) {
  std::istringstream stream(molfile);
  TLineSource source(stream, "inline.sdf");
  TStructure structure;
  std::int32_t ident = 0;
  ReadMolfileRecord(structure, source, ident);
  return structure;
}

// HO-CH2-CH2-OH with its hydrogens left implicit, and the query C-O.
const std::string Glycol = testing::SdRecord({"O", "C", "C", "O"}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}});
const std::string CarbonOxygen = testing::SdRecord({"C", "O"}, {{1, 2, 1}});

TEST(PairMatch, GivesOneMatchOrEveryDistinctMatch) {
  const TStructure glycol = Read(Glycol);
  const TStructure query = Read(CarbonOxygen);
  ASSERT_EQ(glycol.AtomCount, 4);
  ASSERT_EQ(query.AtomCount, 2);

  const TPairMatch one = MatchPair(query, glycol, OptDelimComma);
  ASSERT_TRUE(one.Occurs);
  ASSERT_EQ(one.Mappings.size(), 1u);

  const TPairMatch every = MatchPair(query, glycol, OptDelimComma | 0x100);
  ASSERT_TRUE(every.Occurs);
  ASSERT_EQ(every.Mappings.size(), 2u);
  for (const TAtomMapping& mapping : every.Mappings) {
    SCOPED_TRACE(::testing::PrintToString(mapping));
    ASSERT_EQ(mapping.size(), 2u);
    // Each query atom lies on an atom of its own element, and the two are bonded in the target.
    for (int q = 1; q <= 2; ++q)
      EXPECT_EQ(every.Target.Atom(mapping[static_cast<std::size_t>(q - 1)]).Element, every.Query.Atom(q).Element);
    const TAtom& carbon = every.Target.Atom(mapping[0]);
    bool bonded = false;
    for (int k = 1; k <= carbon.NeighbourCount; ++k) bonded = bonded || carbon.Neighbour(k) == mapping[1];
    EXPECT_TRUE(bonded);
  }
  EXPECT_NE(every.Mappings[0][1], every.Mappings[1][1]);
}

TEST(PairMatch, NoMappingWhereTheSubstructureDoesNotOccur) {
  const TPairMatch pair = MatchPair(Read(Glycol), Read(CarbonOxygen), OptDelimComma);
  EXPECT_FALSE(pair.Occurs);
  EXPECT_TRUE(pair.Mappings.empty());
}

}  // namespace
}  // namespace kelsor
