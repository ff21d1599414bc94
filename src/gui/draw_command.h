#pragma once
// kelsor --draw SETFILE OUT.svg|OUT.png [--columns N] [--cell WxH] [--first N] [--count N]
// [--hydrogens]: draws a structure set as the structure set window draws it, with no display.

namespace kelsor {

/// Whether the command line asks for --draw.
bool IsDrawCommandLine(int argc, char** argv);

/// Runs --draw: 0 when the picture was written, 1 when the set could not be read or the picture
/// not written (the reason on standard error), 2 for a wrong command line.
int RunDrawCommand(int argc, char** argv);

}  // namespace kelsor
