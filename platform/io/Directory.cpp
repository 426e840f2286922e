/*
 * Creates, deletes and lists folders on top of std::filesystem and stat, and turns failures into
 * the engine's own errors. Both listings run through List, which checks the folder, lets Collect
 * walk it and filter by kind and name, and sorts the result because directory iteration has no
 * defined order.
 */
#include "platform/io/Directory.h"

#include "platform/core/Errors.h"
#include "platform/io/Path.h"
#include "platform/io/detail/FileSystemErrors.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

namespace Engine::IO
{

namespace fs = std::filesystem;

namespace
{

char Fold(char c)
{
    // Only A to Z change; other bytes, including those of UTF-8 sequences, stay as they are
    // whatever the locale.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

enum class EntryKind
{
    Files,
    Directories,
};

void RequireFolder(const std::string& path)
{
    detail::RequirePath(path, "path");
    struct stat info
    {
    };
    // stat follows symbolic links, so a link to a folder is accepted.
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    {
        throw Core::DirectoryNotFoundError("Could not find a part of the path '" + path + "'.");
    }
}

template <typename Iterator>
void Collect(Iterator it, const std::string& base, std::string_view pattern, EntryKind kind,
             std::vector<std::string>& out)
{
    std::error_code error;
    for (const Iterator end; it != end; it.increment(error))
    {
        if (error)
        {
            throw Core::IOError(error.message() + ": '" + base + "'");
        }
        std::error_code typeError;
        const bool isDirectory = it->is_directory(typeError);
        // Files means whatever is not a directory. An entry whose type cannot be read gives false
        // and is listed with the files.
        if ((kind == EntryKind::Directories) != isDirectory)
        {
            continue;
        }
        const std::string name = it->path().filename().string();
        if (Directory::MatchesPattern(name, pattern))
        {
            // The path relative to base keeps the subfolders of a recursive walk, as in "a/b.txt".
            out.push_back(Path::Combine(base, it->path().lexically_relative(base).generic_string()));
        }
    }
    // A failed increment turns the iterator into the end iterator, which leaves the loop, so the
    // error has to be checked here as well.
    if (error)
    {
        throw Core::IOError(error.message() + ": '" + base + "'");
    }
}

std::vector<std::string> List(const std::string& path, std::string_view pattern, SearchOption option, EntryKind kind)
{
    RequireFolder(path);
    const std::string base = Path::GetFullPath(path);
    std::vector<std::string> out;
    std::error_code error;
    if (option == SearchOption::AllDirectories)
    {
        Collect(fs::recursive_directory_iterator(base, error), base, pattern, kind, out);
    }
    else
    {
        Collect(fs::directory_iterator(base, error), base, pattern, kind, out);
    }
    // If the iterator could not be opened it equals the end iterator and Collect adds nothing;
    // this check keeps that from looking like an empty folder.
    if (error)
    {
        throw Core::IOError(error.message() + ": '" + path + "'");
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

bool Directory::Exists(const std::string& path)
{
    struct stat info
    {
    };
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void Directory::Create(const std::string& path)
{
    detail::RequirePath(path, "path");
    std::error_code error;
    fs::create_directories(path, error);
    if (error || !Exists(path))
    {
        throw Core::IOError("Could not create the folder '" + path + "'" +
                            (error ? ": " + error.message() : std::string(": a file is in the way")));
    }
}

void Directory::Delete(const std::string& path, bool recursive)
{
    RequireFolder(path);
    std::error_code error;
    if (recursive)
    {
        fs::remove_all(path, error);
    }
    else
    {
        // Removes only an empty folder; one with content sets the error.
        fs::remove(path, error);
    }
    if (error)
    {
        throw Core::IOError("Could not delete the folder '" + path + "': " + error.message());
    }
}

std::vector<std::string> Directory::GetFiles(const std::string& path, std::string_view pattern, SearchOption option)
{
    return List(path, pattern, option, EntryKind::Files);
}

std::vector<std::string> Directory::GetDirectories(const std::string& path, std::string_view pattern,
                                                   SearchOption option)
{
    return List(path, pattern, option, EntryKind::Directories);
}

bool Directory::MatchesPattern(std::string_view name, std::string_view pattern)
{
    // Greedy matching that remembers only the latest '*'. For "a.txt.txt" and "*.txt" the first
    // ".txt" fits but leaves text over, so the star takes more characters until the last ".txt"
    // fits.
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starN = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n])))
        {
            ++n;
            ++p;
        }
        else if (p < pattern.size() && pattern[p] == '*')
        {
            starP = p++;
            starN = n;
        }
        else if (starP != std::string_view::npos)
        {
            // Goes back to just after the star and lets it cover one more character of the name.
            p = starP + 1;
            n = ++starN;
        }
        else
        {
            return false;
        }
    }
    // Stars left at the end match an empty run.
    while (p < pattern.size() && pattern[p] == '*')
    {
        ++p;
    }
    return p == pattern.size();
}

} // namespace Engine::IO
