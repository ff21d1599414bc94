#include "depiction/depiction.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "chem/element_table.h"
#include "chem/scanning.h"

namespace kelsor {

namespace {

constexpr std::uint8_t Carbon = 6;

/// Nearest integer, halves to the even neighbour.
int RoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

/// Bonds end this far from the atom's point only when the atom carries a label of its own.
bool ShortensBonds(const TAtom& atom) { return atom.Element != Carbon || atom.MassDiff != 0; }

void DrawLine(TCanvas& canvas, int x1, int y1, int x2, int y2, TPenStyle style) {
  canvas.SetPenStyle(style);
  canvas.MoveTo(x1, y1);
  canvas.LineTo(x2, y2);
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

void DrawBond(TCanvas& canvas, int x1, int y1, int x2, int y2, std::uint8_t bondCode) {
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
    int px = 0;
    int py = 3;
    if (dy != 0) {
      const double u = -DoubleLineOffset * dx / dy;
      const double v = DoubleLineOffset;
      const double f = DoubleLineOffset / std::sqrt(u * u + v * v);
      px = RoundEven(v * f);
      py = RoundEven(u * f);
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
  const std::string symbol = ElementToSymbol(atom.Element);

  canvas.SetTextAlign(TTextAlign::BaselineCentre);
  const TSize extent = canvas.TextExtent(symbol);
  const int hw = extent.Width / 2;
  const int hh = extent.Height / 2;
  const int baseline = y + hh / 2;

  const TColour normalColour = canvas.FontColour();
  if (atom.Element != Carbon) canvas.SetFontColour(AtomSymbolColour);
  canvas.TextOut(x, baseline, symbol);
  canvas.SetFontColour(normalColour);

  const int normalHeight = canvas.FontHeight();
  canvas.SetFontHeight(SmallFontHeight);
  // The field is signed: a lighter isotope reads "-1", not the byte value 255.
  if (atom.MassDiff != 0) canvas.TextOut(x - (3 * hw) / 2, baseline - hh, IntToText(atom.MassDiff, 0));
  canvas.SetTextAlign(TTextAlign::BaselineLeft);
  if (atom.Charge != 0) canvas.TextOut(x + hw, baseline - hh, ChargeText(atom.Charge));
  canvas.SetFontHeight(normalHeight);

  const int hydrogens = atom.HCount();
  if (hydrogens > 0) {
    std::string text = "H";
    if (hydrogens > 1) text += IntToText(hydrogens, 0);
    canvas.TextOut(x + hw, baseline, text);
  }
}

void DrawStructure(TStructure& structure, TCanvas& canvas, int left, int bottom, int width,
                   int height, std::uint8_t flags) {
  canvas.SetTextAlign(TTextAlign::LeftTop);
  const int atomCount = structure.AtomCount;
  if (atomCount == 0) {
    canvas.TextOut(left, bottom - height / 2, "No Structure !");
    return;
  }

  int minX = 30000;
  int minY = 30000;
  int maxX = 0;
  int maxY = 0;
  for (int i = 1; i <= atomCount; ++i) {
    const TAtom& atom = structure.Atom(i);
    if (atom.X < minX) minX = atom.X;
    if (atom.X > maxX) maxX = atom.X;
    if (atom.Y < minY) minY = atom.Y;
    if (atom.Y > maxY) maxY = atom.Y;
  }
  // A single atom is drawn even at (0, 0); several there have no drawing.
  if (minX + maxX + minY + maxY == 0 && atomCount > 1) {
    canvas.TextOut(left, bottom - height / 2, "No Graphics !");
    return;
  }

  canvas.SetTextAlign(TTextAlign::BaselineCentre);
  if (atomCount <= 4) {
    maxX += std::abs(maxX / 10);
    minX -= std::abs(minX / 10);
    maxY += std::abs(maxY / 10);
    minY -= std::abs(minY / 10);
  }
  if (maxX == minX) maxX = minX + 2;
  if (maxY == minY) maxY = minY + 2;

  const TSize margin = canvas.TextExtent("CCC");
  minX -= 2;
  minY -= 2;
  const int w = width - margin.Width;
  const int h = height - margin.Height;
  // A box that leaves no room beside the margin would give an infinite scale.
  if (w <= 0 || h <= 0) return;

  double scaleX = static_cast<double>(maxX - minX) / w;
  double scaleY = static_cast<double>(maxY - minY) / h;
  if (scaleX > scaleY) {
    minY -= static_cast<int>(std::trunc((scaleX - scaleY) * h / 2));
    scaleY = scaleX;
  } else if (scaleY > scaleX) {
    minX -= static_cast<int>(std::trunc((scaleY - scaleX) * w / 2));
    scaleX = scaleY;
  }
  structure.MinX = static_cast<std::int16_t>(minX);
  structure.MinY = static_cast<std::int16_t>(minY);
  structure.ScaleX = scaleX;
  structure.ScaleY = scaleY;

  auto screenX = [&](int a) {
    return static_cast<int>(std::trunc((structure.Atom(a).X - minX) / scaleX + left));
  };
  auto screenY = [&](int a) {
    return static_cast<int>(std::trunc(bottom - (structure.Atom(a).Y - minY) / scaleY));
  };

  for (int i = 1; i <= atomCount; ++i) {
    TAtom& atom = structure.Atom(i);
    const int xi = screenX(i);
    const int yi = screenY(i);
    bool crowded = false;

    const int slots = atom.NeighbourCount < 0 ? 0
                      : atom.NeighbourCount > MaxNeighbours ? MaxNeighbours
                                                           : atom.NeighbourCount;
    for (int k = 1; k <= slots; ++k) {
      const int n = atom.Neighbour(k);
      // Each bond once, from its lower-numbered atom.
      if (n <= i || n > atomCount) continue;
      const int xn = screenX(n);
      const int yn = screenY(n);
      const int dx = xn - xi;
      const int dy = yn - yi;
      if (dx * dx + dy * dy < CrowdingLimit) crowded = true;

      int ox;
      int oy;
      if (std::abs(dx) > std::abs(dy)) {
        ox = BondShortening * SignOf(dx);
        oy = RoundEven(static_cast<double>(dy) / dx * ox);
      } else {
        oy = BondShortening * SignOf(dy);
        ox = dy == 0 ? BondShortening : RoundEven(static_cast<double>(dx) / dy * oy);
      }
      int x1 = xi, y1 = yi, x2 = xn, y2 = yn;
      if (ShortensBonds(atom)) {
        x1 += ox;
        y1 += oy;
      }
      if (ShortensBonds(structure.Atom(n))) {
        x2 -= ox;
        y2 -= oy;
      }
      DrawBond(canvas, x1, y1, x2, y2, atom.Bond(k));
    }

    if (atom.Element != Carbon || atom.Charge != 0 || (atom.MassDiff != 0 && !crowded))
      DrawAtomLabel(atom, canvas, xi, yi, flags);
    // No room for the isotope number: a quotation mark marks the isotope instead.
    if (atom.MassDiff != 0 && crowded) canvas.TextOut(xi, yi - 2, "\"");
  }
}

}  // namespace kelsor
