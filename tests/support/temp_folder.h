#pragma once
// A fresh folder for one test, removed with everything in it at the end.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "support/data_files.h"  // ReadWholeFile

namespace kelsor::testing {

class TTempFolder {
 public:
  TTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelsor-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
  }
  ~TTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  /// The full name of File in the folder.
  std::string operator/(const std::string& file) const { return (path_ / file).string(); }

  /// Writes Content byte for byte into File of the folder and answers its full name.
  std::string Write(const std::string& file, const std::string& content) const {
    std::ofstream out(path_ / file, std::ios::binary | std::ios::trunc);
    out << content;
    return (path_ / file).string();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace kelsor::testing
