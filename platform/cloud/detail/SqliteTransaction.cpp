/*
 * Ties a write transaction to an object's lifetime.
 */
#include "platform/cloud/detail/SqliteTransaction.h"

#include <sqlite3.h>

namespace Engine::Cloud::detail
{

SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : _db(db)
{
    _db.Execute("BEGIN IMMEDIATE;");
}

SqliteTransaction::~SqliteTransaction()
{
    // Calls sqlite3_exec directly because Execute can throw, which a destructor must not.
    if (!_done)
        sqlite3_exec(_db.Handle(), "ROLLBACK;", nullptr, nullptr, nullptr);
}

void SqliteTransaction::Commit()
{
    _db.Execute("COMMIT;");
    // Stays false if COMMIT throws, so the destructor still rolls back.
    _done = true;
}

} // namespace Engine::Cloud::detail
