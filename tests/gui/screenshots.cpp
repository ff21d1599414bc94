// gui_screenshots FOLDER: writes PNG pictures of the desktop into FOLDER: the main window with
// each menu open, the result file dialog, the import progress window, the element data dialog and
// the about box. Meant for a virtual X server (scripts/screenshots): the open menus are taken from
// the screen. With no window manager there is no title bar, so each picture gets its window's
// caption drawn above it.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <random>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <cstdio>

#include "chem/element_table.h"
#include "chem/scanning.h"
#include "gui/about_box.h"
#include "gui/element_data_dialog.h"
#include "gui/main_window.h"
#include "gui/database_builder.h"
#include "gui/pair_window.h"
#include "gui/smatrix_window.h"
#include "structure/dataset.h"
#include "gui/progress_dialog.h"
#include "gui/result_file_dialog.h"
#include "gui_test_support.h"

namespace {

using kelsor::testing::FakeDialogs;

/// Content under a plain title bar that shows Caption.
QImage WithCaption(const QImage& content, const QString& caption) {
  const QFont font = QApplication::font();
  const int barHeight = QFontMetrics(font).height() + 10;
  QImage picture(content.width() + 2, content.height() + barHeight + 1, QImage::Format_RGB32);
  picture.fill(QColor(0x50, 0x50, 0x50));
  QPainter painter(&picture);
  painter.fillRect(1, 0, content.width(), barHeight, QColor(0x2b, 0x4a, 0x7a));
  painter.setPen(Qt::white);
  painter.setFont(font);
  painter.drawText(QRect(8, 0, content.width() - 8, barHeight), Qt::AlignVCenter | Qt::AlignLeft, caption);
  painter.drawImage(1, barHeight, content);
  return picture;
}

/// Waits until Widget is on the screen and painted.
void Settle(QWidget* widget) {
  if (widget) (void)QTest::qWaitForWindowExposed(widget);
  QTest::qWait(300);
}

bool Save(const QImage& picture, const QDir& folder, const QString& name) {
  const QString path = folder.filePath(name);
  if (!picture.save(path)) {
    std::fprintf(stderr, "gui_screenshots: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

/// The main window with one of its menus open, taken from the screen.
bool ShootMenu(kelsor::MainWindow& window, const char* menuName, const QDir& folder, const QString& file) {
  auto* menu = window.findChild<QMenu*>(QString::fromLatin1(menuName));
  window.menuBar()->setActiveAction(menu->menuAction());
  Settle(menu);
  const QRect area = window.frameGeometry().united(menu->geometry());
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  const QImage picture = WithCaption(screen.copy(area), window.windowTitle());
  menu->hide();
  window.menuBar()->setActiveAction(nullptr);
  Settle(nullptr);
  return Save(picture, folder, file);
}

bool ShootWidget(QWidget& widget, const QDir& folder, const QString& file) {
  widget.show();
  Settle(&widget);
  return Save(WithCaption(widget.grab().toImage(), widget.windowTitle()), folder, file);
}

/// A synthetic S-matrix of Molecules rows and Substructures columns (about one cell in six is 1),
/// headed by the given structures in turn.
kelsor::SMatrixWindow* LargeMatrix(int molecules, int substructures, const std::vector<kelsor::TStructure>& drawings,
                                   FakeDialogs& dialogs) {
  kelsor::TSMatrixData data;
  std::mt19937 random(7);
  for (int k = 0; k < substructures; ++k) {
    kelsor::TBitVector row(molecules);
    for (int j = 0; j < molecules; ++j)
      if (random() % 6 == 0) row.ChangeBit(j, kelsor::BitSet);
    data.Rows.push_back(std::move(row));
    data.SubstructureIdents.push_back(k + 1);
  }
  for (int j = 0; j < molecules; ++j) data.MoleculeIdents.push_back(100000 + j);
  data.MoleculeName = [](std::int32_t j) { return QStringLiteral("structure %1").arg(j + 1); };
  std::vector<kelsor::TStructure> heads;
  for (int k = 0; k < substructures; ++k) heads.push_back(drawings[static_cast<std::size_t>(k) % drawings.size()]);
  return new kelsor::SMatrixWindow(std::move(data), std::move(heads), nullptr, kelsor::OptDelimComma, dialogs);
}

}  // namespace

int main(int argc, char** argv) {
  kelsor::LoadElementTable();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kelsor"));
  // Nothing of the user's settings is read or changed.
  QTemporaryDir settings;
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  if (argc < 2) {
    std::fprintf(stderr, "usage: gui_screenshots FOLDER\n");
    return 2;
  }
  QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "gui_screenshots: cannot create %s\n", argv[1]);
    return 1;
  }

  FakeDialogs dialogs;
  kelsor::MainWindow window(dialogs);
  // The sets are loaded so that every menu item is enabled.
  dialogs.OpenAnswers = {kelsor::testing::ExampleFile("fragments.sdf"), kelsor::testing::ExampleFile("molecules.sdf")};
  window.findChild<QAction*>(QStringLiteral("LoadSubstructures1"))->trigger();
  window.findChild<QAction*>(QStringLiteral("LoadMolecularStructures1"))->trigger();
  window.move(20, 20);
  window.show();
  Settle(&window);

  bool written = Save(WithCaption(window.grab().toImage(), window.windowTitle()), folder, "main-window.png");
  written &= ShootMenu(window, "File1", folder, "menu-file.png");
  written &= ShootMenu(window, "View1", folder, "menu-view.png");
  written &= ShootMenu(window, "Calculation1", folder, "menu-calculation.png");
  written &= ShootMenu(window, "ToolsMenu", folder, "menu-tools.png");
  written &= ShootMenu(window, "N1", folder, "menu-about.png");

  kelsor::ResultFileDialog result(kelsor::TResultFileChoice{}, dialogs, &window);
  written &= ShootWidget(result, folder, "result-file-dialog.png");
  result.hide();

  kelsor::ProgressDialog progress(QStringLiteral("Importing Structures"), &window);
  progress.SetTitle(QStringLiteral("ID-Number:"));
  progress.SetItem(QString::fromStdString(kelsor::IntToText(3, 8)));
  progress.SetGeneral(QStringLiteral("Number of imported items:    3"));
  written &= ShootWidget(progress, folder, "import-progress.png");
  progress.hide();

  kelsor::ElementDataDialog elements(&window);
  elements.findChild<QListWidget*>(QStringLiteral("lbElements"))->setCurrentRow(5);
  written &= ShootWidget(elements, folder, "element-data-dialog.png");
  elements.hide();

  kelsor::AboutBox about(&window);
  written &= ShootWidget(about, folder, "about-box.png");
  about.hide();

  // The offer for a structure file of more records than a set holds, as the desktop asks it.
  QMessageBox offer(QMessageBox::Question, QStringLiteral("Build Database"), kelsor::DatabaseOfferText(200),
                    QMessageBox::NoButton, &window);
  offer.addButton(QStringLiteral("Build beside the file"), QMessageBox::ActionRole);
  offer.addButton(QStringLiteral("Build in a folder..."), QMessageBox::ActionRole);
  offer.addButton(QStringLiteral("Load the first 10"), QMessageBox::ActionRole);
  written &= ShootWidget(offer, folder, "build-database-offer.png");
  offer.hide();

  // The S-matrix window on 100,000 molecular structures and 40 substructures.
  std::vector<kelsor::TStructure> fragments;
  kelsor::TDataset& substructures = *window.SubstructureSet();
  for (int k = 0; substructures.Fetch(k, kelsor::PartStructure); ++k) fragments.push_back(substructures.Structure);
  kelsor::SMatrixWindow* large = LargeMatrix(100000, 40, fragments, dialogs);
  large->resize(1100, 640);
  large->View()->scrollTo(large->Model()->index(50000, 0));
  written &= ShootWidget(*large, folder, "smatrix-window.png");
  delete large;

  // A pair with every match highlighted: benzene's ring fragment in a molecule of the examples.
  kelsor::TDataset& molecules = *window.MolecularSet();
  bool pairShot = false;
  // The pair with the most matches (the most telling picture).
  int bestK = -1, bestJ = -1;
  std::size_t most = 0;
  for (int k = 0; k < static_cast<int>(fragments.size()); ++k)
    for (int j = 0; molecules.Fetch(j, kelsor::PartStructure); ++j) {
      const kelsor::TPairMatch match = kelsor::MatchPair(fragments[static_cast<std::size_t>(k)], molecules.Structure,
                                                         kelsor::OptDelimComma | 0x100);
      if (fragments[static_cast<std::size_t>(k)].AtomCount >= 3 && match.Mappings.size() > most) {
        most = match.Mappings.size();
        bestK = k;
        bestJ = j;
      }
    }
  for (int k = bestK; k == bestK && k >= 0 && !pairShot; ++k)
    for (int j = bestJ; j == bestJ && molecules.Fetch(j, kelsor::PartStructure) && !pairShot; ++j) {
      kelsor::PairWindow pair(fragments[static_cast<std::size_t>(k)], molecules.Structure,
                              kelsor::OptDelimComma | 0x100,
                              QStringLiteral("Substructure %1 in molecular structure %2").arg(k + 1).arg(j + 1), &window);
      written &= ShootWidget(pair, folder, "pair-window.png");
      pairShot = true;
    }
  written &= pairShot;
  return written ? 0 : 1;
}
