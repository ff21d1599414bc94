/*
 * Shows the matrix as a grid of coloured blocks under drawn column heads, opens a pair window for
 * a clicked cell and exports the table. The combo boxes drive the model's filter through
 * ApplyFilter(), and header clicks drive its sorting, so a row on screen has to be turned into a
 * molecule number before the dataset is read. The CSV export takes its rows from the model, while
 * PNG and SVG take a picture of the view. The dataset is used through a plain pointer and must
 * outlive the window, unless it is null.
 */
#include "gui/smatrix_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSaveFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QSvgGenerator>
#include <QTableView>
#include <QVBoxLayout>

#include "depiction/depiction.h"
#include "gui/pair_window.h"
#include "gui/qt_canvas.h"
#include "gui/user_dialogs.h"
#include "search/substructure.h"
#include "structure/dataset.h"

namespace kelsor {
namespace {

constexpr int CellWidth = 64;
constexpr int CellHeight = 20;
constexpr int HeadHeight = 96;
const QColor OneColour(30, 80, 160);
const QColor ZeroColour(236, 238, 242);

/// Paints a cell as a coloured block: no text, no style, nothing asked of the model but its bit.
class CellDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The cast is unchecked: the view must sit directly on an SMatrixModel. A proxy model between
  // them would make both the cast and the row lookup wrong.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto* model = static_cast<const SMatrixModel*>(index.model());
    if (index.column() == model->Substructures()) {
      painter->drawText(option.rect.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                        QString::number(index.data(SMatrixModel::BitRole).toInt()));
      return;
    }
    const bool one = model->Bit(index.column(), model->MoleculeOfRow(index.row()));
    // The block is one pixel smaller on each side, which leaves the gaps that separate cells, as
    // the view's own grid is off.
    painter->fillRect(option.rect.adjusted(1, 1, -1, -1), one ? OneColour : ZeroColour);
    // Laid over the block with an alpha of 90 out of 255, so the colour for 0 or 1 still shows
    // through the selection.
    if (option.state & QStyle::State_Selected) painter->fillRect(option.rect, QColor(255, 200, 0, 90));
  }
};

/// Column heads: the substructure's drawing above its identifier and count.
class StructureHeader final : public QHeaderView {
 public:
  // Keeps a reference to the list, not a copy, so the list must stay alive and in place as long as
  // sections are painted.
  StructureHeader(const std::vector<TStructure>& structures, QWidget* parent)
      : QHeaderView(Qt::Horizontal, parent), structures_(structures) {
    setFixedHeight(HeadHeight);
    setDefaultSectionSize(CellWidth);
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(true);
    setSortIndicatorShown(true);
  }

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    // The canvas and the lines below change pen, font and render hints on a painter shared with
    // the other sections; restore() at the end undoes that.
    painter->save();
    painter->fillRect(rect, Qt::white);
    painter->setPen(QColor(200, 200, 200));
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->setPen(Qt::black);
    const QString text = model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
    // The model's head text has two lines, identifier and count, and takes the bottom of the
    // section. With a font height of 15 it needs 30 of the 96 pixels, which leaves 96 - 30 - 2 =
    // 64 for the drawing.
    const int textHeight = 2 * fontMetrics().height();
    painter->drawText(rect.adjusted(2, rect.height() - textHeight, -2, 0), Qt::AlignCenter, text);
    // The count column's index equals the number of structures, so it gets its text but no
    // drawing.
    if (logicalIndex < static_cast<int>(structures_.size())) {
      // A copy is drawn, so nothing done to it while drawing reaches the list shared with the pair
      // windows.
      TStructure drawn = structures_[static_cast<std::size_t>(logicalIndex)];
      QFont small = font();
      small.setPixelSize(9);
      QtCanvas canvas(*painter, small, rect);
      DrawStructure(drawn, canvas, rect.left() + 2, rect.bottom() - textHeight, rect.width() - 4,
                    rect.height() - textHeight - 2, 0);
    }
    painter->restore();
  }

 private:
  const std::vector<TStructure>& structures_;
};

}  // namespace

SMatrixWindow::SMatrixWindow(TSMatrixData matrix, std::vector<TStructure> substructures, TDataset* molecules,
                             TResultOptions options, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window),
      model_(new SMatrixModel(std::move(matrix), this)),
      view_(new QTableView(this)),
      filterColumn_(new QComboBox(this)),
      filterMode_(new QComboBox(this)),
      substructures_(std::move(substructures)),
      molecules_(molecules),
      options_(options),
      dialogs_(dialogs) {
  setObjectName(QStringLiteral("SMatrixWindow"));
  setWindowTitle(QStringLiteral("S-Matrix: %1 molecular structures x %2 substructures")
                     .arg(model_->Molecules())
                     .arg(model_->Substructures()));
  view_->setObjectName(QStringLiteral("MatrixView"));
  view_->setModel(model_);
  view_->setItemDelegate(new CellDelegate(view_));
  // The header must be given the member: the parameter of nearly the same name has been moved from
  // and ends with the constructor, while the header keeps its reference.
  view_->setHorizontalHeader(new StructureHeader(substructures_, view_));
  view_->horizontalHeader()->setModel(model_);
  // Fixed row heights: the view places rows by arithmetic, whatever their number.
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view_->verticalHeader()->setDefaultSectionSize(CellHeight);
  view_->verticalHeader()->setFixedWidth(220);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Enabling sorting sorts at once by the header's current section. Setting the indicator to -1
  // afterwards brings the rows back to set order, so this order of calls matters.
  view_->setSortingEnabled(true);
  view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  view_->setShowGrid(false);
  connect(view_, &QTableView::clicked, this, [this](const QModelIndex& index) { OpenPair(index.row(), index.column()); });

  filterColumn_->setObjectName(QStringLiteral("FilterSubstructure"));
  for (int k = 0; k < model_->Substructures(); ++k)
    filterColumn_->addItem(QStringLiteral("Substructure %1").arg(model_->SubstructureIdent(k)));
  filterMode_->setObjectName(QStringLiteral("FilterMode"));
  // The texts must stand in the order of SMatrixModel::FilterMode, because ApplyFilter() casts the
  // index straight to it.
  filterMode_->addItems({QStringLiteral("All rows"), QStringLiteral("Rows in which it occurs"),
                         QStringLiteral("Rows in which it does not occur")});
  // Connected after both boxes are filled: the first item added to an empty box changes its index
  // and would already filter.
  connect(filterColumn_, &QComboBox::currentIndexChanged, this, &SMatrixWindow::ApplyFilter);
  connect(filterMode_, &QComboBox::currentIndexChanged, this, &SMatrixWindow::ApplyFilter);

  auto* bar = new QHBoxLayout;
  bar->addWidget(new QLabel(QStringLiteral("Show:"), this));
  bar->addWidget(filterMode_);
  bar->addWidget(filterColumn_);
  everyMatch_ = new QCheckBox(QStringLiteral("Pairs show every match"), this);
  everyMatch_->setObjectName(QStringLiteral("EveryMatch"));
  // The run's setting is the box's starting state. SearchAllMatches sits 8 bits up in the option
  // word, so the test here and the change in OpenPair() need the same shift.
  everyMatch_->setChecked((options_ & (SearchAllMatches << 8)) != 0);
  bar->addWidget(everyMatch_);
  bar->addStretch();
  // The same short text labels the button, ends its object name and picks the writer in Export().
  // The lambda takes it by value, since the loop variable is gone when the button is clicked.
  for (const QString& kind : {QStringLiteral("CSV"), QStringLiteral("PNG"), QStringLiteral("SVG")}) {
    auto* button = new QPushButton(QStringLiteral("Export %1...").arg(kind), this);
    button->setObjectName(QStringLiteral("Export") + kind);
    connect(button, &QPushButton::clicked, this, [this, kind] { Export(kind); });
    bar->addWidget(button);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(view_, 1);
  // Wide enough for the row heads and all columns up to a limit: 10 substructures give 260 + 64 *
  // 11 = 964 pixels, and from 13 on the width stays at 1100 and the view scrolls.
  resize(qMin(1100, 260 + CellWidth * (model_->Substructures() + 1)), 640);
}

// Runs for a change in either box and passes both states. With no substructures the column is -1,
// which the model takes as no filter.
void SMatrixWindow::ApplyFilter() {
  const auto mode = static_cast<SMatrixModel::FilterMode>(filterMode_->currentIndex());
  model_->SetFilter(filterColumn_->currentIndex(), mode);
}

// Searches the clicked pair again and shows its matches in a new window, which becomes a child of
// this one. Returns null, with nothing opened, for the count column, for a row not shown now,
// without a dataset, or if the matrix has a molecule the dataset does not.
QWidget* SMatrixWindow::OpenPair(int row, int column) {
  if (row < 0 || row >= model_->rowCount() || column < 0 || column >= model_->Substructures()) return nullptr;
  // The row is a place on screen. After sorting or filtering, row 0 may be molecule 57, and the
  // dataset has to be read at 57.
  const std::int32_t molecule = model_->MoleculeOfRow(row);
  if (molecules_ == nullptr || molecule < 0 || molecule >= molecules_->Count()) return nullptr;
  const TStructure target = molecules_->Read(molecule, PartStructure).Structure;
  // Collecting every match changes no answer, only how many matches the pair shows.
  const TResultOptions options = everyMatch_->isChecked() ? (options_ | (SearchAllMatches << 8)) : options_;
  auto* window = new PairWindow(substructures_[static_cast<std::size_t>(column)], target, options,
                                QStringLiteral("Substructure %1 in molecular structure %2")
                                    .arg(model_->SubstructureIdent(column))
                                    .arg(model_->MoleculeIdent(molecule)),
                                this);
  window->show();
  return window;
}

bool SMatrixWindow::ExportCsv(const QString& fileName) const {
  // Written under a temporary name and put in place when complete.
  QSaveFile file(fileName);
  // On any false return nothing is committed, so a file already under that name keeps its old
  // contents. A short write counts as failure too.
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = model_->Csv().toUtf8();
  return file.write(bytes) == bytes.size() && file.commit();
}

// Grabs the view as it stands on screen, so rows and columns scrolled out of sight are not in the
// picture, unlike in the CSV.
bool SMatrixWindow::ExportPng(const QString& fileName) { return view_->grab().save(fileName, "PNG"); }

// Replays the view's painting as vector shapes, again just the part in sight. Size and view box
// are equal, so one SVG unit is one widget pixel. end() has to come before the result is reported,
// since it finishes the file.
bool SMatrixWindow::ExportSvg(const QString& fileName) {
  QSvgGenerator generator;
  generator.setFileName(fileName);
  generator.setSize(view_->size());
  generator.setViewBox(QRect(QPoint(0, 0), view_->size()));
  generator.setTitle(windowTitle());
  QPainter painter;
  if (!painter.begin(&generator)) return false;
  view_->render(&painter);
  return painter.end();
}

// Leaving the save dialog without a name ends quietly; a failed write is reported. A kind other
// than CSV or PNG is written as SVG, so a new kind needs its own branch here.
void SMatrixWindow::Export(const QString& kind) {
  const std::optional<QString> name = dialogs_.SaveFileName(this, QStringLiteral("Export %1").arg(kind));
  if (!name) return;
  const bool written = kind == QStringLiteral("CSV") ? ExportCsv(*name)
                       : kind == QStringLiteral("PNG") ? ExportPng(*name)
                                                       : ExportSvg(*name);
  if (!written)
    dialogs_.ShowMessage(this, QStringLiteral("The file %1 could not be written.").arg(*name), QStringLiteral("Error"),
                         UserDialogs::MessageKind::Error);
}

}  // namespace kelsor
