// kelsor hands the desktop's command lines over to the program kelsor-desktop, found next to it
// (a build folder) or in its installed place (../libexec/kelsor), and runs everything else itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_kelsor.h"

namespace kelsor {
namespace {

using testing::StartProgram;
using testing::TTempFolder;
using testing::WaitForKelsor;

namespace fs = std::filesystem;

/// A copy of the built kelsor at Folder/Relative, which then looks for its desktop program there.
std::string CopyKelsor(const TTempFolder& folder, const std::string& relative) {
  const fs::path copy = folder.Path() / relative;
  fs::create_directories(copy.parent_path());
  fs::copy_file(KELSOR_BINARY, copy);
  return copy.string();
}

/// A stand-in desktop program that prints each argument in brackets and exits with status 7.
void WriteStandInDesktop(const TTempFolder& folder, const std::string& relative, fs::perms perms) {
  const fs::path program = folder.Path() / relative;
  fs::create_directories(program.parent_path());
  folder.Write(relative, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done\nexit 7\n");
  fs::permissions(program, perms);
}

#ifdef KELSOR_DESKTOP_BUILT
TEST(DesktopHandover, PassesTheDesktopsCommandLinesOverUnchangedAndRunsTheRestItself) {
  struct TLayout {
    const char* Kelsor;
    const char* Desktop;
  };
  const TLayout layouts[] = {{"kelsor", "kelsor-desktop"}, {"usr/bin/kelsor", "usr/libexec/kelsor/kelsor-desktop"}};
  struct TCase {
    std::vector<std::string> Arguments;
    int Status;
    std::string Out;  // what the stand-in prints; for the rest, kelsor's own answer starts so
  };
  const TCase cases[] = {
      {{}, 7, ""},
      {{""}, 7, "[]"},
      {{"--open", "a b.sdf", "c.lxf"}, 7, "[--open][a b.sdf][c.lxf]"},
      {{"--draw", "set.sdf", "out.svg", "--columns", "3"}, 7, "[--draw][set.sdf][out.svg][--columns][3]"},
      {{"--help"}, 0, "usage: kelsor COMMANDFILE"},
      {{"--version"}, 0, "kelsor "},
      {{"no-such.cmd"}, 2, "-28"},
  };
  for (const TLayout& layout : layouts) {
    TTempFolder install;
    const std::string kelsor = CopyKelsor(install, layout.Kelsor);
    WriteStandInDesktop(install, layout.Desktop, fs::perms::owner_all);
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(layout.Kelsor) + " " + (c.Arguments.empty() ? "" : c.Arguments[0]));
      TTempFolder work;
      const auto run = WaitForKelsor(work, StartProgram(kelsor, work, c.Arguments));
      EXPECT_EQ(run.Status, c.Status) << run.Err;
      if (c.Status == 7) EXPECT_EQ(run.Out, c.Out);
      else EXPECT_EQ(run.Out.rfind(c.Out, 0), 0u) << run.Out;
    }
  }
}

TEST(DesktopHandover, SaysWhyWhenTheDesktopProgramIsMissingOrCannotStart) {
  TTempFolder install;
  const std::string kelsor = CopyKelsor(install, "kelsor");
  TTempFolder work;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"--draw", "set.sdf", "out.svg"}}) {
    const auto run = WaitForKelsor(work, StartProgram(kelsor, work, arguments));
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("the desktop is not installed: there is no kelsor-desktop in " + install.Path().string()),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(run.Out, "");
  }
  // There, but not a program that can be started.
  WriteStandInDesktop(install, "kelsor-desktop", fs::perms::owner_read | fs::perms::owner_write);
  const auto run = WaitForKelsor(work, StartProgram(kelsor, work, {}));
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Err.find("cannot start the desktop program " + (install / "kelsor-desktop") + ": Permission denied"),
            std::string::npos)
      << run.Err;
}
#else
TEST(DesktopHandover, AKelsorWithoutTheDesktopNeverStartsAnotherProgram) {
  TTempFolder install;
  const std::string kelsor = CopyKelsor(install, "kelsor");
  WriteStandInDesktop(install, "kelsor-desktop", fs::perms::owner_all);
  TTempFolder work;
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, std::vector<std::string>{"--open", "a.sdf"},
                                                    std::vector<std::string>{"--draw", "set.sdf", "out.svg"}}) {
    const auto run = WaitForKelsor(work, StartProgram(kelsor, work, arguments));
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("built without the desktop"), std::string::npos) << run.Err;
  }
}
#endif

}  // namespace
}  // namespace kelsor
