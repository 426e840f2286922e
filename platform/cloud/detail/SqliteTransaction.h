/*
 * Declares a guard that ties a transaction to a scope, so an early return or an exception undoes
 * the work.
 */
#pragma once

#include "platform/cloud/detail/SqliteDatabase.h"

namespace Engine::Cloud::detail
{

// BEGIN IMMEDIATE … COMMIT; rolled back unless committed.
class SqliteTransaction
{
  public:
    explicit SqliteTransaction(SqliteDatabase& db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    void Commit();

  private:
    // Held by reference: the database must outlive the transaction.
    SqliteDatabase& _db;
    bool _done = false;
};

} // namespace Engine::Cloud::detail
