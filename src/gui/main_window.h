#pragma once
// The main window: a menu and nothing else. It owns the two loaded sets and runs the same import
// and S-matrix functions as the batch mode, through the desktop's run reporter.

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>
#include <optional>

#include "app/bit_vector.h"
#include "app/result_options.h"
#include "gui/loaded_sets_panel.h"

class QAction;
class QMenu;

namespace kelsor {

class EquationDialog;
struct TImportReport;
class QtRunReporter;
class TDataset;
class UserDialogs;
}  // namespace kelsor
// The signal below carries the set only as an address.
Q_DECLARE_OPAQUE_POINTER(kelsor::TDataset*)

namespace kelsor {

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  /// Dialogs answers the file dialogs and shows the message boxes (tests replace it).
  explicit MainWindow(UserDialogs& dialogs, QWidget* parent = nullptr);
  ~MainWindow() override;

  /// The loaded sets; null when none is loaded.
  TDataset* SubstructureSet() const { return substructureSet_.get(); }
  TDataset* MolecularSet() const { return molecularSet_.get(); }
  /// Loads the files as `kelsor --open` and a drop give them: the first into the substructure set,
  /// the second into the molecular structure set; a single file into the set the person names.
  void OpenFiles(const QStringList& paths);
  /// What the window shows about each set.
  const TLoadedSetInfo& SubstructureInfo() const { return substructureInfo_; }
  const TLoadedSetInfo& MolecularInfo() const { return molecularInfo_; }

  /// True when a close waits for the run in progress to end (the person agreed to cancel it).
  bool CloseWhenIdle() const { return closeWhenIdle_; }
  /// The dialog of the Tools menu's "Balance Chemical Equation..." (Ctrl+Shift+E).
  EquationDialog* EquationBalancer() const { return equationDialog_; }

 signals:
  /// Emitted just before Set is destroyed (a load of another set in its place, or the window's
  /// end): a window that shows Set must stop reading it.
  void setDiscarded(kelsor::TDataset* set);

 protected:
  /// Opens a new structure set window that shows Set ("View Substructures", "View Molecular
  /// Structures"). The window only borrows the set and closes on setDiscarded.
  virtual void openSetWindow(TDataset* set, const QString& caption);

  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  enum class Which { Substructures, MolecularStructures };

  QAction* AddItem(QMenu* menu, const char* objectName, const QString& caption, void (MainWindow::*slot)());
  void BuildMenu();
  void UpdateMenu();
  /// Runs a menu command; an error it raises is shown in a message box and the window goes on.
  void RunCommand(const std::function<void()>& command);
  void DiscardSet(std::unique_ptr<TDataset>& set);

  void LoadSet(Which which);
  /// Replaces the set Which by the file Path and shows what was loaded.
  void LoadFile(Which which, const QString& path);
  /// For a structure file of more records than a set holds, offers to build a database from it.
  /// Answers the file to load (the file itself, or the database built), or nothing.
  std::optional<QString> OfferDatabase(const QString& path);
  /// Asks into which set a single file goes; nothing when the person does not say.
  std::optional<Which> AskWhichSet(const QString& path);
  void ShowLoaded(Which which, const QString& path, const TImportReport& report);
  void UpdateTitle();
  void FillRecentMenu();
  void LoadSubstructures() { LoadSet(Which::Substructures); }
  void LoadMolecularStructures() { LoadSet(Which::MolecularStructures); }
  void ReadElementFileCommand();
  void ViewSubstructures();
  void ViewMolecularStructures();
  void ViewElementFile();
  void RunSMatrix(bool againstItself);
  void SMatrix() { RunSMatrix(false); }
  void AutoSMatrix() { RunSMatrix(true); }
  void ShowAbout();
  void ShowEquationDialog();
  /// Opens the S-matrix window on the answers of a complete run.
  void ShowSMatrix(std::vector<TBitVector> matrix, TDataset& substructures, TDataset& molecules,
                   TResultOptions options);
  void Exit() { close(); }

  UserDialogs& dialogs_;
  std::unique_ptr<TDataset> substructureSet_;
  std::unique_ptr<TDataset> molecularSet_;
  bool busy_ = false;
  bool closeWhenIdle_ = false;
  /// The reporter of the import or run in progress, or null.
  QtRunReporter* activeRun_ = nullptr;
  /// Created hidden at start-up; the Tools menu shows it.
  EquationDialog* equationDialog_ = nullptr;
  QAction* balanceEquation_ = nullptr;
  QMenu* recentFiles_ = nullptr;
  LoadedSetsPanel* panel_ = nullptr;
  TLoadedSetInfo substructureInfo_;
  TLoadedSetInfo molecularInfo_;

  QAction* viewSubstructures_ = nullptr;
  QAction* viewMolecularStructures_ = nullptr;
  QAction* sMatrix_ = nullptr;
  QAction* autoSMatrix_ = nullptr;
};

}  // namespace kelsor
