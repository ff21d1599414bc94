#include "chem/scanning.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <system_error>

namespace kelsor {

namespace {
char DecimalPoint = '.';
}  // namespace

const char& ScanDecimalPoint = DecimalPoint;

void SetScanDecimalPoint(char point) { DecimalPoint = point; }

namespace {

// Converts the collected text of a scan: an optional sign, digits with at most
// one decimal point among them (at least one digit), then optionally "E", an
// optional sign and at least one digit. The grammar is checked here and the
// checked text, with "." as its point, goes to std::from_chars, which never
// looks at the locale. False for anything else and for a value out of range.
bool ConvertCollected(const std::string& text, double& value) {
  std::string plain;
  plain.reserve(text.size());
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') plain += '-';
    ++i;
  }
  int mantissaDigits = 0;
  bool pointSeen = false;
  for (; i < text.size() && text[i] != 'E'; ++i) {
    if (IsAsciiDigit(text[i])) {
      plain += text[i];
      ++mantissaDigits;
    } else if (text[i] == ScanDecimalPoint && !pointSeen) {
      plain += '.';
      pointSeen = true;
    } else {
      return false;
    }
  }
  if (mantissaDigits == 0) return false;
  if (i < text.size()) {
    plain += 'E';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    int exponentDigits = 0;
    for (; i < text.size(); ++i) {
      if (!IsAsciiDigit(text[i])) return false;
      plain += text[i];
      ++exponentDigits;
    }
    if (exponentDigits == 0) return false;
  }
  double result = 0;
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), result,
                                         std::chars_format::general);
  if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(result)) return false;
  value = result;
  return true;
}

}  // namespace

double ScanNumber(const std::string& S, std::uint8_t& NumberKind, int& P) {
  const int length = static_cast<int>(S.size());
  if (P < 0) P = 0;  // a position before the line would read outside it
  std::string collected;
  bool digitSeen = false;
  bool stop = false;
  bool signAllowed = true;
  NumberKind = NumberKindShort;

  while (P < length) {
    ++P;
    const char c = AsciiUpper(S[static_cast<std::size_t>(P - 1)]);
    bool taken = false;
    if (IsAsciiDigit(c)) {
      taken = true;
      digitSeen = true;
      signAllowed = false;
    } else if ((c == '+' || c == '-') && signAllowed) {
      taken = true;
    } else if (c == ScanDecimalPoint && NumberKind == NumberKindShort) {
      taken = true;
    } else if (c == 'E' && digitSeen && P < length) {
      // An "E" counts only with something after it; at the end of the line it ends the number.
      taken = true;
      signAllowed = true;
      NumberKind = NumberKindReal;
    }
    if (taken) {
      collected += c;
    } else if (digitSeen) {
      stop = true;
    }
    if (c == ScanDecimalPoint) NumberKind = NumberKindReal;
    if (stop) break;
  }

  double value = 0;
  if (!ConvertCollected(collected, value)) value = 0;
  if (!stop) ++P;

  const double magnitude = std::fabs(value);
  if (magnitude > 32767.0 && NumberKind == NumberKindShort) NumberKind = NumberKindLong;
  if (!(magnitude <= 2147483647.0)) NumberKind = NumberKindReal;
  return value;
}

int ScanInt(const std::string& S, int& P) {
  std::uint8_t kind = 0;
  const double value = ScanNumber(S, kind, P);
  return kind == NumberKindShort ? static_cast<int>(std::lround(value)) : NoIntValue;
}

int ScanLong(const std::string& S, int& P) {
  std::uint8_t kind = 0;
  const double value = ScanNumber(S, kind, P);
  return (kind == NumberKindShort || kind == NumberKindLong) ? static_cast<int>(std::lround(value))
                                                             : NoLongValue;
}

void ReplaceAll(std::string& T, const std::string& F, const std::string& R) {
  if (T.empty() || R.find(F) != std::string::npos) return;
  const bool shrinks = R.size() < F.size();
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = T.find(F, from);
    if (at == std::string::npos) return;
    T.replace(at, F.size(), R);
    if (shrinks) {
      // Each round takes the first occurrence left, which may be one the
      // replacement formed with the text before it ("    " -> " " with F = "  ").
      // The text before held no occurrence, so the next one starts at most
      // F.size() - 1 characters before the inserted R. Every round shortens T.
      from = at + 1 >= F.size() ? at + 1 - F.size() : 0;
    } else {
      // A replacement at least as long as F is never searched again: doing so
      // can go on for ever even though R does not contain F ("aab", "ab" -> "bbaa").
      from = at + R.size();
    }
  }
}

void IntToText(int Value, int Width, std::string& Text) {
  Text = std::to_string(Value);
  if (Width > 0 && static_cast<int>(Text.size()) < Width)
    Text.insert(0, static_cast<std::size_t>(Width) - Text.size(), ' ');
}

std::string IntToText(int Value, int Width) {
  std::string text;
  IntToText(Value, Width, text);
  return text;
}

int SignOf(double x) {
  if (x > 0) return 1;
  if (x < 0) return -1;
  return 0;
}

int MillisecondsToday() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  return ((local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000) + static_cast<int>(millis);
}

}  // namespace kelsor
