// The real kelsor binary compares substructures with themselves (no structure file named): every
// substructure occurs in itself, also when it holds "A" and "Q" atoms and query bonds.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/run_kelsor.h"
#include "support/sd_text.h"

namespace kelsor {
namespace {

using testing::ReadWholeFile;
using testing::RunKelsor;
using testing::SdRecord;
using testing::TTempFolder;

/// Molfile records with "A", "Q" and bonds of type 8 (any bond).
std::string MolfileSet() {
  return SdRecord({"C", "A"}, {{1, 2, 1}}) +                                  // the C-A of the report
         SdRecord({"A"}, {}) +                                                // "A" alone
         SdRecord({"Q", "C", "O"}, {{1, 2, 8}, {2, 3, 2}}) +                  // Q~C=O
         SdRecord({"N", "A", "C"}, {{1, 2, 8}, {2, 3, 1}}) +                  // N~A-C
         SdRecord({"A", "A", "A"}, {{1, 2, 8}, {2, 3, 8}, {3, 1, 8}}) +       // a ring of "A" atoms
         SdRecord({"C", "C", "Q", "A"}, {{1, 2, 2}, {2, 3, 1}, {3, 4, 8}});   // C=C-Q~A
}

/// One keyword-file record of a connection table: atom lines of (element, neighbours with bond codes).
struct TKeywordAtom {
  int Element;
  std::vector<std::pair<int, int>> Bonds;  // (neighbour, bond code)
};

std::string KeywordRecord(int ident, const std::vector<TKeywordAtom>& atoms) {
  std::string text = "/IDENT\r\n                " + std::to_string(ident) + "\r\n/CONTAB " +
                     std::to_string(2 * atoms.size()) + " " + std::to_string(atoms.size()) + "\r\n";
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    text += " " + std::to_string(i + 1) + " " + std::to_string(atoms[i].Element) + " 0 0 0 " + std::to_string(10 * i) +
            " 0\r\n" + std::to_string(atoms[i].Bonds.size());
    for (const auto& [neighbour, code] : atoms[i].Bonds) text += " " + std::to_string(neighbour);
    for (const auto& [neighbour, code] : atoms[i].Bonds) text += " " + std::to_string(code);
    text += "\r\n";
  }
  return text + "/EOR\r\n";
}

/// Keyword records with query bonds 9 and 10 (which only this format stores), "A" (121) and "Q" (120).
std::string KeywordSet() {
  return KeywordRecord(1, {{6, {{2, 10}}}, {6, {{1, 10}}}}) +                         // C~C (10)
         KeywordRecord(2, {{6, {{2, 9}}}, {121, {{1, 9}}}}) +                         // C~A (9)
         KeywordRecord(3, {{121, {{2, 10}}}, {8, {{1, 10}, {3, 9}}}, {120, {{2, 9}}}}) +  // A~O~Q
         KeywordRecord(4, {{7, {{2, 10}, {3, 8}}}, {6, {{1, 10}, {3, 9}}}, {121, {{1, 8}, {2, 9}}}});  // ring
}

struct TAutoCase {
  const char* Name;
  const char* File;
  int Param;  // comma-separated values, plus search options in bits 8..15
};

void PrintTo(const TAutoCase& c, std::ostream* out) { *out << c.Name; }

class AutoSMatrix : public ::testing::TestWithParam<TAutoCase> {};

TEST_P(AutoSMatrix, EverySubstructureOccursInItself) {
  const TAutoCase& c = GetParam();
  TTempFolder folder;
  const bool keyword = std::string(c.File).ends_with(".lxf");
  folder.Write(c.File, keyword ? KeywordSet() : MolfileSet());
  const int records = keyword ? 4 : 6;
  folder.Write("job.cmd", "Substr File=" + std::string(c.File) + "\r\nResult File=result.txt\r\n"
                          "Progress File=progress.txt\r\nStop File=stop.txt\r\nSem End File=ready.txt\r\n"
                          "S-Matrix Param=" + std::to_string(c.Param) + "\r\n");
  const testing::TKelsorRun run = RunKelsor(folder, {"job.cmd"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(ReadWholeFile(folder / "progress.txt"), " 100\r\n");

  // One line per structure, one value per substructure.
  const std::string result = ReadWholeFile(folder / "result.txt");
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < result.size();) {
    const std::size_t end = result.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << result;
    lines.push_back(result.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_EQ(static_cast<int>(lines.size()), records) << result;
  for (int j = 0; j < records; ++j) {
    SCOPED_TRACE("structure " + std::to_string(j + 1) + ": " + lines[j]);
    ASSERT_EQ(static_cast<int>(lines[j].size()), 2 * records - 1);
    EXPECT_EQ(lines[j][2 * j], '1');
  }
}

INSTANTIATE_TEST_SUITE_P(
    QueryCodesInTargets, AutoSMatrix,
    ::testing::Values(TAutoCase{"MolfileDefault", "set.sdf", 0x10}, TAutoCase{"MolfileAllMatches", "set.sdf", 0x110},
                      TAutoCase{"MolfileIdentity", "set.sdf", 0x210}, TAutoCase{"MolfileStereoAndLabels", "set.sdf", 0x5810},
                      TAutoCase{"KeywordDefault", "set.lxf", 0x10}, TAutoCase{"KeywordAllMatches", "set.lxf", 0x110},
                      TAutoCase{"KeywordIdentity", "set.lxf", 0x210}),
    [](const ::testing::TestParamInfo<TAutoCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace kelsor
