#pragma once
// Text between the core, which holds UTF-8 in std::string, and Qt; and the one-byte decimal
// separator the core writes numbers with.

#include <QLocale>
#include <QString>
#include <string>

namespace kelsor {

/// Core text (UTF-8) as a QString.
inline QString ToQString(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// The locale's decimal separator when it is a single ASCII character, else a point.
inline char LocaleDecimalSeparator() {
  const QString point = QLocale().decimalPoint();
  if (point.size() == 1 && point.at(0).unicode() < 0x80) return static_cast<char>(point.at(0).unicode());
  return '.';
}

}  // namespace kelsor
