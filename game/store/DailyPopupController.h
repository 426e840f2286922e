#pragma once

#include "game/state/CloudRecords.h"
#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::World
{
class CancellationTokenSource;
}
namespace DIVovoziDozo::Audio
{
class QLFmodAudioTrigger;
}
namespace QLX::Playground
{
class RewardedGateButton;
}

namespace QLX::Playground::UI::Daily
{

class DailyItemView;

// The daily-reward popup: the server's daily cycle as a row of days (claimed, missed, today's, future), claimed
// once or, after a rewarded ad, doubled. The server decides; the popup only keeps the other days' buttons off.
class DailyPopupController : public Engine::World::Component
{
  public:
    static constexpr const char* LogTag = "[DAILY_GIFT]";

    struct DailyItemBinding
    {
        // 0-based.
        int DayIndex = 0;
        Engine::World::Ref<DailyItemView> View;
        Engine::World::Ref<QLX::Playground::RewardedGateButton> X2RewardedGate;
        Engine::Core::Subscription RewardAuthorizedHandler;
    };

    struct DailyUiState
    {
        int ClaimableDayIndex = 0;
        int VisibleClaimMask = 0;
        int VisibleMissedMask = 0;
        bool CanClaimToday = false;
        bool operator==(const DailyUiState&) const = default;
    };

    DailyPopupController();
    ~DailyPopupController() override;

    void RequestClose();
    // Claims day `dayIndex` (0-based) with multiplier 1, or 2 for any value of 2 or more.
    Engine::World::Task<> ClaimAsync(int dayIndex, int multiplier);
    Engine::World::Task<> RefreshAsync();

    // The UI state the cached daily state gives for `dayCount` days on the UTC date `todayUtc` ("yyyy-MM-dd").
    static DailyUiState ComputeUiState(int dayCount, const CloudDailyState* daily, bool profileReady,
                                       const std::string& todayUtc);

    const DailyUiState& UiState() const { return _uiState; }
    const std::vector<DailyItemBinding>& Bindings() const { return _bindings; }
    bool IsProfileReady() const { return _profileReady; }
    bool IsClaimInProgress() const { return _claimInProgress; }

    static const Engine::Core::FieldList& Fields();

    std::vector<Engine::World::Ref<Engine::World::SceneObject>> dayItemRoots;
    bool requireOnlineProfile = true;
    std::string collectSuccessVfxPrefab;
    Engine::World::Ref<Engine::World::SceneObject> collectSuccessVfxParent;
    int collectSuccessVfxSortingOffset = 10;
    Engine::World::Ref<DIVovoziDozo::Audio::QLFmodAudioTrigger> _collectedSFX;
    bool verboseLogs = false;

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

  private:
    void BuildDayList();
    void DropBindings();
    void ApplyUiState();
    void RecomputeUiState();
    int DayCount() const;
    void PlayCollectFeedback();
    void AlignSorting(Engine::World::SceneObject& effect);
    Engine::World::Task<> MarkSeenOnServerAsync();

    std::vector<DailyItemBinding> _bindings;
    std::shared_ptr<Engine::World::CancellationTokenSource> _lifetime;
    bool _profileReady = false;
    bool _claimInProgress = false;
    DailyUiState _uiState;
};

} // namespace QLX::Playground::UI::Daily
