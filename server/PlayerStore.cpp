/*
 * Keeps players, levels, match ledgers, purchases, floor-coin use and the clock anchor in one
 * SQLite database. The constructor opens the connection and brings the tables up to date; the
 * other methods run short prepared statements on that shared connection, and a failing statement
 * surfaces as an IOError. The load and save methods open no transaction themselves, so a caller
 * that needs several of them to succeed or fail together holds a Transaction around them and calls
 * Commit at the end. LoadOrCreate has to come before SavePlayer for a new player, since saving
 * updates an existing row.
 */
#include "server/PlayerStore.h"

#include "platform/core/Errors.h"

#include <sqlite3.h>

#include <vector>

namespace QLX::Server
{
namespace
{

// Run on each open, so every statement must tolerate tables that exist. IF NOT EXISTS leaves an
// existing table as it is, so a new column also needs an upgrade step in the constructor. The
// transaction id alone is the key of iap_transactions, which lets a purchase be recorded once
// across all players, and the CHECK on server_clock limits that table to a single row.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS players(
  player_id TEXT PRIMARY KEY, coins INTEGER NOT NULL, time_extend INTEGER NOT NULL, time_stop INTEGER NOT NULL,
  auto_shelf INTEGER NOT NULL, version INTEGER NOT NULL, created_unix INTEGER NOT NULL,
  cycle_start TEXT NOT NULL DEFAULT '', last_claim_date TEXT NOT NULL DEFAULT '',
  last_claim_day INTEGER NOT NULL DEFAULT -1, claim_mask INTEGER NOT NULL DEFAULT 0,
  last_popup_seen TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS levels(
  player_id TEXT NOT NULL, level_id INTEGER NOT NULL, stars INTEGER NOT NULL, best_coins INTEGER NOT NULL,
  PRIMARY KEY(player_id, level_id));
CREATE TABLE IF NOT EXISTS matches(
  player_id TEXT NOT NULL, match_id TEXT NOT NULL, coins INTEGER NOT NULL, time_extend INTEGER NOT NULL,
  time_stop INTEGER NOT NULL, auto_shelf INTEGER NOT NULL, updated_unix INTEGER NOT NULL,
  floor_coins INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(player_id, match_id));
CREATE TABLE IF NOT EXISTS iap_transactions(
  transaction_id TEXT PRIMARY KEY, player_id TEXT NOT NULL, product_id TEXT NOT NULL, coins INTEGER NOT NULL,
  credited_unix INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS floor_allowance(
  player_id TEXT NOT NULL, day TEXT NOT NULL, coins INTEGER NOT NULL, PRIMARY KEY(player_id, day));
CREATE TABLE IF NOT EXISTS server_clock(
  id INTEGER PRIMARY KEY CHECK(id = 0), server_ms INTEGER NOT NULL, wall_ms INTEGER NOT NULL,
  boot_id TEXT NOT NULL, elapsed_ms INTEGER NOT NULL);
)SQL";

[[noreturn]] void Fail(sqlite3* db, const std::string& what)
{
    // The text is the connection's most recent error, so this has to run before another call on
    // the same connection replaces it.
    throw Engine::Core::IOError("[SERVER] Store " + what + " failed: " + (db ? sqlite3_errmsg(db) : "no database"));
}

// One prepared statement with bound values; finalised on every way out.
class Statement
{
  public:
    Statement(sqlite3* db, const char* sql) : _db(db)
    {
        // SQLite leaves the handle null when preparing fails, so nothing leaks although the
        // destructor does not run after a throwing constructor.
        if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK)
            Fail(db, "prepare");
    }
    ~Statement() { sqlite3_finalize(_stmt); }
    // A copy would finalise the same handle twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, const std::string& text)
    {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's string may go away
        // before the statement runs. Parameter indexes start at 1.
        Check(sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(int index, int64_t value)
    {
        Check(sqlite3_bind_int64(_stmt, index, value));
        return *this;
    }
    // True while a row is available.
    bool Step()
    {
        // Results other than a row or the normal end throw, among them a broken constraint and a
        // lock still held after the busy timeout.
        const int rc = sqlite3_step(_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            Fail(_db, "step");
        return false;
    }
    void Run()
    {
        // Stepping to the end completes the write; rows, if there were some, are discarded.
        while (Step())
        {
        }
    }
    // Columns count from 0, unlike parameters, and may be read only after Step returned true. SQL
    // NULL reads as 0.
    int64_t Int(int column) const { return sqlite3_column_int64(_stmt, column); }
    std::string Text(int column) const
    {
        // The text is fetched before its byte count, because fetching may convert the value and
        // change its length. It is copied at once, since SQLite's pointer does not outlive the
        // next step. NULL becomes an empty string.
        const auto* p = sqlite3_column_text(_stmt, column);
        return p ? std::string(reinterpret_cast<const char*>(p),
                               static_cast<size_t>(sqlite3_column_bytes(_stmt, column)))
                 : std::string();
    }

  private:
    void Check(int rc)
    {
        if (rc != SQLITE_OK)
            Fail(_db, "bind");
    }

    // Borrowed from the store, which closes it.
    sqlite3* _db;
    sqlite3_stmt* _stmt = nullptr;
};

int ToInt(int64_t v)
{
    // Clamps where a plain cast would change the value: 3000000000 becomes 2147483647.
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int>(v);
}

} // namespace

PlayerStore::PlayerStore(const std::string& path)
{
    // An empty path gives a private in-memory database whose content is gone when the store
    // closes.
    const std::string target = path.empty() ? ":memory:" : path;
    // The full mutex puts the connection in SQLite's serialised threading mode.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(target.c_str(), &_db, flags, nullptr) != SQLITE_OK)
    {
        // A failed open usually still yields a handle, which holds the message and must be closed.
        // The message is therefore copied first, and the closing happens here because the
        // destructor will not run.
        const std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        _db = nullptr;
        throw Engine::Core::IOError("[SERVER] Store open failed for '" + target + "': " + message);
    }
    // Waits up to 2000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(_db, 2000);
    // Write-ahead logging needs a file, so the in-memory store skips it.
    if (!path.empty())
        Execute("PRAGMA journal_mode=WAL;");
    Execute(kSchema);
    // Stores made before matches counted their floor-tap coins gain the column (0: nothing counted yet).
    Statement columns(_db, "SELECT COUNT(*) FROM pragma_table_info('matches') WHERE name = 'floor_coins';");
    // A new database got the column from the schema and counts 1, so it skips this; an older table
    // counts 0. The default is required, because SQLite refuses to add a NOT NULL column without a
    // non-null one.
    if (columns.Step() && columns.Int(0) == 0)
        Execute("ALTER TABLE matches ADD COLUMN floor_coins INTEGER NOT NULL DEFAULT 0;");
}

PlayerStore::~PlayerStore()
{
    // sqlite3_close refuses while statements are open; the Statement objects are locals of the
    // methods, so they are finalised by then.
    sqlite3_close(_db);
}

void PlayerStore::Execute(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK)
    {
        // SQLite allocated the message, so it is copied before sqlite3_free and the throw.
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw Engine::Core::IOError("[SERVER] Store statement failed: " + message);
    }
}

PlayerStore::Transaction::Transaction(PlayerStore& store) : _store(store)
{
    // IMMEDIATE takes the write lock up front, so a load followed by a save cannot find another
    // writer in between. SQLite does not nest BEGIN, so a second Transaction on the same store
    // throws while one is open.
    _store.Execute("BEGIN IMMEDIATE;");
}

PlayerStore::Transaction::~Transaction()
{
    // Leaving the scope without a commit undoes the work. This calls sqlite3_exec directly because
    // Execute can throw, and an exception escaping a destructor ends the program.
    if (!_done)
        sqlite3_exec(_store._db, "ROLLBACK;", nullptr, nullptr, nullptr);
}

void PlayerStore::Transaction::Commit()
{
    _store.Execute("COMMIT;");
    // Set after COMMIT succeeded, so a commit that throws is still rolled back by the destructor.
    _done = true;
}

PlayerRecord PlayerStore::LoadOrCreate(const std::string& playerId, const Wallet& initialWallet, int64_t nowUnixSeconds)
{
    PlayerRecord player;
    player.playerId = playerId;
    {
        // The inner block finalises this query before the insert below runs.
        Statement select(_db, "SELECT coins, time_extend, time_stop, auto_shelf, version, cycle_start, "
                              "last_claim_date, last_claim_day, claim_mask, last_popup_seen FROM players "
                              "WHERE player_id = ?1;");
        select.Bind(1, playerId);
        if (select.Step())
        {
            // Column numbers follow the order of the SELECT list, so the two must change together.
            player.wallet = {select.Int(0), select.Int(1), select.Int(2), select.Int(3)};
            player.version = select.Int(4);
            player.daily.cycleStartDateUtc = select.Text(5);
            player.daily.lastClaimDateUtc = select.Text(6);
            player.daily.lastClaimDayIndex = ToInt(select.Int(7));
            player.daily.claimMask = ToInt(select.Int(8));
            player.daily.lastPopupSeenDateUtc = select.Text(9);
        }
        else
        {
            player.created = true;
            // The initial wallet matters for a missing player only; an existing one keeps the
            // stored balances.
            player.wallet = initialWallet;
        }
    }
    if (player.created)
    {
        // The daily reward columns are left out and take their defaults from the schema.
        Statement insert(_db, "INSERT INTO players(player_id, coins, time_extend, time_stop, auto_shelf, version, "
                              "created_unix) VALUES(?1, ?2, ?3, ?4, ?5, 0, ?6);");
        insert.Bind(1, playerId)
            .Bind(2, initialWallet.coins)
            .Bind(3, initialWallet.timeExtend)
            .Bind(4, initialWallet.timeStop)
            .Bind(5, initialWallet.autoShelf)
            .Bind(6, nowUnixSeconds)
            .Run();
        return player;
    }
    Statement levels(_db, "SELECT level_id, stars, best_coins FROM levels WHERE player_id = ?1 ORDER BY level_id;");
    levels.Bind(1, playerId);
    while (levels.Step())
        player.levels[ToInt(levels.Int(0))] = LevelRecord{ToInt(levels.Int(1)), ToInt(levels.Int(2))};
    return player;
}

void PlayerStore::SavePlayer(const PlayerRecord& player)
{
    // An unknown player id matches no row and changes nothing, without an error. The version is
    // written as given, not compared with the stored one, and levels are saved separately through
    // SaveLevel.
    Statement update(_db, "UPDATE players SET coins = ?2, time_extend = ?3, time_stop = ?4, auto_shelf = ?5, "
                          "version = ?6, cycle_start = ?7, last_claim_date = ?8, last_claim_day = ?9, "
                          "claim_mask = ?10, last_popup_seen = ?11 WHERE player_id = ?1;");
    update.Bind(1, player.playerId)
        .Bind(2, player.wallet.coins)
        .Bind(3, player.wallet.timeExtend)
        .Bind(4, player.wallet.timeStop)
        .Bind(5, player.wallet.autoShelf)
        .Bind(6, player.version)
        .Bind(7, player.daily.cycleStartDateUtc)
        .Bind(8, player.daily.lastClaimDateUtc)
        .Bind(9, static_cast<int64_t>(player.daily.lastClaimDayIndex))
        .Bind(10, static_cast<int64_t>(player.daily.claimMask))
        .Bind(11, player.daily.lastPopupSeenDateUtc)
        .Run();
}

void PlayerStore::SaveLevel(const std::string& playerId, int levelId, const LevelRecord& level)
{
    // Overwrites both values without comparing them, so the caller must pass the already merged
    // record, as MatchRules produces it, or a best result could go down.
    Statement upsert(_db, "INSERT INTO levels(player_id, level_id, stars, best_coins) VALUES(?1, ?2, ?3, ?4) "
                          "ON CONFLICT(player_id, level_id) DO UPDATE SET stars = excluded.stars, "
                          "best_coins = excluded.best_coins;");
    upsert.Bind(1, playerId)
        .Bind(2, int64_t{levelId})
        .Bind(3, int64_t{level.stars})
        .Bind(4, int64_t{level.bestCoins})
        .Run();
}

void PlayerStore::DeleteLevels(const std::string& playerId)
{
    // Removes the level records alone; the wallet and the match ledgers stay.
    Statement remove(_db, "DELETE FROM levels WHERE player_id = ?1;");
    remove.Bind(1, playerId).Run();
}

MatchLedger PlayerStore::LoadMatch(const std::string& playerId, const std::string& matchId)
{
    Statement select(_db, "SELECT coins, time_extend, time_stop, auto_shelf, floor_coins FROM matches "
                          "WHERE player_id = ?1 AND match_id = ?2;");
    select.Bind(1, playerId).Bind(2, matchId);
    MatchLedger ledger;
    // The leading true marks a match that was stored before; without a row the default ledger is
    // returned.
    if (select.Step())
        ledger = MatchLedger{true, select.Int(0), select.Int(1), select.Int(2), select.Int(3), select.Int(4)};
    return ledger;
}

void PlayerStore::SaveMatch(const std::string& playerId, const std::string& matchId, const MatchLedger& ledger,
                            int64_t nowUnixSeconds)
{
    // Replaces the totals instead of adding, because the ledger is cumulative: 30 coins followed
    // by 50 leave 50 in the row, not 80.
    Statement upsert(_db, "INSERT INTO matches(player_id, match_id, coins, time_extend, time_stop, auto_shelf, "
                          "updated_unix, floor_coins) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
                          "ON CONFLICT(player_id, match_id) DO "
                          "UPDATE SET coins = excluded.coins, time_extend = excluded.time_extend, "
                          "time_stop = excluded.time_stop, auto_shelf = excluded.auto_shelf, "
                          "updated_unix = excluded.updated_unix, floor_coins = excluded.floor_coins;");
    upsert.Bind(1, playerId)
        .Bind(2, matchId)
        .Bind(3, ledger.coins)
        .Bind(4, ledger.timeExtend)
        .Bind(5, ledger.timeStop)
        .Bind(6, ledger.autoShelf)
        .Bind(7, nowUnixSeconds)
        .Bind(8, ledger.floorCoins)
        .Run();
}

std::optional<std::string> PlayerStore::TransactionOwner(const std::string& transactionId)
{
    // Looks up by transaction id alone, so the owner found may be a different player from the one
    // asking. An empty result means the purchase is not recorded yet.
    Statement select(_db, "SELECT player_id FROM iap_transactions WHERE transaction_id = ?1;");
    select.Bind(1, transactionId);
    if (select.Step())
        return select.Text(0);
    return std::nullopt;
}

void PlayerStore::RecordTransaction(const std::string& transactionId, const std::string& playerId,
                                    const std::string& productId, int64_t coins, int64_t nowUnixSeconds)
{
    // Has no conflict clause on purpose of the key: a second insert of the same transaction id
    // throws and leaves the first record untouched, so callers ask TransactionOwner beforehand.
    Statement insert(_db, "INSERT INTO iap_transactions(transaction_id, player_id, product_id, coins, credited_unix) "
                          "VALUES(?1, ?2, ?3, ?4, ?5);");
    insert.Bind(1, transactionId).Bind(2, playerId).Bind(3, productId).Bind(4, coins).Bind(5, nowUnixSeconds).Run();
}

int64_t PlayerStore::FloorCoinsUsed(const std::string& playerId, const std::string& day)
{
    Statement select(_db, "SELECT coins FROM floor_allowance WHERE player_id = ?1 AND day = ?2;");
    select.Bind(1, playerId).Bind(2, day);
    // No row for the day means nothing has been used yet.
    return select.Step() ? select.Int(0) : 0;
}

void PlayerStore::AddFloorCoins(const std::string& playerId, const std::string& day, int64_t coins)
{
    // Adds to the day's count, unlike SaveMatch: in the update, plain coins is the stored value
    // and excluded.coins the new one, so 15 stored and 5 passed give 20. Pass the newly used
    // coins, not a total.
    Statement upsert(_db, "INSERT INTO floor_allowance(player_id, day, coins) VALUES(?1, ?2, ?3) "
                          "ON CONFLICT(player_id, day) DO UPDATE SET coins = coins + excluded.coins;");
    upsert.Bind(1, playerId).Bind(2, day).Bind(3, coins).Run();
}

std::optional<ServerClock::Anchor> PlayerStore::LoadClock()
{
    Statement select(_db, "SELECT server_ms, wall_ms, boot_id, elapsed_ms FROM server_clock WHERE id = 0;");
    // Empty until SaveClock has run once on this database.
    if (!select.Step())
        return std::nullopt;
    return ServerClock::Anchor{select.Int(0), select.Int(1), select.Text(2), select.Int(3)};
}

void PlayerStore::SaveClock(const ServerClock::Anchor& anchor)
{
    // The fixed id 0 makes each save overwrite the same row, so just the latest anchor is kept.
    Statement upsert(_db, "INSERT INTO server_clock(id, server_ms, wall_ms, boot_id, elapsed_ms) "
                          "VALUES(0, ?1, ?2, ?3, ?4) ON CONFLICT(id) DO UPDATE SET server_ms = excluded.server_ms, "
                          "wall_ms = excluded.wall_ms, boot_id = excluded.boot_id, elapsed_ms = excluded.elapsed_ms;");
    upsert.Bind(1, anchor.serverMilliseconds)
        .Bind(2, anchor.wallMilliseconds)
        .Bind(3, anchor.bootId)
        .Bind(4, anchor.elapsedMilliseconds)
        .Run();
}

} // namespace QLX::Server
