#pragma once

#include "game/state/CloudRecords.h"
#include "platform/engine/Task.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Engine::IO
{
class JsonValue;
}

namespace QLX::Playground
{

// The five-field state answer of "GetPlayerState", "ApplyMatchDeltas" and "ResetProgress". A member the answer
// lacks (or holds as something else) stays absent.
struct PlayerStateAnswer
{
    std::optional<CloudWallet> wallet;
    std::optional<CloudProgressSummary> progressSummary;
    CloudLevelMap levels;
    CloudLevelMap levelBestCoins;
    std::optional<CloudDailyState> daily;

    static void Read(const Engine::IO::JsonValue& answer, PlayerStateAnswer& into);
};

struct GetPlayerStateResponse : PlayerStateAnswer
{
    static GetPlayerStateResponse FromCloudAnswer(const Engine::IO::JsonValue& answer);
};

struct ApplyMatchDeltasResponse : PlayerStateAnswer
{
    static ApplyMatchDeltasResponse FromCloudAnswer(const Engine::IO::JsonValue& answer);
};

struct PurchaseVirtualResponse
{
    std::optional<CloudWallet> wallet;
    static PurchaseVirtualResponse FromCloudAnswer(const Engine::IO::JsonValue& answer);
};

struct PurchaseIapResponse
{
    std::optional<CloudWallet> wallet;
    static PurchaseIapResponse FromCloudAnswer(const Engine::IO::JsonValue& answer);
};

struct ClaimDailyRewardResponse
{
    bool success = false;
    std::string reason;
    std::optional<CloudWallet> wallet;
    std::optional<CloudDailyState> daily;
    std::optional<DailyRewardGrant> reward;
    static ClaimDailyRewardResponse FromCloudAnswer(const Engine::IO::JsonValue& answer);
};

struct MarkDailyPopupSeenResponse
{
    std::optional<CloudDailyState> daily;
    static MarkDailyPopupSeenResponse FromCloudAnswer(const Engine::IO::JsonValue& answer);
};

// The game's one client of its server functions. Each operation builds the request, checks its guards, sends it as
// the single argument "payload" (JSON text), logs request and answer under "[CLOUD_CODE]" and yields the answer, or
// none: signed out, a blank required text, or any failure of the call (logged as a warning; never retried). It keeps
// no state and applies nothing; callers hand the answers to the player-state cache.
class CloudCodeApi
{
  public:
    struct GetPlayerStatePayload
    {
        std::vector<int32_t> levelIds;
        bool includeProgressSummary = true;
        static const Engine::Core::FieldList& Fields();
    };
    struct ApplyMatchDeltasPayload
    {
        std::string matchId;
        int32_t coinsDelta = 0;
        std::vector<ItemDelta> itemDeltas;
        std::vector<ProgressDelta> progressDelta;
        static const Engine::Core::FieldList& Fields();
    };
    struct PurchaseVirtualPayload
    {
        std::string purchaseId;
        static const Engine::Core::FieldList& Fields();
    };
    struct PurchaseIapPayload
    {
        std::string purchaseId;
        std::string transactionId;
        std::string receipt;
        int32_t localCost = 0;
        std::string localCurrency;
        static const Engine::Core::FieldList& Fields();
    };
    struct ClaimDailyRewardPayload
    {
        int32_t requestedDayIndex = 0;
        int32_t multiplier = 0;
        static const Engine::Core::FieldList& Fields();
    };
    struct MarkDailyPopupSeenPayload
    {
        static const Engine::Core::FieldList& Fields();
    };
    struct DebugAdvanceDailyDayPayload
    {
        static const Engine::Core::FieldList& Fields();
    };

    template <class T> using Answer = Engine::World::Task<std::optional<T>>;

    // Signed in to the cloud services.
    static bool IsSignedIn();

    static Answer<GetPlayerStateResponse> GetPlayerStateAsync(std::vector<int32_t> levelIds,
                                                              bool includeProgressSummary);
    // matchId is required and sent trimmed; the lists go out as given.
    static Answer<ApplyMatchDeltasResponse> ApplyMatchDeltasAsync(std::string matchId, int32_t coinsDelta,
                                                                  std::vector<ItemDelta> itemDeltas,
                                                                  std::vector<ProgressDelta> progressDeltas);
    static Answer<PurchaseVirtualResponse> PurchaseVirtualAsync(std::string purchaseId);
    // purchaseId and receipt are required. The receipt is never written to the log: only its length is.
    static Answer<PurchaseIapResponse> PurchaseIapAsync(std::string purchaseId, std::string transactionId,
                                                        std::string receipt, int32_t localCost,
                                                        std::string localCurrency);
    static Answer<ApplyMatchDeltasResponse> ResetProgressAsync();
    static Answer<ClaimDailyRewardResponse> ClaimDailyRewardAsync(int32_t requestedDayIndex, int32_t multiplier);
    static Answer<MarkDailyPopupSeenResponse> MarkDailyPopupSeenAsync();
    static Answer<MarkDailyPopupSeenResponse> DebugAdvanceDailyDayAsync();

    // How answers are written in the log ("null" for none).
    static std::string Describe(const std::optional<CloudWallet>& wallet);
    static std::string Describe(const std::optional<CloudProgressSummary>& summary);
    static std::string Describe(const std::optional<CloudDailyState>& daily);
    static std::string Describe(const std::optional<DailyRewardGrant>& reward);
    static std::string Describe(const CloudLevelMap& levels);
    static std::string Describe(const std::optional<GetPlayerStateResponse>& answer);
    static std::string Describe(const std::optional<ApplyMatchDeltasResponse>& answer);
    static std::string Describe(const std::optional<PurchaseVirtualResponse>& answer);
    static std::string Describe(const std::optional<PurchaseIapResponse>& answer);
    static std::string Describe(const std::optional<ClaimDailyRewardResponse>& answer);
    static std::string Describe(const std::optional<MarkDailyPopupSeenResponse>& answer);
};

} // namespace QLX::Playground
