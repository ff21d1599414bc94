#pragma once
// Where the pieces of an atom label go: the symbol centred on the atom, the mass number before
// it, the hydrogens on the side that no bond leaves to, the charge raised where it meets no
// label and no line. Boxes are in pixels, y growing downwards.

#include <string>
#include <vector>

#include "platform/canvas.h"
#include "structure/structure.h"

namespace kelsor {

struct TBox {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
  bool Meets(const TBox& other) const {
    return Left < other.Right && other.Left < Right && Top < other.Bottom && other.Top < Bottom;
  }
};

struct TSegment {
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

/// True when the segment, widened by Margin on each side, passes through Box.
bool SegmentMeetsBox(const TSegment& segment, const TBox& box, double margin);

/// One text of a label, written with its top-left corner at (X, Y).
struct TLabelPiece {
  std::string Text;
  double X = 0;
  double Y = 0;
  int FontHeight = 0;
  TColour Colour;
  TBox Box;
};

/// Where the hydrogens of a label stand relative to the symbol.
enum class THydrogenSide : std::uint8_t { Right, Left, Above, Below };

/// The side for the hydrogens of an atom whose bonds leave in the given directions (screen
/// vectors, y downwards): right unless a bond leaves within 60 degrees of it, then left, and
/// else the side farthest from every bond.
THydrogenSide HydrogenSide(const std::vector<TPoint>& bondDirections);

struct TAtomLabel {
  std::vector<TLabelPiece> Pieces;  ///< symbol, mass number and hydrogens
  TBox Symbol;
  TBox Group;               ///< the symbol and its hydrogens
  std::string Charge;       ///< empty for none; placed by PlaceCharge
  TLabelPiece ChargePiece;
};

/// Lays out the label of Atom centred on (X, Y) with the canvas's fonts of LabelHeight and
/// SmallHeight; BondDirections chooses the hydrogens' side. The charge is not placed yet.
TAtomLabel LayoutAtomLabel(const TAtom& atom, TCanvas& canvas, double x, double y, int labelHeight,
                           int smallHeight, const std::vector<TPoint>& bondDirections);

/// Places the charge of Label at the first place around it (raised after the label, raised
/// before it, lowered after, lowered before, above, below, then at the corners and farther out)
/// that meets none of Obstacles and none of Lines (each widened by its LineMargins entry); the
/// place that meets the fewest when all meet something.
void PlaceCharge(TAtomLabel& label, TCanvas& canvas, int smallHeight, const std::vector<TBox>& obstacles,
                 const std::vector<TSegment>& lines, const std::vector<double>& lineMargins);

/// Writes the pieces (and the charge) of Label, left-top aligned.
void WriteAtomLabel(const TAtomLabel& label, TCanvas& canvas);

}  // namespace kelsor
