#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <functional>
#include <string>

namespace Engine::World
{
class SceneObject;
}

namespace QLX::Runtime
{
class BoardController;
class HUDTimer;
class LevelRuntimeLoader;
} // namespace QLX::Runtime

namespace QLX::Playground
{

class LevelAnalyticsTracker;
class LevelSavePopup;
class QoLHUD;
class ShelfStatusHUD;
class RuntimeLevelPlaybackWatcher;

// Picks the HUD of the current gameplay mode (editor tools or the players' runtime HUD), shows it, hides the other,
// and connects its pieces to the level's board and loader before the level is pushed.
class GamePlayUIBinder : public Engine::World::Component
{
  public:
    // The pieces of one HUD; each may be unset and is then looked for under the root.
    struct UiBindingSet
    {
        Engine::World::Ref<Engine::World::SceneObject> root;
        Engine::World::Ref<Runtime::HUDTimer> timer;
        // The end screen joins here when it is built: its binding sits between the watcher and the text HUD.
        Engine::World::Ref<QoLHUD> qolHud;
        Engine::World::Ref<ShelfStatusHUD> shelfHud;
        Engine::World::Ref<RuntimeLevelPlaybackWatcher> playbackWatcher;
        Engine::World::Ref<LevelSavePopup> savePopup;
        Engine::World::Ref<LevelAnalyticsTracker> analytics;
    };

    // The end screen lives in a module above this one: it registers how it is found under the active HUD's root
    // and bound to the level (the component it bound, or none). Without a registration the HUD has none.
    using EndScreenBinder = std::function<Engine::World::Component*(
        Engine::World::SceneObject& root, Runtime::LevelRuntimeLoader*, Runtime::BoardController*, Runtime::HUDTimer*,
        RuntimeLevelPlaybackWatcher*, LevelAnalyticsTracker*)>;
    static void SetEndScreenBinder(EndScreenBinder binder);

    GamePlayUIBinder();
    ~GamePlayUIBinder() override;

    UiBindingSet editorSet;
    UiBindingSet runtimeSet;
    bool createPlaybackWatcher = true;
    std::string menuSceneName = "ConfigPlayground";

    // The bound countdown, or none when the active HUD has no root or no timer.
    Runtime::HUDTimer* Bind(Runtime::LevelRuntimeLoader* loader, Runtime::BoardController* controller);

    // The end screen's binding trace, at info level, and the one-line descriptions it uses.
    static constexpr const char* EndScreenTracePrefix = "[ENDSCREEN_TLM][GamePlayUIBinder] ";
    static void TraceEndScreen(const std::string& message);
    static std::string Describe(const Engine::World::Component* component);
    static std::string Describe(const Engine::World::SceneObject* object);
};

} // namespace QLX::Playground
