// What the box of a cancelled search says the result file holds, for each layout.
#include <gtest/gtest.h>

#include "app/smatrix.h"

namespace kelsor {
namespace {

// Completed runs against a fixed total of 6, so the third case expects "after 2 of 6
// substructures."
TEST(CancelledSearchText, NamesHowFarTheSearchCameAndWhatTheFileHolds) {
  struct TCase {
    TResultOptions Options;
    std::int32_t Completed;
    // Direct goes with a file that already holds the lines of the substructures searched, Partial
    // with a matrix cut down to the completed ones. With both false no answer was written, and
    // OptHeader decides whether the file holds the size lines or nothing.
    bool Direct;
    bool Partial;
    const char* Holds;
  } cases[] = {
      {OptHeader | OptDelimComma, 1, false, false, "only the size lines; no answer was written."},
      {OptDelimComma, 1, false, false, "nothing; no answer was written."},
      {OptDelimComma, 2, false, true, "the matrix of the first 2 substructures."},
      {OptHeader, 2, true, false,
       "the size lines and the lines of the substructures searched; the last line ends where the search stopped."},
      {0, 6, true, false, "the lines of the substructures searched."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Holds);
    EXPECT_EQ(CancelledSearchText("r.txt", c.Options, 6, c.Completed, c.Direct, c.Partial),
              "The search was cancelled after " + std::to_string(c.Completed) +
                  " of 6 substructures.\rThe result file r.txt holds " + c.Holds);
  }
}

}  // namespace
}  // namespace kelsor
