// Batch runs whose output is compared whole: the warning about an unreadable database entry on
// one and on several threads, the transposed layout's identifier line, and standard error of a
// run refused for want of a progress file.
#include <gtest/gtest.h>

#include <cstdint>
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

using Bytes = std::vector<std::uint8_t>;

void PutLittleEndian(Bytes& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

/// A database of one block whose entries hold only the given structure codes (no formula, no
/// name, no spectrum), identifiers 1, 2, 3, ... in order.
void WriteDatabase(const TTempFolder& folder, const std::string& base, const std::vector<Bytes>& structures) {
  Bytes data;
  Bytes index;
  std::int32_t ident = 0;
  for (const Bytes& codes : structures) {
    Bytes payload;
    PutLittleEndian(payload, static_cast<std::uint32_t>(++ident), 4);  // identifier
    PutLittleEndian(payload, 0, 4);                                    // registry number
    PutLittleEndian(payload, 0, 2);                                    // molecular weight
    payload.insert(payload.end(), 28 + 4, 0);                          // extra data, reserved
    payload.push_back(0);                                              // formula: none
    payload.push_back(0);                                              // name: none
    PutLittleEndian(payload, static_cast<std::uint32_t>(codes.size()), 2);
    payload.insert(payload.end(), codes.begin(), codes.end());
    const auto offset = static_cast<std::uint32_t>(data.size() + 1);  // 1-based, in block 1
    PutLittleEndian(data, static_cast<std::uint32_t>(payload.size()), 2);
    data.insert(data.end(), payload.begin(), payload.end());
    PutLittleEndian(index, static_cast<std::uint32_t>(ident), 4);
    PutLittleEndian(index, 16384 + offset, 4);
  }
  data.resize(16384, 0);
  folder.Write(base + ".SLB", std::string(data.begin(), data.end()));
  folder.Write(base + ".IDN", std::string(index.begin(), index.end()));
}

/// Codes of Atoms carbon atoms without bonds.
Bytes LooseCarbons(int atoms) {
  Bytes codes;
  for (int i = 0; i < atoms; ++i) codes.insert(codes.end(), {6, 0, 0, 0});
  return codes;
}

const char* const Methane =
    "methane\r\n  test\r\n\r\n"
    "  1  0  0  0  0  0  0  0  0  0999 V2000\r\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\r\n"
    "M  END\r\n$$$$\r\n";

std::string Job(const std::string& structureFile, int options, const std::string& extra = "") {
  return "Substr File=methane.sdf\r\nStructure File=" + structureFile + "\r\nResult File=result.txt\r\n" +
         "S-Matrix Param=" + std::to_string(options) +
         "\r\nProgress File=progress.txt\r\nStop File=stop.txt\r\nSem End File=ready.txt\r\n" + extra;
}

TEST(BatchOutputWhole, AnEntryOfElevenAtomsIsOneUnreadableEntryOnOneAndOnTwoThreads) {
  TTempFolder folder;
  folder.Write("methane.sdf", Methane);
  WriteDatabase(folder, "molecules", {LooseCarbons(1), LooseCarbons(11), LooseCarbons(2)});
  std::string firstErr;
  for (const char* threads : {"1", "2"}) {
    SCOPED_TRACE(std::string("Threads=") + threads);
    folder.Write("job.cmd", Job("molecules.SLB", 0x10, std::string("Threads=") + threads + "\r\n"));
    const auto run = RunKelsor(folder, {"job.cmd"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    // The entry of eleven atoms is searched as an empty structure.
    EXPECT_EQ(ReadWholeFile(folder / "result.txt"), "1\r\n0\r\n1\r\n");
    EXPECT_NE(run.Err.find("Warning: 1 "), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("11 atoms"), std::string::npos) << run.Err;
    if (firstErr.empty()) firstErr = run.Err;
    else EXPECT_EQ(run.Err, firstErr);
  }
}

TEST(BatchOutputWhole, TransposedLayoutWritesTheCornerCellOnlyWithBothIdentifierOptions) {
  const std::string notice = "Matrix is too large: Output file containes transposed matrix.\r\n";
  const std::string sizes = "Number of substructures=     2\r\nNumber of molecular structures=     3\r\n";
  struct TCase {
    int Options;
    std::string Result;
  };
  // Substructure 1 occurs in structures 1 and 3, substructure 2 in structure 3.
  const TCase cases[] = {
      {0x14, notice + "1,2,3\r\n1,0,1\r\n0,0,1\r\n"},          // structure identifiers + comma
      {0x12, notice + "1,1,0,1\r\n2,0,0,1\r\n"},               // substructure identifiers + comma
      {0x17, sizes + notice + "0,1,2,3\r\n1,1,0,1\r\n2,0,0,1\r\n"},
      {0x44, notice + "1,2,3\r\n101\r\n001\r\n"},              // structure identifiers, no delimiter
  };
  TTempFolder folder;
  for (const char* fixture : {"two_fragments.sdf", "three_molecules.sdf"}) CopyFixture(folder, fixture);
  for (const TCase& c : cases) {
    SCOPED_TRACE("options " + std::to_string(c.Options));
    std::string job = Job("three_molecules.sdf", c.Options);
    job.replace(job.find("methane.sdf"), 11, "two_fragments.sdf");
    folder.Write("job.cmd", job);
    const auto run = RunKelsor(folder, {"job.cmd"}, {{"KELSOR_MATRIX_BYTE_LIMIT", "0"}});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadWholeFile(folder / "result.txt"), c.Result);
  }
}

TEST(BatchOutputWhole, StandardErrorOfARunWithoutProgressFileHasNoBlankLine) {
  TTempFolder folder;
  folder.Write("methane.sdf", Methane);
  folder.Write("job.cmd",
               "Substr File=methane.sdf\r\nResult File=result.txt\r\nStop File=stop.txt\r\nSem End File=ready.txt\r\n");
  const auto run = RunKelsor(folder, {"job.cmd"});
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Err, "Invalid progress file name.\n");
  EXPECT_EQ(run.Out, "-1\n");
  EXPECT_EQ(ReadWholeFile(folder / "ready.txt"), "1");
}

}  // namespace
}  // namespace kelsor
