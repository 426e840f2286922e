/*
 * Runs the map screen, where each environment has an icon that is shown as locked or open. On show
 * the icons are collected once, their buttons bound, and a routine started that loads the progress
 * and passes it to Evaluate. Evaluate keeps a copy and lets the switcher decide each icon; a press
 * is checked against that same copy before the environment is selected and the home screen opened.
 * Hiding unbinds the buttons and stops the routine.
 */
#include "game/rooms/MapScreenController.h"

#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIScreenNavigator.h"
#include "game/rooms/RoomVariantId.h"
#include "game/rooms/RoomVariantSwitcher.h"
#include "game/state/LevelProgressStore.h"

#include "platform/core/Fields.h"
#include "platform/core/Strings.h"
#include "platform/engine/Find.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/ui/Button.h"

namespace QLX::Playground
{

using Engine::Core::Strings::IsNullOrWhiteSpace;
using Engine::World::Inactive;

const Engine::Core::FieldList& MapEnvironmentIconId::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<MapEnvironmentIconId>().Add("envId", &MapEnvironmentIconId::envId);
    return list;
}

MapScreenController::IconEntry::IconEntry(std::string envId, Engine::UI::Button* button,
                                          Engine::World::SceneObject* active, Engine::World::SceneObject* inactive)
    : _envId(std::move(envId)), _button(button), _active(active), _inactive(inactive)
{
}

void MapScreenController::IconEntry::Bind(std::function<void(const std::string&)> callback)
{
    // Drops the earlier listener first, so showing the screen twice can't make one press count
    // double.
    Unbind();
    if (auto* button = _button.Get())
    {
        // The listener carries its own copy of the id and so doesn't depend on this entry staying
        // in place.
        std::string id = _envId;
        _clickHandler = button->OnClick().AddListener([callback, id] { callback(id); }).Id();
    }
}

void MapScreenController::IconEntry::Unbind()
{
    // 0 means that no listener is held. The id is cleared below even if the button is gone, so
    // calling this again does nothing.
    if (_clickHandler == 0)
        return;
    if (auto* button = _button.Get())
        button->OnClick().RemoveListener(Engine::Core::Subscription(_clickHandler));
    _clickHandler = 0;
}

// The two pictures are switched in opposite directions, and either may be absent. A locked icon's
// button also stops taking presses.
void MapScreenController::IconEntry::SetUnlocked(bool unlocked)
{
    if (auto* active = _active.Get())
        active->SetActive(unlocked);
    if (auto* inactive = _inactive.Get())
        inactive->SetActive(!unlocked);
    if (auto* button = _button.Get())
        button->SetInteractable(unlocked);
}

MapScreenController::MapScreenController() = default;
MapScreenController::~MapScreenController() = default;

const Engine::Core::FieldList& MapScreenController::Fields()
{
    using M = MapScreenController;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<M>()
                                                    .Include<DIVovoziDozo::UI::UIScreen>()
                                                    .Add("iconsRoot", &M::iconsRoot)
                                                    .Add("activeChildName", &M::activeChildName)
                                                    .Add("inactiveChildName", &M::inactiveChildName);
    return list;
}

void MapScreenController::OnShow(const std::any& context)
{
    UIScreen::OnShow(context);
    // Icons found once are kept for later shows; if none were found, the next show searches again.
    if (_icons.empty())
        CollectIcons();
    for (auto& icon : _icons)
        icon.Bind([this](const std::string& id) { HandleIconPressed(id); });
    // Stops a refresh left from an earlier show, so two of them can't both write the icons.
    if (_refreshRoutine.IsRunning())
        StopRoutine(_refreshRoutine);
    _refreshRoutine = StartRoutine(RefreshRoutine());
}

void MapScreenController::OnHide()
{
    UIScreen::OnHide();
    for (auto& icon : _icons)
        icon.Unbind();
    if (_refreshRoutine.IsRunning())
        StopRoutine(_refreshRoutine);
    _refreshRoutine = {};
}

void MapScreenController::CollectIcons()
{
    if (!iconsRoot)
        iconsRoot = &Transform();
    CollectFrom(*iconsRoot);
    // The whole screen is searched only when the given root held no icons, and not when that root
    // is the screen itself, which would repeat the same search.
    if (_icons.empty() && iconsRoot.Get() != &Transform())
        CollectFrom(Transform());
}

void MapScreenController::CollectFrom(Engine::World::Transform& root)
{
    for (auto* button : root.Object().GetAllInChildren<Engine::UI::Button>(Inactive::Include))
    {
        auto* marker = button->GetComponent<MapEnvironmentIconId>();
        if (marker == nullptr || IsNullOrWhiteSpace(marker->EnvId()))
            continue;
        Engine::World::SceneObject* active = nullptr;
        Engine::World::SceneObject* inactive = nullptr;
        // Only direct children are looked at, and the first one of each name is taken. If both
        // names are equal, the first match becomes the active picture and the second the inactive
        // one.
        for (int i = 0; i < button->Transform().ChildCount(); ++i)
        {
            Engine::World::SceneObject& child = button->Transform().GetChild(i).Object();
            if (active == nullptr && child.Name() == activeChildName)
                active = &child;
            else if (inactive == nullptr && child.Name() == inactiveChildName)
                inactive = &child;
        }
        // One of the two pictures is enough for an icon; with neither there is nothing to switch,
        // and the button is passed over.
        if (active == nullptr && inactive == nullptr)
            continue;
        _icons.emplace_back(marker->EnvId(), button, active, inactive);
    }
}

RoomVariantSwitcher* MapScreenController::ResolveSwitcher()
{
    if (!_switcher)
        _switcher = Engine::World::FindFirst<RoomVariantSwitcher>(Inactive::Include);
    return _switcher.Get();
}

Engine::World::Routine MapScreenController::RefreshRoutine()
{
    // This lookup fills _switcher, which Evaluate and HandleIconPressed read without searching
    // themselves.
    RoomVariantSwitcher* switcher = ResolveSwitcher();
    Engine::World::Task<Runtime::LevelProgressData> task =
        switcher != nullptr ? switcher->LoadProgressForGateEvaluationAsync() : Runtime::LevelProgressStore::LoadAsync();
    // The load is polled once per frame. Stopping the routine on hide ends this wait, so a load
    // that finishes later no longer changes the icons.
    while (!task.IsCompleted())
        co_await Engine::World::Wait::NextFrame();
    _refreshRoutine = {};
    // A load that failed or was cancelled falls back to the local progress, so the icons are
    // evaluated either way.
    if (task.IsCompletedSuccessfully())
        Evaluate(task.Result());
    else
        Evaluate(Runtime::LevelProgressStore::LoadLocalOnly());
}

void MapScreenController::Evaluate(const Runtime::LevelProgressData& progress)
{
    // Copied because the argument may be a temporary, while presses are judged later against the
    // progress the icons were drawn from.
    _lastProgressData = progress;
    RoomVariantSwitcher* switcher = _switcher.Get();
    for (auto& icon : _icons)
    {
        RoomVariantId* variant = nullptr;
        // The order matters: TryGetVariantById fills the variant that CanAccessVariant then
        // checks. Without a switcher, or with an unknown id, the icon stays locked.
        const bool open = !IsNullOrWhiteSpace(icon.EnvId()) && switcher != nullptr &&
                          switcher->TryGetVariantById(icon.EnvId(), variant) &&
                          switcher->CanAccessVariant(variant, &_lastProgressData);
        icon.SetUnlocked(open);
    }
}

void MapScreenController::HandleIconPressed(const std::string& envId)
{
    RoomVariantSwitcher* switcher = _switcher.Get();
    if (switcher == nullptr || IsNullOrWhiteSpace(envId))
        return;
    RoomVariantId* variant = nullptr;
    if (switcher->TryGetVariantById(envId, variant) && !switcher->CanAccessVariant(variant, &_lastProgressData))
        return;
    // The environment is selected before the home screen is shown. Without an active root or
    // navigator the selection still stands and only the change of screen is left out.
    switcher->SelectVariantById(envId);
    if (auto* root = DIVovoziDozo::UI::UICoreRoot::Active())
        if (auto* navigator = root->Navigator())
            navigator->ShowScreen("home", false, {}, true);
}

} // namespace QLX::Playground
