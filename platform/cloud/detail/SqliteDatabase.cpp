/*
 * Opens a SQLite connection, creating the file if needed, runs SQL that returns no rows, and
 * closes the connection on destruction.
 */
#include "platform/cloud/detail/SqliteDatabase.h"

#include "platform/core/Errors.h"

#include <sqlite3.h>

namespace Engine::Cloud::detail
{

SqliteDatabase::SqliteDatabase(const std::string& path)
{
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &_db, flags, nullptr) != SQLITE_OK)
    {
        // SQLite usually supplies a handle even when opening fails. The message is copied before
        // the handle closes, and the close happens here because a throwing constructor skips the
        // destructor.
        const std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        _db = nullptr;
        throw Core::IOError("[Cloud] Could not open the cloud database '" + path + "': " + message);
    }
    sqlite3_busy_timeout(_db, 2000);
}

SqliteDatabase::~SqliteDatabase()
{
    sqlite3_close(_db);
}

void SqliteDatabase::Execute(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK)
    {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw Core::IOError("[Cloud] Database statement failed: " + message);
    }
}

} // namespace Engine::Cloud::detail
