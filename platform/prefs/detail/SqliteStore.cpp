#include "platform/prefs/detail/SqliteStore.h"

#include <bit>
#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace Engine::Prefs::detail
{

namespace
{

class Statement
{
  public:
    Statement(sqlite3* db, const char* sql) { _rc = sqlite3_prepare_v2(db, sql, -1, &_statement, nullptr); }
    ~Statement() { sqlite3_finalize(_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int PrepareResult() const { return _rc; }
    sqlite3_stmt* Get() const { return _statement; }

  private:
    sqlite3_stmt* _statement = nullptr;
    int _rc = SQLITE_OK;
};

// The one table the store writes, as SQLite keeps its text in the schema.
constexpr const char* kTableSql = "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";
// Preferences are small; a longer value is damage, and reading it must not take the memory of a whole file.
constexpr int kMaxValueBytes = 16 * 1024 * 1024;
// Reading a file the store wrote takes a few thousand steps per page; a file that needs more than this (tens of
// millions) was not written by the store, and giving up is what keeps a crafted file from hanging the start.
constexpr int kProgressInterval = 1000;
constexpr int kMaxProgressCalls = 20000;

bool IsDamage(int rc)
{
    const int primary = rc & 0xFF;
    // SQLITE_ERROR here means our table has another layout than ours (a foreign or broken schema); TOOBIG a value
    // past the bound; INTERRUPT a read that ran out of its step budget; NOMEM, on a file of a few pages, sizes in
    // its page headers that SQLite could not allocate for.
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_ERROR ||
           primary == SQLITE_TOOBIG || primary == SQLITE_INTERRUPT || primary == SQLITE_NOMEM;
}

int CountProgress(void* calls)
{
    return ++*static_cast<int*>(calls) > kMaxProgressCalls ? 1 : 0;
}

std::string ErrorText(sqlite3* db, int rc)
{
    const char* message = db != nullptr ? sqlite3_errmsg(db) : nullptr;
    return std::string(sqlite3_errstr(rc)) + (message != nullptr ? std::string(" (") + message + ")" : "");
}

bool ReadRow(sqlite3_stmt* row, std::string& key, StoredValue& value)
{
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    key.assign(keyText != nullptr ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
    switch (sqlite3_column_int(row, 1))
    {
    case static_cast<int>(StoredValue::Type::Int):
    {
        const sqlite3_int64 number = sqlite3_column_int64(row, 2);
        if (sqlite3_column_type(row, 2) != SQLITE_INTEGER || number < INT32_MIN || number > INT32_MAX)
        {
            return false;
        }
        value.type = StoredValue::Type::Int;
        value.intValue = static_cast<std::int32_t>(number);
        return true;
    }
    case static_cast<int>(StoredValue::Type::Float):
    {
        // Floats are kept as their IEEE bits, so every value (NaN and infinities too) reads back exactly.
        const sqlite3_int64 bits = sqlite3_column_int64(row, 2);
        if (sqlite3_column_type(row, 2) != SQLITE_INTEGER || bits < 0 || bits > UINT32_MAX)
        {
            return false;
        }
        value.type = StoredValue::Type::Float;
        value.floatValue = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        return true;
    }
    case static_cast<int>(StoredValue::Type::String):
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
        value.type = StoredValue::Type::String;
        value.text.assign(text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(row, 2)));
        return true;
    }
    default:
        return false;
    }
}

} // namespace

SqliteStore::~SqliteStore()
{
    Close();
}

void SqliteStore::Close()
{
    if (_db != nullptr)
    {
        sqlite3_close_v2(_db);
        _db = nullptr;
    }
}

bool SqliteStore::Execute(const char* sql, std::string& error)
{
    const int rc = sqlite3_exec(_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
    {
        error = ErrorText(_db, rc);
        return false;
    }
    return true;
}

SqliteStore::OpenStatus SqliteStore::Open(const std::string& path, ValueMap& values, std::string& error)
{
    Close();
    values.clear();
    const int rc = sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
    {
        error = ErrorText(_db, rc);
        const bool damaged = (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB;
        Close();
        return damaged ? OpenStatus::Damaged : OpenStatus::Failed;
    }
    sqlite3_busy_timeout(_db, 2000);
    // The file may come from anywhere: no writes to the schema through SQL, no functions run from it.
    sqlite3_db_config(_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_limit(_db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    int progressCalls = 0;
    sqlite3_progress_handler(_db, kProgressInterval, CountProgress, &progressCalls);
    OpenStatus status = Load(values, error);
    sqlite3_progress_handler(_db, 0, nullptr, nullptr);
    if (status != OpenStatus::Ok && progressCalls > kMaxProgressCalls)
    {
        error = "reading it takes too long: " + error;
        status = OpenStatus::Damaged;
    }
    if (status != OpenStatus::Ok)
    {
        Close();
        values.clear();
    }
    return status;
}

SqliteStore::OpenStatus SqliteStore::Load(ValueMap& values, std::string& error)
{
    {
        // The full check, not the quick one: a key index that disagrees with its table reads well and then fails
        // every save. The store is a few pages, so the cost is nothing at start.
        Statement check(_db, "PRAGMA integrity_check(1)");
        int rc = check.PrepareResult();
        if (rc == SQLITE_OK)
        {
            rc = sqlite3_step(check.Get());
        }
        if (rc != SQLITE_ROW)
        {
            error = ErrorText(_db, rc);
            return IsDamage(rc) ? OpenStatus::Damaged : OpenStatus::Failed;
        }
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.Get(), 0));
        if (verdict == nullptr || std::string(verdict) != "ok")
        {
            error = std::string("integrity check failed: ") + (verdict != nullptr ? verdict : "");
            return OpenStatus::Damaged;
        }
    }
    {
        // Exactly the store's own table and its key index, or nothing yet: a view, trigger, check or any other
        // object in its place would change what reading and saving do.
        Statement schema(_db, "SELECT type, name, tbl_name, sql FROM sqlite_master");
        int rc = schema.PrepareResult();
        int objects = 0;
        bool foreign = false;
        while (rc == SQLITE_OK || rc == SQLITE_ROW)
        {
            if ((rc = sqlite3_step(schema.Get())) != SQLITE_ROW)
                break;
            ++objects;
            auto text = [&](int column)
            {
                const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(schema.Get(), column));
                return value != nullptr ? std::string(value) : std::string();
            };
            const bool isTable = text(0) == "table" && text(1) == "prefs" && text(2) == "prefs" && text(3) == kTableSql;
            const bool isKeyIndex = text(0) == "index" && text(1) == "sqlite_autoindex_prefs_1" && text(2) == "prefs" &&
                                    sqlite3_column_type(schema.Get(), 3) == SQLITE_NULL;
            if (!isTable && !isKeyIndex)
            {
                foreign = true;
                error = "foreign schema object " + text(0) + " '" + text(1) + "'";
                break;
            }
        }
        if (!foreign && rc != SQLITE_DONE)
        {
            error = ErrorText(_db, rc);
            return IsDamage(rc) ? OpenStatus::Damaged : OpenStatus::Failed;
        }
        if (foreign || (objects != 0 && objects != 2))
        {
            if (!foreign)
                error = "the preferences table is incomplete";
            return OpenStatus::Damaged;
        }
    }
    std::string execError;
    if (!Execute("PRAGMA synchronous=FULL", execError) ||
        !Execute("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
                 execError))
    {
        error = execError;
        const int rc = sqlite3_errcode(_db);
        return IsDamage(rc) ? OpenStatus::Damaged : OpenStatus::Failed;
    }
    Statement select(_db, "SELECT key, type, value FROM prefs");
    int rc = select.PrepareResult();
    if (rc != SQLITE_OK)
    {
        error = ErrorText(_db, rc);
        return IsDamage(rc) ? OpenStatus::Damaged : OpenStatus::Failed;
    }
    while ((rc = sqlite3_step(select.Get())) == SQLITE_ROW)
    {
        std::string key;
        StoredValue value;
        if (ReadRow(select.Get(), key, value))
        {
            values[std::move(key)] = std::move(value);
        }
    }
    if (rc != SQLITE_DONE)
    {
        error = ErrorText(_db, rc);
        return IsDamage(rc) ? OpenStatus::Damaged : OpenStatus::Failed;
    }
    // A header that forbids writing reads well and then fails every save, run after run: that is the file's
    // damage. A file the file system will not let us write may be fine, and is only reported.
    if (sqlite3_db_readonly(_db, "main") == 1)
    {
        const char* file = sqlite3_db_filename(_db, "main");
        const bool writableFile = file != nullptr && *file != '\0' && ::access(file, W_OK) == 0;
        error = writableFile ? "its header forbids writing" : "the file is read-only";
        return writableFile ? OpenStatus::Damaged : OpenStatus::Failed;
    }
    std::string probeError;
    if (!Execute("BEGIN IMMEDIATE", probeError))
    {
        error = "it cannot be written: " + probeError;
        return IsDamage(sqlite3_errcode(_db)) ? OpenStatus::Damaged : OpenStatus::Failed;
    }
    Execute("ROLLBACK", probeError);
    return OpenStatus::Ok;
}

bool SqliteStore::Commit(bool clearAll, const std::vector<std::string>& deleted,
                         const std::vector<std::pair<std::string, StoredValue>>& written, std::string& error)
{
    if (_db == nullptr)
    {
        error = "the preferences database is not open";
        return false;
    }
    // SQLite refuses a longer text at binding and would keep the previous row's value in its place, so such a
    // write is refused whole, before anything changes.
    auto tooLong = [](const std::string& text) { return text.size() > static_cast<std::size_t>(kMaxValueBytes); };
    for (const auto& [key, value] : written)
    {
        if (tooLong(key) || (value.type == StoredValue::Type::String && tooLong(value.text)))
        {
            error = "a key or value is longer than " + std::to_string(kMaxValueBytes) + " bytes";
            return false;
        }
    }
    for (const auto& key : deleted)
    {
        if (tooLong(key))
        {
            error = "a key is longer than " + std::to_string(kMaxValueBytes) + " bytes";
            return false;
        }
    }
    if (!Execute("BEGIN IMMEDIATE", error))
    {
        return false;
    }
    auto fail = [&](int rc)
    {
        error = ErrorText(_db, rc);
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    if (clearAll)
    {
        const int rc = sqlite3_exec(_db, "DELETE FROM prefs", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
        {
            return fail(rc);
        }
    }
    {
        Statement remove(_db, "DELETE FROM prefs WHERE key = ?1");
        if (remove.PrepareResult() != SQLITE_OK)
        {
            return fail(remove.PrepareResult());
        }
        for (const auto& key : deleted)
        {
            sqlite3_reset(remove.Get());
            sqlite3_bind_text(remove.Get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(remove.Get());
            if (rc != SQLITE_DONE)
            {
                return fail(rc);
            }
        }
    }
    {
        Statement upsert(_db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)");
        if (upsert.PrepareResult() != SQLITE_OK)
        {
            return fail(upsert.PrepareResult());
        }
        for (const auto& [key, value] : written)
        {
            sqlite3_stmt* s = upsert.Get();
            sqlite3_reset(s);
            sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(s, 2, static_cast<int>(value.type));
            switch (value.type)
            {
            case StoredValue::Type::Int:
                sqlite3_bind_int(s, 3, value.intValue);
                break;
            case StoredValue::Type::Float:
                sqlite3_bind_int64(s, 3, static_cast<sqlite3_int64>(std::bit_cast<std::uint32_t>(value.floatValue)));
                break;
            case StoredValue::Type::String:
                sqlite3_bind_text(s, 3, value.text.data(), static_cast<int>(value.text.size()), SQLITE_TRANSIENT);
                break;
            }
            const int rc = sqlite3_step(s);
            if (rc != SQLITE_DONE)
            {
                return fail(rc);
            }
        }
    }
    const int rc = sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
    {
        return fail(rc);
    }
    return true;
}

} // namespace Engine::Prefs::detail
