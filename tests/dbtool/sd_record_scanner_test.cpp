// The records kelsor-db finds in the blocks of a structure file (TSdRecordScanner over LineAt)
// against the line-by-line collector over the same file's ReadLine, which it replaces: the same
// records, lines, line numbers, and the same point where a file that cannot be read fails.
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "chem/gzip_input.h"
#include "formats/sd_record_scanner.h"
#include "formats/sd_records.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

/// Each record as "first line: lines joined by |" with its flags, then the read error.
std::vector<std::string> Describe(TMolfileRecordText& record, const std::function<bool(TMolfileRecordText&)>& collect,
                                  const TStructureFileInput& input) {
  std::vector<std::string> records;
  while (collect(record)) {
    std::string text = std::to_string(record.RecordNumber) + "@" + std::to_string(record.FirstLine) + ":";
    for (std::size_t i = 0; i < record.Lines.size(); ++i) {
      if (i) text += "|";
      // Long lines by their length only.
      text += record.Lines[i].size() > 80 ? "<" + std::to_string(record.Lines[i].size()) + ">"
                                          : std::string(record.Lines[i]);
    }
    if (record.TooLarge) text += " too large";
    if (record.ReadFailed) text += " read failed";
    records.push_back(text);
  }
  // Once at the end (or failed), always.
  if (collect(record)) records.push_back("a record after the end");
  records.push_back("error: " + input.ReadError());
  return records;
}

std::vector<std::string> ByLines(const std::string& path) {
  TStructureFileInput input(path);
  TStructureFileLines lines(input);
  TSdRecordCollector collector(lines);
  TMolfileRecordText record;
  return Describe(record, [&](TMolfileRecordText& r) { return collector.Collect(r); }, input);
}

std::vector<std::string> InBlocks(const std::string& path) {
  TStructureFileInput input(path);
  TSdRecordScanner scanner(input);
  TMolfileRecordText record;
  return Describe(record, [&](TMolfileRecordText& r) { return scanner.Collect(r); }, input);
}

std::string Packed(const std::string& content) {
  testing::TTempFolder folder;
  const std::string path = folder / "p.gz";
  gzFile file = gzopen(path.c_str(), "wb");
  gzwrite(file, content.data(), static_cast<unsigned>(content.size()));
  gzclose(file);
  return testing::ReadWholeFile(path);
}

/// A record of Atoms atom lines with a data item, about 60 + 70 * Atoms bytes.
std::string SdRecord(int number, int atoms) {
  std::string text = "mol " + std::to_string(number) + "\n  prog\n\n" + (atoms < 10 ? "  " : " ") +
                     std::to_string(atoms) + "  0  0  0  0  0  0  0  0  0999 V2000\n";
  for (int i = 0; i < atoms; ++i) text += "    1.0000    2.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n";
  return text + "M  END\n> <ID>\n" + std::to_string(number) + "\n\n$$$$\n";
}

std::string ManyRecords(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += SdRecord(i, 1 + i % 9);
  return text;
}

TEST(SdRecordScanner, FindsTheRecordsTheLineCollectorFinds) {
  const std::string chunk(TGzipBuffer::ChunkBytes, 'x');
  const std::string longLine(MaxLineLength, 'L');
  const std::string many = ManyRecords(2000);  // well over a few 64 KiB reads
  struct TCase {
    const char* Name;
    std::string Text;
  };
  const std::vector<TCase> cases = {
      {"SD records", "a\nb\nc\nM  END\n> <ID>\n7\n\n$$$$\nd\nM  END\n$$$$\n"},
      {"Molfiles one after another", "a\nb\nM  END\nc\nM  END\n"},
      {"blank lines looked through after M  END", "a\nM  END\n\n \n$$$$\n\n\nb\nM  END\n\n\nc\nM  END\n"},
      {"a lone > after M  END", "a\nM  END\n>\nx\n$$$$\nb\n"},
      {"M  END among the data items", "a\nM  END\n> <X>\nM  END\nnext\n$$$$\nb\n$$$$\n"},
      {"no M  END, blank lines at the end", "a\nb\n$$$$\n  \n\n\t\n"},
      {"CR LF, CR CR LF", "a\r\nM  END\r\n$$$$\r\nb\r\r\nM  END\r\r\n"},
      {"CR line ends", "a\rM  END\r\r$$$$\rb\rM  END\r"},
      {"CR line ends with LF after some", "a\r\nM  END\r$$$$\r\nb\r"},
      {"no line end at the end", "a\nM  END\n$$$$\nb\nc"},
      {"only blank lines", "\n \n\n"},
      {"empty", ""},
      {"many records across the reads", many},
      {"many records, CR LF", [&] {
         std::string crlf;
         for (char c : many) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return crlf;
       }()},
      {"a line of the longest length", "a\n" + longLine + "\r\n" + "M  END\n$$$$\nb\n"},
      {"a line one too long", "a\nM  END\n$$$$\n" + longLine + "xy\nb\n"},
      {"a line too long after a line read ahead", "a\nM  END\nnext\n" + longLine + "xyz\n$$$$\n"},
      {"a line too long at the end", many.substr(0, 5000) + longLine + "xy"},
      {"UTF-16", std::string("\xFF\xFE" "a\0\n\0", 6)},
      {"a line across reads", "a\n" + chunk + "\nM  END\n$$$$\n" + chunk.substr(7) + "\nb\n$$$$\n"},
  };
  testing::TTempFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string plain = folder.Write("t.sdf", c.Text);
    EXPECT_EQ(InBlocks(plain), ByLines(plain));
    const std::string packed = folder.Write("t.sdf.gz", Packed(c.Text));
    EXPECT_EQ(InBlocks(packed), ByLines(packed));
  }
}

TEST(SdRecordScanner, DamagedCompressedFileFailsAtTheSameRecord) {
  // The fault is met in a read ahead of the block long before the line collector would meet it:
  // the records before it are still read whole and only the one that reaches it is marked.
  const std::string packed = Packed(ManyRecords(6000));
  std::vector<std::pair<const char*, std::string>> cases = {
      {"cut in the middle", packed.substr(0, packed.size() / 2)},
      {"cut before the trailer", packed.substr(0, packed.size() - 4)},
  };
  std::string flipped = packed;
  for (std::size_t i = flipped.size() / 3; i < flipped.size() / 3 + 32; ++i) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
  cases.emplace_back("bytes changed", flipped);
  testing::TTempFolder folder;
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const std::string path = folder.Write("d.sdf.gz", bytes);
    const std::vector<std::string> expected = ByLines(path);
    ASSERT_NE(expected.back(), "error: ");
    EXPECT_EQ(InBlocks(path), expected);
  }
}

TEST(SdRecordScanner, RecordBeyondTheLimitKeepsItsFirstLinesAndTheNextRecordFollows) {
  std::string text = SdRecord(1, 2);
  text += "big\n  prog\n\n  1  0\nM  END\n> <D>\n";
  const std::string dataLine(999, 'q');
  while (text.size() < MaxRecordBytes + 5000) text += dataLine + "\n";
  text += "$$$$\n" + SdRecord(3, 4);
  testing::TTempFolder folder;
  const std::string path = folder.Write("big.sdf", text);
  const std::vector<std::string> records = InBlocks(path);
  EXPECT_EQ(records, ByLines(path));
  ASSERT_EQ(records.size(), 4u);
  EXPECT_NE(records[1].find(" too large"), std::string::npos);
  EXPECT_EQ(records[2].rfind("3@", 0), 0u);
  EXPECT_NE(records[2].find(":mol 3|"), std::string::npos);
}

}  // namespace
}  // namespace kelsor
