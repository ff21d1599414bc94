/*
 * Shows a molecule and a substructure side by side, with the matched atoms and bonds coloured
 * beneath the lines. The constructor computes the match once and hands each of two drawing widgets
 * a copy of its structure and mappings, plus a pointer to the query kept in the window's match
 * result. Each repaint lays the structure out on a scratch image to learn its scale, paints the
 * highlights from that, then draws the structure over them. Atom numbers count from 1 throughout,
 * while a mapping holds the partner of query atom q at index q - 1.
 */
#include "gui/pair_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "depiction/depiction.h"
#include "gui/qt_canvas.h"

namespace kelsor {
namespace {

/// Colours of the matches, one after the other.
const QColor MatchColours[] = {QColor(255, 140, 0, 120), QColor(30, 144, 255, 120), QColor(50, 205, 50, 120),
                               QColor(220, 20, 60, 120), QColor(148, 0, 211, 120)};

/// Draws one structure; the matches' atoms and bonds are laid under it.
class PairDrawing final : public QWidget {
 public:
  PairDrawing(const TStructure& structure, std::vector<TAtomMapping> highlights, const TStructure* query,
              QWidget* parent)
      : QWidget(parent), structure_(structure), highlights_(std::move(highlights)), query_(query) {
    setMinimumSize(260, 240);
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    QtCanvas canvas(painter, font(), rect());
    // A copy, because drawing writes the box and scale into the structure; structure_ stays as it
    // was given for the next repaint.
    TStructure drawn = structure_;
    // A first pass places the atoms (the drawing stores its box), the highlights go below the lines.
    QImage scratch(size(), QImage::Format_ARGB32);
    {
      QPainter scratchPainter(&scratch);
      QtCanvas placing(scratchPainter, font(), rect());
      // The image is thrown away; only the box stored in drawn is kept. These arguments must equal
      // those of the final DrawStructure call, or the highlights would lie beside their atoms.
      DrawStructure(drawn, placing, 8, height() - 8, width() - 16, height() - 16, 0);
    }
    // Turns structure coordinates into pixels, with 8 pixels of margin and y growing upwards. With
    // MinX 1, ScaleX 0.25 and X 3 the atom lies at 2 / 0.25 + 8 = 16; in a height of 240, a Y 2
    // above MinY at the same scale gives 240 - 8 - 8 = 224.
    auto point = [&](int atom) {
      const TAtom& a = drawn.Atom(atom);
      return QPointF(std::trunc((a.X - drawn.MinX) / drawn.ScaleX + 8), std::trunc(height() - 8 - (a.Y - drawn.MinY) / drawn.ScaleY));
    };
    painter.setRenderHint(QPainter::Antialiasing);
    // The point function divides by both scales; without positive ones the highlights are left out
    // and the plain structure is still drawn.
    if (drawn.ScaleX > 0 && drawn.ScaleY > 0) {
      for (std::size_t m = 0; m < highlights_.size(); ++m) {
        // The five colours repeat: the sixth match (m = 5) gets the first again. They are
        // translucent, so overlapping matches show through one another.
        const QColor colour = MatchColours[m % std::size(MatchColours)];
        const TAtomMapping& mapping = highlights_[m];
        painter.setPen(QPen(colour, 9, Qt::SolidLine, Qt::RoundCap));
        // Bonds of the query between two mapped atoms.
        if (query_ != nullptr) {
          for (int q = 1; q <= query_->AtomCount && q <= static_cast<int>(mapping.size()); ++q)
            for (int k = 1; k <= query_->Atom(q).NeighbourCount; ++k) {
              const int other = query_->Atom(q).Neighbour(k);
              // A bond is taken from its lower-numbered end, 2-5 at q = 2 and not at q = 5; laying
              // the translucent line twice would darken it. Partners beyond the mapping's end are
              // skipped before they are used as an index.
              if (other <= q || other > static_cast<int>(mapping.size())) continue;
              const int a = mapping[static_cast<std::size_t>(q - 1)];
              const int b = mapping[static_cast<std::size_t>(other - 1)];
              if (a >= 1 && b >= 1 && a <= drawn.AtomCount && b <= drawn.AtomCount) painter.drawLine(point(a), point(b));
            }
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        for (const std::uint8_t atom : mapping)
          if (atom >= 1 && atom <= drawn.AtomCount) painter.drawEllipse(point(atom), 9, 9);
      }
    }
    // The canvas paints through this same painter, so the highlight brush must not carry over into
    // the structure's own shapes.
    painter.setBrush(Qt::NoBrush);
    DrawStructure(drawn, canvas, 8, height() - 8, width() - 16, height() - 16, 0);
  }

 private:
  TStructure structure_;
  std::vector<TAtomMapping> highlights_;
  // Borrowed from the window's match result, which has to stay in place while this widget paints.
  // Null leaves out the bonds and marks atoms only.
  const TStructure* query_;
};

}  // namespace

PairWindow::PairWindow(const TStructure& substructure, const TStructure& molecule, TResultOptions options,
                       const QString& caption, QWidget* parent)
    : QDialog(parent), match_(MatchPair(substructure, molecule, options)) {
  setObjectName(QStringLiteral("PairWindow"));
  setWindowTitle(caption);
  // The window deletes itself when closed, so it must be created with new, and a pointer to it is
  // dead after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* molecules = new QVBoxLayout;
  auto* moleculeLabel = new QLabel(match_.Occurs ? QStringLiteral("Molecular structure: %1 match(es) highlighted")
                                                       .arg(match_.Mappings.size())
                                                 : QStringLiteral("Molecular structure: the substructure does not occur"),
                                   this);
  moleculeLabel->setObjectName(QStringLiteral("MatchSummary"));
  molecules->addWidget(moleculeLabel);
  auto* moleculeDrawing = new PairDrawing(match_.Target, match_.Mappings, &match_.Query, this);
  moleculeDrawing->setObjectName(QStringLiteral("MoleculeDrawing"));
  molecules->addWidget(moleculeDrawing, 1);
  auto* substructures = new QVBoxLayout;
  substructures->addWidget(new QLabel(QStringLiteral("Substructure"), this));
  // The substructure's own atoms all belong to the match.
  TAtomMapping own;
  for (int q = 1; q <= match_.Query.AtomCount; ++q) own.push_back(static_cast<std::uint8_t>(q));
  // One mapping of each atom onto itself, {1, 2, 3} for three atoms, colours the whole
  // substructure like the first match. Without an occurrence the list is empty and it is drawn
  // plain.
  auto* queryDrawing = new PairDrawing(match_.Query, match_.Occurs ? std::vector<TAtomMapping>{own} : std::vector<TAtomMapping>{},
                                       &match_.Query, this);
  queryDrawing->setObjectName(QStringLiteral("SubstructureDrawing"));
  substructures->addWidget(queryDrawing, 1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(molecules, 3);
  layout->addLayout(substructures, 2);
  resize(700, 360);
}

// Merges all matches, so an atom shared by several counts once: {1, 2} and {2, 3} give 1, 2, 3.
std::set<int> PairWindow::HighlightedAtoms() const {
  std::set<int> atoms;
  for (const TAtomMapping& mapping : match_.Mappings)
    for (const std::uint8_t atom : mapping) atoms.insert(atom);
  return atoms;
}

}  // namespace kelsor
