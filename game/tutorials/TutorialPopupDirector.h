#pragma once

#include "game/tutorials/TutorialPopupCatalog.h"
#include "platform/assets/AssetRef.h"
#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace DIVovoziDozo::Services::Tutorial
{
class ITutorialService;
class TutorialMatchedEvent;
} // namespace DIVovoziDozo::Services::Tutorial
namespace DIVovoziDozo::UI
{
class UIPopup;
enum class UIPopupResult : std::int32_t;
} // namespace DIVovoziDozo::UI
namespace QLX::Runtime
{
class HUDTimer;
}

namespace QLX::Tutorials
{

// Shows the tutorials the tutorial service matches, one popup at a time and only in the scene they matched in. In
// the gameplay scene it waits for the level's components and holds the level (timer, board interaction, gameplay
// input) while a tutorial is on screen, giving back exactly what it took. One persistent instance.
class TutorialPopupDirector : public Engine::World::Component
{
  public:
    static constexpr const char* GameplaySceneName = "GamePlay";

    struct QueuedPopupRequest
    {
        TutorialPopupEntry Entry;
        // Trimmed; empty when the scene had no name.
        std::string SceneName;

        // An empty name on either side matches any scene; otherwise the names must be equal, letter case included.
        bool CanShowInScene(const std::string& sceneName) const;
    };

    // How the board interaction and the gameplay input are found; unset, the first BoardInteractionController and
    // QLXGameplayInput on an active object.
    struct GameplayFinders
    {
        std::function<Engine::World::Component*()> interaction;
        std::function<Engine::World::Component*()> input;
    };
    static void SetGameplayFinders(GameplayFinders finders);

    TutorialPopupDirector();
    ~TutorialPopupDirector() override;

    static TutorialPopupDirector* Instance() { return _instance.Get(); }

    // Ignored for none; otherwise the catalog, its entry cache and the service's definitions are replaced.
    void Initialize(TutorialPopupCatalog* runtimeCatalog);

    const std::deque<QueuedPopupRequest>& Queue() const { return _queue; }
    bool PopupInFlight() const { return _popupInFlight; }
    int GameplayPauseDepth() const { return _gameplayPauseDepth; }
    bool HasService() const { return _tutorialService != nullptr; }

    static const Engine::Core::FieldList& Fields();
    static void ResetState();

    Engine::Assets::AssetRef<TutorialPopupCatalog> catalog;
    bool dontDestroyOnLoad = true;
    bool verboseLogs = false;

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void RebuildEntryCache();
    void PushDefinitionsToService();
    void TryBindService();
    void UnbindService();
    void HandleTutorialMatched(const DIVovoziDozo::Services::Tutorial::TutorialMatchedEvent& evt);
    void TryShowNext();
    bool IsGameplayReady() const;
    void DismissHead();
    void OnPopupClosed(DIVovoziDozo::UI::UIPopupResult result);
    void PauseGameplayForPopup();
    void ResumeGameplayForPopup();
    void ReleaseGameplayPause();

    static Engine::World::Ref<TutorialPopupDirector> _instance;

    bool _isDuplicate = false;
    std::map<std::string, TutorialPopupEntry> _entriesById;
    std::deque<QueuedPopupRequest> _queue;
    std::shared_ptr<DIVovoziDozo::Services::Tutorial::ITutorialService> _tutorialService;
    Engine::Core::Subscription _matchedSubscription;
    Engine::Core::Subscription _sceneLoaded;
    bool _popupInFlight = false;
    Engine::World::Ref<DIVovoziDozo::UI::UIPopup> _shownPopup;
    Engine::World::Ref<Runtime::HUDTimer> _pausedTimer;
    int _timerPauseDepth = 0;
    Engine::World::Ref<Engine::World::Component> _pausedInteractionController;
    Engine::World::Ref<Engine::World::Component> _pausedGameplayInput;
    int _gameplayPauseDepth = 0;
    bool _resumeTimer = false;
    bool _resumeInteraction = false;
    bool _resumeInput = false;
};

// The start-up hook: creates the director with the shipped catalog unless one exists already.
class TutorialPopupDirectorBootstrap
{
  public:
    static void Bootstrap();
};

} // namespace QLX::Tutorials
