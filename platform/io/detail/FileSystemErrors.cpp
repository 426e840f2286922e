/*
 * Turns errno values into the engine's exception kinds, rejects empty paths and builds names for
 * temporary files that sit next to their target.
 */
#include "platform/io/detail/FileSystemErrors.h"

#include "platform/core/Errors.h"
#include "platform/io/Path.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine::IO::detail
{

namespace
{

bool ParentFolderExists(const std::string& path)
{
    std::string parent = Path::GetDirectoryName(path);
    if (parent.empty())
    {
        // A bare file name has no folder part, and stat on an empty string fails, so the current
        // folder is tested instead.
        parent = ".";
    }
    struct stat info
    {
    };
    return ::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::string ErrnoText(int err)
{
    char buffer[256] = {};
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* text = strerror_r(err, buffer, sizeof buffer);
    return text != nullptr ? std::string(text) : std::string("error ") + std::to_string(err);
}

void ThrowForErrno(int err, const std::string& path)
{
    switch (err)
    {
    case ENOENT:
        // ENOENT does not tell which part is missing, so the parent decides: for 'a/b.txt' without
        // a folder 'a' the directory error is thrown, otherwise the file error.
        if (!ParentFolderExists(path))
        {
            throw Core::DirectoryNotFoundError("Could not find a part of the path '" + path + "'.");
        }
        throw Core::FileNotFoundError("Could not find file '" + path + "'.");
    case ENOTDIR:
        // Some component used as a folder exists but is not one.
        throw Core::DirectoryNotFoundError("Could not find a part of the path '" + path + "'.");
    case EACCES:
    case EPERM:
    case EROFS:
        throw Core::IOError("Access to the path '" + path + "' is denied.");
    default:
        throw Core::IOError(ErrnoText(err) + ": '" + path + "'");
    }
}

std::string TempPathBeside(const std::string& path)
{
    static std::atomic<unsigned long> counter{0};
    const std::string dir = Path::GetDirectoryName(path);
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about a concatenation that starts with ".".
    std::string name(1, '.');
    name += Path::GetFileName(path);
    name += ".tmp-";
    name += std::to_string(::getpid());
    name += '-';
    // The process id separates processes and the atomic counter separates calls from several
    // threads: the first call for 'out/a.zip' in process 42 gives 'out/.a.zip.tmp-42-1'. This
    // builds the name but creates no file.
    name += std::to_string(counter.fetch_add(1) + 1);
    return dir.empty() ? name : Path::Combine(dir, name);
}

void RequirePath(const std::string& path, const char* paramName)
{
    if (path.empty())
    {
        throw Core::ArgumentError(paramName, "The path is empty.");
    }
}

} // namespace Engine::IO::detail
