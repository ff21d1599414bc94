/*
 * Lets the user type a chemical equation and shows its components beside their balancing
 * coefficients. Calculate passes the text of the edit to BalanceEquation, hands both resulting
 * lists to EquationTermModel, which resets the table view, and then presents a message if there is
 * one. The model pairs the two lists by position and fills gaps with empty cells, so an equation
 * that yields components but no coefficients can still be shown. Messages go through a replaceable
 * function, which starts out as a message box.
 */
#include "gui/equation_dialog.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

#include "equation/equation.h"
#include "gui/core_text.h"

namespace kelsor {
namespace {

// The box is modal: the call returns, and Calculate with it, only once the user has closed it.
void ShowMessageBox(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, QCoreApplication::applicationName(), text, QMessageBox::Ok);
}

QStringList ToQStringList(const std::vector<std::string>& texts) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(texts.size()));
  for (const std::string& text : texts) list << ToQString(text);
  return list;
}

/// Rows the table shows without scrolling: the default equation has seven components.
constexpr int VisibleRows = 8;

}  // namespace

// Both lists must change between the begin and end calls: the row count depends on them, and the
// view has to drop its old indexes before it asks again.
void EquationTermModel::SetTerms(QStringList components, QStringList coefficients) {
  beginResetModel();
  components_ = std::move(components);
  coefficients_ = std::move(coefficients);
  endResetModel();
}

// The longer list sets the number of rows: five components with no coefficients give five rows. A
// valid parent has no children, as Qt expects of a flat table.
int EquationTermModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(std::max(components_.size(), coefficients_.size()));
}

int EquationTermModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant EquationTermModel::data(const QModelIndex& index, int role) const {
  // The row test uses the longer list, so a valid row can still lie beyond the end of the shorter
  // one.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const QStringList& column = index.column() == ComponentColumn ? components_ : coefficients_;
  // This second check keeps at() within the chosen list; the missing cell shows as empty text.
  if (role == Qt::DisplayRole) return index.row() < column.size() ? column.at(index.row()) : QString();
  if (role == Qt::TextAlignmentRole && index.column() == CoefficientColumn)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant EquationTermModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Row headers get no text, and the dialog hides them as well.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section == ComponentColumn) return QStringLiteral("Components");
  if (section == CoefficientColumn) return QStringLiteral("Coefficients");
  return {};
}

EquationDialog::EquationDialog(QWidget* parent) : QDialog(parent), presentMessage_(ShowMessageBox) {
  setObjectName(QStringLiteral("EquationDialog"));
  setWindowTitle(QStringLiteral("Balance Chemical Equation"));
  // The dialog can stay open while the user works in other windows.
  setModal(false);

  auto* equationLabel = new QLabel(QStringLiteral("Chemical Equation:"), this);
  equationEdit_ = new QLineEdit(ToQString(DefaultEquation), this);
  equationEdit_->setObjectName(QStringLiteral("equationEdit"));
  equationLabel->setBuddy(equationEdit_);
  calculateButton_ = new QPushButton(QStringLiteral("Calculate"), this);
  calculateButton_->setObjectName(QStringLiteral("calculateButton"));
  // As the default button it is also pressed by Enter in the edit.
  calculateButton_->setDefault(true);

  terms_ = new EquationTermModel(this);
  termTable_ = new QTableView(this);
  termTable_->setObjectName(QStringLiteral("termTable"));
  termTable_->setModel(terms_);
  termTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  termTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
  termTable_->setSelectionMode(QAbstractItemView::SingleSelection);
  termTable_->setTabKeyNavigation(false);  // Tab moves on to the next control, as from a list
  termTable_->setWordWrap(false);
  termTable_->verticalHeader()->hide();
  // Rows as close as the lines of a list: one line of text each.
  termTable_->verticalHeader()->setDefaultSectionSize(termTable_->fontMetrics().height() + 8);
  termTable_->horizontalHeader()->setSectionResizeMode(EquationTermModel::ComponentColumn, QHeaderView::Stretch);
  termTable_->horizontalHeader()->setSectionResizeMode(EquationTermModel::CoefficientColumn,
                                                       QHeaderView::ResizeToContents);
  termTable_->horizontalHeader()->setHighlightSections(false);
  // Room for the header, VisibleRows rows and the frame at top and bottom. It reads the row
  // height, so that has to be set before: rows of 25 pixels add 200.
  termTable_->setMinimumHeight(termTable_->horizontalHeader()->sizeHint().height() +
                               VisibleRows * termTable_->verticalHeader()->defaultSectionSize() +
                               2 * termTable_->frameWidth());

  auto* layout = new QGridLayout(this);
  layout->addWidget(equationLabel, 0, 0, 1, 2);
  layout->addWidget(equationEdit_, 1, 0);
  layout->addWidget(calculateButton_, 1, 1);
  layout->addWidget(termTable_, 2, 0, 1, 2);
  layout->setColumnStretch(0, 1);
  layout->setRowStretch(2, 1);
  // The default equation fits without scrolling, with 24 pixels to spare for the edit's frame and
  // margins.
  equationEdit_->setMinimumWidth(equationEdit_->fontMetrics().horizontalAdvance(equationEdit_->text()) + 24);

  connect(calculateButton_, &QPushButton::clicked, this, &EquationDialog::Calculate);
}

// Runs on the user's click or a direct call; each run replaces the rows of the one before.
void EquationDialog::Calculate() {
  const std::string equation = equationEdit_->text().toStdString();
  // The previous result stays in the table. Text made of blanks is not empty and goes on to
  // BalanceEquation.
  if (equation.empty()) return;
  const TBalanceResult result = BalanceEquation(equation);
  terms_->SetTerms(ToQStringList(result.ComponentTexts), ToQStringList(result.CoefficientTexts));
  // The table is filled first, so the new rows are already set while a message box holds up this
  // function. A message does not exclude rows: both are shown.
  if (!result.Message.empty()) presentMessage_(this, ToQString(result.Message));
}

}  // namespace kelsor
