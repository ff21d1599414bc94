#pragma once
// The files a batch run opens and writes, and the rules that keep its outputs from destroying a
// file: no output may be an input of the run (the command file, a structure file, the two files
// of a database in any case of their extension, the element file), the stop file, or another
// output; outputs must be regular files or not exist yet, inputs regular files.

#include <string>
#include <vector>

namespace kelsor {

struct TBatchSettings;
class TDataset;

/// A file of the run that an output may not replace.
struct TRunFile {
  enum class TRole {
    Input,       ///< read by the run
    Stop,        ///< the stop file
    Output,      ///< written by the run
    DatabaseSet  ///< BaseName.SLB and BaseName.IDN in any case of the extension
  };
  std::string Key;  ///< the setting that names it, or "the command file"
  std::string FileName;
  TRole Role = TRole::Input;
};

/// The command file, the structure files (for a database also the data and index files it will
/// open, and the whole set of their names in any case) and the element file.
std::vector<TRunFile> BatchInputFiles(const std::string& commandFileName, const TBatchSettings& settings);

/// The files a loaded set opened (the data and index file of a database), under Key.
std::vector<TRunFile> OpenedFilesOf(const std::string& key, const TDataset* set);

/// Why FileName, named by an output setting, may not be written because it is one of Files:
/// "the same file as the Structure File x.sdf; it is refused so that the input is not
/// overwritten." and the like. Empty when it names none of them.
std::string OutputClash(const std::string& fileName, const std::vector<TRunFile>& files);

/// Why an existing FileName cannot be an output or the stop file: "a folder, not a file.", "a named
/// pipe (FIFO), not a regular file."; empty when it is a regular file or does not exist.
std::string NotARegularFile(const std::string& fileName);

/// Why the input Key names no usable file: missing (with the folder a relative name is taken
/// from), a folder, a special file; for a database also its data or index file. Empty when fine.
std::string InputFileProblem(const std::string& key, const std::string& fileName);

}  // namespace kelsor
