#pragma once

#include "framework/ui/UIPopupResult.h"
#include "game/state/LevelProgressData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"
#include "platform/engine/Task.h"
#include "platform/engine/TemplateRef.h"
#include "platform/math/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::Anim
{
class NavAgent;
}
namespace Engine::UI
{
class Button;
}
namespace Engine::World
{
class Routine;
class SceneObject;
class Transform;
} // namespace Engine::World

class ClickToMove_QLX_Single;

namespace QLX::Playground
{

class RoomExitDoor;
class ShelfLevelNode;

// Turns the room into the level picker: one shelf per level of the current room, one of them selected, the mascot
// sent to it, the exit door open once every level of the room is completed; Play loads the selected level's file,
// records the room for the gameplay scene, parks the level and opens the pre-level summary. Floor taps now and then
// pay a coin that flies to the coin counter.
class RoomLevelSelector final : public Engine::World::Component
{
  public:
    RoomLevelSelector();
    ~RoomLevelSelector() override;

    static constexpr const char* DebugTag = "[RoomLevelSelectorDBG]";

    int32_t sceneId = 1;
    int32_t roomIndex = 0;
    int32_t levelsPerRoom = 7;
    std::string gameplaySceneName = "GamePlay";
    bool openPreLevelScreen = true;
    std::vector<Engine::World::Ref<ShelfLevelNode>> shelfNodes;
    Engine::World::Ref<Engine::Anim::NavAgent> mouseAgent;
    Engine::World::Ref<ClickToMove_QLX_Single> clickToMove;
    Engine::World::Ref<Engine::UI::Button> playButton;
    Engine::World::Ref<RoomExitDoor> roomExitDoor;
    Engine::World::TemplateRef preLevelPopupTemplate;
    float arrivalTolerance = 0.2f;

    // Floor-tap reward.
    bool enableClickRewards = true;
    // Lowest (x) and highest (y) number of floor taps that make the next reward.
    struct ClicksRange
    {
        int32_t x = 5;
        int32_t y = 15;
    };
    ClicksRange rewardClicksRange;
    int32_t rewardCoins = 1;
    Engine::World::TemplateRef rewardCoinTemplate;
    Engine::World::Ref<Engine::World::Transform> rewardCoinTarget;
    Engine::World::TemplateRef rewardCoinExplosionTemplate;
    Engine::World::Ref<Engine::World::Transform> rewardCoinParent;
    std::string rewardCoinTargetTag = "CoinTarget";
    float rewardCoinJumpHeight = 0.6f;
    float rewardCoinJumpDuration = 0.25f;
    float rewardCoinTravelDuration = 0.45f;
    float rewardCoinRotateDuration = 0.6f;
    Engine::Math::Vector3 rewardCoinRotation{0.0f, 360.0f, 0.0f};
    float rewardCoinWorldDepth = 8.0f;
    float rewardCoinDepthOffset = 0.5f;
    bool rewardCoinUseUnscaledTime = true;
    Engine::World::TemplateRef rewardEffectTemplate;
    Engine::World::Ref<Engine::World::Transform> rewardEffectParent;
    bool enableDebugLogs = false;

    int32_t StartLevelId() const { return roomIndex * levelsPerRoom + 1; }
    int32_t EndLevelId() const { return roomIndex * levelsPerRoom + levelsPerRoom; }
    int32_t LevelsPerRoom() const { return levelsPerRoom < 1 ? 1 : levelsPerRoom; }
    int32_t ResolvedSceneId() const { return sceneId < 1 ? 1 : sceneId; }
    bool IsInitialized() const { return _initialised; }
    ShelfLevelNode* CurrentSelection() const { return _currentSelection.Get(); }
    const Runtime::LevelProgressData& Progress() const { return _progress; }
    bool IsPlayInProgress() const { return _playInProgress; }
    int32_t RewardClickCount() const { return _rewardClickCount; }
    int32_t RewardClickTarget() const { return _rewardClickTarget; }

    void EnsureInitialized();
    void SetRoomContext(int32_t newRoomIndex, int32_t newSceneId);
    void HandleShelfClicked(ShelfLevelNode* node);
    void HandlePlayPressed();
    void HandleFloorClick(const Engine::Math::Vector3& clickWorldPosition);
    void SetOpenPreLevelOnPlay(bool enabled) { openPreLevelScreen = enabled; }
    // Hands over the exit door of the room on show (a room whose variants each carry their own door does so when a
    // variant is applied): the door takes the room's lock state at once, since the room's own refresh ran before
    // it knew the door.
    void SetExitDoor(RoomExitDoor* door);
    Engine::World::Task<> ReportLevelResultAsync(int32_t levelId, int32_t stars);

    bool IsUnlocked(int32_t levelId) const;
    // The level file of a shelf: its own name (".qlx" added) unless blank or legacy ("LEVEL_..."), else the name
    // composed from the room's scene id and the level id.
    std::string ResolveLevelFileName(const ShelfLevelNode& node) const;

    // The reward's tap target, drawn from rewardClicksRange.
    int32_t DrawRewardTarget() const;
    // End depth of a flight to a UI target for a tap point at camera depth `tapDepth`.
    float ResolveCoinEndDepth(float tapDepth, float nearClip) const;

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnStart() override;
    void OnDestroy() override;

  private:
    void GatherReferences();
    void SelectInitial();
    void RefreshShelves();
    void RefreshDoor();
    void StartCloudRefresh();
    Engine::World::Routine CloudRefreshRoutine(int32_t requestId);
    void MoveMascotTo(ShelfLevelNode* node);
    void TryStartupGreeting(ShelfLevelNode* node);
    Engine::World::Routine StartupGreetingRoutine(Engine::World::Ref<ShelfLevelNode> node);
    Engine::World::Task<> PlayAsync();
    void OpenPreLevelPopup(int32_t levelId, int32_t timeSeconds, int32_t primaryRule, int32_t secondaryRule);
    void MarkSceneReady(double startedAt);
    void PlayReward(const Engine::Math::Vector3& point);
    bool TryStartCoinFlight(const Engine::Math::Vector3& point);
    Engine::World::Task<> AwardCoinsAsync(int32_t amount);
    void Debug(const std::string& line) const;

    Runtime::LevelProgressData _progress;
    Engine::World::Ref<ShelfLevelNode> _currentSelection;
    bool _initialised = false;
    bool _playInProgress = false;
    Engine::World::RoutineHandle _cloudRefreshRoutine;
    Engine::World::RoutineHandle _startupGreetingRoutine;
    int32_t _cloudRefreshRequestId = 0;
    int32_t _rewardClickCount = 0;
    int32_t _rewardClickTarget = 0;
    bool _startupGreetingTriggered = false;
    bool _playListenerAdded = false;
};

} // namespace QLX::Playground
