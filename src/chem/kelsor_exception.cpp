/*
 * Fills a number into a message text before the exception base class stores it.
 */
#include "chem/kelsor_exception.h"

namespace kelsor {

std::string FormatMessage(const std::string& format, int value) {
  std::string text = format;
  const auto at = text.find("%d");
  // A format without "%d" comes back unchanged.
  if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
  return text;
}

EStructureImportError::EStructureImportError(const std::string& format, int value) : EKelsorException(FormatMessage(format, value)) {}

}  // namespace kelsor
