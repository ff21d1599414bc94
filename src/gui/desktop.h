#pragma once
// The desktop application: `kelsor` started without a command file.

namespace kelsor {

/// Creates the application object and the main window and runs the event loop until the main
/// window closes. Argc and Argv are the program's (Qt takes the options it knows from them).
int RunDesktop(int& argc, char** argv);

}  // namespace kelsor
