/*
 * Cuts names at their last dot; the database test upper-cases the extension cut this way.
 */
#include "app/file_names.h"

#include "chem/scanning.h"

namespace kelsor {

std::string FileExtension(const std::string& path) {
  const auto dot = path.rfind('.');
  // For "name." substr starts at the string's end, which is allowed and gives an empty text.
  return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string FileNameWithoutExtension(const std::string& path) {
  const auto dot = path.rfind('.');
  return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string UpperCase(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

bool IsDatabaseFileName(const std::string& path) { return UpperCase(FileExtension(path)) == "SLB"; }

}  // namespace kelsor
