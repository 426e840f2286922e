/*
 * Resolves the game's data, shipped and cache folders from overrides, environment variables and
 * the user's home folder. The two overrides are process-wide strings behind one mutex, and an
 * empty string means none is set. Lookups read them afresh, so a change shows at the next call,
 * while paths already returned stay as they were.
 */
#include "platform/io/Paths.h"

#include "platform/io/Path.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace Engine::IO
{

namespace
{

constexpr const char* kGameFolder = "quillmere";

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

std::string& PersistentOverride()
{
    static std::string value;
    return value;
}

std::string& ShippedOverride()
{
    static std::string value;
    return value;
}

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
    {
        return entry->pw_dir;
    }
    return "/tmp";
}

// XDG base folders must be absolute; a relative value is ignored as the XDG rules say.
std::string XdgFolder(const char* variable, const char* fallbackUnderHome)
{
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/')
    {
        return value;
    }
    return Path::Combine(HomeFolder(), fallbackUnderHome);
}

// Creates missing parents too. A failure is dropped and the path returned anyway, so it surfaces
// when the folder is used. The result refers to the argument, so callers passing a temporary must
// copy it in the same expression.
const std::string& Ensured(const std::string& dir)
{
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

// Returns a copy so that the lock is released before any folder is created.
std::string PersistentOverrideCopy()
{
    std::lock_guard guard(Lock());
    return PersistentOverride();
}

} // namespace

std::string Paths::PersistentData()
{
    std::string dir = PersistentOverrideCopy();
    if (dir.empty())
    {
        dir = Path::Combine(XdgFolder("XDG_DATA_HOME", ".local/share"), kGameFolder);
    }
    return Ensured(dir);
}

std::string Paths::ShippedFiles()
{
    {
        std::lock_guard guard(Lock());
        if (!ShippedOverride().empty())
        {
            return ShippedOverride();
        }
    }
    return Path::GetFullPath(QLX_STREAMING_ASSETS_DIR);
}

std::string Paths::AppData()
{
    return Ensured(Path::Combine(PersistentData(), "app-data"));
}

std::string Paths::TemporaryCache()
{
    // Reads the override itself instead of calling PersistentData(), because only an override
    // moves the cache beside the data: "/t" gives "/t/cache".
    const std::string dataOverride = PersistentOverrideCopy();
    if (!dataOverride.empty())
    {
        return Ensured(Path::Combine(dataOverride, "cache"));
    }
    return Ensured(Path::Combine(XdgFolder("XDG_CACHE_HOME", ".cache"), kGameFolder));
}

void Paths::SetPersistentDataOverride(std::string dir)
{
    std::lock_guard guard(Lock());
    // Made absolute now, so a later change of working folder does not move the data.
    PersistentOverride() = dir.empty() ? std::string() : Path::GetFullPath(dir);
}

void Paths::SetShippedFilesOverride(std::string pathOrUri)
{
    std::lock_guard guard(Lock());
    // Stored as given, since GetFullPath would put the working folder before a URI and fold its
    // double slashes.
    ShippedOverride() = std::move(pathOrUri);
}

void Paths::ResetOverrides()
{
    std::lock_guard guard(Lock());
    PersistentOverride().clear();
    ShippedOverride().clear();
}

} // namespace Engine::IO
