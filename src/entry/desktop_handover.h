#pragma once
// `kelsor` itself links no window system, so that a batch run starts fast. The desktop and
// `--draw` live in a program of their own, kelsor-desktop, that kelsor replaces itself with.

namespace kelsor {

/// Whether this command line is for the desktop program: no argument or an empty one (the
/// desktop), --open FILE... and --draw ....
bool IsDesktopCommandLine(int argc, char** argv);

/// Replaces this process with the desktop program, handing it the command line unchanged. It is
/// looked for next to the running executable (a build folder), then in its installed place
/// (DesktopFromBinDir relative to the executable's folder). Returns only when it cannot be
/// started, after saying why on standard error; the answer is then the exit status.
int HandOverToDesktop(char** argv);

}  // namespace kelsor
