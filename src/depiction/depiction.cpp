#include "depiction/depiction.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "chem/element_table.h"
#include "chem/scanning.h"
#include "depiction/atom_label.h"

namespace kelsor {

namespace {

constexpr std::uint8_t Carbon = 6;

/// Nearest integer, halves to the even neighbour.
int RoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

void DrawLine(TCanvas& canvas, int x1, int y1, int x2, int y2, TPenStyle style) {
  canvas.SetPenStyle(style);
  canvas.MoveTo(x1, y1);
  canvas.LineTo(x2, y2);
}

int SlotsOf(const TAtom& atom) { return std::clamp<int>(atom.NeighbourCount, 0, MaxNeighbours); }

/// Atoms written as a label: every atom but a plain carbon with bonds.
bool HasLabel(const TStructure& structure, int a) {
  const TAtom& atom = structure.Atom(a);
  if (atom.Element != Carbon || atom.Charge != 0 || atom.MassDiff != 0) return true;
  for (int k = 1; k <= SlotsOf(atom); ++k) {
    const int n = atom.Neighbour(k);
    if (n >= 1 && n <= structure.AtomCount && n != a) return false;
  }
  return true;  // a lone carbon (methane) is written "C" with its hydrogens
}

/// The middle of the bond lengths in grid units; 0 without bonds.
double TypicalBondLength(const TStructure& structure) {
  std::vector<double> lengths;
  for (int i = 1; i <= structure.AtomCount; ++i) {
    const TAtom& atom = structure.Atom(i);
    for (int k = 1; k <= SlotsOf(atom); ++k) {
      const int n = atom.Neighbour(k);
      if (n <= i || n > structure.AtomCount) continue;
      const TAtom& other = structure.Atom(n);
      const double length = std::hypot(other.X - atom.X, other.Y - atom.Y);
      if (length > 0) lengths.push_back(length);
    }
  }
  if (lengths.empty()) return 0;
  std::nth_element(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2), lengths.end());
  return lengths[lengths.size() / 2];
}

/// The atoms of the smallest ring through the bond A-B (A and B included), found by a
/// breadth-first search from A to B that does not take the bond itself; empty when the bond is
/// in no ring.
std::vector<int> SmallestRingThrough(const TStructure& structure, int atomCount, int a, int b) {
  std::vector<int> from(atomCount + 1, 0);
  std::vector<int> queue{a};
  from[a] = a;
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const int at = queue[head];
    const TAtom& atom = structure.Atom(at);
    for (int k = 1; k <= SlotsOf(atom); ++k) {
      const int n = atom.Neighbour(k);
      if (n < 1 || n > atomCount || from[n] != 0 || (at == a && n == b)) continue;
      from[n] = at;
      if (n == b) {
        std::vector<int> ring;
        for (int r = b; r != a; r = from[r]) ring.push_back(r);
        ring.push_back(a);
        return ring;
      }
      queue.push_back(n);
    }
  }
  return {};
}

/// How far from an atom's point a bond in direction (Ux, Uy) leaves the symbol's box.
double LabelExit(const TBox& symbol, double ux, double uy, double gap) {
  // Text boxes hold room for accents and descenders: the letters fill about 70% of the height.
  const double halfWidth = (symbol.Right - symbol.Left) / 2 + gap;
  const double halfHeight = (symbol.Bottom - symbol.Top) * 0.35 + gap;
  const double tx = ux != 0 ? halfWidth / std::abs(ux) : 1e9;
  const double ty = uy != 0 ? halfHeight / std::abs(uy) : 1e9;
  return std::min(tx, ty);
}

/// A double or aromatic bond with atoms on one side only (a ring bond, a chain's double bond):
/// the axis line, and the second line inside, shortened at both ends; dotted when aromatic.
void DrawInnerLineBond(TCanvas& canvas, const TSegment& line, int side, std::uint8_t bondCode, double lineOffset) {
  const double dx = line.X2 - line.X1;
  const double dy = line.Y2 - line.Y1;
  const double length = std::hypot(dx, dy);
  DrawLine(canvas, RoundEven(line.X1), RoundEven(line.Y1), RoundEven(line.X2), RoundEven(line.Y2), TPenStyle::Solid);
  const double nx = -dy / length * 2 * lineOffset * side;
  const double ny = dx / length * 2 * lineOffset * side;
  const double cut = std::min(0.15 * length, 3 * lineOffset);
  const double ux = dx / length * cut;
  const double uy = dy / length * cut;
  DrawLine(canvas, RoundEven(line.X1 + ux + nx), RoundEven(line.Y1 + uy + ny), RoundEven(line.X2 - ux + nx),
           RoundEven(line.Y2 - uy + ny), bondCode == BondAromatic ? TPenStyle::Dotted : TPenStyle::Solid);
  canvas.SetPenStyle(TPenStyle::Solid);
}

}  // namespace

std::string ChargeText(int charge) {
  if (charge == 0) return {};
  // A radical has no charge to show; it gets the radical dot instead of "7+".
  if (charge == RadicalCharge) return ".";
  const int magnitude = std::abs(charge);
  std::string text = magnitude == 1 ? std::string() : IntToText(magnitude, 1);
  text += charge < 0 ? "-" : "+";
  return text;
}

std::string MassNumberText(const TAtom& atom) {
  if (atom.MassDiff == 0) return {};
  const int main = MainIsotopeMass(atom.Element);
  if (main <= 0) return IntToText(atom.MassDiff, 0);
  return IntToText(main + atom.MassDiff, 0);
}

TDrawingStyle DrawingStyleFor(int width, int height, double bondLength) {
  TDrawingStyle style;
  const int side = std::max(0, std::min(width, height));
  // A tenth of the box, but no larger than a bond allows to keep labels apart.
  double label = side * 0.11;
  if (bondLength > 0) label = std::min(label, bondLength * 0.55);
  style.LabelHeight = std::clamp(static_cast<int>(std::lround(label)), MinLabelHeight, MaxLabelHeight);
  style.SmallHeight = std::max(MinSmallHeight, static_cast<int>(std::lround(style.LabelHeight * 0.7)));
  style.PenWidth = std::max(1.0, style.LabelHeight / 11.0);
  style.LineOffset = std::max(DoubleLineOffset, std::min(bondLength * 0.09, style.LabelHeight * 0.3));
  style.LabelGap = std::max(1.0, style.LabelHeight * 0.15);
  return style;
}

void DrawBond(TCanvas& canvas, int x1, int y1, int x2, int y2, std::uint8_t bondCode, double lineOffset) {
  const int dx = x2 - x1;
  const int dy = y2 - y1;

  switch (bondCode) {
    case 1:
    case 3:
    case 10:
      DrawLine(canvas, x1, y1, x2, y2, TPenStyle::Solid);
      break;
    case 6:
    case 8:
      DrawLine(canvas, x1, y1, x2, y2, TPenStyle::Dotted);
      break;
    default:
      break;
  }

  if (bondCode != 0 && bondCode != 1 && bondCode != 6) {
    // A vector of length LineOffset at right angles to the bond.
    const double length = std::hypot(dx, dy);
    int px = 0;
    int py = RoundEven(lineOffset);
    if (length > 0) {
      px = RoundEven(-dy / length * lineOffset);
      py = RoundEven(dx / length * lineOffset);
    }
    const bool dotted = bondCode == 8 || bondCode == 9 || bondCode == 10;
    const TPenStyle first = dotted ? TPenStyle::Dotted : TPenStyle::Solid;
    const TPenStyle second = (dotted || bondCode == BondAromatic) ? TPenStyle::Dotted : TPenStyle::Solid;
    DrawLine(canvas, x1 + px, y1 + py, x2 + px, y2 + py, first);
    DrawLine(canvas, x1 - px, y1 - py, x2 - px, y2 - py, second);
  }
  // Every code, the dotted single bond included, leaves a solid pen for the next caller.
  canvas.SetPenStyle(TPenStyle::Solid);
}

void DrawAtomLabel(TAtom& atom, TCanvas& canvas, int x, int y, std::uint8_t /*flags*/) {
  atom.AtomFlags &= HCountMask;
  const int labelHeight = canvas.FontHeight();
  const int smallHeight = std::max(MinSmallHeight, static_cast<int>(std::lround(labelHeight * 0.7)));
  TAtomLabel label = LayoutAtomLabel(atom, canvas, x, y, labelHeight, smallHeight, {});
  std::vector<TBox> obstacles;
  for (const TLabelPiece& piece : label.Pieces) obstacles.push_back(piece.Box);
  PlaceCharge(label, canvas, smallHeight, obstacles, {}, {});
  WriteAtomLabel(label, canvas);
}

void DrawStructure(TStructure& structure, TCanvas& canvas, int left, int bottom, int width,
                   int height, std::uint8_t /*flags*/) {
  canvas.SetTextAlign(TTextAlign::LeftTop);
  const int atomCount = std::min<int>(structure.AtomCount, MaxAtoms);
  if (atomCount == 0) {
    canvas.TextOut(left, bottom - height / 2, "No Structure !");
    return;
  }

  int minX = 30000;
  int minY = 30000;
  int maxX = -30000;
  int maxY = -30000;
  for (int i = 1; i <= atomCount; ++i) {
    const TAtom& atom = structure.Atom(i);
    minX = std::min<int>(minX, atom.X);
    maxX = std::max<int>(maxX, atom.X);
    minY = std::min<int>(minY, atom.Y);
    maxY = std::max<int>(maxY, atom.Y);
  }
  // A single atom is drawn even at (0, 0); several there have no drawing.
  if (minX == 0 && maxX == 0 && minY == 0 && maxY == 0 && atomCount > 1) {
    canvas.TextOut(left, bottom - height / 2, "No Graphics !");
    return;
  }

  // A structure of at most four atoms gets a tenth more room (of its coordinates, truncated), so
  // that its few atoms keep off the edges of the cell.
  if (atomCount <= 4) {
    maxX += std::abs(maxX / 10);
    minX -= std::abs(minX / 10);
    maxY += std::abs(maxY / 10);
    minY -= std::abs(minY / 10);
  }

  // A box without room for one label draws nothing.
  if (width <= 2 * MinLabelHeight || height <= MinLabelHeight + MinLabelHeight / 2) return;
  // A little white around every drawing, so that neighbouring cells stay apart.
  const double Padding = 2 + std::min(width, height) * 0.04;

  // One scale for both axes (pixels per grid unit), and bonds no longer than a third of the box.
  const double typicalBond = TypicalBondLength(structure);
  double scale = 1e9;
  if (maxX > minX) scale = std::min(scale, (width - 2 * Padding) / (maxX - minX));
  if (maxY > minY) scale = std::min(scale, (height - 2 * Padding) / (maxY - minY));
  if (typicalBond > 0) scale = std::min(scale, std::min(width, height) * 0.3 / typicalBond);
  if (scale >= 1e9) scale = 1.0;  // one atom, or all atoms at one point
  const double centreX = (minX + maxX) / 2.0;
  const double centreY = (minY + maxY) / 2.0;
  double shiftX = 0;
  double shiftY = 0;

  const int normalHeight = canvas.FontHeight();
  const double normalWidth = canvas.PenWidth();

  // Labels first: the bonds stop at them and the charges keep clear of both. A first layout
  // measures how far the labels reach beyond the atoms; the second shrinks and centres the
  // drawing so that labels and all stay inside the box.
  TDrawingStyle style;
  std::vector<double> px(atomCount + 1);
  std::vector<double> py(atomCount + 1);
  std::vector<TAtomLabel> labels(atomCount + 1);
  std::vector<bool> labelled(atomCount + 1, false);
  for (int pass = 0; pass < 2; ++pass) {
    style = DrawingStyleFor(width, height, typicalBond * scale);
    const double boxCentreX = left + width / 2.0 + shiftX;
    const double boxCentreY = bottom - height / 2.0 + shiftY;
    for (int i = 1; i <= atomCount; ++i) {
      px[i] = std::round(boxCentreX + (structure.Atom(i).X - centreX) * scale);
      py[i] = std::round(boxCentreY - (structure.Atom(i).Y - centreY) * scale);
    }
    TBox content{1e9, 1e9, -1e9, -1e9};
    auto include = [&content](const TBox& b) {
      content = {std::min(content.Left, b.Left), std::min(content.Top, b.Top), std::max(content.Right, b.Right),
                 std::max(content.Bottom, b.Bottom)};
    };
    for (int i = 1; i <= atomCount; ++i) {
      include({px[i], py[i], px[i], py[i]});
      labelled[i] = HasLabel(structure, i);
      if (!labelled[i]) continue;
      TAtom& atom = structure.Atom(i);
      atom.AtomFlags &= HCountMask;
      std::vector<TPoint> directions;
      for (int k = 1; k <= SlotsOf(atom); ++k) {
        const int n = atom.Neighbour(k);
        if (n < 1 || n > atomCount || n == i) continue;
        directions.push_back({static_cast<int>(px[n] - px[i]), static_cast<int>(py[n] - py[i])});
      }
      labels[i] = LayoutAtomLabel(atom, canvas, px[i], py[i], style.LabelHeight, style.SmallHeight, directions);
      for (const TLabelPiece& piece : labels[i].Pieces) include(piece.Box);
      if (!labels[i].Charge.empty()) {
        // Room for the charge on whichever side it goes.
        const double room = style.SmallHeight * 0.7 * static_cast<double>(labels[i].Charge.size());
        const TBox& g = labels[i].Group;
        include({g.Left - room, g.Top - style.SmallHeight * 0.7, g.Right + room, g.Bottom});
      }
    }
    if (pass == 1) break;
    // How far the labels reach beyond the atoms on each side, in pixels.
    const double atomsLeft = boxCentreX + (minX - centreX) * scale;
    const double atomsRight = boxCentreX + (maxX - centreX) * scale;
    const double atomsTop = boxCentreY - (maxY - centreY) * scale;
    const double atomsBottom = boxCentreY - (minY - centreY) * scale;
    const double overLeft = atomsLeft - content.Left;
    const double overRight = content.Right - atomsRight;
    const double overTop = atomsTop - content.Top;
    const double overBottom = content.Bottom - atomsBottom;
    if (maxX > minX) scale = std::min(scale, (width - 2 * Padding - overLeft - overRight) / (maxX - minX));
    if (maxY > minY) scale = std::min(scale, (height - 2 * Padding - overTop - overBottom) / (maxY - minY));
    scale = std::max(scale, 1e-3);
    // Centre what is drawn, labels included.
    shiftX = (overLeft - overRight) / 2;
    shiftY = (overTop - overBottom) / 2;
  }
  structure.MinX = static_cast<std::int16_t>(std::floor(centreX - (width / 2.0 + shiftX) / scale));
  structure.MinY = static_cast<std::int16_t>(std::floor(centreY - (height / 2.0 - shiftY) / scale));
  structure.ScaleX = 1.0 / scale;
  structure.ScaleY = 1.0 / scale;

  struct TDrawnBond {
    TSegment Line;
    std::uint8_t Code;
    int Side;  ///< for a double or aromatic bond: the side (+1, -1) with the other atoms; 0 both or none
  };
  // Which side of the bond from A to B its smallest ring lies on, or else the other neighbours
  // of both ends.
  auto sideOfNeighbours = [&](int a, int b) {
    const std::vector<int> ring = SmallestRingThrough(structure, atomCount, a, b);
    if (!ring.empty()) {
      double cx = 0, cy = 0;
      for (int r : ring) {
        cx += px[r];
        cy += py[r];
      }
      cx /= static_cast<double>(ring.size());
      cy /= static_cast<double>(ring.size());
      const double cross = (px[b] - px[a]) * (cy - py[a]) - (py[b] - py[a]) * (cx - px[a]);
      if (cross != 0) return cross > 0 ? 1 : -1;
    }
    int balance = 0;
    for (int end : {a, b}) {
      const TAtom& atom = structure.Atom(end);
      for (int k = 1; k <= SlotsOf(atom); ++k) {
        const int n = atom.Neighbour(k);
        if (n < 1 || n > atomCount || n == a || n == b) continue;
        const double cross = (px[b] - px[a]) * (py[n] - py[a]) - (py[b] - py[a]) * (px[n] - px[a]);
        balance += cross > 0 ? 1 : cross < 0 ? -1 : 0;
      }
    }
    return balance > 0 ? 1 : balance < 0 ? -1 : 0;
  };
  std::vector<TDrawnBond> bonds;
  for (int i = 1; i <= atomCount; ++i) {
    const TAtom& atom = structure.Atom(i);
    for (int k = 1; k <= SlotsOf(atom); ++k) {
      const int n = atom.Neighbour(k);
      // Each bond once, from its lower-numbered atom.
      if (n <= i || n > atomCount) continue;
      const double dx = px[n] - px[i];
      const double dy = py[n] - py[i];
      const double length = std::hypot(dx, dy);
      if (length == 0) continue;
      const double ux = dx / length;
      const double uy = dy / length;
      const double start = labelled[i] ? LabelExit(labels[i].Symbol, ux, uy, style.LabelGap) : 0;
      const double end = labelled[n] ? LabelExit(labels[n].Symbol, -ux, -uy, style.LabelGap) : 0;
      if (start + end >= length) continue;  // the labels touch: no room for a line
      const std::uint8_t code = atom.Bond(k);
      const int side = (code == 2 || code == BondAromatic) ? sideOfNeighbours(i, n) : 0;
      bonds.push_back({{px[i] + ux * start, py[i] + uy * start, px[n] - ux * end, py[n] - uy * end}, code, side});
    }
  }

  std::vector<TBox> obstacles;
  for (int i = 1; i <= atomCount; ++i)
    for (const TLabelPiece& piece : labels[i].Pieces) obstacles.push_back(piece.Box);
  // A charge keeps clear of every line a bond draws: the axis, and the side lines of a multiple
  // bond at their offset.
  std::vector<TSegment> lines;
  std::vector<double> margins;
  for (const TDrawnBond& bond : bonds) {
    lines.push_back(bond.Line);
    const bool single = bond.Code == 1 || bond.Code == 6 || bond.Code == 0;
    const double reach = single ? 0 : bond.Side != 0 ? 2 * style.LineOffset : style.LineOffset;
    margins.push_back(reach + style.PenWidth / 2 + 1);
  }
  for (int i = 1; i <= atomCount; ++i) {
    if (!labelled[i] || labels[i].Charge.empty()) continue;
    PlaceCharge(labels[i], canvas, style.SmallHeight, obstacles, lines, margins);
    obstacles.push_back(labels[i].ChargePiece.Box);
  }

  canvas.SetPenWidth(style.PenWidth);
  for (const TDrawnBond& bond : bonds) {
    if (bond.Side != 0) {
      DrawInnerLineBond(canvas, bond.Line, bond.Side, bond.Code, style.LineOffset);
      continue;
    }
    DrawBond(canvas, RoundEven(bond.Line.X1), RoundEven(bond.Line.Y1), RoundEven(bond.Line.X2),
             RoundEven(bond.Line.Y2), bond.Code, style.LineOffset);
  }
  canvas.SetPenWidth(normalWidth);
  for (int i = 1; i <= atomCount; ++i)
    if (labelled[i]) WriteAtomLabel(labels[i], canvas);
  canvas.SetFontHeight(normalHeight);
}

}  // namespace kelsor
