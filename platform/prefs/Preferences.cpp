/*
 * Serves typed reads and writes from an in-memory map and records which keys changed, so that a
 * save sends only the differences to SQLite. One static store holds the map, the change sets and
 * the database, and its mutex guards them all. The first read, write, delete or save opens the
 * default file unless Open chose another. If no database can be opened, the map still works for
 * this run and each attempt to save changes logs an error.
 */
#include "platform/prefs/Preferences.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/io/Directory.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"
#include "platform/prefs/detail/SqliteStore.h"

#include <mutex>
#include <set>
#include <sys/stat.h>

namespace Engine::Prefs
{

namespace
{

using detail::StoredValue;

// Outside the lock a key is in at most one of `written` and `deleted`; a written key is also in
// `values`, a deleted one is not. Put and DeleteKey move keys between the sets to keep this true.
struct Store
{
    std::mutex lock;
    bool opened = false;
    std::string path;
    detail::SqliteStore database;
    detail::ValueMap values;
    // Changes since the last successful Save.
    std::set<std::string, std::less<>> written;
    std::set<std::string, std::less<>> deleted;
    // Set when the table must be emptied first; the two sets then hold only what changed after
    // that.
    bool clearAll = false;
};

Store& TheStore()
{
    static Store store;
    return store;
}

bool PathExists(const std::string& path)
{
    struct stat info
    {
    };
    // lstat does not follow links, so a dangling link also counts as a taken name.
    return ::lstat(path.c_str(), &info) == 0;
}

// Renames the damaged file (and any journal SQLite left beside it, which must never be applied to the new file)
// to "<path>.corrupt-<unix time>", with a counter when that name is taken. Returns the new name or "".
std::string MoveAside(const std::string& path)
{
    const std::string base = path + ".corrupt-" + std::to_string(Core::Clock::UnixSeconds());
    std::string aside = base;
    // With base "p.corrupt-100" taken, the next tries are "p.corrupt-100-2" and "p.corrupt-100-3".
    for (int n = 2; PathExists(aside); ++n)
    {
        aside = base + "-" + std::to_string(n);
    }
    if (std::rename(path.c_str(), aside.c_str()) != 0)
    {
        return {};
    }
    // The suffix goes after the new name, as in "p.corrupt-100-wal", so SQLite still finds the
    // side files next to the moved database.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
    {
        if (PathExists(path + suffix))
        {
            std::rename((path + suffix).c_str(), (aside + suffix).c_str());
        }
    }
    return aside;
}

// The caller must hold the lock. Pending changes are dropped here, which is why Open saves first.
void OpenAt(Store& store, const std::string& path)
{
    store.database.Close();
    store.values.clear();
    store.written.clear();
    store.deleted.clear();
    store.clearAll = false;
    store.path = path;
    // Set before the outcome is known, so a failed open is not tried again on every access.
    store.opened = true;

    const std::string folder = IO::Path::GetDirectoryName(path);
    try
    {
        if (!folder.empty())
        {
            IO::Directory::Create(folder);
        }
    }
    catch (const std::exception& error)
    {
        // Not fatal: the open below decides whether the path is usable and reports its own error.
        Core::Log::Error(std::string("[Preferences] Could not create the folder for '") + path + "': " + error.what());
    }

    std::string error;
    auto status = store.database.Open(path, store.values, error);
    if (status == detail::SqliteStore::OpenStatus::Damaged)
    {
        const std::string aside = MoveAside(path);
        if (aside.empty())
        {
            Core::Log::Error("[Preferences] The preferences database '" + path + "' is damaged (" + error +
                             ") and could not be moved aside; preferences will not be saved this run.");
            // The failed open left the database closed and the map empty, so the run goes on from
            // memory.
            return;
        }
        Core::Log::Error("[Preferences] The preferences database '" + path + "' is damaged (" + error +
                         "); it was moved to '" + aside + "' and a new empty one was created.");
        // The old name is free now, so this creates a fresh file; its result passes the same check
        // below as a first open.
        status = store.database.Open(path, store.values, error);
    }
    if (status != detail::SqliteStore::OpenStatus::Ok)
    {
        Core::Log::Error("[Preferences] Could not open the preferences database '" + path + "': " + error +
                         "; preferences will not be saved this run.");
    }
}

// The caller must already hold the lock, as the mutex is not recursive. Call it before touching
// the map or the sets, because a first open clears them.
Store& Opened()
{
    Store& store = TheStore();
    if (!store.opened)
    {
        OpenAt(store, Preferences::DefaultPath());
    }
    return store;
}

void Put(std::string_view key, StoredValue value)
{
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    Opened();
    std::string name(key);
    // A key deleted and then set again is just a write, since the upsert replaces any old row.
    store.deleted.erase(name);
    store.written.insert(name);
    // The name is moved only here, after both sets have used it.
    store.values[std::move(name)] = std::move(value);
}

// The pointer refers into the map and is good only while the lock is held and the entry stays. The
// map's transparent comparison allows the lookup without building a string.
const StoredValue* Find(Store& store, std::string_view key)
{
    const auto it = store.values.find(key);
    return it == store.values.end() ? nullptr : &it->second;
}

void SaveLocked(Store& store)
{
    // A clear counts as a change even when both sets are empty.
    if (!store.clearAll && store.written.empty() && store.deleted.empty())
    {
        return;
    }
    std::vector<std::string> deleted(store.deleted.begin(), store.deleted.end());
    std::vector<std::pair<std::string, StoredValue>> written;
    written.reserve(store.written.size());
    for (const auto& key : store.written)
    {
        if (const StoredValue* value = Find(store, key))
        {
            written.emplace_back(key, *value);
        }
    }
    std::string error;
    // The commit clears, deletes, then writes. After SetInt("a", 1), DeleteAll and SetInt("b", 2),
    // the clear flag is set, `deleted` is empty and `written` holds only "b", so the table ends
    // with that one row.
    if (!store.database.Commit(store.clearAll, deleted, written, error))
    {
        Core::Log::Error("[Preferences] Saving the preferences to '" + store.path + "' failed: " + error);
        // The sets stay as they are, so the next save sends the same changes again along with
        // newer ones.
        return;
    }
    store.written.clear();
    store.deleted.clear();
    store.clearAll = false;
}

} // namespace

std::int32_t Preferences::GetInt(std::string_view key, std::int32_t defaultValue)
{
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    const StoredValue* value = Find(Opened(), key);
    return value != nullptr && value->type == StoredValue::Type::Int ? value->intValue : defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue)
{
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    const StoredValue* value = Find(Opened(), key);
    return value != nullptr && value->type == StoredValue::Type::Float ? value->floatValue : defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue)
{
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    const StoredValue* value = Find(Opened(), key);
    // The text is copied into the result before the guard releases the lock, so a later write
    // cannot affect it.
    return value != nullptr && value->type == StoredValue::Type::String ? value->text : std::string(defaultValue);
}

// The setters build the value without the lock and leave locking to Put.
void Preferences::SetInt(std::string_view key, std::int32_t value)
{
    StoredValue stored;
    stored.type = StoredValue::Type::Int;
    stored.intValue = value;
    Put(key, std::move(stored));
}

void Preferences::SetFloat(std::string_view key, float value)
{
    StoredValue stored;
    stored.type = StoredValue::Type::Float;
    stored.floatValue = value;
    Put(key, std::move(stored));
}

void Preferences::SetString(std::string_view key, std::string_view value)
{
    StoredValue stored;
    stored.type = StoredValue::Type::String;
    stored.text = std::string(value);
    Put(key, std::move(stored));
}

bool Preferences::HasKey(std::string_view key)
{
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    return Find(Opened(), key) != nullptr;
}

void Preferences::DeleteKey(std::string_view key)
{
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    Opened();
    const auto it = store.values.find(key);
    if (it == store.values.end())
    {
        // An unknown key records nothing, so deleting it does not cause a later save to write.
        return;
    }
    store.written.erase(it->first);
    store.deleted.insert(it->first);
    // Must come last, because both lines above read the key through this iterator.
    store.values.erase(it);
}

void Preferences::DeleteAll()
{
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    Opened();
    store.values.clear();
    // Earlier changes no longer matter once the whole table is to be emptied; writes made after
    // this are collected anew.
    store.written.clear();
    store.deleted.clear();
    store.clearAll = true;
}

void Preferences::Save()
{
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    SaveLocked(Opened());
}

void Preferences::Open(const std::string& path)
{
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    // Before the first use there is nothing to save, and calling Opened() here would needlessly
    // open the default file.
    if (store.opened)
    {
        SaveLocked(store);
    }
    OpenAt(store, path);
}

std::string Preferences::DefaultPath()
{
    return IO::Path::Combine(IO::Paths::PersistentData(), "prefs.sqlite");
}

std::string Preferences::CurrentPath()
{
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    // Asking for the path does not open the store. After a failed open it still names the file
    // that was tried.
    return store.opened ? store.path : std::string();
}

void Preferences::ResetForTests()
{
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    store.database.Close();
    store.values.clear();
    store.written.clear();
    store.deleted.clear();
    store.clearAll = false;
    store.path.clear();
    // Makes the next access run OpenAt again; the file on disk is left alone.
    store.opened = false;
}

} // namespace Engine::Prefs
