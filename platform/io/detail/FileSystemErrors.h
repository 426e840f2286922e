#pragma once

#include <string>

namespace Engine::IO::detail
{

// Throws the IOError kind that matches errno `err` for an operation on `path` (missing file, missing folder, ...).
[[noreturn]] void ThrowForErrno(int err, const std::string& path);
std::string ErrnoText(int err);
// A fresh name in the same folder as `path`, so a rename onto `path` never crosses file systems.
std::string TempPathBeside(const std::string& path);
// Throws ArgumentError when a path parameter is empty.
void RequirePath(const std::string& path, const char* paramName);

} // namespace Engine::IO::detail
