/*
 * Checks how the bits of one option word become delimiter texts and a search byte, and how the
 * word travels into the result dialog's controls and back. The text helpers settle conflicting
 * delimiter bits by precedence, while the dialog selects no radio button for them. Accepting the
 * dialog builds a new word from the controls instead of merging into the old one.
 */
#include "app/result_options.h"

#include <gtest/gtest.h>

namespace kelsor {
namespace {

TEST(ResultOptions, DelimitersFollowTheDelimiterBitsCommaFirst) {
  struct TCase {
    TResultOptions Options;
    const char* Value;
    const char* Id;
  };
  // With two bits set the lower one wins: 0x30 holds 0x10 and 0x20 and gives a comma, 0x60 gives a
  // blank. With neither of those bits, values run together but identifiers still get a comma.
  const TCase cases[] = {
      {0x10, ",", ","}, {0x20, " ", " "}, {0x40, "", ","}, {0x00, "", ","},
      {0x30, ",", ","}, {0x60, " ", " "}, {0x17, ",", ","}, {0x6, "", ","},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Options);
    EXPECT_EQ(ValueDelimiter(c.Options), c.Value);
    EXPECT_EQ(IdSeparator(c.Options), c.Id);
  }
}

TEST(ResultOptions, SearchOptionsAreBitsEightToFifteen) {
  EXPECT_EQ(SearchOptionsOf(0x17), 0);
  EXPECT_EQ(SearchOptionsOf(0x247), 0x02);
  // Bit 16 lies above the search byte and has to be masked off after the shift.
  EXPECT_EQ(SearchOptionsOf(0x5B00 | 0x10000), 0x5B);
}

TEST(ResultDialog, ShowsTheMenuDefaultsAsNoDelimiterAndNothingTicked) {
  const TResultDialogControls controls = ShowResultDialog(TResultFileChoice{});
  TResultDialogControls expected;
  expected.Delimiter = TResultDialogControls::TDelimiter::NoDelim;
  EXPECT_EQ(controls, expected);
}

TEST(ResultDialog, SelectsARadioButtonOnlyForExactlyItsOwnBit) {
  using D = TResultDialogControls::TDelimiter;
  struct TCase {
    TResultOptions Options;
    D Delimiter;
  };
  const TCase cases[] = {{0x10, D::Comma}, {0x20, D::Blank}, {0x40, D::NoDelim}, {0x30, D::None}, {0x0, D::None}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Options);
    EXPECT_EQ(ShowResultDialog({c.Options | OptHeader | OptIdentity, "x"}).Delimiter, c.Delimiter);
  }
  const auto controls = ShowResultDialog({OptHeader | OptStructureIds | OptIdentity, "out.txt"});
  EXPECT_TRUE(controls.Header);
  EXPECT_FALSE(controls.Row);
  EXPECT_TRUE(controls.Column);
  EXPECT_FALSE(controls.Ident);  // the identity box always starts unticked
  EXPECT_EQ(controls.FileName, "out.txt");
}

TEST(ResultDialog, OkReplacesTheOptionWordAndRefusesAnEmptyName) {
  TResultFileChoice choice{0x5B00 | OptHeader, "old.txt"};
  TResultDialogControls controls;
  controls.Row = true;
  controls.Ident = true;
  controls.Delimiter = TResultDialogControls::TDelimiter::Blank;
  // FileName is still empty, so OK is refused and the old word must stay whole although the
  // controls already differ.
  EXPECT_FALSE(AcceptResultDialog(controls, choice));
  EXPECT_EQ(choice.ResultOptions, 0x5B00 | OptHeader);

  controls.FileName = "new.txt";
  EXPECT_TRUE(AcceptResultDialog(controls, choice));
  EXPECT_EQ(choice.ResultOptions, OptSubstructureIds | OptDelimBlank | OptIdentity);
  EXPECT_EQ(choice.FileName, "new.txt");
}

}  // namespace
}  // namespace kelsor
