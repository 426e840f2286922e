#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine::IO
{

// Text operations on '/'-separated paths; nothing here touches the file system except GetFullPath (working folder).
class Path
{
  public:
    static constexpr char DirectorySeparator = '/';
    static constexpr char AltDirectorySeparator = '/';

    // An absolute b replaces a; otherwise the two are joined with exactly one '/'. Empty parts are skipped.
    static std::string Combine(std::string_view a, std::string_view b);
    template <typename... Rest>
    static std::string Combine(std::string_view a, std::string_view b, std::string_view c, Rest&&... rest)
    {
        return Combine(Combine(a, b), c, std::forward<Rest>(rest)...);
    }

    static std::string GetFileName(std::string_view path);
    static std::string GetFileNameWithoutExtension(std::string_view path);
    // With the dot (".json"); "" when the file name has none or ends with the dot.
    static std::string GetExtension(std::string_view path);
    // Everything before the last separator ("/" for a file in the root); "" when there is none.
    static std::string GetDirectoryName(std::string_view path);
    // Absolute (relative paths start at the working folder), with "." and ".." folded and no trailing '/'.
    static std::string GetFullPath(std::string_view path);
    static bool IsPathRooted(std::string_view path);
    static const std::vector<char>& InvalidFileNameChars();
};

} // namespace Engine::IO
