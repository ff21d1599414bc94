/*
 * Builds, places and writes the text around one atom as separate pieces with pixel boxes.
 * LayoutAtomLabel measures the texts on the canvas and fixes where symbol, mass number and
 * hydrogens go, PlaceCharge then tries spots for the charge against the boxes and lines its caller
 * has gathered, and WriteAtomLabel puts out the stored pieces without measuring again. The calls
 * must come in that order, since the charge is placed from the boxes of the layout. Measuring
 * changes the canvas's font height, so the layout ends by setting the label height and PlaceCharge
 * puts back the height it found.
 */
#include "depiction/atom_label.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "chem/element_table.h"
#include "chem/scanning.h"
#include "depiction/depiction.h"

namespace kelsor {
namespace {

constexpr std::uint8_t Carbon = 6;

/// Cosine of the smallest angle between the side's direction and any bond; -1 without bonds.
double NearestBondCosine(double sideX, double sideY, const std::vector<TPoint>& directions) {
  double nearest = -1.0;
  for (const TPoint& d : directions) {
    const double length = std::hypot(d.X, d.Y);
    // Two atoms on the same pixel give a vector without direction; dividing by its length would
    // yield NaN.
    if (length == 0) continue;
    nearest = std::max(nearest, (sideX * d.X + sideY * d.Y) / length);
  }
  return nearest;
}

/// A piece at whole pixels, so that its box is where the canvas writes it.
TLabelPiece Piece(TCanvas& canvas, const std::string& text, double x, double y, int fontHeight, TColour colour) {
  x = std::round(x);
  y = std::round(y);
  canvas.SetFontHeight(fontHeight);
  const TSize extent = canvas.TextExtent(text);
  return {text, x, y, fontHeight, colour, {x, y, x + extent.Width, y + extent.Height}};
}

TSize Extent(TCanvas& canvas, const std::string& text, int fontHeight) {
  canvas.SetFontHeight(fontHeight);
  return canvas.TextExtent(text);
}

TBox Union(const TBox& a, const TBox& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

/// Liang-Barsky clipping: whether any part of the segment lies inside the box.
bool ClipsBox(const TSegment& s, const TBox& box) {
  // t0 to t1 is the stretch of the segment still inside after each side is applied. A segment from
  // (0, 5) to (10, 5) against a box with X 4 to 6 and Y 0 to 10 enters at t = 4/10 and leaves at
  // 6/10, so it meets the box.
  double t0 = 0.0;
  double t1 = 1.0;
  const double dx = s.X2 - s.X1;
  const double dy = s.Y2 - s.Y1;
  const std::array<double, 4> p{-dx, dx, -dy, dy};
  const std::array<double, 4> q{s.X1 - box.Left, box.Right - s.X1, s.Y1 - box.Top, box.Bottom - s.Y1};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this side, the segment is either wholly outside it or not limited by it. A
    // segment of zero length takes this branch four times, which makes a point-in-box test.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

bool SegmentMeetsBox(const TSegment& segment, const TBox& box, double margin) {
  // Growing the box stands in for thickening the line. The grown box keeps square corners, so a
  // slanting line near a corner can count as meeting it from slightly farther than the margin.
  const TBox widened{box.Left - margin, box.Top - margin, box.Right + margin, box.Bottom + margin};
  return ClipsBox(segment, widened);
}

THydrogenSide HydrogenSide(const std::vector<TPoint>& bondDirections) {
  // A bond within 60 degrees of a side blocks it.
  constexpr double Blocking = 0.5 + 1e-9;
  // A larger cosine means a smaller angle, so staying below the limit means the side is free. The
  // small addition keeps rounding from blocking a side whose bond stands at 60 degrees. Without
  // bonds the cosine is -1 and the hydrogens go right.
  if (NearestBondCosine(1, 0, bondDirections) < Blocking) return THydrogenSide::Right;
  if (NearestBondCosine(-1, 0, bondDirections) < Blocking) return THydrogenSide::Left;
  const double above = NearestBondCosine(0, -1, bondDirections);
  const double below = NearestBondCosine(0, 1, bondDirections);
  const double right = NearestBondCosine(1, 0, bondDirections);
  const double left = NearestBondCosine(-1, 0, bondDirections);
  const double best = std::min({above, below, right, left});
  // The best value is a copy of one of the four, so comparing with == is exact, and ties go to the
  // earlier test. Bonds straight left and right give 0 above and below and 1 at the sides, hence
  // Above.
  if (above == best) return THydrogenSide::Above;
  if (below == best) return THydrogenSide::Below;
  return right == best ? THydrogenSide::Right : THydrogenSide::Left;
}

TAtomLabel LayoutAtomLabel(const TAtom& atom, TCanvas& canvas, double x, double y, int labelHeight,
                           int smallHeight, const std::vector<TPoint>& bondDirections) {
  TAtomLabel label;
  const TColour textColour = canvas.FontColour();
  const std::string symbol = ElementToSymbol(atom.Element);
  const TSize symbolExtent = Extent(canvas, symbol, labelHeight);
  TLabelPiece symbolPiece = Piece(canvas, symbol, x - symbolExtent.Width / 2.0, y - symbolExtent.Height / 2.0,
                                  labelHeight, atom.Element != Carbon ? AtomSymbolColour : textColour);
  label.Symbol = symbolPiece.Box;
  // Only hydrogens enlarge the group. The mass number stays outside it, so a charge put left of
  // the group is kept off the number only by the obstacles passed to PlaceCharge.
  label.Group = symbolPiece.Box;
  label.Pieces.push_back(symbolPiece);
  const TBox& s = label.Symbol;
  const double symbolHeight = s.Bottom - s.Top;

  // The mass number stands raised directly before the symbol.
  const std::string massNumber = MassNumberText(atom);
  double leftEdge = s.Left;  // where hydrogens written on the left end
  if (!massNumber.empty()) {
    const TSize m = Extent(canvas, massNumber, smallHeight);
    label.Pieces.push_back(
        Piece(canvas, massNumber, s.Left - m.Width, s.Top - m.Height * 0.25, smallHeight, textColour));
    leftEdge = label.Pieces.back().Box.Left;
  }

  // Hydrogens: "H" in the symbol's font, the count lowered after it in the small font.
  const int hydrogens = atom.HCount();
  if (hydrogens > 0) {
    const std::string count = hydrogens > 1 ? IntToText(hydrogens, 0) : std::string();
    const TSize h = Extent(canvas, "H", labelHeight);
    const TSize c = count.empty() ? TSize{} : Extent(canvas, count, smallHeight);
    const double width = h.Width + c.Width;
    double hx = 0;
    double hy = s.Top;
    switch (HydrogenSide(bondDirections)) {
      case THydrogenSide::Right: hx = s.Right; break;
      // H and count together end where the mass number or symbol begins: with that edge at 40, an
      // H 9 wide and a count 5 wide, the H starts at 26 and the count at 35.
      case THydrogenSide::Left: hx = leftEdge - width; break;
      // Only the H is centred on the atom; the count hangs out to the right. The step is less than
      // the symbol's height, so the two boxes overlap a little.
      case THydrogenSide::Above: hx = x - h.Width / 2.0; hy = s.Top - symbolHeight * 0.85; break;
      case THydrogenSide::Below: hx = x - h.Width / 2.0; hy = s.Top + symbolHeight * 0.85; break;
    }
    TLabelPiece hPiece = Piece(canvas, "H", hx, hy, labelHeight, textColour);
    label.Group = Union(label.Group, hPiece.Box);
    label.Pieces.push_back(hPiece);
    if (!count.empty()) {
      // The count sits on the line of the H's feet, half below it.
      const double countTop = hy + h.Height - c.Height * 0.6;
      TLabelPiece countPiece = Piece(canvas, count, hx + h.Width, countTop, smallHeight, textColour);
      label.Group = Union(label.Group, countPiece.Box);
      label.Pieces.push_back(countPiece);
    }
  }

  label.Charge = ChargeText(atom.Charge);
  // Measuring may have left the small font set; PlaceCharge takes the height it finds as the one
  // to restore.
  canvas.SetFontHeight(labelHeight);
  return label;
}

void PlaceCharge(TAtomLabel& label, TCanvas& canvas, int smallHeight, const std::vector<TBox>& obstacles,
                 const std::vector<TSegment>& lines, const std::vector<double>& lineMargins) {
  if (label.Charge.empty()) return;
  const int normalHeight = canvas.FontHeight();
  const TSize e = Extent(canvas, label.Charge, smallHeight);
  canvas.SetFontHeight(normalHeight);
  const double w = e.Width;
  const double h = e.Height;
  const TBox& g = label.Group;
  const TBox& s = label.Symbol;
  const double centre = (s.Left + s.Right) / 2;
  // Heights come from the symbol and sideways positions from the group, so the charge clears the
  // hydrogens yet stays level with the symbol. With the symbol's top at 20 and a charge 10 high,
  // the raised top is 16.5, before rounding.
  const double raised = s.Top - h * 0.35;
  const double lowered = s.Bottom - h * 0.65;
  const double places[][2] = {
      {g.Right, raised},           {g.Left - w, raised},  {g.Right, lowered},
      {g.Left - w, lowered},       {centre - w / 2, g.Top - h}, {centre - w / 2, g.Bottom},
      {g.Left - w, g.Top - h},     {g.Right, g.Top - h},  {g.Left - w, g.Bottom},
      {g.Right, g.Bottom},         {g.Right + w * 0.5, raised - h * 0.5}, {g.Left - w * 1.5, raised - h * 0.5},
  };
  TColour colour = canvas.FontColour();
  auto pieceAt = [&](double px, double py) {
    px = std::round(px);
    py = std::round(py);
    return TLabelPiece{label.Charge, px, py, smallHeight, colour, {px, py, px + w, py + h}};
  };
  // The first place that meets nothing; when every place meets something, the one that meets
  // the fewest.
  int fewest = -1;
  for (const auto& place : places) {
    const TLabelPiece candidate = pieceAt(place[0], place[1]);
    // Boxes that merely touch do not meet, so a charge flush against the group's edge can still
    // count as free.
    const auto boxes = std::count_if(obstacles.begin(), obstacles.end(),
                                     [&](const TBox& b) { return b.Meets(candidate.Box); });
    int crossed = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
      crossed += SegmentMeetsBox(lines[i], candidate.Box, i < lineMargins.size() ? lineMargins[i] : 1.0) ? 1 : 0;
    const int met = static_cast<int>(boxes + crossed);
    // The first candidate is taken whatever it meets, so ChargePiece is set for every charge that
    // has text. The strict comparison keeps the earlier, preferred place on a tie: counts of 2, 1,
    // 1 choose the second.
    if (fewest < 0 || met < fewest) {
      fewest = met;
      label.ChargePiece = candidate;
    }
    if (met == 0) break;
  }
}

void WriteAtomLabel(const TAtomLabel& label, TCanvas& canvas) {
  const int normalHeight = canvas.FontHeight();
  const TColour normalColour = canvas.FontColour();
  // Piece coordinates are top-left corners, so any other alignment would shift the text off the
  // boxes used in the layout. Unlike font height and colour, the alignment is not restored.
  canvas.SetTextAlign(TTextAlign::LeftTop);
  auto write = [&](const TLabelPiece& piece) {
    canvas.SetFontHeight(piece.FontHeight);
    canvas.SetFontColour(piece.Colour);
    canvas.TextOut(static_cast<int>(std::lround(piece.X)), static_cast<int>(std::lround(piece.Y)), piece.Text);
  };
  for (const TLabelPiece& piece : label.Pieces) write(piece);
  // The charge's piece is filled in by PlaceCharge, which must have run before this when there is
  // a charge.
  if (!label.Charge.empty()) write(label.ChargePiece);
  canvas.SetFontHeight(normalHeight);
  canvas.SetFontColour(normalColour);
}

}  // namespace kelsor
