#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine::Prefs::detail
{

struct StoredValue
{
    enum class Type : int
    {
        Int = 0,
        Float = 1,
        String = 2,
    };
    Type type = Type::Int;
    std::int32_t intValue = 0;
    float floatValue = 0;
    std::string text;
};

using ValueMap = std::map<std::string, StoredValue, std::less<>>;

// The preferences table in one SQLite file. Every statement binds its values; nothing is pasted into SQL text.
class SqliteStore
{
  public:
    enum class OpenStatus
    {
        Ok,
        // The file is no readable preferences database (not SQLite, corrupt pages, a foreign table layout).
        Damaged,
        // The file could not be opened or locked; it may be fine.
        Failed,
    };

    SqliteStore() = default;
    ~SqliteStore();
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    OpenStatus Open(const std::string& path, ValueMap& values, std::string& error);
    // One transaction: optionally delete everything, then the deletions, then the writes. All or nothing.
    bool Commit(bool clearAll, const std::vector<std::string>& deleted,
                const std::vector<std::pair<std::string, StoredValue>>& written, std::string& error);
    void Close();
    bool IsOpen() const { return _db != nullptr; }

  private:
    OpenStatus Load(ValueMap& values, std::string& error);
    bool Execute(const char* sql, std::string& error);

    sqlite3* _db = nullptr;
};

} // namespace Engine::Prefs::detail
