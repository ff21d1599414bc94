#pragma once
// The application's error classes.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kelsor {

/// The application's error: carries the message text shown to the user.
class EKelsorException : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Raised by the structure readers for counts the data model cannot hold.
/// The message is formatted from a text with one "%d" placeholder.
class EStructureImportError : public EKelsorException {
 public:
  using EKelsorException::EKelsorException;
  EStructureImportError(const std::string& format, int value);

  /// Where the reader stood: the file's name and the 1-based number of the line it read last.
  /// Empty and 0 when unknown. They travel beside the message, which stays the user-facing text.
  std::string FileName;
  std::int32_t LineNumber = 0;
};

/// Replaces the first "%d" of Format by the decimal text of Value.
std::string FormatMessage(const std::string& format, int value);

}  // namespace kelsor
