/*
 * Draws small hand-built structures, single atom labels and single bonds onto a recording canvas
 * and compares the texts and lines noted there with expected ones. DrawStructure is checked as a
 * whole for its notes, centring, a box without room and the number of bond lines, while
 * DrawAtomLabel and DrawBond are also called directly. A box is given by its left edge, bottom
 * edge, width and height, with y growing downwards. The order of drawing counts, because recorded
 * texts and lines are compared by index.
 */
#include "depiction/depiction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chem/element_table.h"
#include "support/recording_canvas.h"
#include "support/structure_builder.h"

namespace kelsor {
namespace {

using testing::MakeStructure;
using testing::TRecordedLine;
using testing::TRecordedText;
using testing::TRecordingCanvas;

constexpr int Carbon = 6;
constexpr int Nitrogen = 7;
constexpr int Oxygen = 8;

class DepictionTest : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so loading the table has to be repeatable. The DrawBond
  // tests do without it, as a bond is drawn from coordinates and a code alone.
  void SetUp() override { LoadElementTable(); }
  TRecordingCanvas canvas;
};

// Atoms are numbered from 1, and coordinates are narrowed to the 16 bits of the atom record, so
// values must fit that range.
void SetXY(TStructure& s, int atom, int x, int y) {
  s.Atom(atom).X = static_cast<std::int16_t>(x);
  s.Atom(atom).Y = static_cast<std::int16_t>(y);
}

// The note starts at the box's left edge, at y minus half the height: 200 - 80 / 2 = 160 and 100 -
// 50 / 2 = 75.
TEST_F(DepictionTest, StructuresWithNothingToDrawWriteANoteAtMiddleHeight) {
  struct TCase {
    const char* Name;
    TStructure Structure;
    int X, Y, Width, Height;
    const char* Note;
    TPoint At;
  };
  const TCase cases[] = {
      {"empty structure", TStructure{}, 40, 200, 100, 80, "No Structure !", {40, 160}},
      {"several atoms at the origin", MakeStructure({Carbon, Oxygen}, {{1, 2, 1}}), 0, 100, 100, 50,
       "No Graphics !", {0, 75}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    canvas.Clear();
    // A copy, so that the const table stays as written whatever drawing does to its argument.
    TStructure s = c.Structure;
    DrawStructure(s, canvas, c.X, c.Y, c.Width, c.Height, 0);
    // Ends the test when the count differs, so that Texts[0] below is not read from an empty list.
    ASSERT_EQ(canvas.Texts.size(), 1u);
    EXPECT_EQ(canvas.Texts[0].Text, c.Note);
    EXPECT_EQ(canvas.Texts[0].At, c.At);
    EXPECT_EQ(canvas.Texts[0].Align, TTextAlign::LeftTop);
    EXPECT_TRUE(canvas.Lines.empty());
  }
}

TEST_F(DepictionTest, SingleAtomIsDrawnInTheMiddleOfTheBox) {
  TStructure s = MakeStructure({Nitrogen}, {});
  DrawStructure(s, canvas, 0, 200, 100, 200, 0);
  ASSERT_EQ(canvas.Texts.size(), 1u);
  const TRecordedText& n = canvas.Texts[0];
  EXPECT_EQ(n.Text, "N");
  // The symbol's box (6 x 12 on the recording canvas) is centred on the box's middle.
  EXPECT_EQ(n.At, (TPoint{50 - 3, 100 - 6}));
  EXPECT_EQ(n.Colour, AtomSymbolColour);
}

TEST_F(DepictionTest, TooSmallBoxDrawsNothing) {
  TStructure s = MakeStructure({Carbon, Oxygen}, {{1, 2, 1}});
  // Moves the oxygen off the origin, so that this is not the case of several atoms at the origin,
  // which gets a note.
  SetXY(s, 2, 10, 10);
  DrawStructure(s, canvas, 0, 10, 18, 12, 0);  // no room beside the labels' margins
  EXPECT_TRUE(canvas.Lines.empty());
  EXPECT_TRUE(canvas.Texts.empty());
}

// Texts are expected in drawing order: symbol, H, hydrogen count, then charge or radical dot. A
// count or charge of one shows no digit, and a larger charge puts the digit before the sign, as in
// 2-. The mass number follows the symbol in this order and is the usual mass plus MassDiff: 12 + 1
// = 13, 16 - 1 = 15.
TEST_F(DepictionTest, LabelTextsForChargeIsotopeAndHydrogens) {
  struct Case {
    const char* Name;
    int Element;
    int Charge;
    int MassDiff;
    int HCount;
    std::vector<std::string> Texts;
  };
  const Case cases[] = {
      {"plain nitrogen", Nitrogen, 0, 0, 0, {"N"}},
      {"NH2", Nitrogen, 0, 0, 2, {"N", "H", "2"}},
      {"ammonium", Nitrogen, 1, 0, 4, {"N", "H", "4", "+"}},
      {"doubly negative", Oxygen, -2, 0, 0, {"O", "2-"}},
      {"heavier isotope shows its mass number", Carbon, 0, 1, 0, {"C", "13"}},
      {"lighter isotope too", Oxygen, 0, -1, 0, {"O", "15"}},
      {"radical gets a dot, not 7+", Nitrogen, RadicalCharge, 0, 1, {"N", "H", "."}},
      {"unknown element", 99, 0, 0, 0, {"X"}},
      {"query atom", QueryAtomQ, 0, 0, 0, {"Q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordingCanvas rc;
    TAtom atom{};
    atom.Element = static_cast<std::uint8_t>(c.Element);
    atom.Charge = static_cast<std::int8_t>(c.Charge);
    atom.MassDiff = static_cast<std::int8_t>(c.MassDiff);
    atom.SetHCount(c.HCount);
    DrawAtomLabel(atom, rc, 50, 50, 0);
    std::vector<std::string> texts;
    for (const TRecordedText& t : rc.Texts) texts.push_back(t.Text);
    EXPECT_EQ(texts, c.Texts);
    // The label may change font height and colour while drawing, but must hand the canvas back
    // with both as they were.
    EXPECT_EQ(rc.FontHeight(), TRecordingCanvas::DefaultFontHeight);
    EXPECT_EQ(rc.FontColour(), ColourBlack);
  }
}

// The label writes to the caller's atom: of 0xF2 the upper four bits are cleared and the lower
// four kept, leaving 0x02.
TEST_F(DepictionTest, AtomLabelClearsPropertyAndStereoBitsOnly) {
  TAtom atom{};
  atom.Element = Nitrogen;
  atom.AtomFlags = 0xF2;
  DrawAtomLabel(atom, canvas, 0, 0, 0);
  EXPECT_EQ(atom.AtomFlags, 0x02);
}

struct BondCase {
  const char* Name;
  int Code;
  std::vector<TRecordedLine> Lines;
};

// Compares ends and style only, so the last field of an expected line can stay empty. A wrong
// number of lines leaves this helper before indexing, but the calling test goes on.
void ExpectLines(const TRecordingCanvas& canvas, const std::vector<TRecordedLine>& expected) {
  ASSERT_EQ(canvas.Lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(canvas.Lines[i].From, expected[i].From);
    EXPECT_EQ(canvas.Lines[i].To, expected[i].To);
    EXPECT_EQ(canvas.Lines[i].Style, expected[i].Style);
  }
}

// The side lines lie 3 pixels off the bond's y of 50, at 53 and 47, and the one at 53 comes first.
// Codes 5, 7, 11 and 14 are drawn like a double bond.
TEST(DrawBondTest, HorizontalBondOfEveryCode) {
  constexpr auto S = TPenStyle::Solid;
  constexpr auto D = TPenStyle::Dotted;
  const TRecordedLine centre{{0, 50}, {40, 50}, S, {}};
  const TRecordedLine centreDotted{{0, 50}, {40, 50}, D, {}};
  const TRecordedLine above{{0, 53}, {40, 53}, S, {}};
  const TRecordedLine below{{0, 47}, {40, 47}, S, {}};
  const TRecordedLine aboveDotted{{0, 53}, {40, 53}, D, {}};
  const TRecordedLine belowDotted{{0, 47}, {40, 47}, D, {}};
  const BondCase cases[] = {
      {"none", 0, {}},
      {"single", 1, {centre}},
      {"double", 2, {above, below}},
      {"triple", 3, {centre, above, below}},
      {"aromatic", 4, {above, belowDotted}},
      {"code 5", 5, {above, below}},
      {"stereo down", 6, {centreDotted}},
      {"code 7", 7, {above, below}},
      {"any", 8, {centreDotted, aboveDotted, belowDotted}},
      {"query 9", 9, {aboveDotted, belowDotted}},
      {"query 10", 10, {centre, aboveDotted, belowDotted}},
      {"code 11", 11, {above, below}},
      {"code 14", 14, {above, below}},
  };
  for (const BondCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordingCanvas canvas;
    DrawBond(canvas, 0, 50, 40, 50, static_cast<std::uint8_t>(c.Code));
    ExpectLines(canvas, c.Lines);
    // A dotted bond must not leave its style behind for whatever is drawn next.
    EXPECT_EQ(canvas.PenStyle(), TPenStyle::Solid);
  }
}

TEST(DrawBondTest, DoubleLinesOfVerticalAndSlantedBonds) {
  constexpr auto S = TPenStyle::Solid;
  {
    SCOPED_TRACE("vertical: three pixels left and right");
    TRecordingCanvas canvas;
    DrawBond(canvas, 10, 0, 10, 40, 2);
    ExpectLines(canvas, {{{7, 0}, {7, 40}, S, {}}, {{13, 0}, {13, 40}, S, {}}});
  }
  {
    SCOPED_TRACE("diagonal: 2.6 pixels at right angles, rounded per component");
    TRecordingCanvas canvas;
    DrawBond(canvas, 0, 0, 30, 30, 2);
    ExpectLines(canvas, {{{-2, 2}, {28, 32}, S, {}}, {{2, -2}, {32, 28}, S, {}}});
  }
}

// Drawing a bond from both of its atoms would double the count of 4. The bonded carbons get no
// symbol, so no text is expected.
TEST_F(DepictionTest, EachBondIsDrawnOnceAndCodeZeroLeavesNoMark) {
  // A square C1-C2-C3-C4 with the closing bond 4-1 of code 0.
  TStructure s = MakeStructure({Carbon, Carbon, Carbon, Carbon},
                               {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 1, 0}});
  SetXY(s, 1, 0, 0);
  SetXY(s, 2, 10, 0);
  SetXY(s, 3, 10, 10);
  SetXY(s, 4, 0, 10);
  DrawStructure(s, canvas, 0, 100, 100, 100, 0);
  EXPECT_EQ(canvas.Lines.size(), 4u);  // 1 + 2 + 1 + 0
  EXPECT_TRUE(canvas.Texts.empty());
}

}  // namespace
}  // namespace kelsor
