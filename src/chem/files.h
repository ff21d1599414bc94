#pragma once
// Questions about files on disk that the readers, the batch run and the database builder share,
// and the way every output is written: under a temporary name in the folder of the file it
// replaces, renamed into place only when it is complete, so that a run that fails or is killed
// leaves the earlier file as it was.

#include <memory>
#include <string>
#include <vector>

namespace kelsor {

/// True when something that is not a folder exists at Path (a regular file, a device, a pipe).
bool FileExists(const std::string& path);

/// What stands at a path, links followed.
enum class TFileKind {
  Missing,  ///< nothing (or a link that leads nowhere)
  Regular,
  Folder,
  Special,  ///< a named pipe, a device, a socket
};
TFileKind KindOfFile(const std::string& path);

/// What a special file is, for a message: "a named pipe (FIFO)", "a character device",
/// "a block device", "a socket"; "not a regular file" for anything else.
std::string SpecialFileDescription(const std::string& path);

/// The file that writing to Path reaches: links followed, also a link whose target does not exist
/// yet, made absolute and free of "." and "..". Path itself when it cannot be resolved.
std::string ResolvedOutputPath(const std::string& path);

/// Whether A and B name the same file: the same device and inode when both exist, otherwise the
/// same resolved path (ResolvedOutputPath), so that two names of a file not yet written match.
bool IsSameFile(const std::string& a, const std::string& b);

/// The environment variable of a test hook: when it holds the last part of a target's name, the
/// process raises SIGKILL on itself right before it renames a complete temporary file onto that
/// target, as a kill at the worst moment would. Tests only.
inline constexpr const char* StopBeforeRenameVariable = "KELSOR_TEST_STOP_BEFORE_RENAME";

/// A file written under a temporary name beside its target (".NAME.PID.N.tmp" in the target's
/// folder, links followed) and renamed onto the target by Commit. Destroyed without Commit, it
/// removes the temporary file and the target stays as it was.
class TReplacementFile {
 public:
  TReplacementFile() = default;
  ~TReplacementFile();
  TReplacementFile(const TReplacementFile&) = delete;
  TReplacementFile& operator=(const TReplacementFile&) = delete;

  /// Creates the temporary file for Target; false, with Error(), when it cannot be created.
  bool Begin(const std::string& target);
  /// Begin for a target that ResolvedOutputPath has resolved already.
  bool BeginResolved(const std::string& resolvedTarget);
  /// The descriptor of the temporary file, open for writing; -1 before Begin or after Commit.
  int Descriptor() const { return fd_; }
  const std::string& Target() const { return target_; }
  const std::string& TemporaryPath() const { return temporary_; }
  /// Writes all of Text at the current end; false, with Error(), when it cannot.
  bool Write(const char* data, std::size_t length);
  bool Write(const std::string& text) { return Write(text.data(), text.size()); }
  /// Closes the temporary file (with Durable, after flushing it to the disk) and renames it onto
  /// the target. With SwapOut, a regular file at the target is swapped out and removed instead of
  /// being renamed over (no write-out of the new file forced by the file system: for a file
  /// replaced many times a run, whose loss in a power cut costs nothing). False, with Error(),
  /// when that fails; the temporary file is removed then.
  bool Commit(bool durable = false, bool swapOut = false);
  /// Removes the temporary file; the target stays as it was.
  void Abandon();
  const std::string& Error() const { return error_; }

 private:
  friend bool CommitTogether(const std::vector<TReplacementFile*>& files, bool durable);
  bool CloseTemporary(bool durable);
  std::string target_;     ///< the resolved target
  std::string temporary_;
  int fd_ = -1;
  std::string error_;
};

/// Commits several files that belong together (the data file and the index file of a database).
/// Nothing is changed until every file is complete; then every target but the first is removed
/// before the first is renamed into place, so that a kill between the renames leaves an
/// incomplete set that will not open, never a mix of old and new files. False when a file could
/// not be completed (nothing changed) or renamed.
bool CommitTogether(const std::vector<TReplacementFile*>& files, bool durable);

/// Writes Content into Path through a temporary file and a rename. False, with Error, when that
/// fails; Path is then as it was.
bool ReplaceFileContent(const std::string& path, const std::string& content, std::string* error = nullptr);
/// ReplaceFileContent for a path that ResolvedOutputPath has resolved already: a file replaced
/// many times in a run (the progress file) is resolved once and swapped into place.
bool ReplaceResolvedFileContent(const std::string& resolvedPath, const std::string& content);

/// An exclusive lock on a file (created when missing) held for the object's life; another process
/// that asks for the same lock is refused at once. The lock file is removed when it is released.
class TFileLock {
 public:
  /// Locks Path. False when another process holds the lock (Busy()) or the file cannot be made.
  bool Acquire(const std::string& path);
  bool Busy() const { return busy_; }
  const std::string& Error() const { return error_; }
  ~TFileLock();

 private:
  std::string path_;
  int fd_ = -1;
  bool busy_ = false;
  std::string error_;
};

}  // namespace kelsor
