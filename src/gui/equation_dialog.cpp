#include "gui/equation_dialog.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include "equation/equation.h"
#include "gui/core_text.h"

namespace kelsor {
namespace {

void ShowMessageBox(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, QCoreApplication::applicationName(), text, QMessageBox::Ok);
}

}  // namespace

EquationDialog::EquationDialog(QWidget* parent) : QDialog(parent), presentMessage_(ShowMessageBox) {
  setObjectName(QStringLiteral("EquationDialog"));
  setWindowTitle(QStringLiteral("Balance Chemical Equation"));
  setModal(false);

  auto* lblEquation = new QLabel(QStringLiteral("Chemical Equation:"), this);
  edtEquation_ = new QLineEdit(ToQString(DefaultEquation), this);
  edtEquation_->setObjectName(QStringLiteral("edtEquation"));
  lblEquation->setBuddy(edtEquation_);
  cmdCalc_ = new QPushButton(QStringLiteral("Calculate"), this);
  cmdCalc_->setObjectName(QStringLiteral("cmdCalc"));
  cmdCalc_->setDefault(true);
  auto* lblComp = new QLabel(QStringLiteral("Components:"), this);
  lbComp_ = new QListWidget(this);
  lbComp_->setObjectName(QStringLiteral("lbComp"));
  auto* lblCoeff = new QLabel(QStringLiteral("Coefficients:"), this);
  lbCoeff_ = new QListWidget(this);
  lbCoeff_->setObjectName(QStringLiteral("lbCoeff"));

  auto* layout = new QGridLayout(this);
  layout->addWidget(lblEquation, 0, 0, 1, 4);
  layout->addWidget(edtEquation_, 1, 0, 1, 3);
  layout->addWidget(cmdCalc_, 1, 3);
  layout->addWidget(lblComp, 2, 0, Qt::AlignTop);
  layout->addWidget(lbComp_, 2, 1);
  layout->addWidget(lblCoeff, 2, 2, Qt::AlignTop);
  layout->addWidget(lbCoeff_, 2, 3);
  layout->setColumnStretch(1, 2);
  layout->setColumnStretch(3, 1);
  edtEquation_->setMinimumWidth(edtEquation_->fontMetrics().horizontalAdvance(edtEquation_->text()) + 24);

  connect(cmdCalc_, &QPushButton::clicked, this, &EquationDialog::Calculate);
}

void EquationDialog::Calculate() {
  const std::string equation = edtEquation_->text().toStdString();
  if (equation.empty()) return;
  const TBalanceResult result = BalanceEquation(equation);
  lbComp_->clear();
  for (const std::string& text : result.ComponentTexts) lbComp_->addItem(ToQString(text));
  lbCoeff_->clear();
  for (const std::string& text : result.CoefficientTexts) lbCoeff_->addItem(ToQString(text));
  if (!result.Message.empty()) presentMessage_(this, ToQString(result.Message));
}

}  // namespace kelsor
