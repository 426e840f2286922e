#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine::Cloud::detail
{

// A SQLite connection for the embedded cloud's own database. Failures throw IOError.
class SqliteDatabase
{
  public:
    explicit SqliteDatabase(const std::string& path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    void Execute(const char* sql);
    sqlite3* Handle() const { return _db; }

  private:
    sqlite3* _db = nullptr;
};

} // namespace Engine::Cloud::detail
