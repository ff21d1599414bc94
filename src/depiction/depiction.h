#pragma once
// Drawing one structure as a 2-D line drawing from the grid coordinates of its atoms.

#include <cstdint>
#include <string>

#include "platform/canvas.h"
#include "structure/structure.h"

namespace kelsor {

/// Colour of the symbol of every atom other than carbon.
inline constexpr TColour AtomSymbolColour{0, 200, 0};
/// Pixels by which a bond stops short of a labelled atom (non-carbon or isotope).
inline constexpr int BondShortening = 7;
/// Distance of the side lines of a multiple bond from the atom-to-atom line.
inline constexpr double DoubleLineOffset = 2.6;
/// A bond shorter than this (squared pixels) leaves no room for an isotope label.
inline constexpr int CrowdingLimit = 30;
/// Font height of the isotope and charge texts.
inline constexpr int SmallFontHeight = 8;

/// Draws Structure so that it fits the box from Left to Left + Width and from Bottom - Height
/// to Bottom. An empty structure gives "No Structure !", several atoms all at (0, 0) give
/// "No Graphics !". Stores the box used in the structure's MinX, MinY, ScaleX and ScaleY and
/// clears bits 4-7 of the AtomFlags of every labelled atom. Leaves the text alignment changed.
/// Flags are accepted for the callers' sake; no value changes the drawing.
void DrawStructure(TStructure& structure, TCanvas& canvas, int left, int bottom, int width,
                   int height, std::uint8_t flags);

/// Draws one bond from (X1, Y1) to (X2, Y2) in the style of its bond code. The pen is solid
/// afterwards.
void DrawBond(TCanvas& canvas, int x1, int y1, int x2, int y2, std::uint8_t bondCode);

/// Draws the symbol of Atom centred on (X, Y) with its isotope, charge and hydrogens, and
/// clears bits 4-7 of its AtomFlags. Leaves the text alignment baseline-left.
void DrawAtomLabel(TAtom& atom, TCanvas& canvas, int x, int y, std::uint8_t flags);

/// The text written above and right of a symbol for Charge: "+", "-", "2+", ...; the
/// radical mark "." for RadicalCharge; empty for 0.
std::string ChargeText(int charge);

}  // namespace kelsor
