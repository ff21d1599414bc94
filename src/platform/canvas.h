#pragma once
// The drawing surface a structure drawing and the structure set window paint on.
// The desktop implements it on a widget; tests record what is drawn.

#include <cstdint>
#include <string>

namespace kelsor {

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

/// Extent of a text in pixels.
struct TSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

/// A rectangle in pixels; Right and Bottom lie just outside it.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

struct TColour {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  friend bool operator==(const TColour&, const TColour&) = default;
};

inline constexpr TColour ColourBlack{0, 0, 0};
inline constexpr TColour ColourWhite{255, 255, 255};

/// Where TextOut puts a text relative to its point.
enum class TTextAlign : std::uint8_t {
  LeftTop,         ///< the point is the text's top-left corner
  BaselineCentre,  ///< the point lies on the baseline, in the middle of the text
  BaselineLeft,    ///< the point lies on the baseline, at the start of the text
};

enum class TPenStyle : std::uint8_t { Solid, Dotted };

/// A canvas with a current text alignment, pen and font. Coordinates are pixels of the
/// client area, y growing downwards.
class TCanvas {
 public:
  virtual ~TCanvas() = default;

  /// Width and height of Text in the current font.
  virtual TSize TextExtent(const std::string& text) = 0;
  /// Writes Text at (X, Y) in the current font and font colour, placed by the text alignment.
  virtual void TextOut(int x, int y, const std::string& text) = 0;
  virtual void SetTextAlign(TTextAlign align) = 0;
  virtual TTextAlign TextAlign() const = 0;

  /// Moves the pen without drawing.
  virtual void MoveTo(int x, int y) = 0;
  /// Draws a line from the pen position to (X, Y) with the current pen and moves the pen there.
  virtual void LineTo(int x, int y) = 0;
  virtual void SetPenStyle(TPenStyle style) = 0;
  virtual TPenStyle PenStyle() const = 0;
  virtual void SetPenColour(TColour colour) = 0;
  virtual TColour PenColour() const = 0;
  /// Line width in pixels; a canvas that draws only hairlines may ignore it.
  virtual void SetPenWidth(double /*width*/) {}
  virtual double PenWidth() const { return 1.0; }

  virtual void SetFontColour(TColour colour) = 0;
  virtual TColour FontColour() const = 0;
  /// Font height in pixels.
  virtual void SetFontHeight(int height) = 0;
  virtual int FontHeight() const = 0;

  /// The part of the client area that has to be painted.
  virtual TRect ClipRect() const = 0;
};

}  // namespace kelsor
