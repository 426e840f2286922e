/*
 * Runs the level choice of one room: it selects a shelf, sends the mascot there, paints the
 * shelves, sets the door lock and starts the chosen level. Start-up and a room change both work
 * from local progress at first, then a cloud load replaces _progress and repeats selection and
 * painting. Nodes must be gathered before selecting, and the selection made before painting, since
 * these steps share shelfNodes and _currentSelection. A Play press loads the level file, parks the
 * level in the runtime stores and opens the pre-level popup.
 */
#include "game/rooms/RoomLevelSelector.h"

#include "framework/sceneflow/SceneReadyGate.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopupManager.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/RuntimeLevelConfigStore.h"
#include "game/levels/LevelBakeUtility.h"
#include "game/rooms/ClickToMove_QLX_Single.h"
#include "game/rooms/EnvironmentMouseAnimationController.h"
#include "game/rooms/PreLevelSummaryData.h"
#include "game/rooms/RoomExitDoor.h"
#include "game/rooms/RoomHooks.h"
#include "game/rooms/RoomVariantId.h"
#include "game/rooms/RoomVariantSwitcher.h"
#include "game/rooms/ShelfLevelNode.h"
#include "game/shared/BootTraceDiagnostics.h"
#include "game/state/LevelProgressRuntime.h"
#include "game/state/LevelProgressStore.h"

#include "platform/anim/NavAgent.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/engine/Find.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/math/Random.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace QLX::Playground
{

using Engine::Core::Format;
using Engine::Core::Log;
using Engine::Core::Strings::IsNullOrWhiteSpace;
using Engine::World::Inactive;
using Runtime::BootTraceDiagnostics;
using Runtime::LevelProgressRuntime;
using Runtime::LevelProgressStore;

namespace
{

constexpr const char* kSource = "RoomLevelSelector";

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix)
{
    // Tested first because the sizes are unsigned: for a shorter text the subtraction below would
    // wrap around to a huge offset.
    if (text.size() < suffix.size())
        return false;
    return Engine::Core::Strings::Equals(text.substr(text.size() - suffix.size()), suffix,
                                         Engine::Core::StringComparison::OrdinalIgnoreCase);
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    return Engine::Core::Strings::Equals(text.substr(0, prefix.size()), prefix,
                                         Engine::Core::StringComparison::OrdinalIgnoreCase);
}

// A reference can still resolve to a node that is already marked for destruction, so both
// conditions are tested.
bool IsLive(const Engine::World::Ref<ShelfLevelNode>& node)
{
    return node && !node->IsPendingDestroy();
}

} // namespace

RoomLevelSelector::RoomLevelSelector() = default;
RoomLevelSelector::~RoomLevelSelector() = default;

const Engine::Core::FieldList& RoomLevelSelector::Fields()
{
    using S = RoomLevelSelector;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<S>()
                                                    .Add("sceneId", &S::sceneId)
                                                    .Add("roomIndex", &S::roomIndex)
                                                    .Add("levelsPerRoom", &S::levelsPerRoom)
                                                    .Add("gameplaySceneName", &S::gameplaySceneName)
                                                    .Add("openPreLevelScreen", &S::openPreLevelScreen)
                                                    .Add("shelfNodes", &S::shelfNodes)
                                                    .Add("mouseAgent", &S::mouseAgent)
                                                    .Add("clickToMove", &S::clickToMove)
                                                    .Add("playButton", &S::playButton)
                                                    .Add("roomExitDoor", &S::roomExitDoor)
                                                    .Add("preLevelPopupTemplate", &S::preLevelPopupTemplate)
                                                    .Add("arrivalTolerance", &S::arrivalTolerance)
                                                    .Add("enableClickRewards", &S::enableClickRewards)
                                                    .Add("rewardCoins", &S::rewardCoins)
                                                    .Add("rewardCoinTemplate", &S::rewardCoinTemplate)
                                                    .Add("rewardCoinTarget", &S::rewardCoinTarget)
                                                    .Add("rewardCoinExplosionTemplate", &S::rewardCoinExplosionTemplate)
                                                    .Add("rewardCoinParent", &S::rewardCoinParent)
                                                    .Add("rewardCoinTargetTag", &S::rewardCoinTargetTag)
                                                    .Add("rewardCoinJumpHeight", &S::rewardCoinJumpHeight)
                                                    .Add("rewardCoinJumpDuration", &S::rewardCoinJumpDuration)
                                                    .Add("rewardCoinTravelDuration", &S::rewardCoinTravelDuration)
                                                    .Add("rewardCoinRotateDuration", &S::rewardCoinRotateDuration)
                                                    .Add("rewardCoinRotation", &S::rewardCoinRotation)
                                                    .Add("rewardCoinWorldDepth", &S::rewardCoinWorldDepth)
                                                    .Add("rewardCoinDepthOffset", &S::rewardCoinDepthOffset)
                                                    .Add("rewardCoinUseUnscaledTime", &S::rewardCoinUseUnscaledTime)
                                                    .Add("rewardEffectTemplate", &S::rewardEffectTemplate)
                                                    .Add("rewardEffectParent", &S::rewardEffectParent)
                                                    .Add("enableDebugLogs", &S::enableDebugLogs);
    return list;
}

void RoomLevelSelector::Debug(const std::string& line) const
{
    if (enableDebugLogs)
        Log::Info(line);
}

void RoomLevelSelector::OnStart()
{
    EnsureInitialized();
}

void RoomLevelSelector::OnDestroy()
{
    if (_startupGreetingRoutine.IsRunning())
        StopRoutine(_startupGreetingRoutine);
    // The flag records whether this selector subscribed at all; with a home screen present at
    // start-up it did not.
    if (_playListenerAdded)
        if (auto* button = playButton.Get())
            button->OnClick().RemoveListener(this, &RoomLevelSelector::HandlePlayPressed);
    _playListenerAdded = false;
}

// Sets the room up once. A repeated call only marks the scene ready again, and a failed attempt
// leaves _initialised false so that a later call can retry. The ready mark is given after success
// and failure alike, so a broken room does not hold back whoever waits on the gate.
void RoomLevelSelector::EnsureInitialized()
{
    const double startedAt = Engine::World::Time::RealSinceStartExact();
    if (_initialised)
    {
        BootTraceDiagnostics::Mark(kSource, "START_SKIPPED_ALREADY_INITIALIZED",
                                   Format("sceneId={0} roomIndex={1}", sceneId, roomIndex), this);
        MarkSceneReady(startedAt);
        return;
    }
    Debug(std::string(DebugTag) + " Start begin.");
    BootTraceDiagnostics::Mark(kSource, "START_BEGIN",
                               Format("sceneId={0} roomIndex={1} levelsPerRoom={2} gameplaySceneName={3}", sceneId,
                                      roomIndex, levelsPerRoom, gameplaySceneName),
                               this);
    try
    {
        GatherReferences();
        // The selector takes the Play button only when no home screen exists. The flag keeps a
        // retry after a failed start from subscribing a second time.
        if (auto* button = playButton.Get(); button != nullptr && !_playListenerAdded && !RoomHooks::HomeExists())
        {
            button->OnClick().AddListener(this, &RoomLevelSelector::HandlePlayPressed);
            _playListenerAdded = true;
        }
        _rewardClickCount = 0;
        _rewardClickTarget = DrawRewardTarget();
        // Local progress comes first so the room can be painted without waiting for the network;
        // StartCloudRefresh brings the rest later.
        _progress = LevelProgressStore::LoadLocalOnly();
        SelectInitial();
        RefreshShelves();
        RefreshDoor();
        _initialised = true;
        StartCloudRefresh();
    }
    catch (const std::exception& error)
    {
        Log::Error(Format("{0} Start failed: {1}", DebugTag, error.what()), this);
        BootTraceDiagnostics::Error(kSource, "START_FAILED", error.what(), this);
    }
    MarkSceneReady(startedAt);
}

void RoomLevelSelector::MarkSceneReady(double startedAt)
{
    // Has its own catch because it also runs after a failed start and must not let an exception
    // out of EnsureInitialized. The elapsed time is in milliseconds: a start at 2.0 s marked at
    // 2.35 s gives 350.
    try
    {
        if (auto* gate = DIVovoziDozo::SceneFlow::SceneReadyGate::Active())
            gate->MarkReady();
        Debug(std::string(DebugTag) + " SceneReadyGate.MarkReady invoked.");
        BootTraceDiagnostics::Mark(
            kSource, "SCENE_READY_GATE_MARKED",
            Format("elapsedMs={0:0}", (Engine::World::Time::RealSinceStartExact() - startedAt) * 1000.0), this);
    }
    catch (const std::exception& error)
    {
        Log::Error(Format("{0} SceneReadyGate.MarkReady failed: {1}", DebugTag, error.what()), this);
        BootTraceDiagnostics::Error(kSource, "SCENE_READY_GATE_FAILED", error.what(), this);
    }
}

void RoomLevelSelector::SetRoomContext(int32_t newRoomIndex, int32_t newSceneId)
{
    // A scene id below 1 becomes 1 and a negative room index becomes 0. On an inactive or dying
    // object only these two values are stored; otherwise the room is reloaded for them at once.
    sceneId = std::max(1, newSceneId);
    roomIndex = std::max(0, newRoomIndex);
    if (IsPendingDestroy() || !Object().ActiveInHierarchy())
        return;
    _progress = LevelProgressStore::LoadLocalOnly();
    GatherReferences();
    SelectInitial();
    RefreshShelves();
    RefreshDoor();
    StartCloudRefresh();
}

// Brings the node list and the helper references up to date and binds the nodes to this selector.
// It runs again before each mascot move, so it keeps the current list while that list is still
// usable and searches the scene only when it is not.
void RoomLevelSelector::GatherReferences()
{
    const bool empty = shelfNodes.empty();
    bool hadNulls = false;
    bool activeBefore = false;
    for (const auto& node : shelfNodes)
    {
        if (!IsLive(node))
            hadNulls = true;
        else if (node->Object().ActiveInHierarchy())
            activeBefore = true;
    }
    // A selected node that is not in the list means the list belongs to something older, so this
    // alone forces a new search.
    bool selectionMissing = false;
    if (_currentSelection)
        selectionMissing = std::find(shelfNodes.begin(), shelfNodes.end(), _currentSelection) == shelfNodes.end();
    // The list is also stale when no node in it is active, as happens when an object above them
    // was switched off. One active node is enough to keep a list that has no dead entries.
    const bool needsScan = empty || hadNulls || !activeBefore || selectionMissing;
    if (needsScan)
    {
        std::vector<ShelfLevelNode*> found;
        // The current variant's own shelves are preferred, so those of other variants stay out.
        // Only if it yields none are all loaded shelves taken, inactive ones included.
        auto* switcher = Engine::World::FindFirst<RoomVariantSwitcher>(Inactive::Include);
        if (switcher != nullptr && switcher->CurrentVariant() != nullptr)
            found = switcher->CurrentVariant()->Object().GetAllInChildren<ShelfLevelNode>(Inactive::Include);
        if (found.empty())
            found = Engine::World::FindAll<ShelfLevelNode>(Inactive::Include);
        shelfNodes.assign(found.begin(), found.end());
    }
    int activeCount = 0;
    for (const auto& node : shelfNodes)
    {
        if (!IsLive(node))
            continue;
        node->Bind(this);
        if (node->Object().ActiveInHierarchy())
            ++activeCount;
    }
    Debug(Format("{0} GatherReferences nodesTotal={1} nodesActive={2} ", DebugTag, shelfNodes.size(), activeCount) +
          Format("needsScan={0} activeBefore={1} hadNulls={2} ", needsScan, activeBefore, hadNulls) +
          Format("selectionMissing={0}.", selectionMissing));
    if (!mouseAgent)
        mouseAgent = Engine::World::FindFirst<Engine::Anim::NavAgent>(Inactive::Exclude);
    ClickToMove_QLX_Single* move = clickToMove.Get();
    // Keeps an enabled mover, else takes the one on the mascot, else the first active one in the
    // scene. With none of these the reference becomes null, and MoveMascotTo drives the agent
    // directly.
    if (move == nullptr || !move->IsActiveAndEnabled())
    {
        move = nullptr;
        if (auto* agent = mouseAgent.Get())
            if (auto* own = agent->GetComponent<ClickToMove_QLX_Single>(); own != nullptr && own->IsActiveAndEnabled())
                move = own;
        if (move == nullptr)
            move = Engine::World::FindFirst<ClickToMove_QLX_Single>(Inactive::Exclude);
        clickToMove = move;
    }
    // Last resort when no button was assigned: the first one whose object is named "Play" in any
    // letter case, even if inactive.
    if (!playButton)
    {
        for (auto* button : Engine::World::FindAll<Engine::UI::Button>(Inactive::Include))
        {
            if (Engine::Core::Strings::Equals(button->Object().Name(), "Play",
                                              Engine::Core::StringComparison::OrdinalIgnoreCase))
            {
                playButton = button;
                break;
            }
        }
    }
}

// Chooses the active shelf with the lowest level id that is not completed. With levels 4, 5 and 6
// and only 4 completed it picks 5; with all three completed it goes back to 4. If no shelf is
// active, nothing stays selected.
void RoomLevelSelector::SelectInitial()
{
    // Remembered so that a reload which arrives at the same shelf, such as the cloud refresh, does
    // not send the mascot off again or restart the greeting.
    Engine::World::Ref<ShelfLevelNode> previous = _currentSelection;
    _currentSelection = nullptr;
    std::vector<ShelfLevelNode*> active;
    for (const auto& node : shelfNodes)
        if (IsLive(node) && node->Object().ActiveInHierarchy())
            active.push_back(node.Get());
    if (active.empty())
        return;
    // Shelves are gathered in scene order, which need not follow the level ids.
    std::stable_sort(active.begin(), active.end(),
                     [](const ShelfLevelNode* a, const ShelfLevelNode* b) { return a->LevelId() < b->LevelId(); });
    ShelfLevelNode* chosen = active.front();
    for (ShelfLevelNode* node : active)
    {
        if (!_progress.IsCompleted(node->LevelId()))
        {
            chosen = node;
            break;
        }
    }
    _currentSelection = chosen;
    // Changed in memory only; saving is left to a shelf click, a level start or a reported result.
    _progress.lastSelectedLevelId = chosen->LevelId();
    if (previous.Get() != chosen)
    {
        MoveMascotTo(chosen);
        TryStartupGreeting(chosen);
    }
}

void RoomLevelSelector::HandleShelfClicked(ShelfLevelNode* node)
{
    if (node == nullptr)
    {
        Log::Warning(std::string(DebugTag) + " HandleShelfClicked received null node.");
        return;
    }
    Debug(Format("{0} HandleShelfClicked level={1} unlocked={2} active={3}.", DebugTag, node->LevelId(),
                 IsUnlocked(node->LevelId()), node->Object().ActiveInHierarchy()));
    if (!IsUnlocked(node->LevelId()))
    {
        Log::Warning(Format("{0} HandleShelfClicked ignored locked level={1}.", DebugTag, node->LevelId()));
        return;
    }
    // Asked twice: the first miss triggers a new gathering, which may bring the node in. Only if
    // it is still absent is it added and bound by hand, so that it gets painted like the rest.
    auto tracked = [&] { return std::find(shelfNodes.begin(), shelfNodes.end(), node) != shelfNodes.end(); };
    if (!tracked())
    {
        GatherReferences();
        if (!tracked())
        {
            shelfNodes.emplace_back(node);
            node->Bind(this);
            Log::Warning(Format("{0} HandleShelfClicked node level={1} was not tracked; added dynamically.", DebugTag,
                                node->LevelId()));
        }
    }
    // Must be set before the mascot moves, because MoveMascotTo gathers references again and
    // checks that the selection is in the list.
    _currentSelection = node;
    _progress.lastSelectedLevelId = node->LevelId();
    MoveMascotTo(node);
    RefreshShelves();
    LevelProgressStore::SaveAsync(_progress).ForgetLogged();
}

void RoomLevelSelector::RefreshShelves()
{
    // A shelf that was switched off must not stay selected, or Play would start a level the player
    // cannot see.
    if (_currentSelection && !_currentSelection->Object().ActiveInHierarchy())
        _currentSelection = nullptr;
    for (const auto& node : shelfNodes)
    {
        if (!IsLive(node))
            continue;
        const int32_t id = node->LevelId();
        // Stars are forced into 0 to 3 before they reach the shelf, so a stored 5 shows as 3 and a
        // stored -1 as 0.
        node->ApplyState(IsUnlocked(id), std::clamp(_progress.GetStars(id), 0, 3), node == _currentSelection);
    }
}

// The room's first level is open without conditions, and each later one needs at least one star on
// the level before it. If the room spans 11 to 20, level 13 opens with a star on 12, and 21 is
// refused as out of range.
bool RoomLevelSelector::IsUnlocked(int32_t levelId) const
{
    if (levelId < StartLevelId() || levelId > EndLevelId())
        return false;
    return levelId == StartLevelId() || _progress.GetStars(levelId - 1) >= 1;
}

void RoomLevelSelector::SetExitDoor(RoomExitDoor* door)
{
    roomExitDoor = door;
    // A door set late would otherwise keep its own lock state until the next progress change.
    RefreshDoor();
}

void RoomLevelSelector::RefreshDoor()
{
    RoomExitDoor* door = roomExitDoor.Get();
    if (door == nullptr)
        return;
    // Completion is asked for the room's level ids, not for its shelves, so a level without a
    // shelf still keeps the door locked. An empty id range leaves it unlocked.
    bool all = true;
    for (int32_t id = StartLevelId(); id <= EndLevelId(); ++id)
    {
        if (!_progress.IsCompleted(id))
        {
            all = false;
            break;
        }
    }
    door->SetUnlocked(all);
}

void RoomLevelSelector::StartCloudRefresh()
{
    // The new number marks older requests as outdated, in addition to the running routine being
    // stopped.
    ++_cloudRefreshRequestId;
    if (_cloudRefreshRoutine.IsRunning())
        StopRoutine(_cloudRefreshRoutine);
    _cloudRefreshRoutine = StartRoutine(CloudRefreshRoutine(_cloudRefreshRequestId));
}

Engine::World::Routine RoomLevelSelector::CloudRefreshRoutine(int32_t requestId)
{
    std::vector<int32_t> ids;
    for (int32_t id = StartLevelId(); id <= EndLevelId(); ++id)
        ids.push_back(id);
    Engine::World::Task<Runtime::LevelProgressData> task = LevelProgressStore::LoadAsync(std::move(ids), {});
    // Polls once per frame instead of awaiting the task, so the wait stays part of the routine and
    // ends when the routine is stopped.
    while (!task.IsCompleted())
        co_await Engine::World::Wait::NextFrame();
    // If request 1 is still waiting when a room change issues request 2, request 1 finds the
    // number changed and drops its result. It leaves before clearing the handle, which by then
    // belongs to request 2.
    if (requestId != _cloudRefreshRequestId)
        co_return;
    _cloudRefreshRoutine = {};
    // A failed load keeps the local progress already on screen.
    if (!task.IsCompletedSuccessfully())
        co_return;
    // The loaded progress replaces the local one as a whole, so selection, shelves and door are
    // all worked out again from it.
    _progress = task.Result();
    SelectInitial();
    RefreshShelves();
    RefreshDoor();
}

void RoomLevelSelector::MoveMascotTo(ShelfLevelNode* node)
{
    Engine::Anim::NavAgent* agent = mouseAgent.Get();
    if (agent == nullptr || node == nullptr)
        return;
    // Refreshes clickToMove, which the next line prefers over steering the agent directly.
    GatherReferences();
    if (auto* move = clickToMove.Get(); move != nullptr && move->MoveToShelfAnchor(node))
        return;
    const Engine::Math::Vector3 target = node->Anchor().Position();
    // An agent that is off the navigation mesh cannot follow a path, so it is placed at the anchor
    // instead.
    if (!agent->IsOnNavMesh())
    {
        agent->Warp(target);
        return;
    }
    // A stopped agent would take the new destination without walking, so the stop is lifted first.
    agent->SetIsStopped(false);
    agent->SetDestination(target);
}

// The greeting plays at most once per selector. Until the routine sets the flag, a new selection
// cancels the running wait and starts over with the new shelf.
void RoomLevelSelector::TryStartupGreeting(ShelfLevelNode* node)
{
    if (_startupGreetingTriggered || node == nullptr || !IsActiveAndEnabled())
        return;
    if (_startupGreetingRoutine.IsRunning())
        StopRoutine(_startupGreetingRoutine);
    _startupGreetingRoutine = StartRoutine(StartupGreetingRoutine(Engine::World::Ref<ShelfLevelNode>(node)));
}

// Greets when the mascot has settled: it waits up to 2 seconds for it to stand on the navigation
// mesh, then without a time limit for it to arrive, then up to 1.5 seconds for it to face the
// camera. If the mascot disappears or is disabled, the waits end early.
Engine::World::Routine RoomLevelSelector::StartupGreetingRoutine(Engine::World::Ref<ShelfLevelNode> node)
{
    EnvironmentMouseAnimationController* controller = nullptr;
    if (node)
        controller = node->GetInParent<EnvironmentMouseAnimationController>(Inactive::Include);
    if (controller == nullptr)
        controller = Engine::World::FindFirst<EnvironmentMouseAnimationController>(Inactive::Include);
    if (controller == nullptr)
    {
        // The triggered flag stays false here, so a later selection can try again once a
        // controller exists.
        _startupGreetingRoutine = {};
        co_return;
    }
    // Held as a reference because the controller may be destroyed during the waits below.
    Engine::World::Ref<EnvironmentMouseAnimationController> animation(controller);
    auto mascotLive = [this]
    {
        auto* agent = mouseAgent.Get();
        return agent != nullptr && agent->IsActiveAndEnabled();
    };
    const float placeStart = Engine::World::Time::GameTime();
    while (mascotLive() && !mouseAgent->IsOnNavMesh() && Engine::World::Time::GameTime() - placeStart < 2.0f)
        co_await Engine::World::Wait::NextFrame();
    while (mascotLive())
    {
        Engine::Anim::NavAgent& agent = *mouseAgent;
        // The larger distance wins: a stopping distance of 0.1 with a tolerance of 0.25 counts as
        // arrived from 0.25 on.
        const float stop = std::max(agent.StoppingDistance(), arrivalTolerance);
        const bool arrived = agent.RemainingDistance() <= stop;
        // Catches a mascot that came to rest short of the shelf. The speed is compared squared, so
        // 0.0001 stands for 0.01 units per second.
        const bool stopped = !agent.HasPath() && agent.Velocity().SqrMagnitude() < 0.0001f;
        // While a path is still being computed, the remaining distance does not describe the new
        // trip yet, so neither condition may end the wait.
        if (!agent.PathPending() && (arrived || stopped))
            break;
        co_await Engine::World::Wait::NextFrame();
    }
    auto facesCamera = [this]
    {
        auto* agent = mouseAgent.Get();
        auto* camera = Engine::Render::Camera::Main();
        if (agent == nullptr || camera == nullptr)
            return true;
        Engine::Math::Vector3 offset = camera->Transform().Position() - agent->Transform().Position();
        // Height is dropped so that only the heading counts; a camera high above the mascot would
        // otherwise keep the angle over 5 degrees.
        offset.y = 0.0f;
        // With the camera almost straight above or below no heading is left to compare, and the
        // mascot counts as facing it.
        if (offset.SqrMagnitude() < 0.0001f)
            return true;
        return Engine::Math::Vector3::Angle(agent->Transform().Forward(), offset) <= 5.0f;
    };
    const float faceStart = Engine::World::Time::GameTime();
    while (mascotLive() && !facesCamera() && Engine::World::Time::GameTime() - faceStart < 1.5f)
        co_await Engine::World::Wait::NextFrame();
    _startupGreetingTriggered = true;
    _startupGreetingRoutine = {};
    if (auto* live = animation.Get())
        live->PlayGreetingIfConfigured();
}

std::string RoomLevelSelector::ResolveLevelFileName(const ShelfLevelNode& node) const
{
    // A shelf's own file name counts unless it is blank or begins with "LEVEL_" in any letter
    // case; those get a name composed from scene and level id. So "bonus" becomes "bonus.qlx",
    // "Bonus.QLX" stays as it is, and "level_7" is replaced.
    const std::string& own = node.LevelFileName();
    const std::string trimmed = Engine::Core::Strings::Trim(own);
    if (!IsNullOrWhiteSpace(own) && !StartsWithIgnoreCase(trimmed, "LEVEL_"))
        return EndsWithIgnoreCase(own, ".qlx") ? own : own + ".qlx";
    return Runtime::LevelBakeUtility::ComposeFileName(ResolvedSceneId(), node.LevelId());
}

void RoomLevelSelector::HandlePlayPressed()
{
    // One level load at a time: a second press while the file loads would park a second level and queue a second
    // summary.
    if (_playInProgress)
    {
        Debug(std::string(DebugTag) + " HandlePlayPressed ignored: a level is already loading.");
        return;
    }
    PlayAsync().ForgetLogged();
}

// Loads the selected level, stores what the gameplay scene needs, saves the progress and then
// opens the summary. The selection and lock are checked before any of this, so a refused press
// changes nothing.
Engine::World::Task<> RoomLevelSelector::PlayAsync()
{
    ShelfLevelNode* selection = _currentSelection.Get();
    if (selection == nullptr)
    {
        Log::Warning("[RoomLevelSelector] No level selected.");
        co_return;
    }
    const int32_t levelId = selection->LevelId();
    if (!IsUnlocked(levelId))
    {
        Log::Warning("[RoomLevelSelector] Selected level is locked.");
        co_return;
    }
    const std::string path = Runtime::LevelBakeUtility::ResolveRuntimeLevelPath(ResolveLevelFileName(*selection));
    if (IsNullOrWhiteSpace(path))
    {
        Log::Warning("[RoomLevelSelector] Level file path missing.");
        co_return;
    }
    _playInProgress = true;
    // Clears the flag however the coroutine ends, be it a failed load, an early return or an
    // exception; otherwise one failure would block Play for good.
    struct Release
    {
        bool& flag;
        ~Release() { flag = false; }
    } release{_playInProgress};

    Runtime::LevelBakeUtility::LoadResult loaded = co_await Runtime::LevelBakeUtility::TryLoadAsync(path);
    if (!loaded.ok || !loaded.config)
    {
        Log::Error("[RoomLevelSelector] Failed to load level: " + loaded.error);
        co_return;
    }
    // The room may have been torn down while the file was loading; stopping here keeps a level
    // from being parked for it.
    if (IsPendingDestroy())
        co_return;

    RoomVariantId* active = nullptr;
    auto* switcher = Engine::World::FindFirst<RoomVariantSwitcher>(Inactive::Include);
    // Both branches write the environment id, so one left by an earlier level cannot carry over.
    if (switcher != nullptr && switcher->TryGetActiveVariant(active) && active != nullptr)
        LevelProgressRuntime::SetEnvironmentId(active->Id());
    else
        LevelProgressRuntime::SetEnvironmentId("");

    // Maps level ids to file names for the shelves of this room, inactive ones included. Ids below
    // 1 are left out, and if two shelves share an id the later one in the list wins.
    std::map<int32_t, std::string> files;
    for (const auto& node : shelfNodes)
        if (IsLive(node) && node->LevelId() >= 1)
            files[node->LevelId()] = ResolveLevelFileName(*node);
    LevelProgressRuntime::SetRoomContext(ResolvedSceneId(), StartLevelId(), EndLevelId(), &files);
    Runtime::RuntimeLevelConfigStore::Set(loaded.config);
    LevelProgressRuntime::SetPendingLevel(levelId);
    // Set again because a cloud refresh may have replaced _progress and its selection while the
    // file was loading.
    _progress.lastSelectedLevelId = levelId;
    co_await LevelProgressStore::SaveAsync(_progress);
    // Tested again since the save was another wait. With the screen turned off, the level simply
    // stays parked.
    if (openPreLevelScreen && !IsPendingDestroy())
        OpenPreLevelPopup(levelId, loaded.config->TimeSeconds(), static_cast<int32_t>(loaded.config->PrimaryRule()),
                          static_cast<int32_t>(loaded.config->SecondaryRule()));
}

void RoomLevelSelector::OpenPreLevelPopup(int32_t levelId, int32_t timeSeconds, int32_t primaryRule,
                                          int32_t secondaryRule)
{
    auto* root = DIVovoziDozo::UI::UICoreRoot::Active();
    auto* popups = root != nullptr ? root->PopupManager() : nullptr;
    if (popups == nullptr)
    {
        Log::Warning("[RoomLevelSelector] PopupManager not available; cannot open pre-level popup.");
        return;
    }
    Engine::World::Template* popupTemplate = preLevelPopupTemplate.Get();
    if (popupTemplate == nullptr)
    {
        Log::Warning("[RoomLevelSelector] Pre-level popup template is missing.");
        return;
    }
    // The booster counts are those held in _progress at this moment.
    const PreLevelSummaryData context =
        PreLevelSummaryData::Build(levelId, timeSeconds, primaryRule, secondaryRule, _progress.timeExtendCount,
                                   _progress.timeStopCount, _progress.autoShelfCount);
    // Comes after both early returns, so the home hears of an opening only when a popup is really
    // requested. The closing callback captures nothing and therefore works even if this selector
    // is gone by then.
    RoomHooks::NotifyPreLevelPopupOpened();
    popups->ShowPopup(popupTemplate, context,
                      [](DIVovoziDozo::UI::UIPopupResult result) { RoomHooks::NotifyPreLevelPopupClosed(result); });
}

Engine::World::Task<> RoomLevelSelector::ReportLevelResultAsync(int32_t levelId, int32_t stars)
{
    // Forced into 0 to 3, so a report of 7 is stored as 3. Progress changes in memory first, so
    // the save and the repaint below both see the new stars.
    _progress.SetStars(levelId, std::clamp(stars, 0, 3));
    co_await LevelProgressStore::SaveAsync(_progress);
    if (IsPendingDestroy())
        co_return;
    // One star on level 4 can open level 5, and completing the room's last open level can unlock
    // the door, so both are worked out again.
    RefreshShelves();
    RefreshDoor();
}

} // namespace QLX::Playground
