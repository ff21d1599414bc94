/*
 * Ties the menus to the two structure sets, the windows that show them and the S-matrix
 * calculation. Items made by AddItem run through RunCommand, which turns exceptions into an error
 * message. The window owns both sets, while set windows and matrix windows only hold pointers to
 * them; DiscardSet therefore emits setDiscarded before freeing a set, and those windows close in
 * response. During a calculation busy_ and activeRun_ tell closeEvent that the sets are in use, so
 * closing must first cancel the run.
 */
#include "gui/main_window.h"

#include <QCloseEvent>
#include <QFile>
#include <QMenuBar>
#include <QTimer>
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
#include "gui/desktop_settings.h"
#include "gui/main_window_guards.h"
#include "gui/result_file_dialog.h"
#include "gui/smatrix_window.h"
#include "gui/structure_set_window.h"
#include "gui/user_dialogs.h"
#include "platform/physical_memory.h"
#include "structure/dataset.h"

namespace kelsor {
namespace {

// Qt's encoding for local file names is used, because the core takes names as bytes.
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
  panel_ = new LoadedSetsPanel(this);
  setCentralWidget(panel_);
  setAcceptDrops(true);
  // BuildMenu has to come first: UpdateMenu enables actions that it creates.
  BuildMenu();
  UpdateMenu();
  resize(460, 340);
  // A window that shows a set closes before the set is freed.
  connect(this, &MainWindow::setDiscarded, this, [this](TDataset* set) { DetachStructureSetWindows(this, set); });
  equationDialog_ = new EquationDialog(this);
}

void MainWindow::ShowEquationDialog() {
  // A dialog already open behind other windows is brought to the front and gets the focus, so
  // repeated calls reuse the same one.
  equationDialog_->show();
  equationDialog_->raise();
  equationDialog_->activateWindow();
}

// The sets are discarded here, while the signal's connections still exist. Otherwise the members
// would be freed first and the child windows, which Qt deletes in the base class destructor, would
// outlive the sets they point to.
MainWindow::~MainWindow() {
  DiscardSet(substructureSet_);
  DiscardSet(molecularSet_);
}

QAction* MainWindow::AddItem(QMenu* menu, const char* objectName, const QString& caption,
                             void (MainWindow::*slot)()) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QString::fromLatin1(objectName));
  // The slot is wrapped so that an exception ends in RunCommand; Qt does not support exceptions
  // thrown out of a slot into its event loop.
  connect(action, &QAction::triggered, this, [this, slot] { RunCommand([this, slot] { (this->*slot)(); }); });
  return action;
}

void MainWindow::BuildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu"));
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("File1"));
  AddItem(file, "LoadSubstructures1", QStringLiteral("Load &Substructures..."), &MainWindow::LoadSubstructures)
      ->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
  AddItem(file, "LoadMolecularStructures1", QStringLiteral("Load &Molecular Structures..."),
          &MainWindow::LoadMolecularStructures)
      ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+O")));
  recentFiles_ = file->addMenu(QStringLiteral("Open &Recent"));
  recentFiles_->setObjectName(QStringLiteral("RecentFiles"));
  // Filled when it opens, so that it shows what this and other windows loaded.
  connect(recentFiles_, &QMenu::aboutToShow, this, &MainWindow::FillRecentMenu);
  FillRecentMenu();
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

  QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
  tools->setObjectName(QStringLiteral("ToolsMenu"));
  balanceEquation_ = AddItem(tools, "BalanceEquation", QStringLiteral("&Balance Chemical Equation..."),
                             &MainWindow::ShowEquationDialog);
  balanceEquation_->setShortcut(QKeySequence(QString::fromLatin1(EquationShortcutKeys)));
  // The shortcut works while this window is active, not in the whole application.
  balanceEquation_->setShortcutContext(Qt::WindowShortcut);

  QMenu* help = bar->addMenu(QStringLiteral("&?"));
  help->setObjectName(QStringLiteral("N1"));
  AddItem(help, "AboutKelsor1", QStringLiteral("&About Kelsor..."), &MainWindow::ShowAbout);
}

void MainWindow::UpdateMenu() {
  // The rule gets null for a set that is not loaded. The actions keep the state set here, so this
  // has to run again whenever a set is loaded or discarded.
  const TMenuState state = UpdateMenuState(substructureSet_.get(), molecularSet_.get());
  viewSubstructures_->setEnabled(state.ViewSubstructures);
  viewMolecularStructures_->setEnabled(state.ViewMolecularStructures);
  sMatrix_->setEnabled(state.SMatrix);
  autoSMatrix_->setEnabled(state.AutoSMatrix);
}

// Catches what derives from std::exception. The command stops where it threw, and the application
// goes on after the message.
void MainWindow::RunCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& error) {
    dialogs_.ShowMessage(this, ErrorText(error), QStringLiteral("Error"), UserDialogs::MessageKind::Error);
  }
}

void MainWindow::DiscardSet(std::unique_ptr<TDataset>& set) {
  if (!set) return;
  // Receivers still get a live set here. One that reads it must be connected directly, since a
  // queued call would arrive after the reset.
  emit setDiscarded(set.get());
  set.reset();
}


void MainWindow::ReadElementFileCommand() {
  const std::optional<QString> chosen = dialogs_.OpenFileName(this, QStringLiteral("Open"), {});
  // No file was chosen, so the command ends without a message.
  if (!chosen) return;
  if (ReadElementFile(LocalFileName(*chosen)) != ElementFileRead)
    dialogs_.ShowMessage(this, QStringLiteral("Invalid Elementfile."), QStringLiteral("Error"),
                         UserDialogs::MessageKind::Error);
  else
    dialogs_.ShowMessage(this, QStringLiteral("Elementfile read."), QStringLiteral("Information"),
                         UserDialogs::MessageKind::Information);
}

void MainWindow::ViewSubstructures() {
  // The check covers a call made while no set is loaded, when the menu item would be disabled.
  if (substructureSet_) openSetWindow(substructureSet_.get(), QString::fromLatin1(SubstructureSetCaption));
}

void MainWindow::ViewMolecularStructures() {
  if (molecularSet_) openSetWindow(molecularSet_.get(), QString::fromLatin1(MolecularSetCaption));
}

void MainWindow::openSetWindow(TDataset* set, const QString& caption) {
  // Each call opens a further window, so one set can be shown in several at once. The main window
  // is the parent.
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

// Runs one calculation from the options dialog to the result window. With AgainstItself the
// substructure set stands on both sides and the molecular set is not needed.
void MainWindow::RunSMatrix(bool againstItself) {
  // The options and the name of the last run, also from before a restart.
  ResultFileDialog dialog(LastResultFileChoice(), dialogs_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  const TResultFileChoice choice = dialog.Choice();
  TDataset* substructures = substructureSet_.get();
  TDataset* molecules = againstItself ? substructures : molecularSet_.get();
  if (substructures == nullptr || molecules == nullptr) return;  // the menu rule keeps this from happening

  // Declaration order counts, because destruction runs backwards: the active run is released
  // before the reporter it points to, and the busy guard goes last. This holds too when
  // ComputeSMatrix throws.
  BusyGuard busy(menuBar(), busy_);
  QtRunReporter reporter(this, dialogs_);
  ActiveRun active(activeRun_, &reporter);
  TSMatrixEnvironment environment;
  environment.Reporter = &reporter;
  environment.MatrixByteLimit = DefaultMatrixByteLimit();
  environment.DecimalSeparator = LocaleDecimalSeparator();
  std::vector<TBitVector> matrix;
  // The rows are collected in the local vector, which must outlive the call below.
  environment.KeepMatrix = &matrix;
  const TSMatrixResult result =
      ComputeSMatrix(*substructures, *molecules, choice.FileName, choice.ResultOptions, environment);
  // The matrix window opens only for a completed run whose rows were kept. Requiring one row per
  // substructure rejects a missing or partial matrix, whose rows would not match the identifiers.
  if (result.Outcome == TSMatrixOutcome::Complete && !result.DirectOutput && matrix.size() == std::size_t(substructures->Count()))
    ShowSMatrix(std::move(matrix), *substructures, *molecules, choice.ResultOptions);
}

void MainWindow::ShowSMatrix(std::vector<TBitVector> matrix, TDataset& substructures, TDataset& molecules,
                             TResultOptions options) {
  TSMatrixData shown;
  shown.Rows = std::move(matrix);
  std::vector<TStructure> structures;
  // Identifiers and structures are copied in entry order, so that index k fits row k of the
  // matrix.
  for (std::int32_t k = 0; k < substructures.Count(); ++k) {
    TEntry entry = substructures.Read(k, PartStructure);
    shown.SubstructureIdents.push_back(entry.Ident);
    structures.push_back(entry.Structure);
  }
  // Only the identifiers are needed here, so no parts are requested.
  for (std::int32_t j = 0; j < molecules.Count(); ++j) shown.MoleculeIdents.push_back(molecules.Read(j, 0).Ident);
  const TDataset* set = &molecules;
  // Names are read from the set when asked for rather than copied beforehand. The stored pointer
  // stays valid because the window is deleted before the set; an index out of range gives an empty
  // name.
  shown.MoleculeName = [set](std::int32_t j) {
    return j >= 0 && j < set->Count() ? QString::fromLatin1(set->Read(j, PartName).Name.c_str()) : QString();
  };
  auto* window = new SMatrixWindow(std::move(shown), std::move(structures), &molecules, options, dialogs_, this);
  // Closing the window frees it along with its copy of the matrix.
  window->setAttribute(Qt::WA_DeleteOnClose);
  // The window reads the molecular structures: it closes before either set goes.
  TDataset* other = &substructures;
  // The window is the connection's context, so once the user has closed it the connection is gone
  // and the pointer is not deleted twice. When a set was compared with itself, both pointers are
  // the same.
  connect(this, &MainWindow::setDiscarded, window, [window, set, other](TDataset* discarded) {
    if (discarded == set || discarded == other) delete window;
  });
  window->show();
}

void MainWindow::ShowAbout() {
  AboutBox box(this);
  box.exec();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A run in progress reads the sets this window owns: the window closes only once it has ended.
  if (busy_) {
    // The event is refused before the question is asked, so the window stays open whatever the
    // answer.
    event->ignore();
    // With no run to cancel there is nothing to ask, and once a cancel has been accepted further
    // attempts to close do not ask again.
    if (activeRun_ == nullptr || closeWhenIdle_) return;
    const std::optional<int> answer = dialogs_.Ask(
        this, QStringLiteral("A search or an import is in progress. Cancel it and close Kelsor?"),
        QStringLiteral("Kelsor"), {QStringLiteral("Cancel it and close"), QStringLiteral("Go on")});
    // The run may have ended while the question was open, so the pointer is tested again. Answer 0
    // is the first button; a question closed without an answer compares unequal and lets the run
    // go on.
    if (answer == 0 && activeRun_ != nullptr) {
      closeWhenIdle_ = true;
      // This only asks the run to stop; the sets must stay in place until it has really returned.
      activeRun_->RequestCancel();
    }
    return;
  }
  QMainWindow::closeEvent(event);
}

}  // namespace kelsor
