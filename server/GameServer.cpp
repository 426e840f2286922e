/*
 * Runs the game's server functions: it takes a call by name with JSON arguments and returns JSON
 * text or an error status. Impl::Call holds one mutex for the whole call, finds the function in a
 * table, checks the player id and the rate limit, and parses the arguments. The handlers then load
 * the player record, change it in memory and write it back through Save. Malformed or forbidden
 * requests are refused by throwing, while a refused purchase or claim is an ordinary answer with
 * status Ok.
 */
#include "server/GameServer.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "server/DailyCycle.h"
#include "server/DailyRewardTable.h"
#include "server/EconomyCatalog.h"
#include "server/MatchRules.h"
#include "server/PlayerStore.h"
#include "server/RateLimiter.h"
#include "server/ReceiptVerifier.h"
#include "server/ServerData.h"
#include "server/detail/JsonFields.h"
#include "server/detail/LogText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>
#include <set>

namespace QLX::Server
{
namespace
{

using Answer = nlohmann::ordered_json;
using Json = nlohmann::json;
using Engine::Core::Log;

constexpr const char* kCoinCurrency = "BOOKMARK";
constexpr int kMaxPayloadDepth = 16;
constexpr size_t kMaxIdLength = 128;

// A request the server turns down with an error (as opposed to a rule break, which is clamped and answered).
struct Refusal
{
    // Call copies the status and message into its answer. The type is not a std::exception, so it
    // needs its own catch clause there.
    int status;
    std::string message;
};

std::string Trim(const std::string& text)
{
    return Engine::Core::Strings::Trim(text, " \t\r\n");
}

// Accepts 1 to 128 bytes without ASCII control characters. The cast matters where char is signed:
// the byte 0xC3 would be -61, below 0x20, and UTF-8 ids would be refused.
bool IsPrintableId(const std::string& id)
{
    if (id.empty() || id.size() > kMaxIdLength)
        return false;
    return std::none_of(id.begin(), id.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Returns a pointer into the given wallet, or null if the wallet has no field for the item.
// TIME_PAUSE is the field timeStop. A new item also needs a line in ClampWallet and WalletJson.
int64_t* WalletItem(Wallet& wallet, const std::string& itemId)
{
    if (itemId == "TIME_EXTEND")
        return &wallet.timeExtend;
    if (itemId == "TIME_PAUSE")
        return &wallet.timeStop;
    if (itemId == "AUTO_SHELF")
        return &wallet.autoShelf;
    return nullptr;
}

int64_t* WalletEntry(Wallet& wallet, const std::string& id)
{
    return id == kCoinCurrency ? &wallet.coins : WalletItem(wallet, id);
}

// Called after balances have been added to and before the player is saved: 2147483600 coins plus
// 100 are stored as 2147483647, and a negative sum as 0.
void ClampWallet(Wallet& wallet)
{
    for (int64_t* value : {&wallet.coins, &wallet.timeExtend, &wallet.timeStop, &wallet.autoShelf})
        *value = std::clamp<int64_t>(*value, 0, INT32_MAX);
}

Answer WalletJson(const Wallet& wallet)
{
    Answer w = Answer::object();
    w["coins"] = detail::ClampToInt32(wallet.coins);
    w["timeExtend"] = detail::ClampToInt32(wallet.timeExtend);
    w["timeStop"] = detail::ClampToInt32(wallet.timeStop);
    w["autoShelf"] = detail::ClampToInt32(wallet.autoShelf);
    return w;
}

Answer DailyJson(const DailyView& d)
{
    Answer j = Answer::object();
    j["cycleStartDateUtc"] = d.cycleStartDateUtc;
    j["lastClaimDateUtc"] = d.lastClaimDateUtc;
    j["lastClaimDayIndex"] = d.lastClaimDayIndex;
    j["claimMask"] = d.claimMask;
    j["missedMask"] = d.missedMask;
    j["lastPopupSeenDateUtc"] = d.lastPopupSeenDateUtc;
    j["claimableDayIndex"] = d.claimableDayIndex;
    j["canClaimToday"] = d.canClaimToday;
    j["visibleClaimMask"] = d.visibleClaimMask;
    j["visibleMissedMask"] = d.visibleMissedMask;
    j["cycleLength"] = d.cycleLength;
    return j;
}

// Facts fixed once per call. today comes from the same reading as nowMilliseconds, so a call that
// runs across midnight UTC keeps one date.
struct Context
{
    const FunctionCall& call;
    bool privileged = false;
    int64_t nowMilliseconds = 0;
    UtcDate today;
};

constexpr int64_t kClockSaveIntervalMilliseconds = 10'000;

// Fills in the platform clock only for the functions that were left empty, so each of the three
// can be replaced on its own.
DeviceTimeSource DeviceTime(DeviceTimeSource source)
{
    if (!source.wallUnixMilliseconds)
        source.wallUnixMilliseconds = [] { return Engine::Core::Clock::UnixMilliseconds(); };
    if (!source.elapsedMilliseconds)
        source.elapsedMilliseconds = [] { return Engine::Core::Clock::SinceBootNanoseconds() / 1'000'000; };
    if (!source.bootId)
        source.bootId = [] { return Engine::Core::Clock::BootId(); };
    return source;
}

} // namespace

// Holds the server's state and the handlers. Only Call takes the mutex; the other methods rely on
// it being held, because the limiter and the clock fields change during calls.
struct GameServer::Impl
{
    // A new player's wallet comes from the catalog, with negative values raised to 0 and items
    // without a wallet field skipped. The initialisers read the members, because s, e and r have
    // been moved from.
    Impl(ServerSettings s, EconomyCatalog e, DailyRewardTable r)
        : settings(std::move(s)), economy(std::move(e)), rewards(std::move(r)), cycle(rewards.CycleLength()),
          store(settings.databasePath), limiter(settings.limits.rateLimitBurst, settings.limits.rateLimitPerSecond),
          receipts(settings.receiptKey)
    {
        if (const auto* coins = economy.FindCurrency(kCoinCurrency))
            initialWallet.coins = std::max<int64_t>(0, coins->initial);
        for (const auto& item : economy.InventoryItems())
            if (int64_t* count = WalletItem(initialWallet, item.id))
                *count = std::max<int64_t>(0, item.initialCount);
    }

    FunctionAnswer Call(const FunctionCall& call);

    // A time function in the settings takes precedence, and then no clock is created or saved.
    // Otherwise the clock is built at the first call from the stored anchor, so server time can
    // carry on from the last saved state.
    int64_t NowMilliseconds()
    {
        if (settings.unixMillisecondsNow)
            return settings.unixMillisecondsNow();
        if (!clock)
            clock.emplace(DeviceTime(settings.deviceTime), store.LoadClock());
        const int64_t now = clock->NowMilliseconds();
        const ServerClock::Anchor& anchor = clock->Current();
        // Kept now and then, not on every call: a crash loses at most a few seconds of the server's time.
        if (!savedClock || anchor.bootId != savedClock->bootId ||
            anchor.serverMilliseconds - savedClock->serverMilliseconds >= kClockSaveIntervalMilliseconds)
        {
            store.SaveClock(anchor);
            savedClock = anchor;
        }
        return now;
    }

    bool IsPrivileged(const FunctionCall& call) const
    {
        const auto contains = [](const std::vector<std::string>& list, const std::string& value)
        { return std::find(list.begin(), list.end(), value) != list.end(); };
        return settings.allowDebugFunctions || contains(settings.developmentEnvironments, call.environment) ||
               contains(settings.testerPlayerIds, call.playerId);
    }

    // Save writes a record flagged as created even if it is unchanged, so each handler pairs Load
    // with Save, also when it refuses a purchase or claim.
    PlayerRecord Load(const Context& ctx)
    {
        PlayerRecord player = store.LoadOrCreate(ctx.call.playerId, initialWallet, ctx.nowMilliseconds / 1000);
        if (player.created)
            Log::Info("[SERVER] New player " + detail::LogText(player.playerId));
        return player;
    }

    // Saves the player when `changed`, after ending a finished daily cycle.
    void Save(const Context& ctx, PlayerRecord& player, bool changed)
    {
        // Runs even for plain reads, so a cycle that has ended is stored by whichever handler runs
        // next.
        if (cycle.RollOver(player.daily, ctx.today))
            changed = true;
        if (changed || player.created)
            store.SavePlayer(player);
    }

    // The highest level id with at least one star counts as the last completed, and gaps are
    // ignored: stars on levels 1, 2 and 7 give 7 and select 8.
    Answer SummaryJson(const PlayerRecord& player) const
    {
        int64_t totalStars = 0;
        int lastCompleted = 0;
        for (const auto& [id, level] : player.levels)
        {
            totalStars += std::clamp(level.stars, 0, 3);
            if (level.stars > 0)
                lastCompleted = std::max(lastCompleted, id);
        }
        Answer s = Answer::object();
        s["totalStars"] = detail::ClampToInt32(totalStars);
        // With levels 1 to 50, no result gives 1 and a completed level 50 gives 50. firstLevelId
        // must not exceed lastLevelId, or std::clamp is undefined.
        s["lastSelectedLevelId"] = std::clamp(lastCompleted + 1, settings.firstLevelId, settings.lastLevelId);
        s["lastCompletedLevelId"] = lastCompleted;
        s["version"] = detail::ClampToInt32(player.version);
        return s;
    }

    // The five-field state answer; `levelIds` are the levels it names (0 for levels without a result).
    Answer StateAnswer(const Context& ctx, const PlayerRecord& player, const std::vector<int>& levelIds,
                       bool includeSummary) const
    {
        Answer a = Answer::object();
        a["wallet"] = WalletJson(player.wallet);
        if (includeSummary)
            a["progressSummary"] = SummaryJson(player);
        Answer stars = Answer::object();
        Answer best = Answer::object();
        for (const int id : levelIds)
        {
            const auto it = player.levels.find(id);
            const LevelRecord level = it == player.levels.end() ? LevelRecord{} : it->second;
            stars[std::to_string(id)] = std::clamp(level.stars, 0, 3);
            best[std::to_string(id)] = std::max(level.bestCoins, 0);
        }
        a["levels"] = std::move(stars);
        a["levelBestCoins"] = std::move(best);
        a["daily"] = DailyJson(cycle.View(player.daily, ctx.today));
        return a;
    }

    bool IsKnownLevel(int64_t id) const { return id >= settings.firstLevelId && id <= settings.lastLevelId; }

    std::vector<int> AllLevelIds(const PlayerRecord& player, const std::vector<int>& extra) const
    {
        std::set<int> ids(extra.begin(), extra.end());
        for (const auto& entry : player.levels)
            ids.insert(entry.first);
        return {ids.begin(), ids.end()};
    }

    // Must come before Load in a handler, so that a refused call neither creates a player nor
    // changes one.
    void RequirePrivileged(const Context& ctx) const
    {
        if (!ctx.privileged)
        {
            Log::Warning("[SERVER] " + ctx.call.name + " refused for playerId=" + detail::LogText(ctx.call.playerId) +
                         ": developer functions need a tester account or a development environment.");
            throw Refusal{403, "This function is available to testers only."};
        }
    }

    using Handler = Answer (Impl::*)(const Context& ctx, const Json& input);
    // One entry per server function, read by both the dispatch and FunctionNames(). A function that reads a
    // payload gets it parsed and runs inside one store transaction; the others get the call's arguments and open
    // their own.
    struct Function
    {
        const char* name;
        Handler handler;
        bool readsPayload;
    };
    static const std::vector<Function>& Functions();
    static const Function* FindFunction(const std::string& name);
    Answer CallWithPayload(const Function& function, const Context& ctx, const Json& args, size_t maxBytes);

    Answer GetPlayerState(const Context& ctx, const Json& payload);
    Answer ApplyMatchDeltas(const Context& ctx, const Json& payload);
    Answer PurchaseVirtual(const Context& ctx, const Json& payload);
    Answer PurchaseIap(const Context& ctx, const Json& payload);
    Answer ClaimDailyReward(const Context& ctx, const Json& payload);
    Answer MarkDailyPopupSeen(const Context& ctx, const Json& payload);
    Answer DebugAdvanceDailyDay(const Context& ctx, const Json& payload);
    Answer ResetProgress(const Context& ctx, const Json& args);

    // Members are initialised in the order declared here, whatever the constructor lists. settings
    // must stay ahead of store, limiter and receipts, and rewards ahead of cycle, because the
    // later ones are built from them.
    ServerSettings settings;
    EconomyCatalog economy;
    DailyRewardTable rewards;
    DailyCycle cycle;
    PlayerStore store;
    RateLimiter limiter;
    std::optional<ServerClock> clock;
    std::optional<ServerClock::Anchor> savedClock;
    ReceiptVerifier receipts;
    Wallet initialWallet;
    std::mutex mutex;
};

namespace
{

// Size and nesting are checked on the raw text, before the parser builds anything from it.
// Oversized text is refused with 413, other faults with 400.
Json ParseObjectText(const std::string& text, size_t maxBytes, const char* what)
{
    if (text.size() > maxBytes)
        throw Refusal{413, std::string("The ") + what + " is too large."};
    if (detail::NestingDepth(text) > kMaxPayloadDepth)
        throw Refusal{400, std::string("The ") + what + " is nested too deeply."};
    Json value;
    try
    {
        // Empty text counts as an empty object, so a function can be called without arguments.
        value = Json::parse(text.empty() ? std::string("{}") : text);
    }
    catch (const Json::exception& error)
    {
        // Say what is wrong ("number overflow parsing '1e400'" and where), without the library's own tag.
        std::string detail = error.what();
        if (const size_t tag = detail.find("] "); detail.rfind("[json.exception.", 0) == 0 && tag != std::string::npos)
            detail.erase(0, tag + 2);
        if (detail.size() > 300)
            detail = detail.substr(0, 300) + "...";
        throw Refusal{400, std::string("The ") + what + " is not valid JSON: " + detail + "."};
    }
    if (!value.is_object())
        throw Refusal{400, std::string("The ") + what + " is not a JSON object."};
    return value;
}

// A missing member and one of the wrong type both read as an empty list. The result may refer into
// object, which must stay alive while it is used.
const Json& ListMember(const Json& object, const char* key)
{
    static const Json kEmpty = Json::array();
    const auto it = object.find(key);
    return it != object.end() && it->is_array() ? *it : kEmpty;
}

} // namespace

// The early checks return their status directly; from the parsing on, Refusal and exceptions
// derived from std::exception are turned into statuses by the catch clauses.
FunctionAnswer GameServer::Impl::Call(const FunctionCall& call)
{
    std::lock_guard lock(mutex);
    const Function* function = FindFunction(call.name);
    if (function == nullptr)
        return {FunctionStatus::Error, {}, 404, "Function '" + call.name + "' not found."};
    if (!IsPrintableId(call.playerId))
        return {FunctionStatus::Error, {}, 401, "No authenticated player."};

    const int64_t now = NowMilliseconds();
    if (!limiter.TryAcquire(call.playerId, now))
    {
        Log::Warning("[SERVER] " + call.name + " rate limited playerId=" + detail::LogText(call.playerId));
        return {FunctionStatus::RateLimited, {}, 429, "Too many requests."};
    }

    const Context ctx{call, IsPrivileged(call), now, UtcDate::FromUnixSeconds(now / 1000)};
    try
    {
        const size_t maxBytes = static_cast<size_t>(settings.limits.maxPayloadBytes);
        // The argument set is the envelope around the payload string, so it may be 1024 bytes
        // longer; CallWithPayload applies the plain limit to the payload after its JSON escapes
        // are decoded.
        const Json args = ParseObjectText(call.argumentsJson, maxBytes + 1024, "argument set");
        const Answer answer = function->readsPayload ? CallWithPayload(*function, ctx, args, maxBytes)
                                                     : (this->*function->handler)(ctx, args);
        return {FunctionStatus::Ok, answer.dump(), 0, {}};
    }
    catch (const Refusal& refusal)
    {
        return {FunctionStatus::Error, {}, refusal.status, refusal.message};
    }
    catch (const std::exception& error)
    {
        Log::Error("[SERVER] " + call.name + " failed for playerId=" + detail::LogText(call.playerId) + ": " +
                   detail::LogText(error.what()));
        return {FunctionStatus::Error, {}, 500, "The server could not complete the call."};
    }
}

// Static, so the pointers that FindFunction returns stay valid between calls. A handler listed
// with false opens its own transaction if it needs one, as ResetProgress does.
const std::vector<GameServer::Impl::Function>& GameServer::Impl::Functions()
{
    static const std::vector<Function> functions = {
        {"GetPlayerState", &Impl::GetPlayerState, true},
        {"ApplyMatchDeltas", &Impl::ApplyMatchDeltas, true},
        {"PurchaseVirtual", &Impl::PurchaseVirtual, true},
        {"PurchaseIap", &Impl::PurchaseIap, true},
        {"ClaimDailyReward", &Impl::ClaimDailyReward, true},
        {"MarkDailyPopupSeen", &Impl::MarkDailyPopupSeen, true},
        {"DebugAdvanceDailyDay", &Impl::DebugAdvanceDailyDay, true},
        {"ResetProgress", &Impl::ResetProgress, false},
    };
    return functions;
}

const GameServer::Impl::Function* GameServer::Impl::FindFunction(const std::string& name)
{
    for (const Function& function : Functions())
    {
        if (name == function.name)
            return &function;
    }
    return nullptr;
}

// The payload is JSON text inside a JSON string, so it needs a second parse. That comes before the
// transaction, so a malformed payload opens none.
Answer GameServer::Impl::CallWithPayload(const Function& function, const Context& ctx, const Json& args,
                                         size_t maxBytes)
{
    const auto payloadIt = args.find("payload");
    if (payloadIt == args.end() || !payloadIt->is_string())
        throw Refusal{400, "The argument 'payload' is required and must be a string."};
    const Json payload = ParseObjectText(payloadIt->get<std::string>(), maxBytes, "payload");
    PlayerStore::Transaction transaction(store);
    Answer answer = (this->*function.handler)(ctx, payload);
    // Reached only when the handler returns. A refused purchase or claim returns too, so what it
    // saved, such as a new player, is committed; an exception skips this line.
    transaction.Commit();
    return answer;
}

// Reads the state, yet may write: Save stores a new player or a cycle that has ended.
Answer GameServer::Impl::GetPlayerState(const Context& ctx, const Json& payload)
{
    std::vector<int> ids;
    std::set<int> seen;
    for (const auto& value : ListMember(payload, "levelIds"))
    {
        // The limit counts accepted ids, so unknown or repeated ones do not use it up: with a
        // limit of 2, the known levels 5, 5, 6, 7 give 5 and 6.
        if (static_cast<int>(ids.size()) >= settings.limits.maxLevelIdsPerRead)
            break;
        // The range is tested on 64 bits before the cast below; cast first, 4294967297 would
        // become 1 and could pass as a level.
        if (!value.is_number_integer() || !IsKnownLevel(value.get<int64_t>()))
            continue;
        const int id = static_cast<int>(value.get<int64_t>());
        if (seen.insert(id).second)
            ids.push_back(id);
    }
    const bool includeSummary = detail::ReadBool(payload, "includeProgressSummary", true);
    PlayerRecord player = Load(ctx);
    Save(ctx, player, false);
    return StateAnswer(ctx, player, ids, includeSummary);
}

// Turns a match report into wallet and level changes. The payload holds requests only; what is
// applied and stored is the outcome that MatchRules::Evaluate returns for them, given the player,
// this match's ledger and the bounds.
Answer GameServer::Impl::ApplyMatchDeltas(const Context& ctx, const Json& payload)
{
    MatchRequest request;
    request.matchId = Trim(detail::ReadString(payload, "matchId"));
    // The id is part of the ledger's key, so a report without a usable one is refused outright. It
    // is trimmed first: ' m1 ' and 'm1' are the same match.
    if (!IsPrintableId(request.matchId))
        throw Refusal{400, "A match id is required."};
    request.coinsDelta = detail::ReadInt32(payload, "coinsDelta", 0);
    for (const auto& item : ListMember(payload, "itemDeltas"))
        request.itemDeltas.push_back({detail::ReadString(item, "id"), detail::ReadInt32(item, "delta", 0)});
    std::vector<int> named;
    for (const auto& entry : ListMember(payload, "progressDelta"))
    {
        ProgressInput input{detail::ReadInt32(entry, "levelId", 0), detail::ReadInt32(entry, "stars", 0),
                            detail::ReadInt32(entry, "bestCoins", 0)};
        request.progress.push_back(input);
    }

    PlayerRecord player = Load(ctx);
    const MatchLedger ledger = store.LoadMatch(player.playerId, request.matchId);
    const std::string day = ctx.today.ToString();
    MatchBounds bounds;
    bounds.privileged = ctx.privileged;
    bounds.firstLevelId = settings.firstLevelId;
    bounds.lastLevelId = settings.lastLevelId;
    bounds.maxLevelsPerMatch = settings.limits.maxLevelsPerMatch;
    bounds.winCoinsByStars = settings.winCoinsByStars;
    bounds.maxCoinsPerPrivilegedMatch = settings.limits.maxCoinsPerPrivilegedMatch;
    bounds.floorCoinsPerMatch = settings.limits.floorCoinsPerMatch;
    // With 500 allowed per day and 460 used, 40 are left; with 520 used, the max gives 0 instead
    // of -20.
    bounds.floorCoinsLeftToday =
        std::max<int64_t>(0, settings.limits.floorCoinsPerDay - store.FloorCoinsUsed(player.playerId, day));

    const MatchOutcome outcome = MatchRules::Evaluate(request, player, ledger, bounds);
    player.wallet.coins += outcome.coinsApplied;
    player.wallet.timeExtend += outcome.timeExtendApplied;
    player.wallet.timeStop += outcome.timeStopApplied;
    player.wallet.autoShelf += outcome.autoShelfApplied;
    ClampWallet(player.wallet);
    for (const auto& [id, level] : outcome.levelUpdates)
    {
        player.levels[id] = level;
        store.SaveLevel(player.playerId, id, level);
        named.push_back(id);
    }
    if (outcome.ChangesState())
        ++player.version;
    if (outcome.floorCoinsUsed > 0)
        store.AddFloorCoins(player.playerId, day, outcome.floorCoinsUsed);
    // Written even when nothing else changed, so that the next report of this match finds the
    // current ledger.
    store.SaveMatch(player.playerId, request.matchId, outcome.ledger, ctx.nowMilliseconds / 1000);
    Save(ctx, player, outcome.ChangesState());

    Log::Info("[SERVER] ApplyMatchDeltas playerId=" + detail::LogText(player.playerId) +
              " matchId=" + detail::LogText(request.matchId) + (ledger.known ? " repeat" : " new") + " coins=" +
              std::to_string(outcome.coinsApplied) + " levels=" + std::to_string(outcome.levelUpdates.size()) +
              " adjusted=" + std::to_string(outcome.adjustments));
    // Known levels from the report are named in the answer even if the outcome left them alone.
    // AllLevelIds merges the repeats.
    for (const auto& entry : request.progress)
        if (IsKnownLevel(entry.levelId))
            named.push_back(entry.levelId);
    return StateAnswer(ctx, player, AllLevelIds(player, named), true);
}

// Charges the costs and pays the rewards of a catalog purchase; the payload supplies only the id.
// Success answers with the wallet, refusal with an empty object and no error status.
Answer GameServer::Impl::PurchaseVirtual(const Context& ctx, const Json& payload)
{
    const std::string purchaseId = Trim(detail::ReadString(payload, "purchaseId"));
    PlayerRecord player = Load(ctx);
    const auto refuse = [&](const std::string& reason)
    {
        Log::Warning("[SERVER] PurchaseVirtual refused playerId=" + detail::LogText(player.playerId) + " purchaseId='" +
                     detail::LogText(purchaseId) + "': " + detail::LogText(reason));
        Save(ctx, player, false);
        return Answer::object();
    };
    const VirtualPurchaseDefinition* purchase = economy.FindVirtualPurchase(purchaseId);
    if (!purchase)
        return refuse("unknown purchase");

    // The arithmetic is done on a copy, so a refusal halfway, say at the second cost or at a
    // reward, leaves player.wallet as it was.
    Wallet next = player.wallet;
    for (const auto& cost : purchase->costs)
    {
        int64_t* balance = WalletEntry(next, cost.id);
        if (!balance)
            return refuse("unsupported cost '" + cost.id + "'");
        // Each cost sees what the ones before it took: with 100 coins, costs of 60 and 50 coins
        // fail at the second, where 40 are left.
        if (*balance < cost.amount)
            return refuse("balance too low");
        *balance -= cost.amount;
    }
    for (const auto& reward : purchase->rewards)
    {
        int64_t* balance = WalletEntry(next, reward.id);
        if (!balance)
            return refuse("unsupported reward '" + reward.id + "'");
        *balance += reward.amount;
    }
    ClampWallet(next);
    player.wallet = next;
    ++player.version;
    Save(ctx, player, true);
    Log::Info("[SERVER] PurchaseVirtual playerId=" + detail::LogText(player.playerId) + " purchaseId='" +
              detail::LogText(purchaseId) + "' done");
    Answer answer = Answer::object();
    answer["wallet"] = WalletJson(player.wallet);
    return answer;
}

// Credits a store purchase once per transaction id. The receipt check comes first because it
// supplies the transaction id used from then on; the wallet is changed only after the search for
// an earlier credit and the product lookup.
Answer GameServer::Impl::PurchaseIap(const Context& ctx, const Json& payload)
{
    // In this call the field purchaseId carries the store's product id, not a catalog id.
    const std::string productId = Trim(detail::ReadString(payload, "purchaseId"));
    const std::string transactionId = Trim(detail::ReadString(payload, "transactionId"));
    const std::string receipt = detail::ReadString(payload, "receipt");
    PlayerRecord player = Load(ctx);
    const auto refuse = [&](const std::string& reason)
    {
        Log::Warning("[SERVER] PurchaseIap refused playerId=" + detail::LogText(player.playerId) + " productId='" +
                     detail::LogText(productId) + "' receiptBytes=" + std::to_string(receipt.size()) + ": " +
                     detail::LogText(reason));
        Save(ctx, player, false);
        return Answer::object();
    };
    const ReceiptCheck check = receipts.Check(receipt, productId, transactionId);
    if (!check.valid)
        return refuse(check.reason);

    Answer answer = Answer::object();
    // A known transaction is not credited again, whoever owns it. The answer still holds the
    // caller's current wallet, unlike the empty object of a refusal.
    if (const auto owner = store.TransactionOwner(check.transactionId))
    {
        Log::Warning("[SERVER] PurchaseIap duplicate transaction " + detail::LogText(check.transactionId) +
                     " playerId=" + detail::LogText(player.playerId) +
                     (*owner == player.playerId ? "" : " (credited to another player)") + ": not credited again.");
        Save(ctx, player, false);
        answer["wallet"] = WalletJson(player.wallet);
        return answer;
    }
    const RealMoneyPurchaseDefinition* purchase = economy.FindRealMoneyPurchaseByProduct(productId);
    // Refused before RecordTransaction, so the transaction stays unrecorded and can still be
    // credited later if the catalog gains the product.
    if (!purchase)
        return refuse("unknown product");
    int64_t coins = 0;
    for (const auto& reward : purchase->rewards)
    {
        if (int64_t* balance = WalletEntry(player.wallet, reward.id))
        {
            *balance += reward.amount;
            if (reward.id == kCoinCurrency)
                coins += reward.amount;
        }
    }
    ClampWallet(player.wallet);
    ++player.version;
    // Shares one store transaction with the Save below. Written separately, a failure between the
    // two could leave a purchase recorded but never credited.
    store.RecordTransaction(check.transactionId, player.playerId, productId, coins, ctx.nowMilliseconds / 1000);
    Save(ctx, player, true);
    Log::Info("[SERVER] PurchaseIap playerId=" + detail::LogText(player.playerId) + " productId='" +
              detail::LogText(productId) + "' transaction " + detail::LogText(check.transactionId) +
              " credited coins=" + std::to_string(coins));
    answer["wallet"] = WalletJson(player.wallet);
    return answer;
}

// Pays the reward of one day if CheckClaim returns an empty reason. Both outcomes answer with the
// wallet and the daily state; only a granted claim adds the reward.
Answer GameServer::Impl::ClaimDailyReward(const Context& ctx, const Json& payload)
{
    const int requestedDay = std::max(0, detail::ReadInt32(payload, "requestedDayIndex", 0));
    // Only 1 and 2 can result: 5 becomes 2, and 0 or -3 becomes 1.
    const int multiplier = detail::ReadInt32(payload, "multiplier", 1) >= 2 ? 2 : 1;
    PlayerRecord player = Load(ctx);
    // Done before the check, so that the claim is judged against the new cycle if the old one has
    // ended.
    cycle.RollOver(player.daily, ctx.today);

    Answer answer = Answer::object();
    const std::string reason = cycle.CheckClaim(player.daily, ctx.today, requestedDay);
    if (!reason.empty())
    {
        Log::Info("[SERVER] ClaimDailyReward refused playerId=" + detail::LogText(player.playerId) +
                  " day=" + std::to_string(requestedDay) + " reason=" + reason);
        // Passes true because the result of the RollOver above was dropped; with false, a cycle
        // ended there could go unsaved.
        Save(ctx, player, true);
        answer["success"] = false;
        answer["reason"] = reason;
        answer["wallet"] = WalletJson(player.wallet);
        answer["daily"] = DailyJson(cycle.View(player.daily, ctx.today));
        return answer;
    }

    const DailyReward& reward = rewards.Day(requestedDay);
    player.wallet.coins += reward.coins * multiplier;
    player.wallet.timeExtend += reward.timeExtend * multiplier;
    player.wallet.timeStop += reward.timeStop * multiplier;
    player.wallet.autoShelf += reward.autoShelf * multiplier;
    ClampWallet(player.wallet);
    cycle.RecordClaim(player.daily, ctx.today, requestedDay);
    ++player.version;
    Save(ctx, player, true);
    if (multiplier == 2)
        Log::Warning("[SERVER] ClaimDailyReward doubled without ad verification playerId=" +
                     detail::LogText(player.playerId) + " day=" + std::to_string(requestedDay));
    Log::Info("[SERVER] ClaimDailyReward playerId=" + detail::LogText(player.playerId) +
              " day=" + std::to_string(requestedDay) + " x" + std::to_string(multiplier));

    Answer grant = Answer::object();
    grant["dayIndex"] = requestedDay;
    grant["multiplier"] = multiplier;
    // The delta is the amount granted, not the rise of the balance, which ClampWallet may have cut
    // short at the cap.
    grant["coinsDelta"] = detail::ClampToInt32(reward.coins * multiplier);
    grant["timeExtendDelta"] = detail::ClampToInt32(reward.timeExtend * multiplier);
    grant["timeStopDelta"] = detail::ClampToInt32(reward.timeStop * multiplier);
    grant["autoShelfDelta"] = detail::ClampToInt32(reward.autoShelf * multiplier);
    answer["success"] = true;
    answer["reason"] = "";
    answer["wallet"] = WalletJson(player.wallet);
    answer["daily"] = DailyJson(cycle.View(player.daily, ctx.today));
    answer["reward"] = std::move(grant);
    return answer;
}

// The payload is ignored. Comparing the date before and after avoids a write when it did not
// change.
Answer GameServer::Impl::MarkDailyPopupSeen(const Context& ctx, const Json&)
{
    PlayerRecord player = Load(ctx);
    const std::string before = player.daily.lastPopupSeenDateUtc;
    cycle.MarkPopupSeen(player.daily, ctx.today);
    Save(ctx, player, before != player.daily.lastPopupSeenDateUtc);
    Answer answer = Answer::object();
    answer["daily"] = DailyJson(cycle.View(player.daily, ctx.today));
    return answer;
}

Answer GameServer::Impl::DebugAdvanceDailyDay(const Context& ctx, const Json&)
{
    RequirePrivileged(ctx);
    PlayerRecord player = Load(ctx);
    cycle.AdvanceOneDay(player.daily);
    Save(ctx, player, true);
    Log::Info("[SERVER] DebugAdvanceDailyDay playerId=" + detail::LogText(player.playerId));
    Answer answer = Answer::object();
    answer["daily"] = DailyJson(cycle.View(player.daily, ctx.today));
    return answer;
}

// Clears the level results and the daily cycle but leaves the wallet alone. It runs outside
// CallWithPayload, so it commits its own transaction.
Answer GameServer::Impl::ResetProgress(const Context& ctx, const Json&)
{
    RequirePrivileged(ctx);
    PlayerStore::Transaction transaction(store);
    PlayerRecord player = Load(ctx);
    // Collected before the clear, so the answer can name each removed level with 0.
    std::vector<int> cleared;
    for (const auto& entry : player.levels)
        cleared.push_back(entry.first);
    player.levels.clear();
    store.DeleteLevels(player.playerId);
    // A fresh cycle, but still one claim per UTC day.
    const std::string lastClaim = player.daily.lastClaimDateUtc;
    player.daily = DailyRecord{};
    player.daily.lastClaimDateUtc = lastClaim;
    // The version goes on counting through a reset; it does not start again.
    ++player.version;
    Save(ctx, player, true);
    transaction.Commit();
    Log::Info("[SERVER] ResetProgress playerId=" + detail::LogText(player.playerId) +
              " levels=" + std::to_string(cleared.size()));
    return StateAnswer(ctx, player, cleared, true);
}

// Uses the default directory if the settings name none. A data file that fails its checks throws,
// and no server is built.
GameServer::GameServer(ServerSettings settings)
{
    const std::string dir = settings.dataDirectory.empty() ? ServerData::DefaultDirectory() : settings.dataDirectory;
    _impl = std::make_unique<Impl>(std::move(settings), EconomyCatalog::LoadFile(ServerData::EconomyFile(dir)),
                                   DailyRewardTable::LoadFile(ServerData::DailyRewardsFile(dir)));
}

GameServer::GameServer(ServerSettings settings, EconomyCatalog economy, DailyRewardTable dailyRewards)
    : _impl(std::make_unique<Impl>(std::move(settings), std::move(economy), std::move(dailyRewards)))
{
}

GameServer::~GameServer() = default;

FunctionAnswer GameServer::Call(const FunctionCall& call)
{
    return _impl->Call(call);
}

// Built once from the dispatch table, so the names match what Call accepts.
const std::vector<std::string>& GameServer::FunctionNames()
{
    static const std::vector<std::string> names = []
    {
        std::vector<std::string> list;
        for (const Impl::Function& function : Impl::Functions())
            list.emplace_back(function.name);
        return list;
    }();
    return names;
}

} // namespace QLX::Server
