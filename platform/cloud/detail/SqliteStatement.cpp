/*
 * Runs one prepared statement from compilation to cleanup. The constructor compiles the SQL, Bind
 * fills parameters and returns the statement for chaining, Step or Run executes it, and Int and
 * Text read the current row. The database must outlive the statement, which keeps its raw handle.
 */
#include "platform/cloud/detail/SqliteStatement.h"

#include "platform/core/Errors.h"

#include <sqlite3.h>

namespace Engine::Cloud::detail
{
namespace
{

[[noreturn]] void Fail(sqlite3* db, const char* what)
{
    throw Core::IOError(std::string("[Cloud] Database ") + what + " failed: " + (db ? sqlite3_errmsg(db) : "closed"));
}

} // namespace

SqliteStatement::SqliteStatement(const SqliteDatabase& db, const char* sql) : _db(db.Handle())
{
    if (sqlite3_prepare_v2(_db, sql, -1, &_stmt, nullptr) != SQLITE_OK)
        Fail(_db, "prepare");
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(_stmt);
}

SqliteStatement& SqliteStatement::Bind(int index, const std::string& text)
{
    // Parameter indexes start at 1. SQLITE_TRANSIENT makes SQLite copy the text, so the caller's
    // string may go away before Step.
    if (sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        Fail(_db, "bind");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, int64_t value)
{
    if (sqlite3_bind_int64(_stmt, index, value) != SQLITE_OK)
        Fail(_db, "bind");
    return *this;
}

bool SqliteStatement::Step()
{
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        Fail(_db, "step");
    return false;
}

void SqliteStatement::Run()
{
    while (Step())
    {
    }
}

int64_t SqliteStatement::Int(int column) const
{
    return sqlite3_column_int64(_stmt, column);
}

std::string SqliteStatement::Text(int column) const
{
    const auto* text = sqlite3_column_text(_stmt, column);
    // A NULL column becomes an empty string. The length is asked for after the conversion to text,
    // so embedded zero bytes survive.
    if (!text)
        return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(_stmt, column)));
}

} // namespace Engine::Cloud::detail
