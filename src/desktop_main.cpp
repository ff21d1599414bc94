// kelsor-desktop: the desktop and --draw, the part of kelsor that needs Qt. `kelsor` hands these
// command lines over to it unchanged (entry/desktop_handover.h):
//   kelsor-desktop [""]                   the desktop
//   kelsor-desktop --open FILE...         the desktop with the files loaded
//   kelsor-desktop --draw SETFILE OUT ... a structure set drawn into a picture file
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chem/element_table.h"
#include "entry/desktop_handover.h"
#include "entry/guarded_main.h"
#include "gui/desktop.h"
#include "gui/draw_command.h"

namespace {

int RunDesktopProgram(int argc, char** argv) {
  if (!kelsor::IsDesktopCommandLine(argc, argv)) {
    std::fprintf(stderr,
                 "kelsor-desktop: opens the desktop (no argument, or --open FILE...) or draws a set (--draw);\n"
                 "everything else, a command file too, is for kelsor (see kelsor --help).\n");
    return 2;
  }
  kelsor::LoadElementTable();
  if (std::strcmp(argc >= 2 ? argv[1] : "", "--draw") == 0) return kelsor::RunDrawCommand(argc, argv);
  if (std::strcmp(argc >= 2 ? argv[1] : "", "--open") == 0) {
    const std::vector<std::string> files(argv + 2, argv + argc);
    int desktopArgc = 1;
    return kelsor::RunDesktop(desktopArgc, argv, files);
  }
  return kelsor::RunDesktop(argc, argv);
}

}  // namespace

int main(int argc, char** argv) { return kelsor::GuardedMain(argc, argv, RunDesktopProgram); }
