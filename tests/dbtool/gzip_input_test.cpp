// Line reading of a structure file that may be gzip-compressed: the lines are those std::getline
// gives (less the CR of a CR LF line end), also where a line crosses the 64 KB read buffer.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chem/gzip_input.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

std::vector<std::string> GetlineLines(const std::string& content) {
  std::istringstream stream(content);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(stream, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> ReadLines(const std::string& path) {
  TStructureFileInput input(path);
  EXPECT_TRUE(input.IsOpen());
  std::vector<std::string> lines;
  std::string line;
  while (input.ReadLine(line)) lines.push_back(line);
  EXPECT_FALSE(input.ReadLine(line)) << "a second call after the end";
  EXPECT_EQ(input.ReadError(), "");
  return lines;
}

TEST(StructureFileInputTest, ReadsTheLinesGetlineReads) {
  const std::size_t buffer = 1 << 16;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty file", ""},
      {"one line without LF", "abc"},
      {"one line", "abc\n"},
      {"empty lines", "\n\n\n"},
      {"CR LF", "a\r\nb\r\n"},
      {"last line without LF", "a\nb"},
      {"line across the buffer", std::string(buffer + 100, 'x') + "\nend\n"},
      {"LF last in the buffer", std::string(buffer - 1, 'y') + "\nnext"},
      {"LF first in the next buffer", std::string(buffer, 'z') + "\n\nnext\n"},
      {"lines longer than two buffers", std::string(3 * buffer + 7, 'w') + "\n" + std::string(buffer, 'v')},
  };
  testing::TTempFolder folder;
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    const std::string plain = (folder.Path() / "plain.sdf").string();
    std::ofstream(plain, std::ios::binary) << content;
    EXPECT_EQ(ReadLines(plain), GetlineLines(content));

    const std::string packed = (folder.Path() / "packed.sdf.gz").string();
    gzFile file = gzopen(packed.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    if (!content.empty()) gzwrite(file, content.data(), static_cast<unsigned>(content.size()));
    gzclose(file);
    EXPECT_EQ(ReadLines(packed), GetlineLines(content));
  }
}

}  // namespace
}  // namespace kelsor
