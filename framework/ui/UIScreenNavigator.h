#pragma once

#include "framework/core/IService.h"
#include "framework/records/AppState.h"
#include "framework/ui/UIScreenTransitionSettings.h"
#include "platform/assets/AssetRef.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <any>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Engine::World
{
class Template;
}
namespace Engine::UI
{
class UiRect;
}

namespace DIVovoziDozo::UI
{

class UICoreConfig;
class UICoreRoot;
class UIScreen;

// Shows one screen at a time from a registry of templates (one live instance per id, made on first use in the
// root's screen container), with a back history and a mapping from scene-flow states to screens.
class UIScreenNavigator : public Engine::World::Component, public IService
{
  public:
    UIScreenNavigator();
    ~UIScreenNavigator() override;

    void RegisterScreenPrefab(const std::string& screenId, const Engine::World::Template* prefab);
    // Null for an empty or unregistered id; showing the current screen again runs its OnShow again.
    UIScreen* ShowScreen(const std::string& screenId, bool pushToHistory, const std::any& context, bool animated);
    bool GoBack();
    void ApplySceneState(SceneFlow::AppState state);

    const std::string& CurrentScreenId() const { return _currentScreenId; }
    UIScreen* CurrentScreen() const { return _currentScreen.Get(); }
    std::size_t HistoryCount() const { return _history.size(); }

    void Initialize(UICoreRoot* root, UICoreConfig* config);

  private:
    UIScreen* GetOrCreate(const std::string& screenId, const Engine::World::Template& prefab);
    Engine::UI::UiRect* ScreenParent();

    std::map<std::string, const Engine::World::Template*> _prefabs;
    std::map<std::string, Engine::World::Ref<UIScreen>> _activeScreens;
    std::vector<std::string> _history;
    Engine::World::Ref<UICoreRoot> _root;
    Engine::Assets::AssetRef<UICoreConfig> _config;
    std::string _currentScreenId;
    Engine::World::Ref<UIScreen> _currentScreen;
    std::optional<UIScreenTransitionSettings> _sharedTransitionSettings;
    Engine::World::Ref<Engine::UI::UiRect> _fallbackScreenContainer;
};

} // namespace DIVovoziDozo::UI
