#pragma once
// A binary file read and written at explicit offsets, for the database files.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace kelsor {

class TBinaryFile {
 public:
  enum class TMode {
    Read,    ///< an existing regular file, read only
    Create,  ///< a new or emptied file, written
  };
  /// Opens Path; none when it cannot be opened (or, for reading, is not a regular file).
  static std::unique_ptr<TBinaryFile> Open(const std::string& path, TMode mode);
  ~TBinaryFile();
  TBinaryFile(const TBinaryFile&) = delete;
  TBinaryFile& operator=(const TBinaryFile&) = delete;

  const std::string& Path() const { return path_; }
  /// Current size in bytes; raises EKelsorException when it cannot be taken.
  std::int64_t Size() const;
  /// Reads exactly Length bytes at Offset; raises EKelsorException naming the file otherwise.
  void ReadAt(std::int64_t offset, void* buffer, std::size_t length) const;
  /// Writes Length bytes at Offset; raises EKelsorException naming the file when it cannot.
  void WriteAt(std::int64_t offset, const void* buffer, std::size_t length);
  /// Closes the file; raises EKelsorException when closing reports an error (data not written).
  void Close();

 private:
  TBinaryFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
};

}  // namespace kelsor
