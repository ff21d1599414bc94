#pragma once
// Drawing one structure as a 2-D line drawing from the grid coordinates of its atoms, in the
// structure's own shape (one scale for both axes) with a larger Y higher up. Sizes follow the
// box: label height, line width and the spacing of multiple bonds grow with the cell and shrink
// with crowded drawings, never below a readable label.

#include <cstdint>
#include <string>

#include "platform/canvas.h"
#include "structure/structure.h"

namespace kelsor {

/// Colour of the symbol of every atom other than carbon.
inline constexpr TColour AtomSymbolColour{0, 200, 0};
/// Distance of the side lines of a multiple bond from the atom-to-atom line at the smallest size.
inline constexpr double DoubleLineOffset = 2.6;
/// The smallest and largest height of an atom symbol in pixels.
inline constexpr int MinLabelHeight = 9;
inline constexpr int MaxLabelHeight = 36;
/// The smallest height of the small texts (counts, charges, mass numbers).
inline constexpr int MinSmallHeight = 7;

/// The sizes of one drawing in pixels.
struct TDrawingStyle {
  int LabelHeight = 13;  ///< font height of atom symbols and their hydrogens
  int SmallHeight = 9;   ///< font height of hydrogen counts, charges and mass numbers
  double PenWidth = 1.0;
  double LineOffset = DoubleLineOffset;  ///< side lines of a multiple bond from its axis
  double LabelGap = 2.0;                 ///< room between a bond's end and a label
};

/// The sizes for a box of Width x Height pixels whose bonds are about BondLength pixels long
/// (0 when the structure has no bond).
TDrawingStyle DrawingStyleFor(int width, int height, double bondLength);

/// Draws Structure so that it fits the box from Left to Left + Width and from Bottom - Height
/// to Bottom, centred in it. An empty structure gives "No Structure !", several atoms all at
/// (0, 0) give "No Graphics !". Stores the box used in the structure's MinX, MinY (grid point
/// of the box's lower left corner) and ScaleX, ScaleY (grid units per pixel, equal) and clears
/// bits 4-7 of the AtomFlags of every labelled atom. The canvas's font height and pen are as
/// before afterwards; the text alignment is left changed. Flags change nothing.
void DrawStructure(TStructure& structure, TCanvas& canvas, int left, int bottom, int width,
                   int height, std::uint8_t flags);

/// Draws one bond from (X1, Y1) to (X2, Y2) in the style of its bond code, the side lines of a
/// multiple bond LineOffset pixels from the axis. The pen is solid afterwards.
void DrawBond(TCanvas& canvas, int x1, int y1, int x2, int y2, std::uint8_t bondCode,
              double lineOffset = DoubleLineOffset);

/// Draws the label of a free-standing Atom centred on (X, Y) in the canvas's font: symbol,
/// mass number before it, hydrogens after it, charge raised after those; clears bits 4-7 of
/// its AtomFlags.
void DrawAtomLabel(TAtom& atom, TCanvas& canvas, int x, int y, std::uint8_t flags);

/// The text written raised after a label for Charge: "+", "-", "2+", ...; the radical mark
/// "." for RadicalCharge; empty for 0.
std::string ChargeText(int charge);

/// The mass number written before the symbol of an isotope (13 for carbon with MassDiff 1);
/// empty for the natural isotope mix. An element without a known main isotope shows the
/// signed difference.
std::string MassNumberText(const TAtom& atom);

}  // namespace kelsor
