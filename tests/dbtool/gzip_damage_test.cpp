// A compressed structure file cut anywhere (in the data, in a member's trailer, in a second
// member) is a read error, never a shorter file read as whole.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <string>

#include "chem/gzip_input.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

/// The file written as one gzip member per part.
std::string GzipMembers(const testing::TTempFolder& folder, std::initializer_list<std::string> parts) {
  std::string bytes;
  for (const std::string& part : parts) {
    const std::string path = folder / "member.gz";
    gzFile file = gzopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    gzwrite(file, part.data(), static_cast<unsigned>(part.size()));
    gzclose(file);
    bytes += testing::ReadWholeFile(path);
  }
  return bytes;
}

TEST(CompressedFileDamage, EveryCutIsAReadError) {
  testing::TTempFolder folder;
  std::string first;
  for (int i = 0; i < 200; ++i) first += "line " + std::to_string(i) + " of the first member\n";
  const std::string second = "the second member\n";
  const std::string whole = GzipMembers(folder, {first, second});
  const std::size_t boundary = GzipMembers(folder, {first}).size();
  const std::string path = folder / "cut.sdf.gz";
  // A cut at the member boundary leaves a whole file of one member. One byte after it cannot be
  // told from trailing garbage, which zlib passes over: that cut is left out here.
  for (std::size_t length = 10; length < whole.size(); ++length) {
    if (length == boundary || length == boundary + 1) continue;
    SCOPED_TRACE("cut after " + std::to_string(length) + " of " + std::to_string(whole.size()) + " bytes");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(0, length);
    TStructureFileInput input(path);
    ASSERT_TRUE(input.IsOpen());
    std::string line;
    while (input.ReadLine(line)) {
    }
    EXPECT_NE(input.ReadError(), "");
    // zlib's own words, with neither the file nor a descriptor put in front.
    EXPECT_EQ(input.ReadError().find(':'), std::string::npos) << input.ReadError();
  }
}

}  // namespace
}  // namespace kelsor
