/*
 * Checks how a file name is split at its extension and which menu items the loaded sets enable.
 * Both tests walk a table of cases and compare the plain result of one call or two, with a trace
 * that names the failing case. The menu cases share one empty and one filled set, passed by
 * pointer in either role.
 */
#include "app/file_names.h"
#include "app/menu_state.h"
#include "structure/structure_set.h"

#include <gtest/gtest.h>

#include "structure/dataset.h"

namespace kelsor {
namespace {

TEST(FileNames, ExtensionIsTheTextAfterTheLastDotOfTheWholeName) {
  struct TCase {
    const char* Path;
    const char* Extension;
    const char* WithoutExtension;
  };
  const TCase cases[] = {
      {"DATA.sdf", "sdf", "DATA"},
      {"data.Sdf", "Sdf", "data"},
      {"data", "", "data"},
      {"C:\\a.b\\data", "b\\data", "C:\\a"},
      {"dir/lib.v2/base.SLB", "SLB", "dir/lib.v2/base"},
      {"archive.tar.gz", "gz", "archive.tar"},
      {"trailing.", "", "trailing"},
      {"", "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(FileExtension(c.Path), c.Extension);
    EXPECT_EQ(FileNameWithoutExtension(c.Path), c.WithoutExtension);
  }
}

TEST(MenuState, FollowsWhichSetsHoldEntries) {
  // One filled set can stand for both roles, because the state depends on which sets hold entries;
  // an empty set counts like a null pointer.
  TStructureSet empty, filled;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(filled.Append());
  struct TCase {
    const char* Name;
    const TDataset* Sub;
    const TDataset* Mol;
    // S-matrix needs entries on both sides, auto follows the substructures alone.
    TMenuState Expected;  // view sub, view mol, S-matrix, auto
  };
  const TCase cases[] = {
      {"nothing loaded", nullptr, nullptr, {false, false, false, false}},
      {"substructures only", &filled, nullptr, {true, false, false, true}},
      {"molecular structures only", nullptr, &filled, {false, true, false, false}},
      {"both", &filled, &filled, {true, true, true, true}},
      {"empty database as substructures", &empty, &filled, {false, true, false, false}},
      {"empty database as molecules", &filled, &empty, {true, false, false, true}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(UpdateMenuState(c.Sub, c.Mol), c.Expected);
  }
}

}  // namespace
}  // namespace kelsor
