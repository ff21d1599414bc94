/*
 * Shows the element table one element at a time and turns abundances into short text. The
 * constructor fills the list from ElementTable and connects row changes to ShowElement, so a row
 * number doubles as a table index. ShowElement then refills the edits and the isotope list from
 * that entry, sending each abundance through AbundanceText with the locale's decimal point. The
 * table is read again at each change of row, while the symbols in the list are read once, when the
 * dialog is built.
 */
#include "gui/element_data_dialog.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <charconv>
#include <cmath>

#include "chem/element_table.h"
#include "chem/scanning.h"

namespace kelsor {
namespace {

// The scientific form puts one digit before the point, so the precision handed to to_chars is one
// less than this.
constexpr int SignificantDigits = 9;

/// Drops trailing zeros of a fraction, and the point when nothing follows it.
std::string WithoutTrailingZeros(std::string digits) {
  // Zeros of a whole number carry value: "100" has to stay as it is, while "12.500" becomes "12.5"
  // and "3.000" becomes "3".
  if (digits.find('.') == std::string::npos) return digits;
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (!digits.empty() && digits.back() == '.') digits.pop_back();
  return digits;
}

}  // namespace

// Formats in scientific notation first, reads the exponent from that rounded text and picks the
// notation by it. For 98.9 the text is "9.89000000e+01", the exponent 1, and the fixed form with 7
// decimals "98.9000000" shrinks to "98.9".
QString AbundanceText(double value, QChar decimalSeparator) {
  // Infinities and NaN must not go further: their text has no exponent, and std::stoi would throw
  // on it.
  if (value == 0.0 || !std::isfinite(value)) return QStringLiteral("0");
  // Rounded to the significant digits first, so that 999999999.7 counts as ten digits.
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                                    SignificantDigits - 1);
  const std::string scientific(buffer, end);
  const std::size_t e = scientific.find('e');
  // std::stoi takes the sign along, so "+01" gives 1 and "-06" gives -6.
  const int exponent = std::stoi(scientific.substr(e + 1));

  std::string text;
  // 999999999.7 has been rounded to 1.00000000e+09, so its exponent 9 fails this test and it is
  // shown as "1E+0009".
  if (std::fabs(value) >= 0.00001 && exponent < SignificantDigits) {
    // Digits before the point use up significant digits: 123.456 has exponent 2 and gets 6
    // decimals, 0.00001 has exponent -5 and gets 13.
    const int decimals = std::max(0, SignificantDigits - 1 - exponent);
    auto [fixedEnd, fixedError] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    text = WithoutTrailingZeros(std::string(buffer, fixedEnd));
  } else {
    // The sign is written separately, so only the magnitude is padded: 0.0000015 has exponent -6
    // and ends as "1.5E-0006".
    const std::string exponentDigits = std::to_string(std::abs(exponent));
    text = WithoutTrailingZeros(scientific.substr(0, e)) + "E" + (exponent < 0 ? "-" : "+") +
           std::string(exponentDigits.size() < 4 ? 4 - exponentDigits.size() : 0, '0') + exponentDigits;
  }
  QString shown = QString::fromStdString(text);
  // std::to_chars writes a point whatever the locale, so the separator is exchanged last, after
  // the steps that search for '.'.
  shown.replace(QLatin1Char('.'), decimalSeparator);
  return shown;
}

ElementDataDialog::ElementDataDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
      elements_(new QListWidget(this)),
      symbol_(new QLineEdit(this)),
      atomicNumber_(new QLineEdit(this)),
      isotopes_(new QListWidget(this)) {
  setObjectName(QStringLiteral("ElementDataDialog"));
  setWindowTitle(QStringLiteral("Element Data"));
  elements_->setObjectName(QStringLiteral("lbElements"));
  symbol_->setObjectName(QStringLiteral("edtSymbol"));
  atomicNumber_->setObjectName(QStringLiteral("AtomicNumber"));
  isotopes_->setObjectName(QStringLiteral("lbIsotops"));
  auto* ok = new QPushButton(QStringLiteral("Ok"), this);
  ok->setObjectName(QStringLiteral("cmdOk"));
  ok->setDefault(true);

  // The edits only show; nothing reads them back.
  symbol_->setReadOnly(true);
  atomicNumber_->setReadOnly(true);
  // The isotope lines align their mass numbers with blanks.
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  isotopes_->setFont(fixed);
  atomicNumber_->setFont(fixed);
  elements_->setFixedWidth(90);
  isotopes_->setMinimumWidth(190);

  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Elements:"), this), 0, 0);
  // The list spans grid rows 1 to 6, beside the edits and the isotope list in column 1.
  layout->addWidget(elements_, 1, 0, 6, 1);
  layout->addWidget(new QLabel(QStringLiteral("Symbol:"), this), 0, 1);
  layout->addWidget(symbol_, 1, 1);
  layout->addWidget(new QLabel(QStringLiteral("Atomic Number:"), this), 2, 1);
  layout->addWidget(atomicNumber_, 3, 1);
  layout->addWidget(new QLabel(QStringLiteral("Isotope / Abundance:"), this), 4, 1);
  layout->addWidget(isotopes_, 5, 1);
  layout->addWidget(ok, 7, 0, 1, 2, Qt::AlignHCenter);
  // The layout holds the dialog at its size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Table order must be kept here, without sorting or leaving out entries, because ShowElement
  // uses the row as the table index.
  for (int k = 1; k <= ElementCount; ++k)
    elements_->addItem(QString::fromStdString(ElementTable[k - 1].Symbol.ToString()));

  connect(elements_, &QListWidget::currentRowChanged, this, &ElementDataDialog::ShowElement);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void ElementDataDialog::ShowElement(int row) {
  // The list reports row -1 when it has no current item; the edits then keep what they showed.
  if (row < 0 || row >= ElementCount) return;
  const TElementRecord& entry = ElementTable[row];
  symbol_->setText(QString::fromStdString(entry.Symbol.ToString()));
  atomicNumber_->setText(QString::fromStdString(IntToText(entry.AtomicNumber, 3)));
  isotopes_->clear();
  const QString point = QLocale().decimalPoint();
  // The locale gives its decimal point as a string, but AbundanceText takes one character; a point
  // of another length falls back to '.'.
  const QChar separator = point.size() == 1 ? point.at(0) : QLatin1Char('.');
  // The first slot with no mass number or no positive abundance ends the list, even if later slots
  // are filled. The bound is tested first, so a full entry is not read past its end.
  for (int j = 0; j < MaxIsotopes && entry.MassNumber[j] != 0 && entry.Abundance[j] > 0; ++j)
    isotopes_->addItem(QString::fromStdString(IntToText(entry.MassNumber[j], 3)) + QLatin1Char(' ') +
                       AbundanceText(entry.Abundance[j], separator) + QStringLiteral(" %"));
}

}  // namespace kelsor
