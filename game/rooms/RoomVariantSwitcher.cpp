/*
 * Picks which room variant to show from the player's level progress and switches the scene to it.
 * Enabling or refreshing rebuilds the variant lookups, resolves a target from local progress and
 * applies it, then starts a routine that loads progress again and applies the new target if it
 * differs. The lookups, the current variant and the static session override are shared by these
 * paths, so CacheVariants has to run before a search by id, level or order. Advancing to the next
 * variant is a separate routine, gated by the stars held in the active one.
 */
#include "game/rooms/RoomVariantSwitcher.h"

#include "framework/records/AppState.h"
#include "framework/ui/SceneTransitionOverlay.h"
#include "game/rooms/RoomLevelSelector.h"
#include "game/rooms/RoomVariantId.h"
#include "game/rooms/ShelfLevelNode.h"
#include "game/shared/BootTraceDiagnostics.h"
#include "game/state/LevelProgressStore.h"

#include "platform/core/Fields.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/engine/Find.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"

#include <algorithm>
#include <set>

namespace QLX::Playground
{

using Engine::Core::Format;
using Engine::Core::Strings::IsNullOrWhiteSpace;
using Engine::Core::Strings::Trim;
using Engine::World::Inactive;
using Runtime::BootTraceDiagnostics;
using Runtime::LevelProgressData;
using Runtime::LevelProgressStore;

std::string RoomVariantSwitcher::_sessionOverrideId;

namespace
{

constexpr const char* kSource = "RoomVariantSwitcher";

bool IsAccessibleUnder(const RoomVariantSwitcher& switcher, const RoomVariantId* variant,
                       const LevelProgressData& progress)
{
    return switcher.CanAccessVariant(variant, &progress);
}

} // namespace

RoomVariantSwitcher::RoomVariantSwitcher() = default;
RoomVariantSwitcher::~RoomVariantSwitcher() = default;

const Engine::Core::FieldList& RoomVariantSwitcher::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<RoomVariantSwitcher>()
            .Add("fallbackLevel", &RoomVariantSwitcher::fallbackLevel)
            .Add("variantsRoot", &RoomVariantSwitcher::variantsRoot)
            .Add("roomSelector", &RoomVariantSwitcher::roomSelector)
            .Add("applyShelfLevels", &RoomVariantSwitcher::applyShelfLevels)
            .Add("applyRoomContext", &RoomVariantSwitcher::applyRoomContext)
            .Add("requiredStarsPerEnvironment", &RoomVariantSwitcher::requiredStarsPerEnvironment);
    return list;
}

Engine::World::Transform* RoomVariantSwitcher::VariantsRoot() const
{
    // Without an assigned root, variants are searched for under the switcher's own object. While
    // that object is being destroyed the result is null, and CacheVariants then leaves its lookups
    // empty.
    if (auto* root = variantsRoot.Get())
        return root;
    return IsPendingDestroy() ? nullptr : &Transform();
}

int32_t RoomVariantSwitcher::RequiredStarsPerEnvironment() const
{
    // A negative setting reads as 0, a gate that every non-null variant passes, since StarsOf
    // never goes below 0.
    return std::max(0, requiredStarsPerEnvironment);
}

std::vector<RoomVariantId*> RoomVariantSwitcher::Variants() const
{
    std::vector<RoomVariantId*> out;
    for (const auto& v : _variants)
        if (auto* variant = v.Get())
            out.push_back(variant);
    return out;
}

void RoomVariantSwitcher::OnCreate()
{
    // The map's choice lasts until the main scene is loaded again, and a new switcher means a new main scene.
    _sessionOverrideId.clear();
    CacheVariants();
    BootTraceDiagnostics::Mark(kSource, "AWAKE", Format("variantsCount={0}", VariantsCount()), this);
}

void RoomVariantSwitcher::OnEnable()
{
    // ApplyWhenReady sets the flag and nothing resets it, so disabling and enabling again keeps
    // the room as it is. Later changes come through Refresh, a selection or an advance.
    if (_applied)
        return;
    BootTraceDiagnostics::Mark(kSource, "ON_ENABLE", Format("variantsCount={0}", VariantsCount()), this);
    ApplyWhenReady();
}

void RoomVariantSwitcher::Refresh()
{
    if (!IsActiveAndEnabled())
    {
        BootTraceDiagnostics::Mark(kSource, "REFRESH_SKIPPED", "Component inactive.", this);
        return;
    }
    if (_applyDepth > 0)
    {
        // The variant being applied is the one this refresh would resolve or a newer choice (the server's, the
        // map's, the door's): it stands.
        BootTraceDiagnostics::Mark(kSource, "REFRESH_SKIPPED", "Apply in progress.", this);
        return;
    }
    // Cached here so that the count in the trace below is current; ApplyWhenReady rebuilds the
    // lookups once more.
    CacheVariants();
    BootTraceDiagnostics::Mark(kSource, "REFRESH", Format("variantsCount={0}", VariantsCount()), this);
    ApplyWhenReady();
}

void RoomVariantSwitcher::CacheVariants()
{
    _variants.clear();
    _variantById.clear();
    _prevById.clear();
    _orderedVariants.clear();
    Engine::World::Transform* root = VariantsRoot();
    if (root == nullptr)
        return;
    // Inactive variants must be included, because ApplyVariant leaves all but one of them switched
    // off.
    for (RoomVariantId* variant : root->Object().GetAllInChildren<RoomVariantId>(Inactive::Include))
    {
        if (IsNullOrWhiteSpace(variant->Id()))
            continue;
        std::string key = Trim(variant->Id());
        // Ids are compared trimmed and the first in the hierarchy wins. A later variant with the
        // same id stays out of every lookup, so ApplyVariant neither shows nor hides it.
        if (_variantById.contains(key))
            continue;
        _variantById.emplace(std::move(key), variant);
        _variants.emplace_back(variant);
    }
    _orderedVariants = _variants;
    // Variants starting at the same level fall back to id order, so the sequence doesn't depend on
    // how the hierarchy is arranged.
    std::stable_sort(_orderedVariants.begin(), _orderedVariants.end(),
                     [](const Engine::World::Ref<RoomVariantId>& a, const Engine::World::Ref<RoomVariantId>& b)
                     {
                         if (a->StartLevel() != b->StartLevel())
                             return a->StartLevel() < b->StartLevel();
                         return a->Id() < b->Id();
                     });
    // A variant's predecessor is the first one naming it as its next, else the one before it in level order.
    for (const auto& v : _variants)
    {
        if (IsNullOrWhiteSpace(v->NextVariantId()))
            continue;
        auto next = _variantById.find(Trim(v->NextVariantId()));
        if (next == _variantById.end())
            continue;
        // Keyed by the untrimmed id, which is what TryGetPreviousVariant searches with;
        // _variantById uses trimmed keys instead.
        _prevById.try_emplace(next->second->Id(), v);
    }
    // Has to come after the authored links, because try_emplace keeps a predecessor already
    // stored. With A 1-7, B 8-14, C 15-21 and A naming C as its next, C keeps A from the loop
    // above and B gets A here. A gets no entry, which leaves it without a gate.
    for (size_t i = 1; i < _orderedVariants.size(); ++i)
        _prevById.try_emplace(_orderedVariants[i]->Id(), _orderedVariants[i - 1]);
}

int32_t RoomVariantSwitcher::StarsOf(const RoomVariantId* variant, const LevelProgressData* progressData)
{
    if (variant == nullptr || progressData == nullptr)
        return 0;
    int32_t sum = 0;
    for (int32_t id = variant->StartLevel(); id <= variant->EndLevel(); ++id)
        sum += std::clamp(progressData->GetStars(id), 0, 3);
    // Levels with 3, 2 and a stored 5 stars sum to 3 + 2 + 3 = 8; stored environment stars of 10
    // would raise the result to 10, while 6 would leave it at 8.
    return std::max(sum, progressData->GetEnvironmentStars(variant->Id()));
}

bool RoomVariantSwitcher::IsEnvironmentGateReached(const RoomVariantId* variant,
                                                   const LevelProgressData* progressData) const
{
    if (variant == nullptr)
        return false;
    // Null progress counts as 0 stars, so it passes only when the gate itself is 0.
    return StarsOf(variant, progressData) >= RequiredStarsPerEnvironment();
}

// The gate looks at the predecessor's stars, not at the variant's own: with a gate of 14, B is
// shut while A holds 13 and opens at 14. Only the direct predecessor is tested, and a variant
// without one is open whatever the progress.
bool RoomVariantSwitcher::CanAccessVariant(const RoomVariantId* variant, const LevelProgressData* progressData) const
{
    if (variant == nullptr)
        return false;
    RoomVariantId* previous = nullptr;
    if (!TryGetPreviousVariant(variant, previous))
        return true;
    return IsEnvironmentGateReached(previous, progressData);
}

bool RoomVariantSwitcher::TryGetVariantById(std::string_view id, RoomVariantId*& variant) const
{
    variant = nullptr;
    if (IsNullOrWhiteSpace(id))
        return false;
    auto found = _variantById.find(Trim(id));
    // A cached reference that no longer resolves counts as not found, so a true result comes with
    // a usable pointer.
    if (found == _variantById.end() || !found->second)
        return false;
    variant = found->second.Get();
    return true;
}

bool RoomVariantSwitcher::TryGetPreviousVariant(const RoomVariantId* current, RoomVariantId*& previous) const
{
    previous = nullptr;
    if (current == nullptr)
        return false;
    auto found = _prevById.find(current->Id());
    if (found == _prevById.end() || !found->second)
        return false;
    previous = found->second.Get();
    return true;
}

// An authored next id wins over level order. If it is blank or not cached, the entry after the
// current one in level order is taken; the last entry, or a variant that isn't cached, then gives
// false.
bool RoomVariantSwitcher::TryGetNextVariant(const RoomVariantId* current, RoomVariantId*& next) const
{
    next = nullptr;
    if (current == nullptr)
        return false;
    if (!IsNullOrWhiteSpace(current->NextVariantId()) && TryGetVariantById(current->NextVariantId(), next))
        return true;
    for (size_t i = 0; i < _orderedVariants.size(); ++i)
    {
        if (_orderedVariants[i].Get() != current)
            continue;
        if (i + 1 >= _orderedVariants.size())
            return false;
        next = _orderedVariants[i + 1].Get();
        return next != nullptr;
    }
    return false;
}

bool RoomVariantSwitcher::TryGetActiveVariant(RoomVariantId*& active)
{
    active = _currentVariant.Get();
    if (active != nullptr)
        return true;
    // Before the first apply no current variant is recorded, so the first one found switched on is
    // adopted and remembered. That write is why this lookup isn't const.
    for (const auto& v : _variants)
    {
        if (v && v->Object().ActiveSelf())
        {
            _currentVariant = v;
            active = v.Get();
            return true;
        }
    }
    return false;
}

// Searches in hierarchy order, so where ranges overlap the earlier variant wins. A level outside
// every range gives the first variant rather than null: with 1-7 and 8-14 cached, level 20 gives
// the 1-7 one.
RoomVariantId* RoomVariantSwitcher::VariantForLevel(int32_t level) const
{
    for (const auto& v : _variants)
        if (v && v->ContainsLevel(level))
            return v.Get();
    return _variants.empty() ? nullptr : _variants.front().Get();
}

RoomVariantId* RoomVariantSwitcher::ResolveVariant(int32_t nextLevel, int32_t lastCompleted,
                                                   const LevelProgressData& progress) const
{
    RoomVariantId* v = VariantForLevel(nextLevel);
    // When the next level's variant is still shut, the player stays in the one holding the last
    // completed level. With A 1-7, B 8-14, a gate of 14 and level 7 completed, next level 8 points
    // at B; if A holds 12 stars, the lookup for level 7 gives A.
    if (v != nullptr && !IsAccessibleUnder(*this, v, progress))
        v = VariantForLevel(std::max(lastCompleted, fallbackLevel));
    RoomVariantId* chosen = nullptr;
    // The override wins only while its gate is open under the given progress. A refused override
    // isn't cleared, so a later resolve with more stars can still honour it.
    if (!IsNullOrWhiteSpace(_sessionOverrideId) && TryGetVariantById(_sessionOverrideId, chosen))
        return IsAccessibleUnder(*this, chosen, progress) ? chosen : v;
    return v;
}

void RoomVariantSwitcher::ApplyWhenReady()
{
    const double started = Engine::World::Time::RealSinceStartExact();
    _applied = true;
    CacheVariants();
    const LevelProgressData progress = LevelProgressStore::LoadLocalOnly();
    const int32_t lastCompleted = std::max(0, progress.lastCompletedLevelId);
    // The fallback is a floor for the next level: with a fallback of 1, no progress gives 1 and a
    // last completed level of 7 gives 8.
    const int32_t nextLevel = std::max(fallbackLevel, lastCompleted + 1);
    RoomVariantId* target = ResolveVariant(nextLevel, lastCompleted, progress);
    BootTraceDiagnostics::Mark(kSource, "APPLY_WHEN_READY",
                               Format("variants={0} lastCompleted={1} nextLevel={2} target={3} elapsedMs={4:0}",
                                      VariantsCount(), lastCompleted, nextLevel, RoomVariantId::TelemetryOf(target),
                                      (Engine::World::Time::RealSinceStartExact() - started) * 1000.0),
                               this);
    ApplyVariant(target);
    // Follows the local apply because the recheck compares its target with _currentVariant.
    StartCloudRecheck();
}

void RoomVariantSwitcher::ApplyVariant(RoomVariantId* variant)
{
    if (_variants.empty())
    {
        BootTraceDiagnostics::Warn(kSource, "APPLY_VARIANT_SKIPPED", "No variants cached.", this);
        return;
    }
    if (variant == nullptr)
        variant = _variants.front().Get();
    // The destructor lowers the depth on every way out, the early return below included; a depth
    // left raised would make Refresh skip for good.
    struct Depth
    {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(_applyDepth);
    for (const auto& v : _variants)
        if (v)
            v->Object().SetActive(v.Get() == variant);
    // Set after the loop, so code that runs while variants are switched on or off still reads the
    // previous CurrentVariant.
    _currentVariant = variant;
    if (variant == nullptr)
        return;

    if (applyShelfLevels)
    {
        auto nodes = variant->Object().GetAllInChildren<ShelfLevelNode>(Inactive::Include);
        // Shelves keep their relative order by present level id and are renumbered without gaps
        // from the start level: ids 3, 5 and 9 in a variant starting at 8 become 8, 9 and 10.
        // Applying again gives the same numbers.
        std::stable_sort(nodes.begin(), nodes.end(),
                         [](const ShelfLevelNode* a, const ShelfLevelNode* b) { return a->LevelId() < b->LevelId(); });
        for (size_t i = 0; i < nodes.size(); ++i)
            nodes[i]->SetLevelId(variant->StartLevel() + static_cast<int32_t>(i));
    }
    if (applyRoomContext)
    {
        RoomLevelSelector* selector = roomSelector.Get();
        if (selector == nullptr)
            selector = Engine::World::FindFirst<RoomLevelSelector>(Inactive::Include);
        if (selector != nullptr)
        {
            // Rooms count from 0: for start level 8 and 7 levels per room, (8 - 1) / 7 gives 1, so
            // the selector receives 1 and 2.
            const int32_t room = std::max(0, (variant->StartLevel() - 1) / selector->LevelsPerRoom());
            selector->SetRoomContext(room, room + 1);
        }
    }
    // Raised last, so listeners find the shelves and the selector already updated. The depth is
    // still up, so a Refresh called from a listener is skipped.
    VariantApplied.Raise(variant);
    BootTraceDiagnostics::Mark(kSource, "APPLY_VARIANT_DONE", "current=" + RoomVariantId::TelemetryOf(variant), this);
}

void RoomVariantSwitcher::SelectVariantById(std::string_view id)
{
    // Stored before the active check, so a choice made while the switcher is inactive still
    // reaches the next ResolveVariant. The star gate isn't tested here, only in that later
    // resolve.
    _sessionOverrideId = std::string(id);
    if (!IsActiveAndEnabled())
        return;
    RoomVariantId* variant = nullptr;
    if (TryGetVariantById(id, variant))
        ApplyVariant(variant);
}

Engine::World::Task<LevelProgressData> RoomVariantSwitcher::LoadProgressForGateEvaluationAsync()
{
    CacheVariants();
    std::vector<int32_t> ids;
    std::set<int32_t> seen;
    for (const auto& v : _orderedVariants)
    {
        if (!v)
            continue;
        // The star sum needs each level a variant covers, so all their ids are requested. The set
        // keeps overlapping ranges from asking twice: 1-7 and 5-9 give 1 to 9 once each.
        for (int32_t id = v->StartLevel(); id <= v->EndLevel(); ++id)
            if (seen.insert(id).second)
                ids.push_back(id);
    }
    if (ids.empty())
        return LevelProgressStore::LoadAsync();
    return LevelProgressStore::LoadAsync(std::move(ids), true, {});
}

void RoomVariantSwitcher::StartCloudRecheck()
{
    // Only the newest recheck may run, or an older load could finish later and apply its own
    // target over the newer one.
    if (_variantCloudRefreshRoutine.IsRunning())
        StopRoutine(_variantCloudRefreshRoutine);
    _variantCloudRefreshRoutine = StartRoutine(CloudRecheckRoutine());
}

Engine::World::Routine RoomVariantSwitcher::CloudRecheckRoutine()
{
    const double started = Engine::World::Time::RealSinceStartExact();
    auto elapsed = [started] { return (Engine::World::Time::RealSinceStartExact() - started) * 1000.0; };
    Engine::World::Task<LevelProgressData> task = LoadProgressForGateEvaluationAsync();
    while (!task.IsCompleted())
        co_await Engine::World::Wait::NextFrame();
    // Cleared once the wait is over, ahead of the exits below, so none of them has to do it.
    _variantCloudRefreshRoutine = {};
    if (!task.IsCompletedSuccessfully())
    {
        BootTraceDiagnostics::Warn(
            kSource, "CLOUD_REFRESH_FAILED",
            Format("faulted={0} canceled={1} elapsedMs={2:0}", task.IsFaulted(), task.IsCanceled(), elapsed()), this);
        co_return;
    }
    // A choice made on the map stands, so progress that arrives late doesn't move the player out
    // of the picked room.
    if (!IsNullOrWhiteSpace(_sessionOverrideId))
    {
        BootTraceDiagnostics::Mark(kSource, "CLOUD_REFRESH_SKIPPED", "sessionOverrideId=" + _sessionOverrideId, this);
        co_return;
    }
    const LevelProgressData progress = task.Result();
    const int32_t lastCompleted = std::max(0, progress.lastCompletedLevelId);
    const int32_t nextLevel = std::max(fallbackLevel, lastCompleted + 1);
    // Variants may have been added or removed during the wait, so the lookups are rebuilt before
    // resolving.
    CacheVariants();
    RoomVariantId* target = ResolveVariant(nextLevel, lastCompleted, progress);
    // Applying only a different target spares the room already shown a second renumbering and
    // another VariantApplied.
    if (target != nullptr && target != _currentVariant.Get())
    {
        BootTraceDiagnostics::Mark(kSource, "CLOUD_REFRESH_APPLY",
                                   Format("lastCompleted={0} nextLevel={1} target={2} elapsedMs={3:0}", lastCompleted,
                                          nextLevel, RoomVariantId::TelemetryOf(target), elapsed()),
                                   this);
        ApplyVariant(target);
        co_return;
    }
    BootTraceDiagnostics::Mark(kSource, "CLOUD_REFRESH_NO_CHANGE",
                               Format("current={0} target={1} elapsedMs={2:0}",
                                      RoomVariantId::TelemetryOf(_currentVariant.Get()),
                                      RoomVariantId::TelemetryOf(target), elapsed()),
                               this);
}

void RoomVariantSwitcher::RequestAdvance(std::string targetSceneName, Engine::World::SceneObject* hudRootToPreserve,
                                         float overlayDelaySeconds)
{
    if (!IsActiveAndEnabled())
        return;
    // A new request replaces the running one, so the latest scene name, HUD root and delay count.
    if (_advanceRoutine.IsRunning())
        StopRoutine(_advanceRoutine);
    _advanceRoutine = StartRoutine(AdvanceRoutine(std::move(targetSceneName),
                                                  Engine::World::Ref<Engine::World::SceneObject>(hudRootToPreserve),
                                                  overlayDelaySeconds));
}

Engine::World::Routine RoomVariantSwitcher::AdvanceRoutine(std::string targetSceneName,
                                                           Engine::World::Ref<Engine::World::SceneObject> hudRoot,
                                                           float overlayDelaySeconds)
{
    CacheVariants();
    Engine::World::Task<LevelProgressData> task = LoadProgressForGateEvaluationAsync();
    while (!task.IsCompleted())
        co_await Engine::World::Wait::NextFrame();
    // A failed or canceled load doesn't block the advance; local progress then decides the gate.
    const LevelProgressData progress =
        task.IsCompletedSuccessfully() ? task.Result() : LevelProgressStore::LoadLocalOnly();

    RoomVariantId* active = nullptr;
    // With no variant on there is nothing to advance from, so the one the progress resolves to is
    // shown and the request ends.
    if (!TryGetActiveVariant(active))
    {
        const int32_t lastCompleted = std::max(0, progress.lastCompletedLevelId);
        ApplyVariant(ResolveVariant(std::max(fallbackLevel, lastCompleted + 1), lastCompleted, progress));
        _advanceRoutine = {};
        co_return;
    }
    RoomVariantId* next = nullptr;
    // The gate is on the variant being left: with a gate of 14, 13 stars keep the player where
    // they are. Leaving before the overlay is shown means there is nothing to hide.
    if (!TryGetNextVariant(active, next) || StarsOf(active, &progress) < RequiredStarsPerEnvironment())
    {
        _advanceRoutine = {};
        co_return;
    }
    auto* overlay = DIVovoziDozo::UI::SceneTransitionOverlay::Active();
    if (overlay != nullptr)
        overlay->Show(DIVovoziDozo::SceneFlow::AppState::Home, std::string(), false);
    // Even without a delay one frame passes, so the switch doesn't start in the same frame as the
    // overlay.
    if (overlayDelaySeconds > 0.0f)
        co_await Engine::World::Wait::RealSeconds(overlayDelaySeconds);
    else
        co_await Engine::World::Wait::NextFrame();
    if (IsNullOrWhiteSpace(targetSceneName))
    {
        // Switching in place records the next variant as the session override, so later resolves
        // keep it while its gate is open and a pending recheck leaves it alone.
        SelectVariantById(next->Id());
    }
    else
    {
        // Marked before the load starts, since a single-mode load replaces the current scene. The
        // top of the HUD's hierarchy is marked, not just the object passed in, and the Ref covers
        // a HUD destroyed during the waits.
        if (auto* root = hudRoot.Get())
            Engine::World::Scenes::MarkPersistent(root->Transform().Root().Object());
        auto operation = Engine::World::Scenes::LoadAsync(targetSceneName, Engine::World::LoadSceneMode::Single);
        co_await operation;
    }
    // Fetched again because the pointer taken before the waits may not have outlived the scene
    // load.
    if (auto* live = DIVovoziDozo::UI::SceneTransitionOverlay::Active())
        live->Hide();
    _advanceRoutine = {};
}

} // namespace QLX::Playground
