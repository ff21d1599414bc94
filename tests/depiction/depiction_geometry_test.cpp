// The shape of drawings read from Molfiles: true aspect ratio and the file's orientation, the
// mass number of an isotope, charges clear of every label and line, hydrogens on the free side.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "chem/element_table.h"
#include "chem/line_source.h"
#include "depiction/atom_label.h"
#include "depiction/depiction.h"
#include "formats/molfile_reader.h"
#include "support/recording_canvas.h"

namespace kelsor {
namespace {

using testing::TRecordedLine;
using testing::TRecordedText;
using testing::TRecordingCanvas;

struct TFileAtom {
  const char* Symbol;
  double X;
  double Y;
  int ChargeCode = 0;  // the Molfile's code: 3 is +1, 5 is -1
  int MassDiff = 0;
};

struct TFileBond {
  int A, B, Type;
};

/// A structure as the Molfile reader reads it from a record with these atoms and bonds.
TStructure ReadStructure(const std::vector<TFileAtom>& atoms, const std::vector<TFileBond>& bonds) {
  char line[96];
  std::string text = "molecule\n  test\n\n";
  std::snprintf(line, sizeof line, "%3zu%3zu  0  0  0  0  0  0  0  0999 V2000\n", atoms.size(), bonds.size());
  text += line;
  for (const TFileAtom& a : atoms) {
    std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f %-3s%2d%3d  0  0  0  0  0  0  0  0  0  0\n", a.X, a.Y, 0.0,
                  a.Symbol, a.MassDiff, a.ChargeCode);
    text += line;
  }
  for (const TFileBond& b : bonds) {
    std::snprintf(line, sizeof line, "%3d%3d%3d  0\n", b.A, b.B, b.Type);
    text += line;
  }
  text += "M  END\n";
  std::istringstream stream(text);
  TLineSource source(stream, "test.mol");
  TStructure structure;
  std::int32_t ident = 0;
  ReadMolfileRecord(structure, source, ident);
  return structure;
}

TBox BoxOf(const TRecordingCanvas& canvas, const TRecordedText& text) {
  EXPECT_EQ(text.Align, TTextAlign::LeftTop) << text.Text;
  const double width = canvas.CharWidth * static_cast<double>(text.Text.size());
  return {double(text.At.X), double(text.At.Y), text.At.X + width, double(text.At.Y + canvas.CharHeight)};
}

double Length(const TRecordedLine& line) { return std::hypot(line.To.X - line.From.X, line.To.Y - line.From.Y); }

/// Angle of a line in degrees, 0 to the right, counter-clockwise as seen (y grows downwards).
double AngleOf(const TRecordedLine& line) {
  return std::atan2(-(line.To.Y - line.From.Y), line.To.X - line.From.X) * 180 / M_PI;
}

class DepictionGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadElementTable(); }
  /// Draws into a square box of Size pixels at the origin.
  void Draw(TStructure structure, int size = 300) { DrawStructure(structure, canvas, 0, size, size, size, 0); }
  const TRecordedText& OnlyText(const std::string& text) {
    const auto found = canvas.TextsOf(text);
    EXPECT_EQ(found.size(), 1u) << text;
    static TRecordedText none;
    if (found.empty()) return none;
    lastFound_ = found[0];
    return lastFound_;
  }
  TRecordingCanvas canvas;
  TRecordedText lastFound_;
};

TEST_F(DepictionGeometryTest, BenzeneHasSixBondsOfEqualLength) {
  // Kekulé benzene as a toolkit writes it, one vertex at the top.
  std::vector<TFileAtom> atoms;
  for (int i = 0; i < 6; ++i) {
    const double angle = (90 + 60 * i) * M_PI / 180;
    atoms.push_back({"C", 1.5 * std::cos(angle), 1.5 * std::sin(angle)});
  }
  const TStructure benzene =
      ReadStructure(atoms, {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {6, 1, 1}});
  // In a large cell: bonds about 90 pixels long.
  Draw(benzene, 300);
  // The axis lines run from atom to atom, so their ends are shared; the inner lines' are not.
  auto shared = [&](const TPoint& p) {
    int uses = 0;
    for (const TRecordedLine& line : canvas.Lines) uses += (line.From == p) + (line.To == p);
    return uses >= 2;
  };
  std::vector<double> lengths;
  for (const TRecordedLine& line : canvas.Lines)
    if (shared(line.From) && shared(line.To)) lengths.push_back(Length(line));
  ASSERT_EQ(lengths.size(), 6u);
  for (double length : lengths) EXPECT_NEAR(length, lengths[0], 1.0);
  // The ring is as tall as it is wide across its vertices: 2 bonds high, sqrt(3) bonds wide.
  int top = 100000, bottom = -100000, left = 100000, right = -100000;
  for (const TRecordedLine& line : canvas.Lines) {
    for (const TPoint& p : {line.From, line.To}) {
      top = std::min(top, p.Y);
      bottom = std::max(bottom, p.Y);
      left = std::min(left, p.X);
      right = std::max(right, p.X);
    }
  }
  EXPECT_NEAR(double(bottom - top) / (right - left), 2 / std::sqrt(3.0), 0.05);
}

TEST_F(DepictionGeometryTest, ChainZigzagKeepsItsAnglesAndTheFilesOrientation) {
  // Butane: up 30 degrees, down 30 degrees, up again, as in the file.
  const double dx = 1.5 * std::cos(M_PI / 6);
  const TStructure butane =
      ReadStructure({{"C", 0, 0}, {"C", dx, 0.75}, {"C", 2 * dx, 0}, {"C", 3 * dx, 0.75}}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}});
  Draw(butane);
  ASSERT_EQ(canvas.Lines.size(), 3u);
  const double expected[] = {30, -30, 30};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(AngleOf(canvas.Lines[i]), expected[i], 1.5) << i;
}

TEST_F(DepictionGeometryTest, PhenolsOxygenAboveTheRingInTheFileIsDrawnAboveIt) {
  std::vector<TFileAtom> atoms;
  for (int i = 0; i < 6; ++i) {
    const double angle = (90 + 60 * i) * M_PI / 180;
    atoms.push_back({"C", 1.5 * std::cos(angle), 1.5 * std::sin(angle)});
  }
  atoms.push_back({"O", 0, 3.0});
  TStructure phenol = ReadStructure(atoms, {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {6, 1, 1}, {1, 7, 1}});
  // Copies: the packed atom record's fields cannot be bound to references.
  const int oxygenY = phenol.Atom(7).Y;
  const int ringTopY = phenol.Atom(4).Y;
  EXPECT_GT(oxygenY, ringTopY);
  Draw(phenol);
  const TRecordedText oxygen = OnlyText("O");
  for (const TRecordedLine& line : canvas.Lines) {
    EXPECT_LT(oxygen.At.Y, line.From.Y);
    EXPECT_LT(oxygen.At.Y, line.To.Y);
  }
}

TEST_F(DepictionGeometryTest, IsotopeShowsItsMassNumberBeforeTheSymbol) {
  const TStructure methanol = ReadStructure({{"C", 0, 0, 0, 1}, {"O", 1.3, 0.75}}, {{1, 2, 1}});
  Draw(methanol);
  EXPECT_TRUE(canvas.TextsOf("1").empty());
  const TRecordedText mass = OnlyText("13");
  const TRecordedText carbon = OnlyText("C");
  const TBox massBox = BoxOf(canvas, mass);
  const TBox carbonBox = BoxOf(canvas, carbon);
  EXPECT_LE(massBox.Right, carbonBox.Left);
  EXPECT_GE(massBox.Right, carbonBox.Left - 2);
  EXPECT_LT(massBox.Top, carbonBox.Top);  // raised
  EXPECT_LT(mass.FontHeight, carbon.FontHeight);
}

TEST_F(DepictionGeometryTest, ChargeStaysClearOfEveryLabelAndLine) {
  struct TCase {
    const char* Name;
    TStructure Structure;
  };
  TStructure ammonium = ReadStructure({{"N", 0, 0, 3}}, {});
  ammonium.Atom(1).SetHCount(4);
  TStructure methylammonium = ReadStructure({{"C", 0, 0}, {"N", 1.5, 0, 3}}, {{1, 2, 1}});
  methylammonium.Atom(2).SetHCount(3);
  // Glycine's ammonium end: the bond leaves the nitrogen up to the right.
  TStructure glycine = ReadStructure({{"N", 0, 0, 3}, {"C", 1.3, 0.75}, {"C", 2.6, 0}, {"O", 3.9, 0.75, 5}, {"O", 2.6, -1.5}},
                                     {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {3, 5, 2}});
  glycine.Atom(1).SetHCount(3);
  // Nitromethane: three bonds around the positive nitrogen.
  TStructure nitro = ReadStructure({{"C", 0, 0}, {"N", 1.5, 0, 3}, {"O", 2.25, 1.3}, {"O", 2.25, -1.3, 5}},
                                   {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}});
  const TCase cases[] = {{"NH4+", ammonium}, {"CH3-NH3+", methylammonium}, {"glycine", glycine}, {"nitro", nitro}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    canvas.Clear();
    Draw(c.Structure, 200);
    std::vector<TRecordedText> charges = canvas.TextsOf("+");
    for (const TRecordedText& minus : canvas.TextsOf("-")) charges.push_back(minus);
    ASSERT_FALSE(charges.empty());
    for (const TRecordedText& charge : charges) {
      const TBox box = BoxOf(canvas, charge);
      for (const TRecordedText& other : canvas.Texts) {
        if (other.At == charge.At && other.Text == charge.Text) continue;
        EXPECT_FALSE(BoxOf(canvas, other).Meets(box)) << charge.Text << " meets " << other.Text;
      }
      for (const TRecordedLine& line : canvas.Lines) {
        const TSegment segment{double(line.From.X), double(line.From.Y), double(line.To.X), double(line.To.Y)};
        EXPECT_FALSE(SegmentMeetsBox(segment, box, 0.5))
            << charge.Text << " meets the line from " << line.From.X << "," << line.From.Y << " to " << line.To.X << "," << line.To.Y;
      }
    }
  }
  // NH4+: the hydrogens after the symbol, the count lowered after the H, the charge raised after all.
  canvas.Clear();
  Draw(ammonium);
  const TBox n = BoxOf(canvas, OnlyText("N"));
  const TBox h = BoxOf(canvas, OnlyText("H"));
  const TBox four = BoxOf(canvas, OnlyText("4"));
  const TBox plus = BoxOf(canvas, OnlyText("+"));
  EXPECT_GE(h.Left, n.Right);
  EXPECT_GE(four.Left, h.Right);
  EXPECT_GE(plus.Left, four.Right);
  EXPECT_LT(plus.Top, n.Top);
}

TEST_F(DepictionGeometryTest, HydrogensGoToTheSideNoBondLeavesTo) {
  struct TCase {
    const char* Name;
    double NeighbourX, NeighbourY;  // where the carbon stands from the oxygen
    THydrogenSide Side;
  };
  const TCase cases[] = {
      {"bond to the left: OH", -1.5, 0, THydrogenSide::Right},
      {"bond to the right: HO", 1.5, 0, THydrogenSide::Left},
      {"bond up to the right: HO", 1.3, 0.75, THydrogenSide::Left},
      {"bond straight down: OH", 0, -1.5, THydrogenSide::Right},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    canvas.Clear();
    TStructure s = ReadStructure({{"O", 0, 0}, {"C", c.NeighbourX, c.NeighbourY}}, {{1, 2, 1}});
    s.Atom(1).SetHCount(1);
    Draw(s);
    const TBox o = BoxOf(canvas, OnlyText("O"));
    const TBox h = BoxOf(canvas, OnlyText("H"));
    if (c.Side == THydrogenSide::Right) {
      EXPECT_GE(h.Left, o.Right);
    } else {
      EXPECT_LE(h.Right, o.Left);
    }
    EXPECT_EQ(h.Top, o.Top);
  }
  // Nitrogen between two bonds going down left and right: the hydrogen stands above.
  canvas.Clear();
  TStructure amine = ReadStructure({{"C", -1.3, -0.75}, {"N", 0, 0}, {"C", 1.3, -0.75}}, {{1, 2, 1}, {2, 3, 1}});
  amine.Atom(2).SetHCount(1);
  Draw(amine);
  const TBox n = BoxOf(canvas, OnlyText("N"));
  const TBox h = BoxOf(canvas, OnlyText("H"));
  EXPECT_LE(h.Bottom, n.Bottom - 4);
  EXPECT_LT(h.Left, n.Right);
  EXPECT_GT(h.Right, n.Left);
}

TEST_F(DepictionGeometryTest, SizesFollowTheCell) {
  const TStructure ethanol = ReadStructure({{"C", 0, 0}, {"C", 1.3, 0.75}, {"O", 2.6, 0}}, {{1, 2, 1}, {2, 3, 1}});
  canvas.Clear();
  Draw(ethanol, 100);
  const int smallFont = OnlyText("O").FontHeight;
  const double smallPen = canvas.Lines[0].Width;
  canvas.Clear();
  Draw(ethanol, 400);
  EXPECT_GT(OnlyText("O").FontHeight, smallFont);
  EXPECT_GT(canvas.Lines[0].Width, smallPen);
  // The smallest cell still gets a readable label; the canvas font is as before afterwards.
  canvas.Clear();
  Draw(ethanol, 40);
  for (const TRecordedText& text : canvas.TextsOf("O")) EXPECT_GE(text.FontHeight, MinLabelHeight);
  EXPECT_EQ(canvas.FontHeight(), TRecordingCanvas::DefaultFontHeight);
  EXPECT_EQ(canvas.PenWidth(), 1.0);
}

}  // namespace
}  // namespace kelsor
