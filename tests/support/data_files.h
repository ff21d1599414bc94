#pragma once
// The reader tests' files: fixtures in the test data folder and their whole contents.

#include <fstream>
#include <iterator>
#include <string>

namespace kelsor::testing {

/// The full name of Name in the test data folder.
inline std::string DataFile(const std::string& name) { return std::string(KELSOR_TEST_DATA_DIR) + "/" + name; }

/// The whole content of a file, byte for byte; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kelsor::testing
