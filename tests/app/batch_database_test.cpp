// Batch runs on structure databases: stored identifiers, damaged entries, a stop during the run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "support/run_kelsor.h"
#include "database/database.h"
#include "database/database_writer.h"
#include "support/structure_builder.h"
#include "structure/structure_set.h"

namespace kelsor {
namespace {

using testing::ReadWholeFile;
using testing::StartKelsor;
using testing::TTempFolder;
using testing::WaitForKelsor;

/// A chain of two or three atoms with single bonds.
void MakeChain(TStructure& s, std::initializer_list<std::uint8_t> elements) {
  // Callers reuse one structure for successive entries, so it is cleared first; otherwise
  // AtomCount would carry on from the last chain.
  s = TStructure();
  for (std::uint8_t element : elements) {
    // Atoms are numbered from 1, so the count is raised before it serves as the index.
    TAtom& atom = s.Atom(++s.AtomCount);
    atom.Element = element;
    atom.X = static_cast<std::int16_t>(10 * s.AtomCount);
    // Each atom after the first is bonded to its predecessor: {6, 6, 8} gives bonds 1-2 and 2-3.
    if (s.AtomCount > 1) testing::AddBond(s, s.AtomCount - 1, s.AtomCount, BondSingle);
  }
}

constexpr int Substructures = 100;  // so the percentage of substructure K is K
// The run must still be searching when the stop file appears, so shrinking this number can make
// the stop test fail.
constexpr int Molecules = 20000;

// Substructure k (0-based) is C-O when k is even, C-Cl when odd; molecular structure j is
// ethanol (C-C-O) when j is even, chloroethane (C-C-Cl) when odd: the answer is 1 exactly when
// k and j are both even or both odd.
void WriteDatabases(const TTempFolder& folder) {
  TStructureSet entry;
  // The base name goes in without an extension; the job files name the result with .SLB.
  auto substructures = TStructureDatabaseWriter::CreateNew(folder / "fragments");
  for (int k = 0; k < Substructures; ++k) {
    MakeChain(entry.Structure, {6, static_cast<std::uint8_t>(k % 2 ? 17 : 8)});
    entry.Ident = 1001 + k;
    ASSERT_TRUE(substructures->Append(entry)) << substructures->RefusalReason();
  }
  substructures->Close();
  auto molecules = TStructureDatabaseWriter::CreateNew(folder / "molecules");
  for (int j = 0; j < Molecules; ++j) {
    MakeChain(entry.Structure, {6, 6, static_cast<std::uint8_t>(j % 2 ? 17 : 8)});
    entry.Ident = 100001 + j;
    ASSERT_TRUE(molecules->Append(entry)) << molecules->RefusalReason();
  }
  molecules->Close();
}

TEST(BatchStop, WritesTheSubstructuresCompletedBeforeAStopFileWithOne) {
  TTempFolder folder;
  WriteDatabases(folder);
  // 23 is 0x17: size lines, both kinds of identifiers and comma delimiters, which the checks on
  // the result below depend on.
  folder.Write("job.cmd",
               "Substr File=fragments.SLB\r\nStructure File=molecules.SLB\r\nResult File=result.txt\r\n"
               "S-Matrix Param=23\r\nProgress File=progress.txt\r\nStop File=stop.txt\r\n"
               "Sem End File=ready.txt\r\n");
  // Starts the program without waiting for it, so that the stop file can be written while it
  // searches.
  const pid_t pid = StartKelsor(folder, {"job.cmd"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // A non-empty progress file shows that the search is under way. The deadline keeps a run that
  // never reports progress from looping here forever.
  while (ReadWholeFile(folder / "progress.txt").empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  folder.Write("stop.txt", "1\r\n");
  const auto run = WaitForKelsor(folder, pid);

  ASSERT_EQ(run.Status, 3) << run.Err;
  const std::string progress = ReadWholeFile(folder / "progress.txt");
  // Four characters for the number plus CR LF; stoi skips any leading spaces.
  ASSERT_EQ(progress.size(), 6u);
  ASSERT_EQ(progress.substr(4), "\r\n");
  const int stoppedAt = std::stoi(progress.substr(0, 4));
  // At least 2 means one substructure was completed, so every row has an answer to check; below
  // 100 means the run was really cut short.
  ASSERT_GE(stoppedAt, 2);
  ASSERT_LT(stoppedAt, Substructures);
  EXPECT_EQ(ReadWholeFile(folder / "ready.txt"), "1");
  // Percentages of 100 substructures are their numbers: the stop came before substructure stoppedAt.
  EXPECT_NE(run.Err.find("Stop File: stop.txt: found before substructure " + std::to_string(stoppedAt) +
                         " of 100; the run stopped and the rows of the substructures searched before it were "
                         "written (its first line is \"1\")."),
            std::string::npos)
      << run.Err;

  std::istringstream result(ReadWholeFile(folder / "result.txt"));
  std::string line;
  std::getline(result, line);
  EXPECT_EQ(line, "Number of substructures=   100\r");
  std::getline(result, line);
  EXPECT_EQ(line, "Number of molecular structures= 20000\r");
  std::getline(result, line);
  EXPECT_EQ(line.substr(0, 16), "0,1001,1002,1003");  // all substructures, stored identifiers
  int rows = 0;
  for (int j = 0; std::getline(result, line); ++j, ++rows) {
    std::string expected = std::to_string(100001 + j) + ",";
    // Only columns before stoppedAt are present, although the header lists all 100. With stoppedAt
    // = 4, row j = 0 is "100001,1,0,1" and row j = 1 is "100002,0,1,0".
    for (int k = 0; k < stoppedAt - 1; ++k) expected += std::string(k > 0 ? "," : "") + (k % 2 == j % 2 ? "1" : "0");
    ASSERT_EQ(line, expected + "\r") << "row " << j;
  }
  // The loop also ends quietly on a short file, so the count proves that no molecule's row is
  // missing.
  EXPECT_EQ(rows, Molecules);
}

TEST(BatchDatabase, PrintsStoredIdentifiersAndWarnsAboutAnEntryThatCannotBeRead) {
  TTempFolder folder;
  testing::CopyFixture(folder, "two_fragments.sdf");
  TStructureSet entry;
  auto writer = TStructureDatabaseWriter::CreateNew(folder / "molecules");
  // The three structures are identical, so a different row for 1002 can come only from the damaged
  // byte.
  for (int ident : {1001, 1002, 1003}) {
    MakeChain(entry.Structure, {6, 6, 8});
    entry.Ident = ident;
    ASSERT_TRUE(writer->Append(entry)) << writer->RefusalReason();
  }
  writer->Close();
  // The first neighbour byte of the second entry's first atom names atom 9 of three.
  std::string data = ReadWholeFile(folder / "molecules.SLB");
  // An entry starts with its payload length in two bytes, low byte first, so the second entry
  // begins at 2 + length. The casts keep bytes above 127 from turning negative where char is
  // signed.
  const std::size_t second = 2 + (static_cast<unsigned char>(data[0]) | static_cast<unsigned char>(data[1]) << 8);
  // Skips the length field, then the 46 payload bytes ahead of the structure codes (4 + 4 + 2 + 32
  // + 1 + 1 + 2, with formula and name empty), then three bytes of the first atom.
  const std::size_t neighbourByte = second + 2 + 46 + 3;
  // Atom 1 is bonded to atom 2, so finding 2 here confirms the offset before the byte is
  // overwritten.
  ASSERT_EQ(data[neighbourByte], 2);
  data[neighbourByte] = 9;
  folder.Write("molecules.SLB", data);
  folder.Write("job.cmd",
               "Substr File=two_fragments.sdf\r\nStructure File=molecules.SLB\r\nResult File=result.txt\r\n"
               "S-Matrix Param=23\r\nProgress File=progress.txt\r\nStop File=stop.txt\r\n"
               "Sem End File=ready.txt\r\n");

  const auto run = testing::RunKelsor(folder, {"job.cmd"});
  EXPECT_EQ(run.Status, 0);
  // The damaged entry keeps its row and its identifier, with 0 in both columns. Identifiers are
  // padded to six characters.
  EXPECT_EQ(ReadWholeFile(folder / "result.txt"),
            "Number of substructures=     2\r\nNumber of molecular structures=     3\r\n"
            "0,1,2\r\n  1001,1,0\r\n  1002,0,0\r\n  1003,1,0\r\n");
  EXPECT_NE(run.Err.find("Warning: 1 database entries could not be read and were searched as empty structures."),
            std::string::npos)
      << run.Err;
  EXPECT_NE(run.Err.find("molecules.SLB"), std::string::npos) << run.Err;
}

}  // namespace
}  // namespace kelsor
