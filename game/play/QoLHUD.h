#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Engine::UI
{
class TextLabel;
}

namespace QLX::Runtime
{
class BoardController;
class HUDTimer;
class LevelRuntimeConfig;
class LevelRuntimeLoader;
} // namespace QLX::Runtime

namespace QLX::Playground
{

// How many hints and undos are left, whether smart swap is on, the level's rules, and short messages that clear
// themselves. Reads the board and the countdown; changes nothing.
class QoLHUD : public Engine::World::Component
{
  public:
    QoLHUD();
    ~QoLHUD() override;

    Engine::World::Ref<Runtime::BoardController> boardController;
    Engine::World::Ref<Runtime::LevelRuntimeLoader> loader;
    Engine::World::Ref<Runtime::HUDTimer> timer;
    Engine::World::Ref<Engine::UI::TextLabel> hintLabel;
    Engine::World::Ref<Engine::UI::TextLabel> undoLabel;
    Engine::World::Ref<Engine::UI::TextLabel> smartSwapLabel;
    Engine::World::Ref<Engine::UI::TextLabel> rulesLabel;
    Engine::World::Ref<Engine::UI::TextLabel> messageLabel;
    float messageDuration = 2.5f;

    void Bind(Runtime::BoardController* controller, Runtime::LevelRuntimeLoader* runtimeLoader,
              Runtime::HUDTimer* hudTimer);
    void ConfigureElements(Engine::UI::TextLabel* hint, Engine::UI::TextLabel* undo, Engine::UI::TextLabel* smartSwap,
                           Engine::UI::TextLabel* rules, Engine::UI::TextLabel* message);
    // Shows a message that clears itself after `duration` seconds of game time (the default duration without one).
    void ShowMessage(const std::string& text, std::optional<float> duration = std::nullopt);

    static std::string RulesText(const Runtime::LevelRuntimeConfig& config);

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Subscribe();
    void Unsubscribe();
    void OnLevelConfigured(const std::shared_ptr<const Runtime::LevelRuntimeConfig>& config);
    void OnHintCountChanged(int32_t value);
    void OnUndoCountChanged(int32_t value);
    void OnSmartSwapStateChanged(bool enabled);
    void OnWarningStateChanged(bool warning);

    Engine::World::RoutineHandle _clearRoutine;
    bool _initialized = false;
    int32_t _lastHintCount = 0;
    int32_t _lastUndoCount = 0;
    Engine::World::Ref<Runtime::BoardController> _subscribedBoard;
    Engine::World::Ref<Runtime::LevelRuntimeLoader> _subscribedLoader;
    Engine::World::Ref<Runtime::HUDTimer> _subscribedTimer;
};

} // namespace QLX::Playground
