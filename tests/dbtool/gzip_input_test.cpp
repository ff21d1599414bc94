// Line reading of a structure file that may be gzip-compressed: the lines are those std::getline
// gives (less the CR of a CR LF line end), also where a line crosses the 64 KB read buffer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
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

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

/// How many times Path was opened for reading only (and closed again) since Watch was set on it.
int ReadOnlyOpens(int watch) {
  int opens = 0;
  alignas(inotify_event) char events[4096];
  for (;;) {
    const ssize_t got = read(watch, events, sizeof events);
    if (got <= 0) return opens;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if ((event->mask & IN_CLOSE_NOWRITE) != 0) ++opens;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

// A named pipe is opened once: its writer may write everything and close before the reader has
// looked at the first bytes, and what it wrote must still be read (a second open would find the
// bytes gone and wait for a writer that never comes). Whether the reader wins that race or not,
// the pipe's watch counts its opens.
TEST(StructureFileInputTest, ReadsANamedPipeWhoseWriterHasAlreadyGone) {
  testing::TTempFolder folder;
  const std::string content = "first\nsecond\r\nlast";
  const std::string packedPath = (folder.Path() / "packed.gz").string();
  gzFile packed = gzopen(packedPath.c_str(), "wb");
  ASSERT_NE(packed, nullptr);
  gzwrite(packed, content.data(), static_cast<unsigned>(content.size()));
  gzclose(packed);
  for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"plain", content}, {"gzip", ReadWhole(packedPath)}}) {
    SCOPED_TRACE(name);
    const std::string pipe = (folder.Path() / ("input-" + name)).string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, pipe.c_str(), IN_CLOSE_NOWRITE), 0);
    auto reading = std::async(std::launch::async, [&pipe] {
      std::vector<std::string> lines;
      TStructureFileInput input(pipe);
      std::string line;
      while (input.ReadLine(line)) lines.push_back(line);
      return std::make_pair(lines, input.ReadError());
    });
    // Blocks until the reader has opened the pipe; then everything is written and the end closed.
    const int writer = open(pipe.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(writer);
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // The reader waits in a second open: a writer that comes and goes lets it return.
      close(open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
      FAIL() << "the pipe was opened a second time and its bytes lost";
    }
    const auto [lines, error] = reading.get();
    EXPECT_EQ(lines, GetlineLines(content));
    EXPECT_EQ(error, "");
    EXPECT_EQ(ReadOnlyOpens(watch), 1);
    close(watch);
  }
}

}  // namespace
}  // namespace kelsor
