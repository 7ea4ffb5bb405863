// The rule every file the command line reads passes before it is opened: a session file given
// to --play and a field file given to --field are regular files, never a folder, a named pipe or
// a device, so that opening one never waits for a writer that may never come.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// nullopt, with the file's size in `size`, when `path` names a regular file (symbolic links
// followed); otherwise why it cannot be read, as one line without a trailing newline:
//   cannot be read (No such file or directory)
//   cannot be read (Is a directory)
//   cannot be read (a named pipe, not a regular file)
std::optional<std::string> RegularFileFault(const std::string& path, std::uintmax_t& size);
