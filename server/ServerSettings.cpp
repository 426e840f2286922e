/*
 * Builds the server settings from two JSON files: server-settings.json for access, level range and
 * limits, and remote-config.json for the win coins. Each field starts from its default in the
 * struct, which is also the fallback when its key is absent or of the wrong type, and numbers are
 * then raised to a lower bound. A file that is missing or is not a JSON object stops the load with
 * an exception.
 */
#include "server/ServerSettings.h"

#include "platform/core/Errors.h"
#include "server/ServerData.h"
#include "server/detail/JsonFields.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace QLX::Server
{
namespace
{

using nlohmann::json;

// Only JSON errors are translated, so that the message names the file; the read errors of ReadText
// pass through unchanged.
json ParseObject(const std::string& path)
{
    json root;
    try
    {
        root = json::parse(ServerData::ReadText(path));
    }
    catch (const json::exception& e)
    {
        throw Engine::Core::InvalidDataError("Server data '" + path + "' is not JSON (" + e.what() + ").");
    }
    if (!root.is_object())
        throw Engine::Core::InvalidDataError("Server data '" + path + "' is not a JSON object.");
    return root;
}

// An absent key or a value that is not an array gives an empty list. Entries that are not strings,
// or are empty, are dropped, so an empty player id cannot become a tester.
std::vector<std::string> ReadStrings(const json& root, const char* key)
{
    std::vector<std::string> values;
    const auto it = root.find(key);
    if (it == root.end() || !it->is_array())
        return values;
    for (const auto& v : *it)
        if (v.is_string() && !v.get<std::string>().empty())
            values.push_back(v.get<std::string>());
    return values;
}

} // namespace

// The database path, receipt key and time sources are not set here and keep their defaults.
ServerSettings ServerSettings::Load(const std::string& dataDirectory)
{
    using detail::ReadBool;
    using detail::ReadInt;
    using detail::ReadInt32;
    using detail::ReadNumber;

    ServerSettings s;
    s.dataDirectory = dataDirectory;
    const json root = ParseObject(ServerData::SettingsFile(dataDirectory));
    s.allowDebugFunctions = ReadBool(root, "allowDebugFunctions", s.allowDebugFunctions);
    s.developmentEnvironments = ReadStrings(root, "developmentEnvironments");
    s.testerPlayerIds = ReadStrings(root, "testerPlayerIds");
    if (const auto levels = root.find("levels"); levels != root.end())
    {
        s.firstLevelId = std::max(1, ReadInt32(*levels, "first", s.firstLevelId));
        // Uses the first id already bounded above, so the range holds at least one level: first 5
        // with last 3 becomes 5 to 5.
        s.lastLevelId = std::max(s.firstLevelId, ReadInt32(*levels, "last", s.lastLevelId));
    }
    if (const auto limits = root.find("limits"); limits != root.end())
    {
        ServerLimits& l = s.limits;
        l.maxPayloadBytes = std::max(256, ReadInt32(*limits, "maxPayloadBytes", l.maxPayloadBytes));
        l.maxLevelIdsPerRead = std::max(1, ReadInt32(*limits, "maxLevelIdsPerRead", l.maxLevelIdsPerRead));
        l.maxLevelsPerMatch = std::max(1, ReadInt32(*limits, "maxLevelsPerMatch", l.maxLevelsPerMatch));
        l.floorCoinsPerMatch = std::max(0, ReadInt32(*limits, "floorCoinsPerMatch", l.floorCoinsPerMatch));
        l.floorCoinsPerDay = std::max(0, ReadInt32(*limits, "floorCoinsPerDay", l.floorCoinsPerDay));
        l.maxCoinsPerPrivilegedMatch =
            std::max<int64_t>(0, ReadInt(*limits, "maxCoinsPerPrivilegedMatch", l.maxCoinsPerPrivilegedMatch));
        l.rateLimitBurst = std::max(1, ReadInt32(*limits, "rateLimitBurst", l.rateLimitBurst));
        // The rate stays above zero, since a bucket's refill time is found by dividing by it.
        l.rateLimitPerSecond = std::max(0.01, ReadNumber(*limits, "rateLimitPerSecond", l.rateLimitPerSecond));
    }

    const json remote = ParseObject(ServerData::RemoteConfigFile(dataDirectory));
    const json settings = remote.contains("settings") ? remote["settings"] : json::object();
    // The index is the number of stars, so the order of these names must match winCoinsByStars.
    static constexpr const char* kWinKeys[4] = {"reward_win_0_star", "reward_win_1_star", "reward_win_2_stars",
                                                "reward_win_3_stars"};
    // The base values must be in place before the overrides are compared with them. With a base of
    // 50 for three stars, an override of 80 raises the bound to 80, while one of 40, or one
    // without the key (read as 0), leaves it at 50.
    for (int stars = 0; stars < 4; ++stars)
        s.winCoinsByStars[stars] = std::max(0, ReadInt32(settings, kWinKeys[stars], s.winCoinsByStars[stars]));
    // A player whose attributes select an override may be paid more; the bound is the most any player is paid.
    if (const auto overrides = remote.find("overrides"); overrides != remote.end() && overrides->is_array())
        for (const auto& entry : *overrides)
            if (entry.is_object() && entry.contains("settings"))
                for (int stars = 0; stars < 4; ++stars)
                    s.winCoinsByStars[stars] =
                        std::max(s.winCoinsByStars[stars], ReadInt32(entry["settings"], kWinKeys[stars], 0));
    return s;
}

} // namespace QLX::Server
