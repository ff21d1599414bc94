#pragma once
// The desktop application: `kelsor` started without a command file.

#include <string>
#include <vector>

namespace kelsor {

/// Creates the application object and the main window and runs the event loop until the main
/// window closes. Argc and Argv are the program's (Qt takes the options it knows from them).
/// OpenFiles are loaded once the window shows, as `kelsor --open` names them: the first into the
/// substructure set, the second into the molecular structure set; a single one where the person
/// says.
int RunDesktop(int& argc, char** argv, const std::vector<std::string>& openFiles = {});

}  // namespace kelsor
