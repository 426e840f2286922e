#pragma once

#include "server/ServerClock.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace QLX::Server
{

// Bounds the server puts on what a client may ask for (server-settings.json "limits").
struct ServerLimits
{
    int maxPayloadBytes = 64 * 1024;
    int maxLevelIdsPerRead = 1000;
    // Levels one match of an ordinary player may carry: what unsent results can accumulate.
    int maxLevelsPerMatch = 10;
    // Coins a match may add beyond what its levels pay (the room's floor-tap rewards), and per UTC day.
    int floorCoinsPerMatch = 5;
    int floorCoinsPerDay = 50;
    // Coins one call may grant to a tester or in a development environment (developer tools).
    int64_t maxCoinsPerPrivilegedMatch = 1000000;
    // Calls per player: a burst, refilled at a steady rate.
    int rateLimitBurst = 30;
    double rateLimitPerSecond = 5.0;
};

struct ServerSettings
{
    // The server's SQLite database; empty keeps the store in memory.
    std::string databasePath;
    // Where economy.json and daily-rewards.json are read from.
    std::string dataDirectory;
    // Accept the developer functions and bounds for everyone (a development server).
    bool allowDebugFunctions = false;
    // Environments in which every caller counts as a tester.
    std::vector<std::string> developmentEnvironments;
    std::vector<std::string> testerPlayerIds;
    // The level ids that exist.
    int firstLevelId = 1;
    int lastLevelId = 1000;
    // Coins a win pays with 0, 1, 2 and 3 stars: the most a level's best coins can be.
    std::array<int, 4> winCoinsByStars{5, 15, 30, 50};
    ServerLimits limits;
    // Key of the receipts the purchase stand-in signs. Never logged.
    std::string receiptKey;
    // The server's time in Unix milliseconds, taken as it is; when empty the server keeps its own clock over
    // `deviceTime` (see ServerClock).
    std::function<int64_t()> unixMillisecondsNow;
    // What the device reports; empty parts read the engine clock's wall time, its time since boot and boot id.
    DeviceTimeSource deviceTime;

    // The settings of server-settings.json in `dataDirectory`, with the win coins of remote-config.json there.
    // A missing or malformed file throws (IOError, InvalidDataError). The receipt key is not read here.
    static ServerSettings Load(const std::string& dataDirectory);
};

} // namespace QLX::Server
