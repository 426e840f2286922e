#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Engine::IO
{

enum class SearchOption
{
    TopDirectoryOnly,
    AllDirectories,
};

// Folder operations. Listings give full paths sorted by ordinal (byte) order; patterns use '*' and '?' and match
// file names ASCII case-insensitively. A missing folder (or a package URI, which is no folder) throws
// DirectoryNotFoundError.
class Directory
{
  public:
    static bool Exists(const std::string& path);
    // Creates missing parents; fine when the folder exists; IOError when a file is in the way.
    static void Create(const std::string& path);
    // A folder with content needs `recursive`.
    static void Delete(const std::string& path, bool recursive = false);
    static std::vector<std::string> GetFiles(const std::string& path, std::string_view pattern = "*",
                                             SearchOption option = SearchOption::TopDirectoryOnly);
    static std::vector<std::string> GetDirectories(const std::string& path, std::string_view pattern = "*",
                                                   SearchOption option = SearchOption::TopDirectoryOnly);
    // '*' any run of characters, '?' one character; ASCII letters match either case.
    static bool MatchesPattern(std::string_view name, std::string_view pattern);
};

} // namespace Engine::IO
