/*
 * Turns game operations into named server function calls and their JSON answers into typed
 * records. An operation checks its guards, fills a payload struct and passes it to SendPayload,
 * which serialises it and starts CallAsync; that coroutine logs, awaits the call and folds its
 * failures into an empty answer. The FromCloudAnswer functions pick the answer apart with
 * ReadRecord and ReadLevelMap, and the Describe overloads write it to the log. PurchaseIapAsync
 * and ResetProgressAsync go to CallAsync directly, the first to control what is logged, the second
 * because it sends no payload.
 */
#include "game/state/CloudCodeApi.h"

#include "platform/cloud/Auth.h"
#include "platform/cloud/CloudErrors.h"
#include "platform/cloud/Functions.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/io/Json.h"
#include "platform/io/JsonFieldReader.h"
#include "platform/io/JsonValue.h"

#include <algorithm>
#include <exception>

namespace QLX::Playground
{

using Engine::Core::FieldList;
using Engine::Core::Log;
using Engine::IO::JsonValue;
namespace Strings = Engine::Core::Strings;

namespace
{

// R must offer a static Fields() list, which tells the reader what to fill. A missing member, a
// JSON null, an array or a plain value all give an empty optional, so callers can tell "not sent"
// from a record that was sent.
template <class R> std::optional<R> ReadRecord(const JsonValue& answer, std::string_view member)
{
    const JsonValue* value = answer.Find(member);
    if (value == nullptr || !value->IsObject())
        return std::nullopt;
    // Value-initialised, so the reader starts from the record's own default values and not from
    // indeterminate ones.
    R record{};
    Engine::IO::JsonFieldReader reader;
    reader.ReadRecord(*value, R::Fields(), &record, std::string(member));
    return record;
}

// Collects key and number pairs in the order the JSON object lists them. An absent member and an
// empty object both give an empty map, so the caller cannot tell them apart.
CloudLevelMap ReadLevelMap(const JsonValue& answer, std::string_view member)
{
    CloudLevelMap map;
    const JsonValue* value = answer.Find(member);
    if (value == nullptr || !value->IsObject())
        return map;
    // This is an upper limit, since entries that are not 32-bit integers are skipped below.
    map.reserve(value->Size());
    for (const auto& [key, entry] : value->Members())
    {
        int32_t number = 0;
        // One odd entry does not spoil the rest: {"1": 3, "2": "x"} yields just the pair 1 and 3.
        if (entry.TryGetInt32(number))
            map.emplace_back(key, number);
    }
    return map;
}

// Used for log text only; the request JSON is written from the payload's real bool.
const char* Bool(bool value)
{
    return value ? "True" : "False";
}

// The id serves only the log, so a failure to get it becomes "unknown" and does not stop the call
// itself.
std::string PlayerIdForLog()
{
    try
    {
        std::string id = Engine::Cloud::Auth::PlayerId();
        return id.empty() ? std::string("unknown") : id;
    }
    catch (...)
    {
        return "unknown";
    }
}

// The argument set as the request line writes it: {payload="..."} or {} without one.
std::string ArgumentsForLog(const std::string* payloadText)
{
    // The payload is inserted as it is, without escaping its quotes, so the result is meant for
    // reading and not for parsing. Null means that no payload argument is sent.
    return payloadText == nullptr ? std::string("{}") : "{payload=\"" + *payloadText + "\"}";
}

// The parameters are taken by value on purpose: the coroutine frame must own them, because the
// caller's locals may be gone by the time the awaited call resumes. T needs a Describe overload
// that takes its optional.
template <class T>
Engine::World::Task<std::optional<T>> CallAsync(std::string functionName, std::optional<std::string> payloadText,
                                                std::string argumentsForLog)
{
    // Read once before the await, so the request and response lines name the same player even if
    // the sign-in changes in between.
    const std::string playerId = PlayerIdForLog();
    const std::string who = functionName + " playerId=" + playerId;
    Log::Info("[CLOUD_CODE] Request " + who + " " + argumentsForLog);

    JsonValue arguments = JsonValue::MakeObject();
    // Without a payload the argument object stays empty, which is how ResetProgress is sent.
    if (payloadText)
        arguments.Set("payload", *payloadText);

    // The handlers only fill in this text; the two warnings and the empty answer are then produced
    // in one place after them.
    std::string failure;
    try
    {
        // An empty optional can also come back without an exception. It is then logged as an
        // ordinary "null" response, with no warning.
        std::optional<T> answer =
            co_await Engine::Cloud::Functions::CallFunctionAsync<std::optional<T>>(functionName, std::move(arguments));
        Log::Info("[CLOUD_CODE] Response " + who + " " + CloudCodeApi::Describe(answer));
        co_return answer;
    }
    catch (const Engine::Cloud::FunctionRateLimitedError& error)
    {
        // Handlers are tried from top to bottom, so a rate limit is named as such before the more
        // general handlers get their turn.
        failure = " rate limited: " + std::string(error.what());
    }
    catch (const Engine::Cloud::FunctionError& error)
    {
        failure = " failed: " + std::string(error.what());
    }
    catch (const std::exception& error)
    {
        failure = " error: " + std::string(error.what());
    }
    catch (...)
    {
        // Catches thrown values of other types too, so whatever the awaited call throws reaches
        // the caller as an empty answer.
        failure = " error: unknown failure";
    }
    Log::Warning("[CLOUD_CODE] " + who + failure);
    Log::Warning("[CLOUD_CODE] Response " + who + " null");
    co_return std::nullopt;
}

// An ordinary function, not a coroutine: the payload is serialised before it returns, so callers
// may pass a local or a temporary. P needs a Fields() list for the JSON writer. The whole JSON
// goes to the log, so a payload with a secret in it must not take this way.
template <class T, class P> CloudCodeApi::Answer<T> SendPayload(const char* functionName, const P& payload)
{
    std::string text = Engine::IO::Json::ToJson(payload);
    Log::Info(std::string("[CLOUD_CODE] Payload ") + functionName + " " + text);
    // Built before the call because the text is moved away in it; the order in which arguments are
    // evaluated is not fixed, so building it inline could read an emptied string.
    std::string forLog = ArgumentsForLog(&text);
    return CallAsync<T>(functionName, std::move(text), std::move(forLog));
}

// A task that already holds the empty answer, so a refused request is awaited just like one that
// was sent.
template <class T> CloudCodeApi::Answer<T> None()
{
    return CloudCodeApi::Answer<T>::FromResult(std::nullopt);
}

} // namespace

// ---- records ----

const FieldList& CloudCodeApi::GetPlayerStatePayload::Fields()
{
    // The quoted names become the member names of the request JSON, so changing one changes what
    // the server function receives. The list is built once, on the first call.
    static const FieldList list = FieldList::Of<GetPlayerStatePayload>()
                                      .Add("levelIds", &GetPlayerStatePayload::levelIds)
                                      .Add("includeProgressSummary", &GetPlayerStatePayload::includeProgressSummary);
    return list;
}

const FieldList& CloudCodeApi::ApplyMatchDeltasPayload::Fields()
{
    // The JSON name "progressDelta" is singular although it holds a list; ApplyMatchDeltasAsync
    // fills it from its progressDeltas argument.
    static const FieldList list = FieldList::Of<ApplyMatchDeltasPayload>()
                                      .Add("matchId", &ApplyMatchDeltasPayload::matchId)
                                      .Add("coinsDelta", &ApplyMatchDeltasPayload::coinsDelta)
                                      .Add("itemDeltas", &ApplyMatchDeltasPayload::itemDeltas)
                                      .Add("progressDelta", &ApplyMatchDeltasPayload::progressDelta);
    return list;
}

const FieldList& CloudCodeApi::PurchaseVirtualPayload::Fields()
{
    static const FieldList list =
        FieldList::Of<PurchaseVirtualPayload>().Add("purchaseId", &PurchaseVirtualPayload::purchaseId);
    return list;
}

const FieldList& CloudCodeApi::PurchaseIapPayload::Fields()
{
    // The receipt is part of this list, so serialising the struct writes it out in full.
    // PurchaseIapAsync therefore masks it in a copy before making the log text.
    static const FieldList list = FieldList::Of<PurchaseIapPayload>()
                                      .Add("purchaseId", &PurchaseIapPayload::purchaseId)
                                      .Add("transactionId", &PurchaseIapPayload::transactionId)
                                      .Add("receipt", &PurchaseIapPayload::receipt)
                                      .Add("localCost", &PurchaseIapPayload::localCost)
                                      .Add("localCurrency", &PurchaseIapPayload::localCurrency);
    return list;
}

const FieldList& CloudCodeApi::ClaimDailyRewardPayload::Fields()
{
    static const FieldList list = FieldList::Of<ClaimDailyRewardPayload>()
                                      .Add("requestedDayIndex", &ClaimDailyRewardPayload::requestedDayIndex)
                                      .Add("multiplier", &ClaimDailyRewardPayload::multiplier);
    return list;
}

const FieldList& CloudCodeApi::MarkDailyPopupSeenPayload::Fields()
{
    // The list is empty, yet the request still carries a "payload" argument, unlike ResetProgress.
    static const FieldList list = FieldList::Of<MarkDailyPopupSeenPayload>();
    return list;
}

const FieldList& CloudCodeApi::DebugAdvanceDailyDayPayload::Fields()
{
    static const FieldList list = FieldList::Of<DebugAdvanceDailyDayPayload>();
    return list;
}

// Assigns all five fields, so nothing that was in the target before survives. Each member is read
// on its own, and a missing wallet does not keep the levels or the daily state from being read.
void PlayerStateAnswer::Read(const JsonValue& answer, PlayerStateAnswer& into)
{
    into.wallet = ReadRecord<CloudWallet>(answer, "wallet");
    into.progressSummary = ReadRecord<CloudProgressSummary>(answer, "progressSummary");
    into.levels = ReadLevelMap(answer, "levels");
    into.levelBestCoins = ReadLevelMap(answer, "levelBestCoins");
    into.daily = ReadRecord<CloudDailyState>(answer, "daily");
}

// The shared Read fills the base part, which is all this type holds.
GetPlayerStateResponse GetPlayerStateResponse::FromCloudAnswer(const JsonValue& answer)
{
    GetPlayerStateResponse response;
    Read(answer, response);
    return response;
}

ApplyMatchDeltasResponse ApplyMatchDeltasResponse::FromCloudAnswer(const JsonValue& answer)
{
    // Same content as the GetPlayerState answer but a type of its own; ResetProgress uses it as
    // well.
    ApplyMatchDeltasResponse response;
    Read(answer, response);
    return response;
}

PurchaseVirtualResponse PurchaseVirtualResponse::FromCloudAnswer(const JsonValue& answer)
{
    // Brace initialisation fills the members in declaration order, so a member added ahead of the
    // wallet would break this line.
    return {ReadRecord<CloudWallet>(answer, "wallet")};
}

PurchaseIapResponse PurchaseIapResponse::FromCloudAnswer(const JsonValue& answer)
{
    return {ReadRecord<CloudWallet>(answer, "wallet")};
}

ClaimDailyRewardResponse ClaimDailyRewardResponse::FromCloudAnswer(const JsonValue& answer)
{
    ClaimDailyRewardResponse response;
    // Without a "success" member the default false stands, so an incomplete answer does not count
    // as a granted claim.
    if (const JsonValue* success = answer.Find("success"))
        success->TryGetBool(response.success);
    if (const JsonValue* reason = answer.Find("reason"))
        reason->TryGetString(response.reason);
    // These are read whatever "success" says, so a refused claim can still bring a fresh wallet or
    // daily state.
    response.wallet = ReadRecord<CloudWallet>(answer, "wallet");
    response.daily = ReadRecord<CloudDailyState>(answer, "daily");
    response.reward = ReadRecord<DailyRewardGrant>(answer, "reward");
    return response;
}

MarkDailyPopupSeenResponse MarkDailyPopupSeenResponse::FromCloudAnswer(const JsonValue& answer)
{
    return {ReadRecord<CloudDailyState>(answer, "daily")};
}

// ---- log forms ----

std::string CloudCodeApi::Describe(const std::optional<CloudWallet>& w)
{
    if (!w)
        return "null";
    // The fields are listed by hand and not taken from a field list, so a new wallet field shows
    // up in the log only when it is added here.
    return "{coins=" + std::to_string(w->coins) + ", timeExtend=" + std::to_string(w->timeExtend) +
           ", timeStop=" + std::to_string(w->timeStop) + ", autoShelf=" + std::to_string(w->autoShelf) + "}";
}

std::string CloudCodeApi::Describe(const std::optional<CloudProgressSummary>& s)
{
    if (!s)
        return "null";
    return "{totalStars=" + std::to_string(s->totalStars) +
           ", lastSelectedLevelId=" + std::to_string(s->lastSelectedLevelId) +
           ", lastCompletedLevelId=" + std::to_string(s->lastCompletedLevelId) +
           ", version=" + std::to_string(s->version) + "}";
}

std::string CloudCodeApi::Describe(const std::optional<CloudDailyState>& d)
{
    if (!d)
        return "null";
    // Dates stand in quotes so that an empty one is visible as ''. Masks are printed in decimal:
    // with bits 0 and 2 set, the log shows 5.
    return "{cycleStartDateUtc='" + d->cycleStartDateUtc + "', lastClaimDateUtc='" + d->lastClaimDateUtc +
           "', lastClaimDayIndex=" + std::to_string(d->lastClaimDayIndex) +
           ", claimMask=" + std::to_string(d->claimMask) + ", missedMask=" + std::to_string(d->missedMask) +
           ", lastPopupSeenDateUtc='" + d->lastPopupSeenDateUtc +
           "', claimableDayIndex=" + std::to_string(d->claimableDayIndex) +
           ", canClaimToday=" + Bool(d->canClaimToday) + ", visibleClaimMask=" + std::to_string(d->visibleClaimMask) +
           ", visibleMissedMask=" + std::to_string(d->visibleMissedMask) +
           ", cycleLength=" + std::to_string(d->cycleLength) + "}";
}

std::string CloudCodeApi::Describe(const std::optional<DailyRewardGrant>& r)
{
    if (!r)
        return "null";
    return "{dayIndex=" + std::to_string(r->dayIndex) + ", multiplier=" + std::to_string(r->multiplier) +
           ", coinsDelta=" + std::to_string(r->coinsDelta) + ", timeExtendDelta=" + std::to_string(r->timeExtendDelta) +
           ", timeStopDelta=" + std::to_string(r->timeStopDelta) +
           ", autoShelfDelta=" + std::to_string(r->autoShelfDelta) + "}";
}

// Gives, for instance, {1=3, 2=5}. The map is not optional, so there is no "null" form, and an
// absent map is logged as {}.
std::string CloudCodeApi::Describe(const CloudLevelMap& levels)
{
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : levels)
    {
        // The separator goes before each entry but the first, which leaves no trailing comma.
        if (!first)
            out += ", ";
        first = false;
        out += key + "=" + std::to_string(value);
    }
    return out + "}";
}

namespace
{
// Takes the common base, so both state answers are logged in the same form.
std::string DescribeState(const PlayerStateAnswer& a)
{
    return "{wallet=" + CloudCodeApi::Describe(a.wallet) + ", summary=" + CloudCodeApi::Describe(a.progressSummary) +
           ", levels=" + CloudCodeApi::Describe(a.levels) +
           ", levelBestCoins=" + CloudCodeApi::Describe(a.levelBestCoins) +
           ", daily=" + CloudCodeApi::Describe(a.daily) + "}";
}
} // namespace

std::string CloudCodeApi::Describe(const std::optional<GetPlayerStateResponse>& answer)
{
    return answer ? DescribeState(*answer) : "null";
}

std::string CloudCodeApi::Describe(const std::optional<ApplyMatchDeltasResponse>& answer)
{
    return answer ? DescribeState(*answer) : "null";
}

std::string CloudCodeApi::Describe(const std::optional<PurchaseVirtualResponse>& answer)
{
    return answer ? "{wallet=" + Describe(answer->wallet) + "}" : "null";
}

std::string CloudCodeApi::Describe(const std::optional<PurchaseIapResponse>& answer)
{
    return answer ? "{wallet=" + Describe(answer->wallet) + "}" : "null";
}

std::string CloudCodeApi::Describe(const std::optional<ClaimDailyRewardResponse>& a)
{
    if (!a)
        return "null";
    // The explicit std::string is needed: Bool returns a character pointer, and two such pointers
    // cannot be joined with +.
    return std::string("{success=") + Bool(a->success) + ", reason='" + a->reason + "', wallet=" + Describe(a->wallet) +
           ", daily=" + Describe(a->daily) + ", reward=" + Describe(a->reward) + "}";
}

std::string CloudCodeApi::Describe(const std::optional<MarkDailyPopupSeenResponse>& answer)
{
    return answer ? "{daily=" + Describe(answer->daily) + "}" : "null";
}

// ---- operations ----

bool CloudCodeApi::IsSignedIn()
{
    // An exception from the sign-in check counts as signed out, so the operations below yield an
    // empty answer instead of throwing.
    try
    {
        return Engine::Cloud::Auth::IsSignedIn();
    }
    catch (...)
    {
        return false;
    }
}

CloudCodeApi::Answer<GetPlayerStateResponse> CloudCodeApi::GetPlayerStateAsync(std::vector<int32_t> levelIds,
                                                                               bool includeProgressSummary)
{
    // A refusal here happens before anything is logged, so a signed-out call leaves no request
    // line to look for. The same holds for the guards of the other operations.
    if (!IsSignedIn())
        return None<GetPlayerStateResponse>();
    GetPlayerStatePayload payload;
    payload.levelIds = std::move(levelIds);
    payload.includeProgressSummary = includeProgressSummary;
    return SendPayload<GetPlayerStateResponse>("GetPlayerState", payload);
}

CloudCodeApi::Answer<ApplyMatchDeltasResponse>
CloudCodeApi::ApplyMatchDeltasAsync(std::string matchId, int32_t coinsDelta, std::vector<ItemDelta> itemDeltas,
                                    std::vector<ProgressDelta> progressDeltas)
{
    // The blank check comes before the trim, so the trimmed id cannot be empty: " m7 " goes out as
    // "m7", and a text of spaces sends nothing.
    if (!IsSignedIn() || Strings::IsNullOrWhiteSpace(matchId))
        return None<ApplyMatchDeltasResponse>();
    ApplyMatchDeltasPayload payload;
    payload.matchId = Strings::Trim(matchId);
    // A delta of 0 is sent like any other; this method does not drop a request that changes
    // nothing.
    payload.coinsDelta = coinsDelta;
    payload.itemDeltas = std::move(itemDeltas);
    payload.progressDelta = std::move(progressDeltas);
    return SendPayload<ApplyMatchDeltasResponse>("ApplyMatchDeltas", payload);
}

CloudCodeApi::Answer<PurchaseVirtualResponse> CloudCodeApi::PurchaseVirtualAsync(std::string purchaseId)
{
    if (!IsSignedIn() || Strings::IsNullOrWhiteSpace(purchaseId))
        return None<PurchaseVirtualResponse>();
    PurchaseVirtualPayload payload;
    payload.purchaseId = Strings::Trim(purchaseId);
    return SendPayload<PurchaseVirtualResponse>("PurchaseVirtual", payload);
}

CloudCodeApi::Answer<PurchaseIapResponse> CloudCodeApi::PurchaseIapAsync(std::string purchaseId,
                                                                         std::string transactionId, std::string receipt,
                                                                         int32_t localCost, std::string localCurrency)
{
    // Only these two texts are required. A blank transactionId or localCurrency does not stop the
    // request and is sent as given.
    if (!IsSignedIn() || Strings::IsNullOrWhiteSpace(purchaseId) || Strings::IsNullOrWhiteSpace(receipt))
        return None<PurchaseIapResponse>();
    PurchaseIapPayload payload;
    payload.purchaseId = Strings::Trim(purchaseId);
    payload.transactionId = std::move(transactionId);
    payload.receipt = std::move(receipt);
    // A negative cost is sent as 0.
    payload.localCost = std::max(localCost, 0);
    payload.localCurrency = std::move(localCurrency);

    // A receipt is a purchase credential: the log only ever learns its length.
    const std::string receiptLength = std::to_string(payload.receipt.size());
    // Written by hand because SendPayload would log the payload's full JSON.
    Log::Info("[CLOUD_CODE] Payload PurchaseIap purchaseId=" + payload.purchaseId +
              " transactionId=" + payload.transactionId + " localCost=" + std::to_string(payload.localCost) +
              " localCurrency=" + payload.localCurrency + " receiptBytes=" + receiptLength);
    std::string text = Engine::IO::Json::ToJson(payload);
    // The mask goes into a copy, since the payload must keep the real receipt. A receipt of 2048
    // bytes appears in the log as "<2048 chars>".
    PurchaseIapPayload forLog = payload;
    forLog.receipt = "<" + receiptLength + " chars>";
    std::string logText = Engine::IO::Json::ToJson(forLog);
    // The first text goes to the server and the second only into the request line. Swapping them
    // would send the mask and log the receipt.
    return CallAsync<PurchaseIapResponse>("PurchaseIap", std::move(text), ArgumentsForLog(&logText));
}

CloudCodeApi::Answer<ApplyMatchDeltasResponse> CloudCodeApi::ResetProgressAsync()
{
    if (!IsSignedIn())
        return None<ApplyMatchDeltasResponse>();
    // With no payload, the request line shows {} as its arguments. The reply is read like that of
    // ApplyMatchDeltas, so callers get the whole state after the reset.
    return CallAsync<ApplyMatchDeltasResponse>("ResetProgress", std::nullopt, ArgumentsForLog(nullptr));
}

CloudCodeApi::Answer<ClaimDailyRewardResponse> CloudCodeApi::ClaimDailyRewardAsync(int32_t requestedDayIndex,
                                                                                   int32_t multiplier)
{
    if (!IsSignedIn())
        return None<ClaimDailyRewardResponse>();
    ClaimDailyRewardPayload payload;
    // A negative day index is sent as 0.
    payload.requestedDayIndex = std::max(requestedDayIndex, 0);
    // Only 1 and 2 are ever sent: -3, 0 and 1 become 1, while 2 and 10 become 2.
    payload.multiplier = multiplier < 2 ? 1 : 2;
    return SendPayload<ClaimDailyRewardResponse>("ClaimDailyReward", payload);
}

CloudCodeApi::Answer<MarkDailyPopupSeenResponse> CloudCodeApi::MarkDailyPopupSeenAsync()
{
    if (!IsSignedIn())
        return None<MarkDailyPopupSeenResponse>();
    // The temporary payload is enough, because SendPayload has turned it into text before it
    // returns.
    return SendPayload<MarkDailyPopupSeenResponse>("MarkDailyPopupSeen", MarkDailyPopupSeenPayload{});
}

CloudCodeApi::Answer<MarkDailyPopupSeenResponse> CloudCodeApi::DebugAdvanceDailyDayAsync()
{
    if (!IsSignedIn())
        return None<MarkDailyPopupSeenResponse>();
    // The reply has the same shape as that of MarkDailyPopupSeen, with the daily state as its one
    // member, so the response type is shared.
    return SendPayload<MarkDailyPopupSeenResponse>("DebugAdvanceDailyDay", DebugAdvanceDailyDayPayload{});
}

} // namespace QLX::Playground
