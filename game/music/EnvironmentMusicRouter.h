#pragma once

#include "game/music/EnvironmentMusicMap.h"
#include "platform/assets/AssetRef.h"
#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"

#include <string>

namespace DIVovoziDozo::SceneFlow
{
class SceneFlowConfig;
}
namespace QLX::Playground
{
class RoomVariantId;
class RoomVariantSwitcher;
} // namespace QLX::Playground

namespace QLX::Audio
{

// Music that follows the library environment: after every scene load, and every time the room switches variant, it
// asks the music player for the environment's main-scene or gameplay track, three frames later so it is the last
// word after the scene music driver's request. Persistent; one per run.
class EnvironmentMusicRouter : public Engine::World::Component
{
  public:
    static constexpr const char* ResourcesPath = EnvironmentMusicMap::ResourcesPath;
    static constexpr const char* MainScene = "Main";
    static constexpr const char* GameplayScene = "GamePlay";
    static constexpr const char* InterludeScene = "Intermezzo";

    EnvironmentMusicRouter();
    ~EnvironmentMusicRouter() override;

    // Creates the router when no enabled one exists (start-up hook; harmless to run again).
    static void Bootstrap();

    const std::string& CurrentEnvId() const { return _currentEnvId; }
    const std::string& LastSceneName() const { return _lastSceneName; }
    bool HasPendingPlay() const { return _pendingPlay.IsRunning(); }
    Playground::RoomVariantSwitcher* BoundSwitcher() const { return _switcher.Get(); }

    static const Engine::Core::FieldList& Fields();

    Engine::Assets::AssetRef<EnvironmentMusicMap> map;
    Engine::Assets::AssetRef<DIVovoziDozo::SceneFlow::SceneFlowConfig> sceneFlowConfig;

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void BindSwitcher();
    void UnbindSwitcher();
    void RefreshCurrentEnvironment();
    void HandleVariantApplied(Playground::RoomVariantId* variant);
    std::string SceneBehindInterlude(const std::string& previousSceneName) const;
    void ApplyRouting(const std::string& sceneName, const std::string& previousSceneName);
    void CancelPendingPlay();
    Engine::World::Routine DeferredPlay(Engine::World::Ref<DIVovoziDozo::Audio::FmodMusicPlayer> player,
                                        Engine::Assets::AssetRef<DIVovoziDozo::Audio::FmodMusicCatalog> catalog,
                                        std::string trackId);

    Engine::World::Ref<Playground::RoomVariantSwitcher> _switcher;
    Engine::Core::Subscription _variantSubscription;
    Engine::Core::Subscription _sceneLoaded;
    std::string _currentEnvId;
    std::string _lastSceneName;
    Engine::World::RoutineHandle _pendingPlay;
};

} // namespace QLX::Audio
