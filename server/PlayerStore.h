#pragma once

#include "server/DailyCycle.h"
#include "server/ServerClock.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

struct sqlite3;

namespace QLX::Server
{

struct Wallet
{
    int64_t coins = 0;
    int64_t timeExtend = 0;
    int64_t timeStop = 0;
    int64_t autoShelf = 0;
};

struct LevelRecord
{
    int stars = 0;
    int bestCoins = 0;
};

struct PlayerRecord
{
    std::string playerId;
    Wallet wallet;
    // Goes up with every change of the player's state.
    int64_t version = 0;
    DailyRecord daily;
    std::map<int, LevelRecord> levels;
    // The record was created by this load.
    bool created = false;
};

// What one match id has stated so far: the cumulative deltas of its last call, so that a resend or a grown batch
// is applied as the difference only.
struct MatchLedger
{
    bool known = false;
    int64_t coins = 0;
    int64_t timeExtend = 0;
    int64_t timeStop = 0;
    int64_t autoShelf = 0;
    // Floor-tap coins this match id was paid so far: the allowance holds per match, however often it is sent.
    int64_t floorCoins = 0;
};

// The server's own store, on SQLite: wallets, level results, daily cycles, match ledgers, credited transactions
// and the daily floor-tap allowance. Every value goes through bound parameters.
class PlayerStore
{
  public:
    // An empty path keeps the store in memory. Failures throw IOError.
    explicit PlayerStore(const std::string& path);
    ~PlayerStore();
    PlayerStore(const PlayerStore&) = delete;
    PlayerStore& operator=(const PlayerStore&) = delete;

    // One transaction; rolled back unless Commit() is called.
    class Transaction
    {
      public:
        explicit Transaction(PlayerStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void Commit();

      private:
        PlayerStore& _store;
        bool _done = false;
    };

    PlayerRecord LoadOrCreate(const std::string& playerId, const Wallet& initialWallet, int64_t nowUnixSeconds);
    // Wallet, version and daily cycle.
    void SavePlayer(const PlayerRecord& player);
    void SaveLevel(const std::string& playerId, int levelId, const LevelRecord& level);
    void DeleteLevels(const std::string& playerId);

    MatchLedger LoadMatch(const std::string& playerId, const std::string& matchId);
    void SaveMatch(const std::string& playerId, const std::string& matchId, const MatchLedger& ledger,
                   int64_t nowUnixSeconds);

    // The player a transaction id was credited to, when it was.
    std::optional<std::string> TransactionOwner(const std::string& transactionId);
    void RecordTransaction(const std::string& transactionId, const std::string& playerId, const std::string& productId,
                           int64_t coins, int64_t nowUnixSeconds);

    int64_t FloorCoinsUsed(const std::string& playerId, const std::string& day);
    void AddFloorCoins(const std::string& playerId, const std::string& day, int64_t coins);

    // The server clock's anchor of the last run, when there was one.
    std::optional<ServerClock::Anchor> LoadClock();
    void SaveClock(const ServerClock::Anchor& anchor);

  private:
    void Execute(const char* sql);

    sqlite3* _db = nullptr;
};

} // namespace QLX::Server
