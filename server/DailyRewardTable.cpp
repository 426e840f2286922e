/*
 * Turns the JSON text of the daily rewards into a table with one entry per day, and refuses the
 * whole text at the first fault, so a partly read table never reaches a caller.
 */
#include "server/DailyRewardTable.h"

#include "platform/core/Errors.h"
#include "server/ServerData.h"
#include "server/detail/JsonFields.h"

#include <nlohmann/json.hpp>

namespace QLX::Server
{
namespace
{

[[noreturn]] void Invalid(const std::string& what)
{
    throw Engine::Core::InvalidDataError("Daily reward table: " + what);
}

} // namespace

DailyRewardTable DailyRewardTable::FromJsonText(const std::string& text)
{
    nlohmann::json root;
    try
    {
        root = nlohmann::json::parse(text);
    }
    catch (const nlohmann::json::exception& e)
    {
        Invalid(std::string("not JSON (") + e.what() + ").");
    }
    // The object test comes first here and in the next check, because the iterator may be
    // dereferenced only when 'days' was found.
    const auto days = root.is_object() ? root.find("days") : root.end();
    if (!root.is_object() || days == root.end() || !days->is_array() || days->empty())
        Invalid("'days' must be a non-empty list.");
    if (days->size() > 31)
        Invalid("at most 31 days fit the day masks.");

    DailyRewardTable table;
    for (const auto& day : *days)
    {
        DailyReward reward;
        reward.coins = detail::ReadInt(day, "coins", 0);
        // Reading day["items"] on a const value needs the key to exist, hence the contains test; a
        // day without items pays coins only.
        const nlohmann::json items = day.is_object() && day.contains("items") ? day["items"] : nlohmann::json::object();
        reward.timeExtend = detail::ReadInt(items, "TIME_EXTEND", 0);
        reward.timeStop = detail::ReadInt(items, "TIME_PAUSE", 0);
        reward.autoShelf = detail::ReadInt(items, "AUTO_SHELF", 0);
        if (reward.coins < 0 || reward.timeExtend < 0 || reward.timeStop < 0 || reward.autoShelf < 0)
            Invalid("amounts must not be negative.");
        // List position is the day index: the first entry becomes Day(0).
        table._days.push_back(reward);
    }
    return table;
}

DailyRewardTable DailyRewardTable::LoadFile(const std::string& path)
{
    return FromJsonText(ServerData::ReadText(path));
}

} // namespace QLX::Server
