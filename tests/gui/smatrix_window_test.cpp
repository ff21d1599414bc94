// The S-matrix window after a search: its rows, columns and counts against the result file,
// sorting and filtering, a cell's pair with the matched atoms, and the exports.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <set>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "app/smatrix.h"
#include "gui/main_window.h"
#include "gui/pair_window.h"
#include "gui/smatrix_window.h"
#include "gui_test_support.h"
#include "search/match_mapping.h"
#include "search/substructure.h"
#include "structure/dataset.h"

namespace kelsor::testing {
namespace {

// A file that cannot be opened gives an empty array; splitting that yields a single empty line, so
// the row count checks below fail instead of passing on no data.
QByteArray ReadAll(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Qt Test runs the slots in the order they are declared, and they share one main window, one
// search and one matrix window. Sorting and filters set by one slot therefore stay for the next,
// and closesWhenItsSetIsReplaced, which destroys the matrix window, has to come last.
class SMatrixWindowTest final : public QObject {
  Q_OBJECT

  FakeDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
  QTemporaryDir folder_;
  SMatrixWindow* matrix_ = nullptr;
  QList<QByteArray> lines_;  ///< the result file: one line per molecular structure, comma-delimited

 private slots:
  void initTestCase() {
    window_ = std::make_unique<MainWindow>(dialogs_);
    dialogs_.OpenAnswers = {ExampleFile("fragments.sdf"), ExampleFile("molecules.sdf")};
    window_->findChild<QAction*>("LoadSubstructures1")->trigger();
    window_->findChild<QAction*>("LoadMolecularStructures1")->trigger();
    const QString result = folder_.filePath(QStringLiteral("result.txt"));
    // The handler has to be in place before SMatrix1 is triggered, because the dialog is filled in
    // and confirmed while that call is still running.
    WhenShown resultDialog(QStringLiteral("ResultFileDialog"), [&](QWidget* dialog) {
      dialog->findChild<QLineEdit*>("edtFilename")->setText(result);
      dialog->findChild<QRadioButton*>("rbDelimComma")->click();
      dialog->findChild<QPushButton*>("cmdOk")->click();
    });
    window_->findChild<QAction*>("SMatrix1")->trigger();
    matrix_ = window_->findChild<SMatrixWindow*>();
    QVERIFY(matrix_ != nullptr);
    // Trimming the whole file first drops the final line break, which would otherwise split off an
    // empty eleventh line; trimming each line then removes a carriage return left before the
    // break.
    lines_ = ReadAll(result).trimmed().split('\n');
    for (QByteArray& line : lines_) line = line.trimmed();
  }

  void showsTheResultFilesRowsColumnsAndCounts() {
    SMatrixModel* model = matrix_->Model();
    QCOMPARE(model->rowCount(), 10);
    QCOMPARE(model->columnCount(), 6 + 1);
    QCOMPARE(lines_.size(), 10);
    std::vector<int> columnCounts(6, 0);
    for (int j = 0; j < 10; ++j) {
      const QList<QByteArray> values = lines_[j].split(',');
      int rowCount = 0;
      for (int k = 0; k < 6; ++k) {
        const int bit = values[k].toInt();
        QCOMPARE(model->index(j, k).data(SMatrixModel::BitRole).toInt(), bit);
        rowCount += bit;
        columnCounts[static_cast<std::size_t>(k)] += bit;
      }
      QCOMPARE(model->index(j, 6).data(Qt::DisplayRole).toInt(), rowCount);
    }
    for (int k = 0; k < 6; ++k) {
      QCOMPARE(model->ColumnCount(k), columnCounts[static_cast<std::size_t>(k)]);
      QCOMPARE(model->headerData(k, Qt::Horizontal, Qt::DisplayRole).toString(),
               QStringLiteral("%1\nn=%2").arg(k + 1).arg(columnCounts[static_cast<std::size_t>(k)]));
    }
    // Row heads: identifier and name.
    QVERIFY(model->headerData(0, Qt::Vertical, Qt::DisplayRole).toString().startsWith(QStringLiteral("1")));
  }

  void sortsAndFiltersByASubstructure() {
    SMatrixModel* model = matrix_->Model();
    const int column = 0;
    const int count = model->ColumnCount(column);
    // With a count of 0 or 10 one of the two filters below would show no rows, and the sort would
    // have nothing to separate.
    QVERIFY(count > 0 && count < 10);
    // Descending puts the ones first: with a count of 3, rows 0 to 2 hold 1 and rows 3 to 9 hold
    // 0.
    model->sort(column, Qt::DescendingOrder);
    for (int row = 0; row < 10; ++row)
      QCOMPARE(model->index(row, column).data(SMatrixModel::BitRole).toInt(), row < count ? 1 : 0);
    model->sort(6, Qt::AscendingOrder);
    for (int row = 1; row < 10; ++row)
      QVERIFY(model->index(row - 1, 6).data().toInt() <= model->index(row, 6).data().toInt());

    model->SetFilter(column, SMatrixModel::FilterMode::Occurs);
    QCOMPARE(model->rowCount(), count);
    for (int row = 0; row < count; ++row) QCOMPARE(model->index(row, column).data(SMatrixModel::BitRole).toInt(), 1);
    model->SetFilter(column, SMatrixModel::FilterMode::DoesNotOccur);
    QCOMPARE(model->rowCount(), 10 - count);
    model->SetFilter(column, SMatrixModel::FilterMode::All);
    // Column -1 takes the sorting away, so row 3 is molecule 3 again, counted from 0. The CSV test
    // relies on this reset when it compares its first row with the first result line.
    model->sort(-1, Qt::AscendingOrder);
    QCOMPARE(model->rowCount(), 10);
    QCOMPARE(model->MoleculeOfRow(3), 3);
  }

  void aCellOpensItsPairWithTheSearchsMatchHighlighted_data() {
    QTest::addColumn<bool>("everyMatch");
    QTest::newRow("the match the search stops at") << false;
    QTest::newRow("every match") << true;
  }

  void aCellOpensItsPairWithTheSearchsMatchHighlighted() {
    QFETCH(bool, everyMatch);
    matrix_->findChild<QCheckBox*>("EveryMatch")->setChecked(everyMatch);
    SMatrixModel* model = matrix_->Model();
    int checked = 0;
    for (int row = 0; row < model->rowCount(); ++row)
      for (int column = 0; column < model->Substructures(); ++column) {
        auto* pair = qobject_cast<PairWindow*>(matrix_->OpenPair(row, column));
        QVERIFY(pair != nullptr);
        const bool occurs = model->index(row, column).data(SMatrixModel::BitRole).toInt() == 1;
        QCOMPARE(pair->Match().Occurs, occurs);
        // The search's own mapping for this pair.
        TDataset& substructures = *window_->SubstructureSet();
        TDataset& molecules = *window_->MolecularSet();
        QVERIFY(substructures.Fetch(column, PartStructure));
        TSubStructure query;
        query.Assign(substructures.Structure);
        query.SearchOptions = everyMatch ? SearchAllMatches : 0;
        query.PrepareQuery();
        QVERIFY(molecules.Fetch(model->MoleculeOfRow(row), PartStructure));
        TStructure target = molecules.Structure;
        bool hydrogens = false;
        // Atoms are numbered from 1; a single query atom with a nonzero HCount sets the flag for
        // the whole pair.
        for (int i = 1; i <= query.AtomCount; ++i) hydrogens = hydrogens || query.Atom(i).HCount() != 0;
        QCOMPARE(SearchPair(query, target, hydrogens, OptDelimComma | (everyMatch ? 0x100 : 0)), occurs);
        // A set merges overlapping mappings: {1, 2, 3} and {3, 4} give the atoms 1 to 4. It stays
        // empty for a pair that does not occur, so such a pair must highlight nothing.
        std::set<int> expected;
        if (occurs)
          for (const TAtomMapping& mapping : MatchMappings(query)) expected.insert(mapping.begin(), mapping.end());
        QCOMPARE(pair->HighlightedAtoms(), expected);
        if (occurs) {
          QVERIFY(!expected.empty());
          ++checked;
        }
        query.ClearMatchList();
        pair->close();
      }
    // Guards against a run in which no pair occurs, where the comparisons would hold with empty
    // sets only.
    QVERIFY(checked > 0);
  }

  void exportsCsvPngAndSvg() {
    const QString csv = folder_.filePath(QStringLiteral("m.csv"));
    const QString png = folder_.filePath(QStringLiteral("m.png"));
    const QString svg = folder_.filePath(QStringLiteral("m.svg"));
    matrix_->show();
    QVERIFY(QTest::qWaitForWindowExposed(matrix_));
    // The answers follow the order of the buttons in the loop, so each export gets the file name
    // with its own suffix.
    dialogs_.SaveAnswers = {csv, png, svg};
    for (const char* button : {"ExportCSV", "ExportPNG", "ExportSVG"})
      matrix_->findChild<QPushButton*>(button)->click();
    const QList<QByteArray> rows = ReadAll(csv).trimmed().split('\n');
    QCOMPARE(rows.size(), 11);
    QCOMPARE(rows[0], QByteArray("Identifier,Name,1,2,3,4,5,6,Count"));
    QVERIFY(rows[1].startsWith("1,"));
    // Six one-digit values and the five commas between them make 11 characters, so the CSV row
    // must end with the bits of the first result line and then the row's count.
    QVERIFY(rows[1].endsWith(lines_[0].left(11) + "," + QByteArray::number(matrix_->Model()->RowCount(0))));
    QVERIFY(!QImage(png).isNull());
    const QByteArray drawing = ReadAll(svg);
    QVERIFY(drawing.contains("<svg") && drawing.contains("</svg>"));
  }

  void closesWhenItsSetIsReplaced() {
    // QPointer turns null when the window is deleted, which has to have happened by the time
    // trigger() returns, since the test processes no events after it.
    QPointer<SMatrixWindow> matrix = matrix_;
    dialogs_.OpenAnswers = {ExampleFile("molecules.sdf")};
    window_->findChild<QAction*>("LoadMolecularStructures1")->trigger();
    QVERIFY(matrix.isNull());
  }

  void cleanupTestCase() { window_.reset(); }
};

KELSOR_GUI_SUITE(SMatrixWindowTest);

}  // namespace kelsor::testing

#include "smatrix_window_test.moc"
