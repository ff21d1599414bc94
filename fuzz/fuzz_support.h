#pragma once
// Helpers shared by the fuzz targets.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kelsor::fuzz {

/// Stops the run with a message: the fuzzer reports it as a crash and keeps the input.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

#define KELSOR_FUZZ_CHECK(condition) \
  do {                               \
    if (!(condition)) ::kelsor::fuzz::Fail(#condition); \
  } while (0)

/// Folder for the input files: $TMPDIR if set, else /dev/shm when there is one (a file
/// rewritten for every input costs ten times as much on disk), else the system's temporary folder.
inline std::filesystem::path TempFolder() {
  std::error_code ignored;
  if (std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm", ignored) &&
      ::access("/dev/shm", W_OK) == 0)
    return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

/// A file of this process in TempFolder, named with Suffix (".mol", ".lxf" ...),
/// removed when the process ends.
class TTempFile {
 public:
  explicit TTempFile(const std::string& suffix)
      : path_(TempFolder() / ("kelsor_fuzz_" + std::to_string(::getpid()) + suffix)) {}
  ~TTempFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }

  /// Replaces the file's contents with Data and answers its name.
  std::string Write(const std::uint8_t* data, std::size_t size) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) Fail("cannot write the temporary input file");
    return path_.string();
  }

  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace kelsor::fuzz
