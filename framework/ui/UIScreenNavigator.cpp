/*
 * Keeps one current screen, chosen by id from registered templates, and a history of ids to go
 * back through. Startup, scene states and GoBack all go through ShowScreen, which finds the
 * template, fetches or creates the instance, hides the old screen and shows the new one. Instances
 * are cached by id and hidden, not destroyed, so a later visit reuses the same object.
 * ApplySceneState has no effect until Initialize has supplied a config.
 */
#include "framework/ui/UIScreenNavigator.h"

#include "framework/ui/UICoreConfig.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIScreen.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/ui/UiRect.h"

namespace DIVovoziDozo::UI
{

void UIScreenNavigator::Initialize(UICoreRoot* root, UICoreConfig* config)
{
    _root = root;
    _config = config;
    _prefabs.clear();
    _sharedTransitionSettings.reset();
    if (config == nullptr)
        return;
    _sharedTransitionSettings = config->DefaultScreenTransitions();
    for (const UIScreenEntry& entry : config->Screens())
    {
        const Engine::World::Template* prefab = entry._prefab.Get();
        if (prefab == nullptr)
            continue;
        const std::string id = entry.Id();
        // The first entry with a given id wins here, whereas RegisterScreenPrefab replaces an
        // earlier template.
        if (_prefabs.count(id) != 0)
            continue;
        _prefabs[id] = prefab;
        // Several entries may open in turn, each hiding the one before. InitialScreenId is shown
        // after the loop, so it has the last word when it is registered.
        if (entry._openOnBootstrap)
            ShowScreen(id, false, {}, false);
    }
    if (!config->InitialScreenId().empty())
        ShowScreen(config->InitialScreenId(), false, {}, false);
}

void UIScreenNavigator::RegisterScreenPrefab(const std::string& screenId, const Engine::World::Template* prefab)
{
    if (screenId.empty() || prefab == nullptr)
        return;
    _prefabs[screenId] = prefab;
}

UIScreen* UIScreenNavigator::ShowScreen(const std::string& screenId, bool pushToHistory, const std::any& context,
                                        bool animated)
{
    const auto found = _prefabs.find(screenId);
    if (screenId.empty() || found == _prefabs.end() || found->second == nullptr)
        return nullptr;
    UIScreen* screen = GetOrCreate(screenId, *found->second);
    if (screen == nullptr)
        return nullptr;
    // Showing the current screen again only passes it the new context: nothing is hidden and no
    // history is written.
    if (screenId == _currentScreenId && _currentScreen.Get() == screen)
    {
        screen->Show(context, animated);
        return screen;
    }
    if (UIScreen* current = _currentScreen.Get())
    {
        // Ids are stored, not instances, so going back can create a screen again if its object has
        // been destroyed.
        if (pushToHistory && !_currentScreenId.empty())
            _history.push_back(_currentScreenId);
        current->Hide(animated);
    }
    _currentScreenId = screenId;
    _currentScreen = screen;
    screen->Show(context, animated);
    return screen;
}

bool UIScreenNavigator::GoBack()
{
    if (_history.empty())
        return false;
    // Copied, because pop_back destroys the stored string.
    const std::string id = _history.back();
    _history.pop_back();
    // Shown without a push, or the screen being left would be recorded and two calls would swap
    // the same pair. With history A, B and C current, this shows B and leaves A.
    ShowScreen(id, false, {}, true);
    return true;
}

void UIScreenNavigator::ApplySceneState(SceneFlow::AppState state)
{
    if (!_config)
        return;
    UIScreenEntry entry;
    if (_config->TryGetScreenForState(state, entry))
        ShowScreen(entry.Id(), false, {}, true);
}

Engine::UI::UiRect* UIScreenNavigator::ScreenParent()
{
    // The root's screen layer is asked for on each call, so the fallback serves only while that
    // layer is absent.
    if (_root)
        if (Engine::UI::UiRect* container = _root->GetLayerRoot(UICanvasLayer::Screen))
            return container;
    if (_fallbackScreenContainer)
        return _fallbackScreenContainer.Get();
    Engine::World::SceneObject& owner = _root ? _root->Object() : Object();
    // An existing child of that name is reused before a new full-size one is made.
    Engine::World::Transform* child = owner.Transform().FindChild("Screens");
    if (child == nullptr)
    {
        auto& created = Engine::World::SceneObject::Create("Screens", owner);
        auto& rect = Engine::UI::UiRect::Ensure(created);
        rect.StretchToFill();
        child = &created.Transform();
    }
    _fallbackScreenContainer = &Engine::UI::UiRect::Ensure(child->Object());
    return _fallbackScreenContainer.Get();
}

UIScreen* UIScreenNavigator::GetOrCreate(const std::string& screenId, const Engine::World::Template& prefab)
{
    const UIScreenTransitionSettings* shared = _sharedTransitionSettings ? &*_sharedTransitionSettings : nullptr;
    const auto live = _activeScreens.find(screenId);
    // An entry whose instance has been destroyed falls through to creation and is overwritten
    // below.
    if (live != _activeScreens.end() && live->second)
    {
        // Applied again on reuse, so shared settings replaced by a later Initialize reach screens
        // that already exist.
        live->second->ApplyTransitionSettings(shared);
        return live->second.Get();
    }
    Engine::UI::UiRect* parent = ScreenParent();
    if (parent == nullptr)
        return nullptr;
    Engine::World::SceneObject& instance = Engine::World::Instantiate(prefab, parent, false);
    instance.SetName(prefab.Root().Name());
    UIScreen* screen = instance.GetComponent<UIScreen>();
    if (screen == nullptr)
        return nullptr;
    screen->ApplyTransitionSettings(shared);
    screen->Initialize(_root.Get());
    // Cached under the requested id, not the screen's own ScreenId, so that it matches the key of
    // the template table.
    _activeScreens[screenId] = screen;
    return screen;
}

UIScreenNavigator::UIScreenNavigator() = default;
UIScreenNavigator::~UIScreenNavigator() = default;

} // namespace DIVovoziDozo::UI
