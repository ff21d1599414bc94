#pragma once
// Questions about files on disk that the readers and the batch run share.

#include <string>

namespace kelsor {

/// True when something that is not a folder exists at Path (a regular file, a device, a pipe).
bool FileExists(const std::string& path);

}  // namespace kelsor
