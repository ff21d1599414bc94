/*
 * Positional reads and writes over one POSIX descriptor, which the object owns from Open until
 * Close or the destructor. The offset goes with each call, so no file position links one transfer
 * to the next. Transfers loop until the full length has moved, and their failures become
 * exceptions that name the path.
 */
#include "database/binary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "chem/kelsor_exception.h"

namespace kelsor {
namespace {
[[noreturn]] void RaiseFileError(const std::string& what, const std::string& path, int error) {
  throw EKelsorException(what + " " + path + ": " + std::strerror(error));
}
}  // namespace

std::unique_ptr<TBinaryFile> TBinaryFile::Open(const std::string& path, TMode mode) {
  const int flags = mode == TMode::Read ? O_RDONLY : (O_RDWR | O_CREAT | O_TRUNC);
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat info {};
  // Checks the descriptor, not the path, so the answer is about the very file that was opened.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<TBinaryFile>(new TBinaryFile(fd, path));
}

TBinaryFile::~TBinaryFile() {
  // An error here goes unreported; a writer learns of it only by calling Close.
  if (fd_ >= 0) ::close(fd_);
}

std::int64_t TBinaryFile::Size() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) RaiseFileError("Cannot take the size of", path_, errno);
  return info.st_size;
}

void TBinaryFile::ReadAt(std::int64_t offset, void* buffer, std::size_t length) const {
  auto* out = static_cast<char*>(buffer);
  while (length > 0) {
    const ssize_t got = ::pread(fd_, out, length, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) RaiseFileError("Read error in", path_, errno);
    // Offset and length move together, so their sum stays the end of the wanted range: 100 bytes
    // at 50 of a 120-byte file report 150.
    if (got == 0) throw EKelsorException("Read error in " + path_ + ": the file ends before offset " +
                                         std::to_string(offset + static_cast<std::int64_t>(length)));
    out += got;
    offset += got;
    length -= static_cast<std::size_t>(got);
  }
}

void TBinaryFile::WriteAt(std::int64_t offset, const void* buffer, std::size_t length) {
  const auto* in = static_cast<const char*>(buffer);
  while (length > 0) {
    const ssize_t put = ::pwrite(fd_, in, length, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) RaiseFileError("Write error in", path_, errno);
    in += put;
    offset += put;
    length -= static_cast<std::size_t>(put);
  }
}

void TBinaryFile::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  // Cleared first, so that the destructor does not close the descriptor again when the error below
  // is raised.
  fd_ = -1;
  if (::close(fd) != 0) RaiseFileError("Cannot close", path_, errno);
}

}  // namespace kelsor
