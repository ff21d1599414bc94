#pragma once
// A canvas that draws nothing and records every line and text with the pen and font state in
// effect. Text extents are fixed: CharWidth pixels per character, CharHeight pixels high, so
// positions that depend on them can be checked exactly.

#include <string>
#include <vector>

#include "platform/canvas.h"

namespace kelsor::testing {

struct TRecordedLine {
  TPoint From;
  TPoint To;
  TPenStyle Style = TPenStyle::Solid;
  TColour Colour;
  double Width = 1.0;
};

struct TRecordedText {
  TPoint At;
  std::string Text;
  TTextAlign Align = TTextAlign::LeftTop;
  TColour Colour;
  int FontHeight = 0;
};

class TRecordingCanvas : public TCanvas {
 public:
  static constexpr int DefaultFontHeight = 13;

  int CharWidth = 6;
  int CharHeight = 12;
  TRect Clip{0, 0, 10000, 10000};

  std::vector<TRecordedLine> Lines;
  std::vector<TRecordedText> Texts;
  /// Every pen style set, in order (also settings that change nothing).
  std::vector<TPenStyle> PenStyles;

  TSize TextExtent(const std::string& text) override {
    return {CharWidth * static_cast<int>(text.size()), text.empty() ? 0 : CharHeight};
  }
  void TextOut(int x, int y, const std::string& text) override {
    Texts.push_back({{x, y}, text, align_, fontColour_, fontHeight_});
  }
  void SetTextAlign(TTextAlign align) override { align_ = align; }
  TTextAlign TextAlign() const override { return align_; }

  void MoveTo(int x, int y) override { pen_ = {x, y}; }
  void LineTo(int x, int y) override {
    Lines.push_back({pen_, {x, y}, penStyle_, penColour_, penWidth_});
    pen_ = {x, y};
  }
  void SetPenStyle(TPenStyle style) override {
    penStyle_ = style;
    PenStyles.push_back(style);
  }
  TPenStyle PenStyle() const override { return penStyle_; }
  void SetPenColour(TColour colour) override { penColour_ = colour; }
  TColour PenColour() const override { return penColour_; }
  void SetPenWidth(double width) override { penWidth_ = width; }
  double PenWidth() const override { return penWidth_; }

  void SetFontColour(TColour colour) override { fontColour_ = colour; }
  TColour FontColour() const override { return fontColour_; }
  void SetFontHeight(int height) override { fontHeight_ = height; }
  int FontHeight() const override { return fontHeight_; }

  TRect ClipRect() const override { return Clip; }

  void Clear() {
    Lines.clear();
    Texts.clear();
    PenStyles.clear();
  }
  /// The texts whose content is Text.
  std::vector<TRecordedText> TextsOf(const std::string& text) const {
    std::vector<TRecordedText> found;
    for (const TRecordedText& t : Texts)
      if (t.Text == text) found.push_back(t);
    return found;
  }

 private:
  TTextAlign align_ = TTextAlign::LeftTop;
  TPoint pen_;
  TPenStyle penStyle_ = TPenStyle::Solid;
  TColour penColour_ = ColourBlack;
  double penWidth_ = 1.0;
  TColour fontColour_ = ColourBlack;
  int fontHeight_ = DefaultFontHeight;
};

}  // namespace kelsor::testing
