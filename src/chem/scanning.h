#pragma once
// Pulling numbers out of text lines, and a few small text and time helpers.
//
// Position rule of the scanners: a line S has its characters numbered from 1,
// and the position P counts the characters already consumed, so a scan reads
// S[P + 1] first. A caller starts each line with P = 0 and hands the same P to
// the following scans of that line. A scan that stops on a character leaves P
// on it (S[P] is the separator that ended the number); a scan that runs out of
// text leaves P = length + 1, which tells the caller the line is used up.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelsor {

/// What `ScanInt` returns when the scanned number is not a short integer.
inline constexpr int NoIntValue = 32767;
/// What `ScanLong` returns when the scanned number is not a 32-bit integer.
inline constexpr int NoLongValue = 2147483647;

/// Values of the `NumberKind` result of `ScanNumber`.
inline constexpr std::uint8_t NumberKindReal = 0;   ///< point, exponent or |x| > 2147483647
inline constexpr std::uint8_t NumberKindShort = 1;  ///< integer text, |x| <= 32767
inline constexpr std::uint8_t NumberKindLong = 2;   ///< integer text, 32767 < |x| <= 2147483647

/// The decimal point of every scan: fixed when the program is built, so numbers in files are read
/// with "." whatever the process locale, and runs on several threads read it without a lock.
inline constexpr char ScanDecimalPoint = '.';

/// Scans the next number of Text after Position (the number of characters
/// already read): skips what cannot start a number, takes digits, signs, one
/// decimal point and an exponent, and stops on the first character that cannot
/// continue the number. Returns its value (0 when nothing convertible was
/// found) and its kind in NumberKind. Never consults the C library's locale.
double ScanNumber(const std::string& text, std::uint8_t& numberKind, int& position);

/// `ScanNumber`, answering the value when it is a short integer (kind 1),
/// else `NoIntValue`. Moves Position exactly as `ScanNumber` does.
int ScanInt(const std::string& text, int& position);

/// `ScanNumber`, answering the value when it is an integer of kind 1 or 2,
/// else `NoLongValue`. Moves Position exactly as `ScanNumber` does.
int ScanLong(const std::string& text, int& position);

/// `ScanNumber` of columns First..Last (1-based, inclusive) of Line, as `Columns` cuts them,
/// from Position 0: the same value and kind, without building the substring in the common case
/// of blanks, a plain decimal number and blanks.
double ScanNumberInColumns(std::string_view line, std::size_t first, std::size_t last, std::uint8_t& numberKind);
/// `ScanInt` of columns First..Last of Line from Position 0 (see `ScanNumberInColumns`).
int ScanIntInColumns(std::string_view line, std::size_t first, std::size_t last);

/// The decimal text of Value ("-" for negatives), padded on the left with
/// blanks to Width characters; a longer number is not cut, Width 0 pads nothing.
void IntToText(int value, int width, std::string& text);
/// `IntToText` answering the text.
std::string IntToText(int value, int width = 0);

/// 1 for x > 0, -1 for x < 0, 0 for zero (either sign) and for not-a-number.
int SignOf(double x);

/// Milliseconds since local midnight; take differences of two readings to time a run.
int MillisecondsToday();

/// C with a..z turned into A..Z; every other character as it is, whatever the locale.
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
/// C is one of 0..9, whatever the locale.
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace kelsor
