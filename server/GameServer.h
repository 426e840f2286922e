#pragma once

#include "server/ServerSettings.h"

#include <memory>
#include <string>
#include <vector>

namespace QLX::Server
{

class EconomyCatalog;
class DailyRewardTable;

// One call of a server function, as the cloud delivers it.
struct FunctionCall
{
    std::string name;
    // The authenticated caller; the functions act on this player only.
    std::string playerId;
    std::string environment;
    // The named arguments as a JSON object text, e.g. {"payload":"{...}"}.
    std::string argumentsJson;
};

enum class FunctionStatus
{
    Ok,
    // The function refused the call (bad request, forbidden, unknown function, internal failure); see errorStatus.
    Error,
    RateLimited
};

struct FunctionAnswer
{
    FunctionStatus status = FunctionStatus::Ok;
    // The answer record as JSON text (Ok only).
    std::string json;
    // HTTP-like status of an error: 400 bad request, 401 no caller, 403 forbidden, 404 unknown function,
    // 413 payload too large, 500 internal.
    int errorStatus = 0;
    std::string message;
};

// The game's cloud functions: "GetPlayerState", "ApplyMatchDeltas", "PurchaseVirtual", "PurchaseIap",
// "ClaimDailyReward", "MarkDailyPopupSeen", "DebugAdvanceDailyDay" and "ResetProgress". Each takes one argument
// "payload" holding the request as JSON text ("ResetProgress" none) and answers the whole state it names.
// The server holds the authority: client-stated values are validated and bounded, and rule breaks are clamped
// and answered with the true state rather than an error. Thread-safe; calls are serialised.
class GameServer
{
  public:
    // Reads economy.json and daily-rewards.json from settings.dataDirectory (throws on bad data) and opens the
    // store at settings.databasePath.
    explicit GameServer(ServerSettings settings);
    GameServer(ServerSettings settings, EconomyCatalog economy, DailyRewardTable dailyRewards);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    FunctionAnswer Call(const FunctionCall& call);

    static const std::vector<std::string>& FunctionNames();

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace QLX::Server
