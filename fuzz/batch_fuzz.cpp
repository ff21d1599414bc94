// Seeds: tests/data/*.sdf tests/data/*.lxf tests/data/app/*.sdf examples/*.sdf
// Options: -timeout=60 -max_len=4096
// A whole batch run (RunBatch) on an arbitrary structure file, used as both sets: as a keyword
// file when it starts with "/", else as a Molfile/SD file. A hash of the input picks the option
// word (never with SearchAllMatches, see below), whether the set is named once (computed
// against itself) or twice, and whether the result is written in the transposed layout. Every run must end with a code in the progress
// file and the semaphore file, and a failed run must leave no result file.
// Some searches take a second in a release build and about 45 times that here (see
// tests/data/fuzz-regressions/slow-search), hence the longer timeout and the shorter inputs.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/batch_run.h"
#include "chem/element_table.h"
#include "fuzz_support.h"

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
  // Without SearchAllMatches (0x100): enumerating every embedding of symmetric structures
  // (9! for a carbon with nine carbon neighbours, against itself) takes seconds per set in a
  // release build and minutes under the fuzzer's instrumentation, which would read as hangs.
  const std::uint32_t param = hash & 0xFE77u;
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
