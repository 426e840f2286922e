#pragma once

#include "platform/cloud/detail/SqliteDatabase.h"

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine::Cloud::detail
{

// One prepared statement; values are always bound, never written into the SQL text.
class SqliteStatement
{
  public:
    SqliteStatement(const SqliteDatabase& db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& Bind(int index, const std::string& text);
    SqliteStatement& Bind(int index, int64_t value);
    // True while a row is available.
    bool Step();
    void Run();
    int64_t Int(int column) const;
    std::string Text(int column) const;

  private:
    sqlite3* _db;
    sqlite3_stmt* _stmt = nullptr;
};

} // namespace Engine::Cloud::detail
