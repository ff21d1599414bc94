#include "chem/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace kelsor {

namespace fs = std::filesystem;

namespace {

std::string ErrorText(int error) { return std::strerror(error); }

/// The test hook: kills the process when Target's last name part is the one the variable holds.
void StopBeforeRenameWhenAsked(const std::string& target) {
  const char* name = std::getenv(StopBeforeRenameVariable);
  if (name != nullptr && *name != '\0' && fs::path(target).filename() == name) std::raise(SIGKILL);
}

/// Puts the file From in To's place, as rename does. With Swap, a regular file already at To is
/// swapped out and then removed instead of being renamed over: renaming over a file makes some
/// file systems (ext4) write the new file's data out at once, which a run that replaces its
/// progress file after every substructure would wait for each time. Files that matter after a
/// power cut (the result, the semaphore, a database) keep that write-out: they are renamed over.
/// Where swapping is not possible, rename does it.
int MoveIntoPlace(const std::string& from, const std::string& to, bool swap = false) {
#ifdef RENAME_EXCHANGE
  struct stat existing {};
  if (swap && ::lstat(to.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
      ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
    // From now names the file that was replaced.
    (void)::unlink(from.c_str());
    return 0;
  }
#endif
  return ::rename(from.c_str(), to.c_str());
}

}  // namespace

bool FileExists(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

TFileKind KindOfFile(const std::string& path) {
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return TFileKind::Missing;
  if (S_ISREG(info.st_mode)) return TFileKind::Regular;
  if (S_ISDIR(info.st_mode)) return TFileKind::Folder;
  return TFileKind::Special;
}

std::string SpecialFileDescription(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISFIFO(info.st_mode)) return "a named pipe (FIFO)";
    if (S_ISCHR(info.st_mode)) return "a character device";
    if (S_ISBLK(info.st_mode)) return "a block device";
    if (S_ISSOCK(info.st_mode)) return "a socket";
  }
  return "not a regular file";
}

std::string ResolvedOutputPath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code error;
  fs::path resolved = path;
  // A link is followed also when its target does not exist yet: that is the file a write creates.
  for (int depth = 0; depth < 40; ++depth) {
    const auto status = fs::symlink_status(resolved, error);
    if (error || !fs::is_symlink(status)) break;
    const fs::path target = fs::read_symlink(resolved, error);
    if (error) break;
    resolved = target.is_absolute() ? target : resolved.parent_path() / target;
  }
  const fs::path absolute = fs::absolute(resolved, error);
  if (error) return resolved.string();
  const fs::path canonical = fs::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal().string() : canonical.string();
}

bool IsSameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  struct stat infoA {};
  struct stat infoB {};
  if (::stat(a.c_str(), &infoA) == 0 && ::stat(b.c_str(), &infoB) == 0)
    return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
  return ResolvedOutputPath(a) == ResolvedOutputPath(b);
}

TReplacementFile::~TReplacementFile() { Abandon(); }

bool TReplacementFile::Begin(const std::string& target) { return BeginResolved(ResolvedOutputPath(target)); }

bool TReplacementFile::BeginResolved(const std::string& resolvedTarget) {
  Abandon();
  error_.clear();
  target_ = resolvedTarget;
  const fs::path resolved = target_;
  // A file its owner protected from writing is not replaced behind its back.
  if (::access(target_.c_str(), F_OK) == 0 && ::access(target_.c_str(), W_OK) != 0) {
    error_ = "no permission to write it";
    return false;
  }
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = "." + resolved.filename().string() + "." + std::to_string(::getpid()) + "." +
                             std::to_string(counter.fetch_add(1)) + ".tmp";
    const std::string candidate = (resolved.parent_path() / name).string();
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      error_ = "cannot create a temporary file in its folder: " + ErrorText(errno);
      return false;
    }
    // A file that replaces another keeps its permissions.
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) (void)::fchmod(fd, old.st_mode & 07777);
    fd_ = fd;
    temporary_ = candidate;
    return true;
  }
  error_ = "cannot find a free temporary name in its folder";
  return false;
}

bool TReplacementFile::Write(const char* data, std::size_t length) {
  if (fd_ < 0) {
    if (error_.empty()) error_ = "the file is not open";
    return false;
  }
  while (length > 0) {
    const ssize_t put = ::write(fd_, data, length);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      error_ = ErrorText(errno);
      return false;
    }
    data += put;
    length -= static_cast<std::size_t>(put);
  }
  return true;
}

bool TReplacementFile::CloseTemporary(bool durable) {
  if (fd_ < 0) {
    if (error_.empty()) error_ = "the file is not open";
    return false;
  }
  const int fd = fd_;
  fd_ = -1;
  if (durable && ::fsync(fd) != 0) {
    error_ = ErrorText(errno);
    ::close(fd);
    return false;
  }
  if (::close(fd) != 0) {
    error_ = ErrorText(errno);
    return false;
  }
  return true;
}

bool TReplacementFile::Commit(bool durable, bool swapOut) {
  if (!CloseTemporary(durable)) {
    Abandon();
    return false;
  }
  StopBeforeRenameWhenAsked(target_);
  if (MoveIntoPlace(temporary_, target_, swapOut) != 0) {
    error_ = ErrorText(errno);
    Abandon();
    return false;
  }
  temporary_.clear();
  return true;
}

void TReplacementFile::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool CommitTogether(const std::vector<TReplacementFile*>& files, bool durable) {
  bool complete = true;
  for (TReplacementFile* file : files) complete = file->CloseTemporary(durable) && complete;
  if (!complete) {
    for (TReplacementFile* file : files) file->Abandon();
    return false;
  }
  for (TReplacementFile* file : files) StopBeforeRenameWhenAsked(file->target_);
  // From here on the old set is given up: without its later files it no longer opens.
  for (std::size_t i = 1; i < files.size(); ++i) ::unlink(files[i]->target_.c_str());
  for (TReplacementFile* file : files) {
    if (MoveIntoPlace(file->temporary_, file->target_) != 0) {
      file->error_ = ErrorText(errno);
      for (TReplacementFile* other : files) other->Abandon();
      return false;
    }
    file->temporary_.clear();
  }
  return true;
}

bool ReplaceFileContent(const std::string& path, const std::string& content, std::string* error) {
  TReplacementFile file;
  const bool written = file.Begin(path) && file.Write(content) && file.Commit();
  if (!written && error != nullptr) *error = file.Error();
  return written;
}

bool ReplaceResolvedFileContent(const std::string& resolvedPath, const std::string& content) {
  TReplacementFile file;
  return file.BeginResolved(resolvedPath) && file.Write(content) && file.Commit(false, true);
}

bool TFileLock::Acquire(const std::string& path) {
  busy_ = false;
  error_.clear();
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      error_ = ErrorText(errno);
      return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int failure = errno;
      ::close(fd);
      busy_ = failure == EWOULDBLOCK;
      error_ = busy_ ? "held by another process" : ErrorText(failure);
      return false;
    }
    // The holder before us may have removed the file after we opened it: then lock the new one.
    struct stat locked {};
    struct stat named {};
    if (::fstat(fd, &locked) == 0 && ::stat(path.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
        locked.st_ino == named.st_ino) {
      path_ = path;
      fd_ = fd;
      return true;
    }
    ::close(fd);
  }
  error_ = "the lock file keeps changing";
  return false;
}

TFileLock::~TFileLock() {
  if (fd_ < 0) return;
  // Removed while still held, so that no one locks a file that is about to vanish unnoticed.
  ::unlink(path_.c_str());
  ::close(fd_);
}

}  // namespace kelsor
