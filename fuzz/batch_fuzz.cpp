// Seeds: tests/data/*.sdf tests/data/*.lxf tests/data/app/*.sdf examples/*.sdf
// Options: -timeout=60 -max_len=4096
// A whole batch run (RunBatch) on an arbitrary structure file, used as both sets: as a keyword
// file when it starts with "/", else as a Molfile/SD file. A hash of the input picks the option
// word, whether the set is named once (computed against itself) or twice, and whether the result
// is written in the transposed layout. Every run must end with a code in the progress file and
// the semaphore file, and a failed run must leave no result file. An internal error is a finding:
// it is known by what the run reports for an exception nothing else handled, the failure status
// with the code -128 in the progress file. Bad input has codes of its own; the messages on
// standard error prove nothing, since they may quote the input (a record named "Error:Ethanol").
//
// The search for all matches (SearchAllMatches, 0x100) visits every assignment of symmetric
// atoms that no shortcut folds: 10! for ten atoms all bonded to each other, some 15 seconds in a
// release build. It is picked only for sets whose structures have at most 7 atoms and together at
// most 20, which keeps a run to a fraction of a second here.
// Some searches take a second in a release build and about 45 times that here (see
// tests/data/fuzz-regressions/slow-search), hence the longer timeout and the shorter inputs.

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/batch_run.h"
#include "app/batch_settings.h"
#include "app/import.h"
#include "chem/element_table.h"
#include "chem/kelsor_exception.h"
#include "fuzz_support.h"
#include "platform/run_reporter.h"
#include "structure/dataset.h"

using namespace kelsor;
namespace fs = std::filesystem;

namespace {

const fs::path Folder = fuzz::TempFolder() / ("kelsor_fuzz_batch_" + std::to_string(::getpid()));

struct TFolderCleaner {
  ~TFolderCleaner() {
    std::error_code ignored;
    fs::remove_all(Folder, ignored);
  }
} FolderCleaner;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::uint32_t Hash(const std::uint8_t* data, std::size_t size) {
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  return h;
}

constexpr int AllMatchesAtomsEach = 7;
constexpr int AllMatchesAtomsTogether = 20;

/// True when every structure the file yields is small enough for the search for all matches.
bool SmallEnoughForAllMatches(const fs::path& structures) {
  std::ostringstream silent;
  TBatchReporter reporter(silent, silent);
  std::unique_ptr<TDataset> set;
  try {
    ImportAll(structures.string(), set, reporter);
  } catch (const EStructureImportError&) {
    return false;  // the batch run fails at the import
  }
  if (!set) return true;
  int together = 0;
  for (std::int32_t i = 0; i < set->Count(); ++i) {
    const int atoms = set->Read(i, PartStructure).Structure.AtomCount;
    together += atoms;
    if (atoms > AllMatchesAtomsEach || together > AllMatchesAtomsTogether) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::error_code ignored;
  fs::remove_all(Folder, ignored);
  fs::create_directories(Folder);
  const bool keywordFile = size > 0 && data[0] == '/';
  const fs::path structures = Folder / (keywordFile ? "set.lxf" : "set.sdf");
  {
    std::ofstream out(structures, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::uint32_t hash = Hash(data, size);
  std::uint32_t param = hash & 0xFF77u;
  if ((param & 0x100u) != 0 && !SmallEnoughForAllMatches(structures)) param &= ~0x100u;
  const bool againstItself = (hash & 0x08u) != 0;
  const bool transposed = (hash & 0x80000u) != 0;

  const fs::path result = Folder / "result.txt";
  const fs::path progress = Folder / "progress.txt";
  const fs::path semaphore = Folder / "sem.txt";
  const fs::path command = Folder / "run.cmd";
  {
    std::ofstream out(command, std::ios::binary);
    out << "Substr File=" << structures.string() << "\r\n";
    if (!againstItself) out << "Structure File=" << structures.string() << "\r\n";
    out << "Result File=" << result.string() << "\r\n"
        << "S-Matrix Param=" << param << "\r\n"
        << "Progress File=" << progress.string() << "\r\n"
        << "Stop File=" << (Folder / "stop.txt").string() << "\r\n"
        << "Sem End File=" << semaphore.string() << "\r\n";
  }

  std::ostringstream out;
  std::ostringstream err;
  TBatchRunOptions options;
  options.Out = &out;
  options.Err = &err;
  if (transposed) options.MatrixByteLimit = 0;
  const int status = RunBatch(command.string(), options);

  KELSOR_FUZZ_CHECK(status == BatchSucceeded || status == BatchFailed);
  KELSOR_FUZZ_CHECK(ReadAll(semaphore) == "1");
  const std::string line = ReadAll(progress);
  if (status == BatchFailed && line == "-" + std::to_string(BatchUnexpectedError) + "\r\n") {
    std::fprintf(stderr, "%s", err.str().c_str());
    fuzz::Fail("the batch run ended with an internal error (status 1, code -128)");
  }
  KELSOR_FUZZ_CHECK(line.size() >= 3 && line.compare(line.size() - 2, 2, "\r\n") == 0);
  KELSOR_FUZZ_CHECK(line.find('\n') == line.size() - 1);
  const bool negative = line.find('-') != std::string::npos;
  KELSOR_FUZZ_CHECK(negative == (status == BatchFailed));
  if (status == BatchSucceeded) KELSOR_FUZZ_CHECK(fs::exists(result));
  if (status == BatchFailed) KELSOR_FUZZ_CHECK(!fs::exists(result));
  // Nothing the run does may change the element table it did not read.
  KELSOR_FUZZ_CHECK(ElementCount == BuiltInElementCount);
  return 0;
}
