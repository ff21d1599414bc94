/*
 * Builds a small fixed-size dialog that shows a painted ring picture beside lines of text, with
 * one button below. The constructor does all the work: it creates the labels through a shared
 * helper, paints the picture in memory and puts everything into nested layouts. The widgets are
 * children of the dialog, which deletes them with itself.
 */
#include "gui/about_box.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtMath>

namespace kelsor {
namespace {

/// The picture: a benzene ring, drawn rather than shipped as a file.
QPixmap RingPicture() {
  QPixmap picture(64, 64);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x20, 0x40, 0x80), 2.5));
  const QPointF centre(32, 32);
  const qreal radius = 26;
  QPolygonF ring;
  // The corners are 60 degrees apart, starting at the top. The sine is negated because y grows
  // downwards: i = 0 gives 90 degrees and the point (32, 6), i = 1 gives 150 degrees and about
  // (9.5, 19).
  for (int i = 0; i < 6; ++i) {
    const qreal angle = qDegreesToRadians(90.0 + 60.0 * i);
    ring << centre + QPointF(radius * qCos(angle), -radius * qSin(angle));
  }
  painter.drawPolygon(ring);
  // The inner circle has a radius of 14.3, well inside the ring's sides, which lie about 22.5 from
  // the centre.
  painter.drawEllipse(centre, radius * 0.55, radius * 0.55);
  return picture;
}

// Parent owns the label. Bold text is also enlarged by 1.4, so a 10 point font becomes 14 points.
QLabel* Line(const QString& text, QWidget* parent, bool bold = false) {
  auto* label = new QLabel(text, parent);
  if (bold) {
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    label->setFont(font);
  }
  return label;
}

}  // namespace

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("About Kelsor"));

  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("Picture"));
  picture->setPixmap(RingPicture());

  auto* name = Line(QStringLiteral("Kelsor "), this, true);
  name->setObjectName(QStringLiteral("ProductName"));
  // One version for the program, its package and this box: the project's version in CMake.
  auto* version = Line(QStringLiteral("Version " KELSOR_VERSION), this);
  version->setObjectName(QStringLiteral("Version"));
  auto* purpose = Line(QStringLiteral("The S-matrix of two sets of chemical structures:\n"
                                      "which substructure occurs in which molecule."),
                       this);
  purpose->setObjectName(QStringLiteral("Purpose"));
  // KELSOR_LICENCE has to be a string literal, since it is joined to the text at compile time.
  auto* licence = Line(QStringLiteral("Licence: " KELSOR_LICENCE), this);
  licence->setObjectName(QStringLiteral("Licence"));
  auto* documentation = Line(QStringLiteral("Documentation: README.md and docs/ in the sources;\n"
                                            "installed under share/doc/kelsor. kelsor --help lists the\n"
                                            "batch mode's keys."),
                             this);
  documentation->setObjectName(QStringLiteral("Documentation"));
  documentation->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* ok = new QPushButton(QStringLiteral("Ok"), this);
  ok->setObjectName(QStringLiteral("cmdOk"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* texts = new QVBoxLayout;
  texts->addWidget(name);
  texts->addWidget(version);
  texts->addSpacing(6);
  texts->addWidget(purpose);
  texts->addSpacing(6);
  texts->addWidget(licence);
  texts->addWidget(documentation);
  auto* layout = new QGridLayout(this);
  layout->addWidget(picture, 0, 0, Qt::AlignTop);
  layout->addLayout(texts, 0, 1);
  // The button spans both columns, so it is centred under picture and text together.
  layout->addWidget(ok, 1, 0, 1, 2, Qt::AlignHCenter);
  layout->setHorizontalSpacing(16);
  // The dialog keeps to the size its contents ask for and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace kelsor
