#pragma once

#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <string>

namespace QLX::Runtime
{
class BoardController;
class HUDTimer;
class BoardValidationResult;
} // namespace QLX::Runtime

namespace QLX::Playground
{

// Remembers whether the level on the board has ended (solved or timed out); only then does a return to the
// playground's menu scene load it. Lives beside the board controller and dies with the level scene.
class RuntimeLevelPlaybackWatcher : public Engine::World::Component
{
  public:
    // Out of line: the referenced types are complete only there.
    RuntimeLevelPlaybackWatcher();
    ~RuntimeLevelPlaybackWatcher() override;

    std::string menuSceneName = "ConfigPlayground";
    Engine::World::Ref<QLX::Runtime::BoardController> boardController;
    Engine::World::Ref<QLX::Runtime::HUDTimer> timer;

    // Moves the subscriptions to these two and clears the return flag.
    void Initialize(QLX::Runtime::BoardController* controller, QLX::Runtime::HUDTimer* hudTimer,
                    const std::string& menuScene);
    // After a replay, restart, reload or continue: the new level has not ended yet.
    void ResetReturnAvailability() { _returnAvailable = false; }
    // Loads the menu scene once the level has ended; before that a warning and nothing.
    void RequestReturnToMenu();
    bool ReturnAvailable() const { return _returnAvailable; }

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Subscribe();
    void Unsubscribe();
    void OnBoardEvaluated(const QLX::Runtime::BoardValidationResult& result);
    void OnTimerExpired();

    bool _returnAvailable = false;
    Engine::World::Ref<QLX::Runtime::BoardController> _subscribedController;
    Engine::World::Ref<QLX::Runtime::HUDTimer> _subscribedTimer;
};

} // namespace QLX::Playground
