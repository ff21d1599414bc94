#pragma once
// A TCanvas over a QPainter: the structure drawing and the structure grid paint through it on a
// widget, an image or an SVG generator. Coordinates are device-independent pixels, so a drawing
// keeps its size on a high-density screen and is drawn there with the finer pixels.

#include <QFont>
#include <QRect>

#include "platform/canvas.h"

class QPainter;

namespace kelsor {

class QtCanvas final : public TCanvas {
 public:
  /// Paints with Painter (antialiased from now on) in Font, black on whatever is behind;
  /// Clip is the part that has to be painted, in the painter's logical pixels.
  QtCanvas(QPainter& painter, const QFont& font, const QRect& clip);

  TSize TextExtent(const std::string& text) override;
  void TextOut(int x, int y, const std::string& text) override;
  void SetTextAlign(TTextAlign align) override { align_ = align; }
  TTextAlign TextAlign() const override { return align_; }

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void SetPenStyle(TPenStyle style) override { penStyle_ = style; }
  TPenStyle PenStyle() const override { return penStyle_; }
  void SetPenColour(TColour colour) override { penColour_ = colour; }
  TColour PenColour() const override { return penColour_; }
  void SetPenWidth(double width) override { penWidth_ = width > 0 ? width : 1.0; }
  double PenWidth() const override { return penWidth_; }

  void SetFontColour(TColour colour) override { fontColour_ = colour; }
  TColour FontColour() const override { return fontColour_; }
  void SetFontHeight(int height) override;
  int FontHeight() const override;

  TRect ClipRect() const override { return clip_; }

 private:
  QPainter& painter_;
  QFont font_;
  TRect clip_;
  TTextAlign align_ = TTextAlign::LeftTop;
  TPenStyle penStyle_ = TPenStyle::Solid;
  TColour penColour_ = ColourBlack;
  double penWidth_ = 1.0;
  TColour fontColour_ = ColourBlack;
  int penX_ = 0;
  int penY_ = 0;
};

}  // namespace kelsor
