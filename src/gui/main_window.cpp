#include "gui/main_window.h"

#include <QCloseEvent>
#include <QFile>
#include <QMenuBar>
#include <exception>

#include "app/file_names.h"
#include "app/import.h"
#include "app/menu_state.h"
#include "app/result_options.h"
#include "app/smatrix.h"
#include "chem/element_table.h"
#include "chem/kelsor_exception.h"
#include "chem/scanning.h"
#include "depiction/structure_grid.h"
#include "gui/about_box.h"
#include "gui/core_text.h"
#include "gui/element_data_dialog.h"
#include "gui/equation_dialog.h"
#include "gui/qt_run_reporter.h"
#include "gui/result_file_dialog.h"
#include "gui/structure_set_window.h"
#include "gui/user_dialogs.h"
#include "platform/physical_memory.h"
#include "structure/dataset.h"

namespace kelsor {
namespace {

std::string LocalFileName(const QString& name) { return QFile::encodeName(name).toStdString(); }

/// The text of an error that ended a command; a reader's error names its file and line.
QString ErrorText(const std::exception& error) {
  QString text = QString::fromStdString(error.what());
  if (const auto* import = dynamic_cast<const EStructureImportError*>(&error); import && !import->FileName.empty()) {
    text += QStringLiteral("\n") + QString::fromStdString(import->FileName);
    if (import->LineNumber > 0) text += QStringLiteral(", line ") + QString::number(import->LineNumber);
  }
  return text;
}

}  // namespace

MainWindow::MainWindow(UserDialogs& dialogs, QWidget* parent) : QMainWindow(parent), dialogs_(dialogs) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(QStringLiteral("Kelsor"));
  // For setDiscarded across queued connections and signal spies.
  qRegisterMetaType<TDataset*>();
  BuildMenu();
  UpdateMenu();
  resize(283, 180);
  // A window that shows a set closes before the set is freed.
  connect(this, &MainWindow::setDiscarded, this, [this](TDataset* set) { DetachStructureSetWindows(this, set); });
  equationDialog_ = new EquationDialog(this);
  InstallEquationShortcut(this, equationDialog_);
}

MainWindow::~MainWindow() {
  DiscardSet(substructureSet_);
  DiscardSet(molecularSet_);
}

QAction* MainWindow::AddItem(QMenu* menu, const char* objectName, const QString& caption,
                             void (MainWindow::*slot)()) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QString::fromLatin1(objectName));
  connect(action, &QAction::triggered, this, [this, slot] { RunCommand([this, slot] { (this->*slot)(); }); });
  return action;
}

void MainWindow::BuildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("File1"));
  AddItem(file, "LoadSubstructures1", QStringLiteral("Load &Substructures..."), &MainWindow::LoadSubstructures);
  AddItem(file, "LoadMolecularStructures1", QStringLiteral("Load &Molecular Structures..."),
          &MainWindow::LoadMolecularStructures);
  file->addSeparator();
  AddItem(file, "ReadElementfile1", QStringLiteral("Read &Element file..."), &MainWindow::ReadElementFileCommand);
  file->addSeparator();
  AddItem(file, "Exit1", QStringLiteral("E&xit"), &MainWindow::Exit);

  QMenu* view = bar->addMenu(QStringLiteral("&View"));
  view->setObjectName(QStringLiteral("View1"));
  viewSubstructures_ = AddItem(view, "ViewSubstructures1", QStringLiteral("View &Substructures"),
                               &MainWindow::ViewSubstructures);
  viewMolecularStructures_ = AddItem(view, "ViewMolecularStructures1", QStringLiteral("View &Molecular Structures"),
                                     &MainWindow::ViewMolecularStructures);
  view->addSeparator();
  AddItem(view, "ViewElementfile1", QStringLiteral("View &Elementfile"), &MainWindow::ViewElementFile);

  QMenu* calculation = bar->addMenu(QStringLiteral("&Calculation"));
  calculation->setObjectName(QStringLiteral("Calculation1"));
  sMatrix_ = AddItem(calculation, "SMatrix1", QStringLiteral("&S-Matrix..."), &MainWindow::SMatrix);
  autoSMatrix_ = AddItem(calculation, "AutoSMatrix1", QStringLiteral("&Auto S-Matrix..."), &MainWindow::AutoSMatrix);

  QMenu* help = bar->addMenu(QStringLiteral("&?"));
  help->setObjectName(QStringLiteral("N1"));
  AddItem(help, "AboutKelsor1", QStringLiteral("&About Kelsor..."), &MainWindow::ShowAbout);
}

void MainWindow::UpdateMenu() {
  const TMenuState state = UpdateMenuState(substructureSet_.get(), molecularSet_.get());
  viewSubstructures_->setEnabled(state.ViewSubstructures);
  viewMolecularStructures_->setEnabled(state.ViewMolecularStructures);
  sMatrix_->setEnabled(state.SMatrix);
  autoSMatrix_->setEnabled(state.AutoSMatrix);
}

void MainWindow::RunCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& error) {
    dialogs_.ShowMessage(this, ErrorText(error), QStringLiteral("Error"), UserDialogs::MessageKind::Error);
  }
}

void MainWindow::DiscardSet(std::unique_ptr<TDataset>& set) {
  if (!set) return;
  emit setDiscarded(set.get());
  set.reset();
}

namespace {

/// While a run is in progress the menu is out of reach, so that no command can discard or replace
/// a set the run reads (the run keeps dispatching events, and the progress window stays usable).
class BusyGuard {
 public:
  BusyGuard(QMenuBar* bar, bool& busy) : bar_(bar), busy_(busy) {
    busy_ = true;
    bar_->setEnabled(false);
  }
  ~BusyGuard() {
    bar_->setEnabled(true);
    busy_ = false;
  }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  QMenuBar* bar_;
  bool& busy_;
};

/// Brings the menu in line with the loaded sets when a command ends, also by an error.
class MenuRefresh {
 public:
  explicit MenuRefresh(std::function<void()> refresh) : refresh_(std::move(refresh)) {}
  ~MenuRefresh() { refresh_(); }
  MenuRefresh(const MenuRefresh&) = delete;
  MenuRefresh& operator=(const MenuRefresh&) = delete;

 private:
  std::function<void()> refresh_;
};

}  // namespace

void MainWindow::LoadSet(Which which) {
  std::unique_ptr<TDataset>& set = which == Which::Substructures ? substructureSet_ : molecularSet_;
  // The old set is gone also when no file is chosen.
  DiscardSet(set);
  MenuRefresh refresh([this] { UpdateMenu(); });
  const QStringList filters{
      NameFilter(QStringLiteral("MDL Molfile (*.SDF, *.MOL)"), {QStringLiteral("*.SDF"), QStringLiteral("*.MOL")}),
      NameFilter(QStringLiteral("Lexiformfile (*.LXF)"), {QStringLiteral("*.lxf")}),
      NameFilter(QStringLiteral("Database (*.SLB)"), {QStringLiteral("*.SLB")}),
  };
  const std::optional<QString> chosen = dialogs_.OpenFileName(this, QStringLiteral("Open"), filters);
  if (!chosen) return;

  const std::string fileName = LocalFileName(*chosen);
  BusyGuard busy(menuBar(), busy_);
  QtRunReporter reporter(this, dialogs_);
  TImportReport report;
  const bool imported = ImportAll(fileName, set, reporter, &report);
  if (!imported && IsDatabaseFileName(fileName) && !set)
    reporter.Fail("The database " + fileName + " cannot be opened (it needs its data file and its index file .IDN).");
  if (report.CutShortRecord > 0)
    reporter.Warn(fileName + ": the file ends inside record " + IntToText(report.CutShortRecord, 0) +
                  ", which was read only in part.");
  if (set && !set->OpeningWarning().empty()) reporter.Warn(set->OpeningWarning());
}

void MainWindow::ReadElementFileCommand() {
  const std::optional<QString> chosen = dialogs_.OpenFileName(this, QStringLiteral("Open"), {});
  if (!chosen) return;
  if (ReadElementFile(LocalFileName(*chosen)) != ElementFileRead)
    dialogs_.ShowMessage(this, QStringLiteral("Invalid Elementfile."), QStringLiteral("Error"),
                         UserDialogs::MessageKind::Error);
  else
    dialogs_.ShowMessage(this, QStringLiteral("Elementfile read."), QStringLiteral("Information"),
                         UserDialogs::MessageKind::Information);
}

void MainWindow::ViewSubstructures() {
  if (substructureSet_) openSetWindow(substructureSet_.get(), QString::fromLatin1(SubstructureSetCaption));
}

void MainWindow::ViewMolecularStructures() {
  if (molecularSet_) openSetWindow(molecularSet_.get(), QString::fromLatin1(MolecularSetCaption));
}

void MainWindow::openSetWindow(TDataset* set, const QString& caption) {
  auto* window = new StructureSetWindow(set, caption, this);
  // A molecular structure is drawn with the hydrogens it carries; a substructure's free
  // valences are not hydrogens.
  window->SetShowImplicitHydrogens(set == molecularSet_.get() && set != substructureSet_.get());
  window->show();
}

void MainWindow::ViewElementFile() {
  ElementDataDialog dialog(this);
  dialog.exec();
}

void MainWindow::RunSMatrix(bool againstItself) {
  ResultFileDialog dialog(TResultFileChoice{}, dialogs_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  const TResultFileChoice choice = dialog.Choice();
  TDataset* substructures = substructureSet_.get();
  TDataset* molecules = againstItself ? substructures : molecularSet_.get();
  if (substructures == nullptr || molecules == nullptr) return;  // the menu rule keeps this from happening

  BusyGuard busy(menuBar(), busy_);
  QtRunReporter reporter(this, dialogs_);
  TSMatrixEnvironment environment;
  environment.Reporter = &reporter;
  environment.MatrixByteLimit = DefaultMatrixByteLimit();
  environment.DecimalSeparator = LocaleDecimalSeparator();
  ComputeSMatrix(*substructures, *molecules, choice.FileName, choice.ResultOptions, environment);
}

void MainWindow::ShowAbout() {
  AboutBox box(this);
  box.exec();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A run in progress reads the sets this window owns: it is cancelled first (its progress window
  // offers Cancel), the window stays.
  if (busy_) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

}  // namespace kelsor
