/*
 * Stores each save key as one JSON file on the device and hands back only blobs that pass
 * validation. A call for one key checks the key, turns it into a path, then takes the one lock for
 * its disk work; the private helpers take no lock themselves, because the mutex is not recursive.
 * Load turns trouble into null, while a failed write is logged and thrown. A damaged file stays in
 * place until SetAside moves it or Save replaces it. Construction creates the folder first, then
 * clears temporaries whose writer process is gone.
 */
#include "framework/services/save/JsonLocalSaveProvider.h"

#include "framework/core/CoreUtils.h"
#include "framework/services/save/SaveBlobFactory.h"
#include "framework/services/save/SaveBlobSerializer.h"
#include "platform/core/Errors.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <unistd.h>

namespace DIVovoziDozo::Services::Save
{

namespace
{

constexpr const char* kSaveFolder = "DIVovoziDozo/Saves";

// Called before the lock and outside the try blocks, so a bad key reaches the caller as an
// argument error and is not logged as a disk failure.
void RequireKey(const std::string& key)
{
    if (key.empty())
        throw Engine::Core::ArgumentError("key", "The save key is empty.");
    // A NUL would cut the file name short and name another file.
    if (key.find('\0') != std::string::npos)
        throw Engine::Core::ArgumentError("key", "The save key holds a NUL character.");
}

std::string FullTextOf(std::exception_ptr error)
{
    // Rethrowing lets the handlers choose the text by type; the last one covers thrown values that
    // are no exception class.
    try
    {
        std::rethrow_exception(Engine::Core::ToEngineError(error));
    }
    catch (const Engine::Core::Error& e)
    {
        return e.FullText();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    catch (...)
    {
        return "unknown error";
    }
}

// Write failures leave as an IOError kind, so callers catch one family whatever the file layer raised.
[[noreturn]] void RethrowAsIOError(const std::string& key, std::exception_ptr error)
{
    try
    {
        // An error that is already an IOError keeps its more specific type through the bare
        // rethrow; anything else is wrapped, with the original as its inner error.
        std::rethrow_exception(error);
    }
    catch (const Engine::Core::IOError&)
    {
        throw;
    }
    catch (...)
    {
        throw Engine::Core::IOError(Engine::Core::Format("Failed to save '{0}'.", key), error);
    }
}

bool AllDigits(std::string_view text)
{
    // all_of is true for an empty range. Without the first test, ".a.json.tmp--1" would send an
    // empty string to stol, which throws.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process id of a temporary an atomic write leaves beside a save while it writes
// (".<name>.json.tmp-<pid>-<n>"), or 0 when the name is anything else.
long TemporaryWriterOf(std::string_view name)
{
    if (name.size() < 2 || name[0] != '.')
        return 0;
    // The last marker counts, since the save name may hold the same text. A position below 2 would
    // mean no name between the leading dot and ".json".
    const std::size_t marker = name.rfind(".json.tmp-");
    if (marker == std::string_view::npos || marker < 2)
        return 0;
    const std::string_view tail = name.substr(marker + 10);
    const std::size_t dash = tail.find('-');
    // For ".a.json.tmp-123-4" the marker is at 2, the tail is "123-4" and the dash at 3, giving
    // 123. The limit of nine digits keeps the number within a 32-bit long.
    if (dash == std::string_view::npos || !AllDigits(tail.substr(0, dash)) || !AllDigits(tail.substr(dash + 1)) ||
        dash > 9)
        return 0;
    return std::stol(std::string(tail.substr(0, dash)));
}

bool ProcessIsGone(long pid)
{
    // Zero means the name was no temporary; besides, kill takes zero and negative numbers as
    // process groups, not as one process.
    if (pid <= 0 || pid == static_cast<long>(::getpid()))
        return false;
    // Signal 0 delivers nothing and only tests for the process. Failures other than ESRCH, such as
    // EPERM for another user's process, count as still running, so the file is kept.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

JsonLocalSaveProvider::JsonLocalSaveProvider()
    : _saveFolder(Engine::IO::Path::Combine(Engine::IO::Paths::PersistentData(), kSaveFolder))
{
    Engine::IO::Directory::Create(_saveFolder);
    // The sweep catches its own errors, so leftovers that cannot be cleared do not stop
    // construction.
    SweepStaleTemporaries();
}

int JsonLocalSaveProvider::SweepStaleTemporaries()
{
    std::lock_guard lock(_lock);
    int removed = 0;
    try
    {
        for (const std::string& path : Engine::IO::Directory::GetFiles(_saveFolder, ".*"))
        {
            // Only what a writer that no longer runs left half-written: a live writer (another instance of the
            // game, this process) still renames its temporary into place.
            if (!ProcessIsGone(TemporaryWriterOf(Engine::IO::Path::GetFileName(path))))
                continue;
            // A file that cannot be removed is left out of the count and stays for a later sweep.
            if (::unlink(path.c_str()) == 0)
                ++removed;
        }
    }
    catch (...)
    {
        Engine::Core::Log::Warning(Engine::Core::Format("[DIVovoziDozo] Could not sweep the save folder: {0}",
                                                        FullTextOf(std::current_exception())));
    }
    if (removed > 0)
        Engine::Core::Log::Info(Engine::Core::Format(
            "[DIVovoziDozo] Removed {0} unfinished temporary save file(s) of an interrupted run.", removed));
    return removed;
}

SaveBlobPtr JsonLocalSaveProvider::ReadValid(const std::string& path)
{
    // The caller must hold _lock. Read and parse errors pass through because each caller treats
    // them differently: Load logs them, IsDamaged reports damage, LoadAllWithPrefix skips the
    // file.
    SaveBlobPtr blob = SaveBlobSerializer::FromJson(Engine::IO::File::ReadAllText(path));
    if (blob && !SaveBlobFactory::Validate(blob))
        return nullptr;
    return blob;
}

bool JsonLocalSaveProvider::IsDamaged(const std::string& key)
{
    RequireKey(key);
    const std::string path = PathFor(key);
    std::lock_guard lock(_lock);
    // A missing file is absent, not damaged; this tells apart two cases that Load both answers
    // with null.
    if (!Engine::IO::File::Exists(path))
        return false;
    try
    {
        return ReadValid(path) == nullptr;
    }
    catch (...)
    {
        return true;
    }
}

std::string JsonLocalSaveProvider::SetAside(const std::string& key)
{
    RequireKey(key);
    const std::string path = PathFor(key);
    std::lock_guard lock(_lock);
    // Only existence is tested here, not damage: whatever is stored under the key gets moved.
    if (!Engine::IO::File::Exists(path))
        return {};
    const std::string stem = path + ".damaged-" + std::to_string(CoreUtils::CurrentUnixTimeSeconds());
    std::string aside = stem;
    // rename replaces an existing target, so a free name is sought first: if "a.json.damaged-100"
    // is taken, the next try is "a.json.damaged-100-2".
    for (int n = 2; Engine::IO::File::Exists(aside); ++n)
        aside = stem + "-" + std::to_string(n);
    // The new name no longer ends in ".json", so neither PathFor nor the filter in
    // LoadAllWithPrefix leads back to it.
    if (std::rename(path.c_str(), aside.c_str()) != 0)
    {
        Engine::Core::Log::Error(Engine::Core::Format("[DIVovoziDozo] Could not set the damaged save '{0}' aside: {1}",
                                                      key, std::string(std::strerror(errno))));
        return {};
    }
    Engine::Core::Log::Error(
        Engine::Core::Format("[DIVovoziDozo] The save '{0}' is damaged; kept aside as '{1}'.", key, aside));
    return aside;
}

std::vector<std::pair<std::string, SaveBlobPtr>> JsonLocalSaveProvider::LoadAllWithPrefix(const std::string& keyPrefix)
{
    std::string prefix = keyPrefix;
    // File names hold "_" for "/", so the prefix must be changed the same way to match them.
    std::replace(prefix.begin(), prefix.end(), '/', '_');
    std::vector<std::pair<std::string, SaveBlobPtr>> found;
    std::lock_guard lock(_lock);
    std::vector<std::string> files;
    try
    {
        files = Engine::IO::Directory::GetFiles(_saveFolder, "*.json");
    }
    catch (...)
    {
        return found;
    }
    for (const std::string& path : files)
    {
        // With the prefix "slot_", "slot_1.json" has 11 characters, more than 5 + 5, and gives
        // "slot_1"; "slot_.json" has only 10 and is skipped, as nothing follows the prefix.
        const std::string name = Engine::IO::Path::GetFileName(path);
        // Exact prefix (the pattern ignores case) and the exact extension.
        if (name.size() <= prefix.size() + 5 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 5, 5, ".json") != 0)
            continue;
        try
        {
            if (SaveBlobPtr blob = ReadValid(path))
                found.emplace_back(name.substr(0, name.size() - 5), std::move(blob));
        }
        catch (...)
        {
            // A file that does not read is skipped: the caller gathers what still reads.
        }
    }
    return found;
}

std::string JsonLocalSaveProvider::PathFor(const std::string& key) const
{
    // Every "/" becomes "_", so no key can reach outside the save folder.
    std::string name = key;
    std::replace(name.begin(), name.end(), '/', '_');
    return Engine::IO::Path::Combine(_saveFolder, name + ".json");
}

SaveBlobPtr JsonLocalSaveProvider::Load(const std::string& key)
{
    RequireKey(key);
    const std::string path = PathFor(key);
    std::lock_guard lock(_lock);
    try
    {
        // Tested first so that a key with no save yet gives null without an error in the log.
        if (!Engine::IO::File::Exists(path))
            return nullptr;
        return ReadValid(path);
    }
    catch (...)
    {
        Engine::Core::Log::Error(Engine::Core::Format("[DIVovoziDozo] Failed to load save '{0}': {1}", key,
                                                      FullTextOf(std::current_exception())));
        return nullptr;
    }
}

void JsonLocalSaveProvider::Save(const std::string& key, const SaveBlobPtr& blob)
{
    RequireKey(key);
    if (!blob)
        throw Engine::Core::ArgumentNullError("blob");
    const std::string path = PathFor(key);
    // Done before the lock, so other threads wait only for the disk write. An error here lies
    // outside the try block and reaches the caller unwrapped.
    const std::string json = SaveBlobSerializer::ToJson(blob);
    std::lock_guard lock(_lock);
    try
    {
        Engine::IO::File::WriteAllTextAtomic(path, json, true);
    }
    catch (...)
    {
        const std::exception_ptr error = Engine::Core::ToEngineError(std::current_exception());
        Engine::Core::Log::Error(
            Engine::Core::Format("[DIVovoziDozo] Failed to save '{0}': {1}", key, FullTextOf(error)));
        // The caller must learn that nothing was stored: a save that only logs lets every layer above carry on as
        // if the progress were on disk.
        RethrowAsIOError(key, error);
    }
}

} // namespace DIVovoziDozo::Services::Save
