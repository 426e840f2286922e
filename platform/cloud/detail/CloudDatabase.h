/*
 * Keeps the records of the embedded cloud in one SQLite database, with the environment name as the
 * first argument of each data method. CloudRuntime opens it during initialization and hands it out
 * by reference. A request usually starts from a session hash, which SessionPlayer turns into the
 * player id that the data, balance and inventory methods take.
 */
#pragma once

#include "platform/cloud/detail/SqliteDatabase.h"
#include "platform/cloud/detail/SqliteTransaction.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Engine::Cloud::detail
{

// The item id names the kind of item and the instance id one owned copy. DeleteInventoryItem goes
// by instance id, so a player with two copies of an item can lose just one.
struct InventoryRow
{
    std::string instanceId;
    std::string itemId;
};

struct AnalyticsRow
{
    std::string playerId;
    std::string name;
    std::string parametersJson;
    int64_t unixMilliseconds = 0;
};

// The service side of the embedded cloud: players, sessions (stored as hashes only), external links, player
// data, balances, inventories and analytics, each kept per environment.
class CloudDatabase
{
  public:
    // CloudRuntime creates the parent folder of the path before it calls this.
    explicit CloudDatabase(const std::string& path);

    SqliteDatabase& Sql() { return _db; }

    std::string CreatePlayer(const std::string& environment, int64_t nowMs);
    bool PlayerExists(const std::string& environment, const std::string& playerId);

    // Takes the hash, not the token itself. CloudRuntime looks sessions up by the lower-case hex
    // SHA-256 of the token, so a row stored under another form would not be found.
    void StoreSession(const std::string& environment, const std::string& tokenHash, const std::string& playerId,
                      int64_t nowMs);
    // An empty result makes CloudRuntime::AuthorisedPlayer fail the request with InvalidToken.
    std::optional<std::string> SessionPlayer(const std::string& environment, const std::string& tokenHash);
    void DeleteSession(const std::string& environment, const std::string& tokenHash);

    std::optional<std::string> LinkedPlayer(const std::string& environment, const std::string& provider,
                                            const std::string& accountId);
    std::vector<std::string> LinkedAccounts(const std::string& environment, const std::string& playerId,
                                            const std::string& provider);
    void AddLink(const std::string& environment, const std::string& provider, const std::string& accountId,
                 const std::string& playerId);

    // Marks a one-time sign-in code (by its hash) as used; false when it was used before.
    bool RedeemAuthCode(const std::string& environment, const std::string& codeHash, int64_t nowMs);

    std::map<std::string, std::string> LoadData(const std::string& environment, const std::string& playerId,
                                                const std::set<std::string>& keys);
    void SaveData(const std::string& environment, const std::string& playerId,
                  const std::map<std::string, std::string>& values);
    void DeleteData(const std::string& environment, const std::string& playerId, const std::string& key);

    // The optional keeps "no balance stored" apart from a stored balance of 0.
    std::optional<int64_t> Balance(const std::string& environment, const std::string& playerId,
                                   const std::string& currencyId);
    // Takes the new total, not a difference: to add 5 to a balance of 10, the caller passes 15.
    void SetBalance(const std::string& environment, const std::string& playerId, const std::string& currencyId,
                    int64_t balance);
    std::vector<InventoryRow> Inventory(const std::string& environment, const std::string& playerId);
    void AddInventoryItem(const std::string& environment, const std::string& playerId, const std::string& instanceId,
                          const std::string& itemId);
    bool DeleteInventoryItem(const std::string& environment, const std::string& playerId,
                             const std::string& instanceId);

    void AddAnalyticsEvent(const std::string& environment, const AnalyticsRow& row);
    std::vector<AnalyticsRow> AnalyticsEvents(const std::string& environment);

  private:
    // Held by value, so it lives exactly as long as this object, and a reference from Sql() must
    // not outlive it.
    SqliteDatabase _db;
};

} // namespace Engine::Cloud::detail
