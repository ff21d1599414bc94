// viewer_screenshots OUTDIR SDFFILE [DRAWINGSFILE]: draws the viewers into PNG files of OUTDIR for a
// person to look at: a structure set window of the file's structures at its first size and at a
// size that shows every row, its saved image as PNG and SVG (with the SVG drawn again as PNG), and
// the equation dialog after Calculate on its default equation. A second window shows built-in
// structures with what the example file has none of: hydrogen counts, charges, an isotope, a
// triple bond and an any bond. DRAWINGSFILE, a set of real molecules (rings, chains, charges,
// isotopes, hetero atoms with hydrogens on each side), is shown in a wide window with its hydrogens,
// once with an entry selected and once zoomed in.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSvgRenderer>
#include <QThread>
#include <cstdio>
#include <initializer_list>
#include <memory>

#include "app/import.h"
#include "chem/element_table.h"
#include "gui/equation_dialog.h"
#include "gui/structure_set_window.h"
#include "platform/run_reporter.h"
#include "structure/dataset.h"
#include "structure/structure_set.h"

namespace {

/// Lets the window system show what was asked for.
void Settle() {
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
    QThread::msleep(25);
  }
}

/// What the screen shows of Widget's window; the widget's own drawing where no screen can say.
QPixmap Capture(QWidget& widget) {
  QScreen* screen = widget.screen();
  if (screen != nullptr) {
    QPixmap shot = screen->grabWindow(widget.winId());
    if (!shot.isNull() && shot.width() > 1) return shot;
  }
  return widget.grab();
}

bool Save(const QPixmap& pixmap, const QString& fileName) {
  if (pixmap.save(fileName, "PNG")) {
    std::printf("%s\n", qPrintable(fileName));
    return true;
  }
  std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
  return false;
}

struct TDrawnAtom {
  std::uint8_t Element;
  int X;
  int Y;
  int HCount = 0;
  int Charge = 0;
  int MassDiff = 0;
};

struct TDrawnBond {
  int From;
  int To;
  std::uint8_t Code;
};

void AppendStructure(kelsor::TStructureSet& set, std::initializer_list<TDrawnAtom> atoms,
                     std::initializer_list<TDrawnBond> bonds) {
  kelsor::TStructure& s = set.Structure;
  s = kelsor::TStructure{};
  for (const TDrawnAtom& given : atoms) {
    kelsor::TAtom& atom = s.Atom(++s.AtomCount);
    atom.Element = given.Element;
    atom.X = static_cast<std::int16_t>(given.X);
    atom.Y = static_cast<std::int16_t>(given.Y);
    atom.SetHCount(given.HCount);
    atom.Charge = static_cast<std::int8_t>(given.Charge);
    atom.MassDiff = static_cast<std::int8_t>(given.MassDiff);
  }
  for (const TDrawnBond& bond : bonds) s.AddBond(bond.From, bond.To, bond.Code);
  if (!set.Append()) std::fprintf(stderr, "a built-in structure was refused\n");
}

/// Ethanol with OH, methylammonium (NH3+), 13C-methanol, acetonitrile (triple bond), a lone
/// chloride ion, and an any bond between two carbons.
void FillLabelSet(kelsor::TStructureSet& set) {
  AppendStructure(set, {{6, 0, 0}, {6, 70, 40}, {8, 140, 0, 1}}, {{1, 2, 1}, {2, 3, 1}});
  AppendStructure(set, {{6, 0, 0}, {7, 80, 0, 3, 1}}, {{1, 2, 1}});
  AppendStructure(set, {{6, 0, 0, 0, 0, 1}, {8, 80, 40, 1}}, {{1, 2, 1}});
  AppendStructure(set, {{6, 0, 0}, {6, 70, 0}, {7, 140, 0}}, {{1, 2, 1}, {2, 3, 3}});
  AppendStructure(set, {{17, 0, 0, 0, -1}}, {});
  AppendStructure(set, {{6, 0, 0}, {6, 70, 40}, {7, 140, 0, 2}}, {{1, 2, 8}, {2, 3, 2}});
}

}  // namespace

int main(int argc, char** argv) {
  kelsor::LoadElementTable();
  QApplication application(argc, argv);
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: viewer_screenshots OUTDIR SDFFILE [DRAWINGSFILE]\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  std::unique_ptr<kelsor::TDataset> set;
  kelsor::TRecordingReporter reporter;
  if (!kelsor::ImportAll(argv[2], set, reporter) || set == nullptr) {
    for (const auto& message : reporter.Messages) std::fprintf(stderr, "%s\n", message.Text.c_str());
    return 1;
  }
  bool ok = true;

  kelsor::StructureSetWindow window(set.get(), QString::fromLatin1(kelsor::MolecularSetCaption));
  window.SetShowImplicitHydrogens(true);  // as the main window shows a molecular set
  window.show();
  Settle();
  ok &= Save(Capture(window), out.filePath(QStringLiteral("structure-set-window.png")));

  const QSize frame = window.size() - window.viewport()->size();
  window.resize(frame + QSize(720, 540));
  Settle();
  ok &= Save(Capture(window), out.filePath(QStringLiteral("structure-set-window-large.png")));

  const QString svgName = out.filePath(QStringLiteral("save-image.svg"));
  for (const QString& name : {out.filePath(QStringLiteral("save-image.png")), svgName}) {
    if (window.SaveImage(name)) {
      std::printf("%s\n", qPrintable(name));
    } else {
      std::fprintf(stderr, "%s\n", qPrintable(window.ErrorString()));
      ok = false;
    }
  }
  QSvgRenderer renderer(svgName);
  if (renderer.isValid()) {
    QImage drawn(renderer.defaultSize(), QImage::Format_ARGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    renderer.render(&painter);
    painter.end();
    ok &= Save(QPixmap::fromImage(drawn), out.filePath(QStringLiteral("save-image-svg.png")));
  } else {
    std::fprintf(stderr, "%s is no valid SVG drawing\n", qPrintable(svgName));
    ok = false;
  }

  kelsor::TStructureSet labelSet;
  FillLabelSet(labelSet);
  kelsor::StructureSetWindow labels(&labelSet, QString::fromLatin1(kelsor::SubstructureSetCaption));
  labels.show();
  labels.resize(frame + QSize(720, 360));
  Settle();
  ok &= Save(Capture(labels), out.filePath(QStringLiteral("structure-set-labels.png")));

  if (argc == 4) {
    std::unique_ptr<kelsor::TDataset> molecules;
    kelsor::TRecordingReporter moleculesReporter;
    if (!kelsor::ImportAll(argv[3], molecules, moleculesReporter) || molecules == nullptr) {
      for (const auto& message : moleculesReporter.Messages) std::fprintf(stderr, "%s\n", message.Text.c_str());
      return 1;
    }
    kelsor::StructureSetWindow drawings(molecules.get(), QString::fromLatin1(kelsor::MolecularSetCaption));
    drawings.SetShowImplicitHydrogens(true);
    drawings.show();
    drawings.resize(frame + QSize(760, 460));
    Settle();
    ok &= Save(Capture(drawings), out.filePath(QStringLiteral("drawings.png")));
    drawings.SelectEntry(3);
    Settle();
    ok &= Save(Capture(drawings), out.filePath(QStringLiteral("drawings-selected.png")));
    drawings.SetCellSize(2 * kelsor::TStructureGrid::DefaultCellSize);
    Settle();
    ok &= Save(Capture(drawings), out.filePath(QStringLiteral("drawings-zoomed.png")));
  }

  kelsor::EquationDialog dialog;
  dialog.show();
  dialog.Calculate();
  Settle();
  ok &= Save(Capture(dialog), out.filePath(QStringLiteral("equation-dialog.png")));
  return ok ? 0 : 1;
}
