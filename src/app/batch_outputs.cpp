/*
 * Collects the files a batch run reads and decides whether a named output would replace one of
 * them. Before the import the list comes from the settings; after it, the files a database really
 * opened are checked as well. A clash is searched in list order and the first match words the
 * refusal. The problem functions answer with a text, and an empty text means no objection.
 */
#include "app/batch_outputs.h"

#include <filesystem>

#include "app/batch_settings.h"
#include "app/file_names.h"
#include "chem/files.h"
#include "database/database.h"
#include "structure/dataset.h"

namespace kelsor {
namespace {

namespace fs = std::filesystem;

// Local twin of the function declared in app/batch_messages.h; including that header here would
// make the calls ambiguous.
std::string KeyAndFile(const std::string& key, const std::string& fileName) { return key + ": " + fileName + ": "; }

/// The two file names of a database named by its data file, as opening it will choose them.
std::vector<std::string> DatabaseFileNames(const std::string& fileName) {
  const std::string base = FileNameWithoutExtension(fileName);
  return {DataBaseFileName(base, ".SLB"), DataBaseFileName(base, ".IDN")};
}

}  // namespace

std::vector<TRunFile> BatchInputFiles(const std::string& commandFileName, const TBatchSettings& settings) {
  std::vector<TRunFile> files{{"the command file", commandFileName, TRunFile::TRole::Input}};
  auto add = [&](const char* key, const std::string& fileName) {
    if (!IsNameGiven(fileName)) return;
    files.push_back({key, fileName, TRunFile::TRole::Input});
    // An ordinary file gives one entry, a database four: the name as written, its two file names
    // and the whole set. The set comes last, so an exact match is worded as the same file.
    if (!IsDatabaseFileName(fileName)) return;
    for (const std::string& name : DatabaseFileNames(fileName)) files.push_back({key, name, TRunFile::TRole::Input});
    // This entry holds the base name without extension, which OutputClash compares by
    // IsFileOfDatabase and not by IsSameFile.
    files.push_back({key, FileNameWithoutExtension(fileName), TRunFile::TRole::DatabaseSet});
  };
  add("Substr File", settings.SubstrFileName);
  add("Structure File", settings.StructureFileName);
  add("Elementtable", settings.ElementFileName);
  return files;
}

std::vector<TRunFile> OpenedFilesOf(const std::string& key, const TDataset* set) {
  // The cast gives null for a null set as well as for one that is no database, so both answer an
  // empty list.
  const auto* database = dynamic_cast<const TStructureDatabase*>(set);
  if (database == nullptr) return {};
  return {{key, database->DataFileName(), TRunFile::TRole::Input},
          {key, database->IndexFileName(), TRunFile::TRole::Input}};
}

std::string OutputClash(const std::string& fileName, const std::vector<TRunFile>& files) {
  for (const TRunFile& file : files) {
    const bool same = file.Role == TRunFile::TRole::DatabaseSet ? IsFileOfDatabase(fileName, file.FileName)
                                                                 : IsSameFile(fileName, file.FileName);
    if (!same) continue;
    // The key of the command file already carries its article.
    const std::string what = file.Key == "the command file" ? file.Key : "the " + file.Key;
    std::string text = "the same file as " + what;
    if (file.Role == TRunFile::TRole::DatabaseSet)
      return "a file of the database " + file.FileName + " named by " + what + " (its .SLB or .IDN in any case); it is "
             "refused so that the database is not overwritten.";
    // The other name is added only when it is spelled differently, as when two paths lead to one
    // file.
    if (file.FileName != fileName) text += " " + file.FileName;
    switch (file.Role) {
      case TRunFile::TRole::Stop:
        return text + "; it is refused so that the run does not write the file that stops it.";
      case TRunFile::TRole::Output:
        return text + "; it is refused so that one output does not overwrite another.";
      default:
        return text + "; it is refused so that the input is not overwritten.";
    }
  }
  return "";
}

// A missing file also gives an empty answer, so a caller that needs the file to exist must test
// that itself.
std::string NotARegularFile(const std::string& fileName) {
  switch (KindOfFile(fileName)) {
    case TFileKind::Folder:
      return "a folder, not a file.";
    case TFileKind::Special:
      return SpecialFileDescription(fileName) + ", not a regular file.";
    default:
      return "";
  }
}

std::string InputFileProblem(const std::string& key, const std::string& fileName) {
  if (!IsNameGiven(fileName)) return "";
  if (KindOfFile(fileName) == TFileKind::Missing) {
    std::string text = KeyAndFile(key, fileName) + "no such file";
    std::error_code error;
    if (fs::path(fileName).is_relative()) {
      // The error_code form does not throw; when the current folder cannot be found, only the hint
      // is left out.
      const fs::path folder = fs::current_path(error);
      if (!error) text += " (relative names are taken from the current folder " + folder.string() + ")";
    }
    return text + ".";
  }
  std::string problem = NotARegularFile(fileName);
  if (!problem.empty()) return KeyAndFile(key, fileName) + problem;
  // A database opens two files; neither may keep it waiting.
  if (IsDatabaseFileName(fileName)) {
    for (const std::string& name : DatabaseFileNames(fileName)) {
      if (KindOfFile(name) == TFileKind::Special) return KeyAndFile(key, name) + NotARegularFile(name);
    }
  }
  return "";
}

}  // namespace kelsor
