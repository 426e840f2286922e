/*
 * Turns a player-state snapshot into one JSON text in the preferences and back, keyed by player
 * id, with a separate integer flag beside it. Save builds the text from the records and the two
 * level maps, then stores text and flag together; TryLoad parses the text, checks it and hands the
 * snapshot over once the whole of it has been read. The public methods trim the id before building
 * a key, so reads and writes meet at the same entry. Level values are clamped on the way out and
 * again on the way in, so neither side relies on the other.
 */
#include "game/state/PlayerStateLocalMirror.h"

#include "game/state/PlayerStateCache.h"
#include "platform/core/Clock.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/io/Json.h"
#include "platform/io/JsonFieldReader.h"
#include "platform/io/JsonValue.h"
#include "platform/prefs/Preferences.h"

#include <algorithm>
#include <exception>

namespace QLX::Playground
{

using Engine::Core::Log;
using Engine::IO::JsonValue;
using Engine::Prefs::Preferences;

namespace
{

std::string CleanId(std::string_view playerId)
{
    return Engine::Core::Strings::Trim(playerId);
}

// Reads one member into a record described by R::Fields(). A missing member and one that is no
// object both give nullopt, which TryLoad takes as failure for the wallet and as plain absence for
// the other records.
template <class R> std::optional<R> ReadRecord(const JsonValue& payload, std::string_view member)
{
    const JsonValue* value = payload.Find(member);
    if (value == nullptr || !value->IsObject())
        return std::nullopt;
    R record{};
    Engine::IO::JsonFieldReader reader;
    reader.ReadRecord(*value, R::Fields(), &record, std::string(member));
    return record;
}

// Reads one list of {levelId, <valueMember>} entries into the map; entries that are no object, or name a level of
// 0 or below, are dropped, and a later entry for a level replaces an earlier one.
template <class Clean>
void ReadLevelList(const JsonValue& payload, std::string_view member, const char* valueMember,
                   std::map<int32_t, int32_t>& into, Clean clean)
{
    const JsonValue* list = payload.Find(member);
    if (list == nullptr || !list->IsArray())
        return;
    for (const JsonValue& entry : list->Items())
    {
        if (!entry.IsObject())
            continue;
        // Starting at 0 means a level number left unread fails the check below, so the entry is
        // dropped.
        int32_t levelId = 0;
        int32_t value = 0;
        entry.Get("levelId").TryGetInt32(levelId);
        entry.Get(valueMember).TryGetInt32(value);
        if (levelId <= 0)
            continue;
        into[levelId] = clean(value);
    }
}

void AppendLevelList(std::string& out, const std::map<int32_t, int32_t>& levels, const char* valueMember,
                     int32_t (*clean)(int32_t))
{
    out += '[';
    bool first = true;
    // The map is ordered by level, so starting at upper_bound(0) skips level 0 and negative
    // levels, which ReadLevelList would drop anyway. With ClampStars, the map {0:2, 3:5, 7:-1}
    // becomes [{"levelId":3,"stars":3},{"levelId":7,"stars":0}].
    for (auto it = levels.upper_bound(0); it != levels.end(); ++it)
    {
        if (!first)
            out += ',';
        first = false;
        out += "{\"levelId\":";
        out += std::to_string(it->first);
        out += ",\"";
        out += valueMember;
        out += "\":";
        out += std::to_string(clean(it->second));
        out += '}';
    }
    out += ']';
}

int32_t ClampStars(int32_t stars)
{
    return std::clamp(stars, 0, 3);
}

int32_t Floor0(int32_t value)
{
    return std::max(value, 0);
}

} // namespace

bool PlayerStateLocalMirror::TryLoad(std::string_view playerId, PlayerStateSnapshot& snapshot)
{
    // Cleared first, so an early return leaves the caller an empty snapshot and not the one passed
    // in.
    snapshot = {};
    const std::string id = CleanId(playerId);
    if (id.empty())
        return false;
    try
    {
        const std::string text = Preferences::GetString(PayloadKeyPrefix + id, "");
        if (Engine::Core::Strings::IsNullOrWhiteSpace(text))
            return false;
        const JsonValue payload = JsonValue::Parse(text);
        if (!payload.IsObject())
            return false;
        // A payload stored for another player under this key belongs to nobody here.
        if (payload.Get("playerId").AsString() != id)
            return false;
        // Filled apart from the caller's snapshot and moved over as the last step, so a payload
        // that fails halfway is not seen in part.
        PlayerStateSnapshot loaded;
        loaded.wallet = ReadRecord<CloudWallet>(payload, "wallet");
        // Save writes nothing without a wallet, so a payload lacking one is not something it
        // produced.
        if (!loaded.wallet)
            return false;
        loaded.progressSummary = ReadRecord<CloudProgressSummary>(payload, "progressSummary");
        loaded.daily = ReadRecord<CloudDailyState>(payload, "daily");
        ReadLevelList(payload, "levels", "stars", loaded.levels, ClampStars);
        ReadLevelList(payload, "levelBestCoins", "value", loaded.levelBestCoins, Floor0);
        snapshot = std::move(loaded);
    }
    catch (const std::exception& error)
    {
        Log::Warning(std::string("[PlayerStateLocalMirror] Failed to load snapshot: ") + error.what());
        snapshot = {};
        return false;
    }
    MarkInitializedForPlayer(id);
    return true;
}

void PlayerStateLocalMirror::Save(std::string_view playerId, const PlayerStateSnapshot& snapshot)
{
    const std::string id = CleanId(playerId);
    if (!snapshot.wallet || id.empty())
        return;
    try
    {
        std::string text;
        // A starting capacity that grows with the number of levels; the string still grows by
        // itself when the records need more.
        text.reserve(64 + 48 * (snapshot.levels.size() + snapshot.levelBestCoins.size()));
        text += "{\"playerId\":";
        // Going through JsonValue gives the id its quotes and escapes, which the literal text
        // around it does not supply.
        text += JsonValue(id).ToString();
        text += ",\"savedAtUnix\":";
        // Stored for information: TryLoad does not look at it, so a payload is not turned down for
        // its age.
        text += std::to_string(Engine::Core::Clock::UnixSeconds());
        text += ",\"wallet\":";
        text += Engine::IO::Json::ToJson(*snapshot.wallet);
        // An absent summary or daily state is left out, and reads back as absent.
        if (snapshot.progressSummary)
        {
            text += ",\"progressSummary\":";
            text += Engine::IO::Json::ToJson(*snapshot.progressSummary);
        }
        if (snapshot.daily)
        {
            text += ",\"daily\":";
            text += Engine::IO::Json::ToJson(*snapshot.daily);
        }
        text += ",\"levels\":";
        AppendLevelList(text, snapshot.levels, "stars", ClampStars);
        text += ",\"levelBestCoins\":";
        AppendLevelList(text, snapshot.levelBestCoins, "value", Floor0);
        text += '}';

        // Payload and flag go to disk in one commit: the flag is never stored without the payload it vouches for,
        // and a state answer costs one flush instead of two.
        Preferences::SetString(PayloadKeyPrefix + id, text);
        Preferences::SetInt(InitKeyPrefix + id, 1);
        Preferences::Save();
    }
    catch (const std::exception& error)
    {
        Log::Warning(std::string("[PlayerStateLocalMirror] Failed to save snapshot: ") + error.what());
    }
}

bool PlayerStateLocalMirror::IsInitializedForPlayer(std::string_view playerId)
{
    const std::string id = CleanId(playerId);
    // A flag that was never stored reads as the default 0 and gives false. The payload is not
    // consulted here.
    return !id.empty() && Preferences::GetInt(InitKeyPrefix + id, 0) == 1;
}

void PlayerStateLocalMirror::MarkInitializedForPlayer(std::string_view playerId)
{
    // TryLoad passes an id that is already trimmed, and trimming it again changes nothing; direct
    // callers need this step.
    const std::string id = CleanId(playerId);
    if (id.empty())
        return;
    Preferences::SetInt(InitKeyPrefix + id, 1);
    Preferences::Save();
}

} // namespace QLX::Playground
