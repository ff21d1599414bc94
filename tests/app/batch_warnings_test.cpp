// What a batch run says about settings it cannot use as written (a negative option word, a bad
// thread count in the command file or the environment, a key line without "="), how it quotes a
// record name full of control characters, and what `kelsor --help` tells.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/run_kelsor.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

using testing::CopyFixture;
using testing::ReadWholeFile;
using testing::RunKelsor;
using testing::TTempFolder;

/// The six lines every run needs (lines 1 to 6), then Extra.
std::string Job(const std::string& extra) {
  // Each of the six lines has its own line end, so Extra begins a new line, number 7, which the
  // expected warnings quote. A line added here shifts those numbers.
  return "Substr File=two_fragments.sdf\r\nStructure File=three_molecules.sdf\r\nResult File=result.txt\r\n"
         "Progress File=progress.txt\r\nStop File=stop.txt\r\nSem End File=ready.txt\r\n" +
         extra;
}

// One run of kelsor with its complete expected standard error; an empty Err means that the run
// must not warn at all.
struct TWarningCase {
  const char* Name;
  std::string Extra;  ///< lines after the six, from line 7
  std::map<std::string, std::string> Environment;
  std::string Err;  ///< standard error, whole
};

// A setting that cannot be used as written does not stop the job: in each case the run ends with
// status 0 and progress 100, and the warning names the value it falls back to.
TEST(BatchWarnings, SettingsThatCannotBeUsedAsWrittenAreNamed) {
  // The end of the message for an unknown line. It lists every key, so a new key changes this text
  // as well.
  const std::string keys =
      " holds no known key and is ignored (the keys are Substr File, Structure File, Result File, S-Matrix Param, "
      "Progress File, Stop File, Sem End File, Elementtable, Threads).\n";
  const std::string defaultThreads = "the run uses the threads KELSOR_THREADS names, else every hardware thread.\n";
  // Threads keeps a leading number and drops the rest, so "2 threads" still limits the run to 2,
  // while letters, zero, a negative number or an empty value fall back to the default. A key
  // without an equals sign gets its own message and not a second one about the empty value. The
  // first case sets two valid but different thread counts, which is no reason to warn.
  const TWarningCase cases[] = {
      {"plain settings", "S-Matrix Param=16\r\nThreads=2\r\n", {{"KELSOR_THREADS", "3"}}, ""},
      {"negative option word", "S-Matrix Param=-5\r\n", {},
       "Warning: job.cmd, line 7: S-Matrix Param \"-5\" is not a decimal number from 0 to 32767; the run uses the "
       "option word -5.\n"},
      {"option word -1", "S-Matrix Param=-1\r\n", {},
       "Warning: job.cmd, line 7: S-Matrix Param \"-1\" is not a decimal number from 0 to 32767; the run uses the "
       "option word -1.\n"},
      {"threads of letters", "Threads=abc\r\n", {},
       "Warning: job.cmd, line 7: Threads \"abc\" is not a whole number above 0; " + defaultThreads},
      {"no threads", "Threads=0\r\n", {},
       "Warning: job.cmd, line 7: Threads \"0\" is not a whole number above 0; " + defaultThreads},
      {"negative threads", "Threads=-2\r\n", {},
       "Warning: job.cmd, line 7: Threads \"-2\" is not a whole number above 0; " + defaultThreads},
      {"empty threads", "Threads=\r\n", {},
       "Warning: job.cmd, line 7: Threads \"\" is not a whole number above 0; " + defaultThreads},
      {"threads with a word after", "Threads=2 threads\r\n", {},
       "Warning: job.cmd, line 7: Threads \"2 threads\" is not a whole number above 0; the run uses at most 2 "
       "threads.\n"},
      {"threads variable of letters", "", {{"KELSOR_THREADS", "many"}},
       "Warning: the environment variable KELSOR_THREADS holds \"many\", not a whole number above 0; it is passed "
       "over.\n"},
      {"threads variable of zero", "", {{"KELSOR_THREADS", "0"}},
       "Warning: the environment variable KELSOR_THREADS holds \"0\", not a whole number above 0; it is passed "
       "over.\n"},
      {"threads variable with a sign", "", {{"KELSOR_THREADS", "-4"}},
       "Warning: the environment variable KELSOR_THREADS holds \"-4\", not a whole number above 0; it is passed "
       "over.\n"},
      {"key without equals", "Threads 4\r\n", {},
       "Warning: job.cmd, line 7: \"Threads 4\" holds no \"=\", so Threads is set to no value.\n"},
      {"element file without equals", "Elementtable elements.txt\r\n", {},
       "Warning: job.cmd, line 7: \"Elementtable elements.txt\" holds no \"=\", so Elementtable is set to no "
       "value.\n"},
      {"control characters in an unknown line", std::string("Thr\x1B[2Jeads=2\r\n"), {},
       "Warning: job.cmd, line 7: \"Thr\\x1B[2Jeads=2\"" + keys},
  };
  // The cases share this folder: the fixtures are copied once and only job.cmd is rewritten before
  // each run.
  TTempFolder folder;
  for (const char* fixture : {"two_fragments.sdf", "three_molecules.sdf"}) CopyFixture(folder, fixture);
  for (const TWarningCase& c : cases) {
    SCOPED_TRACE(c.Name);
    folder.Write("job.cmd", Job(c.Extra));
    const auto run = RunKelsor(folder, {"job.cmd"}, c.Environment);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, c.Err);
    EXPECT_EQ(ReadWholeFile(folder / "progress.txt"), " 100\r\n");
  }
}

// Status 0 would not show whether -1 was used or replaced by a default, so the start of the result
// file is compared too.
TEST(BatchWarnings, ANegativeOptionWordIsStillReadAsBefore) {
  TTempFolder folder;
  for (const char* fixture : {"two_fragments.sdf", "three_molecules.sdf"}) CopyFixture(folder, fixture);
  folder.Write("job.cmd", Job("S-Matrix Param=-1\r\n"));
  ASSERT_EQ(RunKelsor(folder, {"job.cmd"}).Status, 0);
  // -1 sets every bit: size lines, both identifier options, the comma, every search option.
  const std::string result = ReadWholeFile(folder / "result.txt");
  // A search with rfind from position 0 can match only at the start, so this tests a prefix and
  // leaves the rest of the result open.
  EXPECT_EQ(result.rfind("Number of substructures=     2\r\nNumber of molecular structures=     3\r\n0,1,2\r\n", 0), 0u)
      << result;
}

TEST(BatchWarnings, RecordNamesAreQuotedWithControlCharactersEscaped) {
  // The length is given because the name holds a zero byte; without it the string would end after
  // "bad". The 14 are 3 letters, the zero byte, the escape byte, "[31m", "name" and the delete
  // byte.
  const std::string name("bad\0\x1B[31mname\x7F", 14);
  // The name is the first line of the record, and the counts line declares no atoms and no bonds.
  // The run ends with status 1 and an error that quotes the name.
  const std::string record = name +
                             "\r\n  test\r\n\r\n"
                             "  0  0  0  0  0  0  0  0  0  0999 V2000\r\n"
                             "M  END\r\n$$$$\r\n";
  TTempFolder folder;
  CopyFixture(folder, "three_molecules.sdf");
  folder.Write("binary.sdf", record);
  folder.Write("job.cmd", "Substr File=binary.sdf\r\nStructure File=three_molecules.sdf\r\nResult File=result.txt\r\n"
                          "Progress File=progress.txt\r\nStop File=stop.txt\r\nSem End File=ready.txt\r\n");
  const auto run = RunKelsor(folder, {"job.cmd"});
  EXPECT_EQ(run.Status, 1);
  // Only the control bytes are escaped; the printable "[31m" after the escape byte stays as it is.
  EXPECT_NE(run.Err.find("record 1 \"bad\\x00\\x1B[31mname\\x7F\": "), std::string::npos) << run.Err;
  // The search is for a char, not a C string: a zero byte given as a C string would be empty and
  // match everywhere.
  for (const char control : {'\0', '\x1B', '\x7F'}) EXPECT_EQ(run.Err.find(control), std::string::npos);
}

// Help goes to standard output with status 0 and needs no command file. Only fragments are
// compared, so the wording around them may change.
TEST(BatchWarnings, HelpNamesTheBalancerAndTheEnvironment) {
  TTempFolder folder;
  const auto run = RunKelsor(folder, {"--help"});
  EXPECT_EQ(run.Status, 0);
  for (const char* text : {"kelsor --balance \"EQUATION\"", "KELSOR_MATRIX_BYTE_LIMIT", "KELSOR_THREADS",
                           "a message on standard error"})
    EXPECT_NE(run.Out.find(text), std::string::npos) << text << "\n" << run.Out;
}

}  // namespace
}  // namespace kelsor
