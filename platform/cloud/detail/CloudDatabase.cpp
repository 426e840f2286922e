/*
 * Keeps the embedded cloud's players, sessions, account links, data, balances, inventory, redeemed
 * codes and analytics events in one SQLite file. The constructor opens it and creates missing
 * tables, after which each method prepares its own statement, binds values to it and runs it.
 * Every table carries an environment and every query filters by it, so environments share the file
 * without seeing each other's rows. Hashes arrive ready-made; nothing here computes them. Only
 * SaveData opens a transaction, as the other methods write at most one statement.
 */
#include "platform/cloud/detail/CloudDatabase.h"

#include "platform/cloud/detail/RandomIds.h"
#include "platform/cloud/detail/SqliteStatement.h"

namespace Engine::Cloud::detail
{
namespace
{

// Runs at every opening, so each statement must be harmless on an existing file. IF NOT EXISTS
// also means that editing a column here does not change a table already created; that needs a
// migration. WAL mode lets readers carry on while a write is under way. The seq columns record
// insertion order, which the listing queries sort by.
constexpr const char* kSchema = R"SQL(
PRAGMA journal_mode=WAL;
CREATE TABLE IF NOT EXISTS players(
  environment TEXT NOT NULL, player_id TEXT NOT NULL, created_ms INTEGER NOT NULL,
  PRIMARY KEY(environment, player_id));
CREATE TABLE IF NOT EXISTS sessions(
  environment TEXT NOT NULL, token_hash TEXT NOT NULL, player_id TEXT NOT NULL, created_ms INTEGER NOT NULL,
  PRIMARY KEY(environment, token_hash));
CREATE TABLE IF NOT EXISTS external_links(
  environment TEXT NOT NULL, provider TEXT NOT NULL, account_id TEXT NOT NULL, player_id TEXT NOT NULL,
  PRIMARY KEY(environment, provider, account_id));
CREATE TABLE IF NOT EXISTS player_data(
  environment TEXT NOT NULL, player_id TEXT NOT NULL, data_key TEXT NOT NULL, value TEXT NOT NULL,
  PRIMARY KEY(environment, player_id, data_key));
CREATE TABLE IF NOT EXISTS balances(
  environment TEXT NOT NULL, player_id TEXT NOT NULL, currency_id TEXT NOT NULL, balance INTEGER NOT NULL,
  PRIMARY KEY(environment, player_id, currency_id));
CREATE TABLE IF NOT EXISTS inventory(
  environment TEXT NOT NULL, player_id TEXT NOT NULL, instance_id TEXT NOT NULL, item_id TEXT NOT NULL,
  seq INTEGER PRIMARY KEY AUTOINCREMENT);
CREATE TABLE IF NOT EXISTS redeemed_auth_codes(
  environment TEXT NOT NULL, code_hash TEXT NOT NULL, redeemed_ms INTEGER NOT NULL,
  PRIMARY KEY(environment, code_hash));
CREATE TABLE IF NOT EXISTS analytics_events(
  environment TEXT NOT NULL, player_id TEXT NOT NULL, name TEXT NOT NULL, parameters TEXT NOT NULL,
  unix_ms INTEGER NOT NULL, seq INTEGER PRIMARY KEY AUTOINCREMENT);
)SQL";

} // namespace

CloudDatabase::CloudDatabase(const std::string& path) : _db(path)
{
    _db.Execute(kSchema);
}

// Draws random ids until one is unused in this environment, then inserts and returns it. The same
// id may exist in another environment, since the primary key covers both columns.
std::string CloudDatabase::CreatePlayer(const std::string& environment, int64_t nowMs)
{
    for (;;)
    {
        std::string id = RandomIds::PlayerId();
        if (PlayerExists(environment, id))
            continue;
        SqliteStatement(_db, "INSERT INTO players(environment, player_id, created_ms) VALUES(?1, ?2, ?3);")
            .Bind(1, environment)
            .Bind(2, id)
            .Bind(3, nowMs)
            .Run();
        return id;
    }
}

bool CloudDatabase::PlayerExists(const std::string& environment, const std::string& playerId)
{
    SqliteStatement select(_db, "SELECT 1 FROM players WHERE environment = ?1 AND player_id = ?2;");
    select.Bind(1, environment).Bind(2, playerId);
    // The row's presence is the whole answer; the selected 1 is never read.
    return select.Step();
}

// Storing a hash that is already present replaces the row, so the session then belongs to the new
// player and carries the new time.
void CloudDatabase::StoreSession(const std::string& environment, const std::string& tokenHash,
                                 const std::string& playerId, int64_t nowMs)
{
    SqliteStatement(_db, "INSERT OR REPLACE INTO sessions(environment, token_hash, player_id, created_ms) "
                         "VALUES(?1, ?2, ?3, ?4);")
        .Bind(1, environment)
        .Bind(2, tokenHash)
        .Bind(3, playerId)
        .Bind(4, nowMs)
        .Run();
}

// None means that the environment has no such session. The stored creation time is not consulted,
// so age alone does not end a session here.
std::optional<std::string> CloudDatabase::SessionPlayer(const std::string& environment, const std::string& tokenHash)
{
    SqliteStatement select(_db, "SELECT player_id FROM sessions WHERE environment = ?1 AND token_hash = ?2;");
    select.Bind(1, environment).Bind(2, tokenHash);
    if (select.Step())
        return select.Text(0);
    return std::nullopt;
}

// Deleting a hash that is not stored matches no row and changes nothing.
void CloudDatabase::DeleteSession(const std::string& environment, const std::string& tokenHash)
{
    SqliteStatement(_db, "DELETE FROM sessions WHERE environment = ?1 AND token_hash = ?2;")
        .Bind(1, environment)
        .Bind(2, tokenHash)
        .Run();
}

// The primary key is environment, provider and account, so at most one player can come back.
std::optional<std::string> CloudDatabase::LinkedPlayer(const std::string& environment, const std::string& provider,
                                                       const std::string& accountId)
{
    SqliteStatement select(_db, "SELECT player_id FROM external_links WHERE environment = ?1 AND provider = ?2 AND "
                                "account_id = ?3;");
    select.Bind(1, environment).Bind(2, provider).Bind(3, accountId);
    if (select.Step())
        return select.Text(0);
    return std::nullopt;
}

// The reverse of LinkedPlayer: a player may have several accounts with one provider, so this gives
// a list, sorted by account id and empty when there are none.
std::vector<std::string> CloudDatabase::LinkedAccounts(const std::string& environment, const std::string& playerId,
                                                       const std::string& provider)
{
    SqliteStatement select(_db, "SELECT account_id FROM external_links WHERE environment = ?1 AND player_id = ?2 AND "
                                "provider = ?3 ORDER BY account_id;");
    select.Bind(1, environment).Bind(2, playerId).Bind(3, provider);
    std::vector<std::string> accounts;
    while (select.Step())
        accounts.push_back(select.Text(0));
    return accounts;
}

// A plain insert: linking an account that already has a link breaks the primary key rather than
// moving the account to another player. Look it up with LinkedPlayer first.
void CloudDatabase::AddLink(const std::string& environment, const std::string& provider, const std::string& accountId,
                            const std::string& playerId)
{
    SqliteStatement(_db, "INSERT INTO external_links(environment, provider, account_id, player_id) "
                         "VALUES(?1, ?2, ?3, ?4);")
        .Bind(1, environment)
        .Bind(2, provider)
        .Bind(3, accountId)
        .Bind(4, playerId)
        .Run();
}

// True the first time a code hash is seen in an environment, false on every later call. The row is
// kept as the record of use, so removing it would make the code redeemable again.
bool CloudDatabase::RedeemAuthCode(const std::string& environment, const std::string& codeHash, int64_t nowMs)
{
    SqliteStatement select(_db, "SELECT 1 FROM redeemed_auth_codes WHERE environment = ?1 AND code_hash = ?2;");
    select.Bind(1, environment).Bind(2, codeHash);
    if (select.Step())
        return false;
    SqliteStatement(_db, "INSERT INTO redeemed_auth_codes(environment, code_hash, redeemed_ms) VALUES(?1, ?2, ?3);")
        .Bind(1, environment)
        .Bind(2, codeHash)
        .Bind(3, nowMs)
        .Run();
    return true;
}

// Runs one lookup per key and leaves absent keys out, so a missing value can be told from a stored
// empty text. With keys a and b where only a is stored, the map has the single entry a.
std::map<std::string, std::string> CloudDatabase::LoadData(const std::string& environment, const std::string& playerId,
                                                           const std::set<std::string>& keys)
{
    std::map<std::string, std::string> values;
    for (const auto& key : keys)
    {
        SqliteStatement one(_db, "SELECT value FROM player_data WHERE environment = ?1 AND player_id = ?2 AND "
                                 "data_key = ?3;");
        one.Bind(1, environment).Bind(2, playerId).Bind(3, key);
        if (one.Step())
            values[key] = one.Text(0);
    }
    return values;
}

void CloudDatabase::SaveData(const std::string& environment, const std::string& playerId,
                             const std::map<std::string, std::string>& values)
{
    // Spans all the entries, so that they take effect together; an exception in the loop leaves
    // before Commit is reached.
    SqliteTransaction transaction(_db);
    for (const auto& [key, value] : values)
    {
        // Inserts a new key or, on a conflict, overwrites only its value. Keys stored earlier but
        // not named in the map stay as they are.
        SqliteStatement(_db, "INSERT INTO player_data(environment, player_id, data_key, value) VALUES(?1, ?2, ?3, ?4) "
                             "ON CONFLICT(environment, player_id, data_key) DO UPDATE SET value = excluded.value;")
            .Bind(1, environment)
            .Bind(2, playerId)
            .Bind(3, key)
            .Bind(4, value)
            .Run();
    }
    transaction.Commit();
}

void CloudDatabase::DeleteData(const std::string& environment, const std::string& playerId, const std::string& key)
{
    SqliteStatement(_db, "DELETE FROM player_data WHERE environment = ?1 AND player_id = ?2 AND data_key = ?3;")
        .Bind(1, environment)
        .Bind(2, playerId)
        .Bind(3, key)
        .Run();
}

// None means that no balance was ever stored, which differs from a stored 0; the caller chooses
// what a missing one counts as.
std::optional<int64_t> CloudDatabase::Balance(const std::string& environment, const std::string& playerId,
                                              const std::string& currencyId)
{
    SqliteStatement select(_db, "SELECT balance FROM balances WHERE environment = ?1 AND player_id = ?2 AND "
                                "currency_id = ?3;");
    select.Bind(1, environment).Bind(2, playerId).Bind(3, currencyId);
    if (select.Step())
        return select.Int(0);
    return std::nullopt;
}

// Writes an absolute amount, not a change: with 50 stored, passing 30 leaves 30. No range is
// checked here, so limits such as a minimum balance belong to the caller.
void CloudDatabase::SetBalance(const std::string& environment, const std::string& playerId,
                               const std::string& currencyId, int64_t balance)
{
    SqliteStatement(_db, "INSERT INTO balances(environment, player_id, currency_id, balance) VALUES(?1, ?2, ?3, ?4) "
                         "ON CONFLICT(environment, player_id, currency_id) DO UPDATE SET balance = excluded.balance;")
        .Bind(1, environment)
        .Bind(2, playerId)
        .Bind(3, currencyId)
        .Bind(4, balance)
        .Run();
}

// Lists the oldest item first, in an order that stays stable between calls.
std::vector<InventoryRow> CloudDatabase::Inventory(const std::string& environment, const std::string& playerId)
{
    SqliteStatement select(_db, "SELECT instance_id, item_id FROM inventory WHERE environment = ?1 AND player_id = ?2 "
                                "ORDER BY seq;");
    select.Bind(1, environment).Bind(2, playerId);
    std::vector<InventoryRow> rows;
    // Result columns count from 0, while the bound parameters above count from 1.
    while (select.Step())
        rows.push_back({select.Text(0), select.Text(1)});
    return rows;
}

// A player may hold the same item many times, each as its own row. The table does not enforce
// distinct instance ids, so the caller has to supply a fresh one.
void CloudDatabase::AddInventoryItem(const std::string& environment, const std::string& playerId,
                                     const std::string& instanceId, const std::string& itemId)
{
    SqliteStatement(_db, "INSERT INTO inventory(environment, player_id, instance_id, item_id) VALUES(?1, ?2, ?3, ?4);")
        .Bind(1, environment)
        .Bind(2, playerId)
        .Bind(3, instanceId)
        .Bind(4, itemId)
        .Run();
}

// Looks before deleting so that the answer can tell a removed item from an absent one. The player
// is part of both conditions, so naming another player's instance gives false and deletes nothing.
bool CloudDatabase::DeleteInventoryItem(const std::string& environment, const std::string& playerId,
                                        const std::string& instanceId)
{
    SqliteStatement select(_db, "SELECT 1 FROM inventory WHERE environment = ?1 AND player_id = ?2 AND "
                                "instance_id = ?3;");
    select.Bind(1, environment).Bind(2, playerId).Bind(3, instanceId);
    if (!select.Step())
        return false;
    SqliteStatement(_db, "DELETE FROM inventory WHERE environment = ?1 AND player_id = ?2 AND instance_id = ?3;")
        .Bind(1, environment)
        .Bind(2, playerId)
        .Bind(3, instanceId)
        .Run();
    return true;
}

// The time stored is the one in the row, not the time of writing, so events buffered for a while
// keep their own time.
void CloudDatabase::AddAnalyticsEvent(const std::string& environment, const AnalyticsRow& row)
{
    SqliteStatement(_db, "INSERT INTO analytics_events(environment, player_id, name, parameters, unix_ms) "
                         "VALUES(?1, ?2, ?3, ?4, ?5);")
        .Bind(1, environment)
        .Bind(2, row.playerId)
        .Bind(3, row.name)
        .Bind(4, row.parametersJson)
        .Bind(5, row.unixMilliseconds)
        .Run();
}

// Gives every player's events in the order they were stored, which can differ from the order of
// their times.
std::vector<AnalyticsRow> CloudDatabase::AnalyticsEvents(const std::string& environment)
{
    SqliteStatement select(_db, "SELECT player_id, name, parameters, unix_ms FROM analytics_events "
                                "WHERE environment = ?1 ORDER BY seq;");
    select.Bind(1, environment);
    std::vector<AnalyticsRow> rows;
    // The row is filled by position, so the columns of the SELECT and the fields of AnalyticsRow
    // must keep the same order.
    while (select.Step())
        rows.push_back({select.Text(0), select.Text(1), select.Text(2), select.Int(3)});
    return rows;
}

} // namespace Engine::Cloud::detail
