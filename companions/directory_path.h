#pragma once

#include <string>

// Makes sure every folder level of a path exists, creating the missing ones
// from the root down. The path gets a closing "/" when it has none, as the
// output code expects of a folder. True when the whole path is a folder
// afterwards; otherwise `error` (when given) says which level failed and
// why, for a message the user can act on. Any thread.
bool CreateDirectoryPath(std::string& path, std::string* error = nullptr);
