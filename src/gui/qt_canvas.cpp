#include "gui/qt_canvas.h"

#include <QColor>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QString>

#include "gui/core_text.h"

namespace kelsor {
namespace {

QColor ToQColor(TColour colour) { return QColor(colour.R, colour.G, colour.B); }

}  // namespace

QtCanvas::QtCanvas(QPainter& painter, const QFont& font, const QRect& clip)
    : painter_(painter),
      font_(font),
      clip_{clip.left(), clip.top(), clip.left() + clip.width(), clip.top() + clip.height()} {
  painter_.setRenderHint(QPainter::Antialiasing, true);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

TSize QtCanvas::TextExtent(const std::string& text) {
  if (text.empty()) return {};
  const QFontMetrics metrics(font_, painter_.device());
  return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

void QtCanvas::TextOut(int x, int y, const std::string& text) {
  const QString qtext = ToQString(text);
  const QFontMetrics metrics(font_, painter_.device());
  // Qt writes text on its baseline from its left end.
  qreal left = x;
  qreal baseline = y;
  switch (align_) {
    case TTextAlign::LeftTop:
      baseline = y + metrics.ascent();
      break;
    case TTextAlign::BaselineCentre:
      left = x - metrics.horizontalAdvance(qtext) / 2.0;
      break;
    case TTextAlign::BaselineLeft:
      break;
  }
  painter_.setFont(font_);
  painter_.setPen(ToQColor(fontColour_));
  painter_.drawText(QPointF(left, baseline), qtext);
}

void QtCanvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void QtCanvas::LineTo(int x, int y) {
  QPen pen(ToQColor(penColour_));
  pen.setWidthF(penWidth_);
  if (penStyle_ == TPenStyle::Dotted) {
    // Dots as long as the line is wide with twice that between them: apart at any width.
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern({1.0, 2.0});
  } else {
    pen.setCapStyle(Qt::RoundCap);
  }
  painter_.setPen(pen);
  // A line one pixel wide through the middle of the pixels it names covers whole pixels, so
  // straight hairlines stay sharp; slanted and wider ones are smoothed.
  const qreal shift = penWidth_ <= 1.0 ? 0.5 : 0.0;
  painter_.drawLine(QPointF(penX_ + shift, penY_ + shift), QPointF(x + shift, y + shift));
  penX_ = x;
  penY_ = y;
}

void QtCanvas::SetFontHeight(int height) { font_.setPixelSize(height > 0 ? height : 1); }

int QtCanvas::FontHeight() const {
  return font_.pixelSize() > 0 ? font_.pixelSize() : QFontInfo(font_).pixelSize();
}

}  // namespace kelsor
