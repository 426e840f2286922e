#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace QLX::Runtime
{
class BoardController;
class HUDTimer;
class LevelRuntimeConfig;
class LevelRuntimeLoader;
} // namespace QLX::Runtime

namespace QLX::Playground
{

// Follows one level run and sends one "Level_Result" event when it ends: a win (reward collected or replay asked),
// a loss (the countdown ran out) or a quit through the leave popup. By default only release builds send.
class LevelAnalyticsTracker : public Engine::World::Component
{
  public:
    static constexpr const char* LevelResultLogTag = "[LEVEL RESULT]";
    static constexpr const char* TimeSystemVersion = "combo_swap_target_v5_2026_03_12";

    enum class Booster
    {
        TimeExtend,
        TimeStop,
        AutoShelf,
    };

    // The board interaction lives in the board's module: it registers how the first active one is found and how
    // its refused swaps are followed (the returned function unsubscribes).
    struct InteractionHooks
    {
        std::function<Engine::World::Component*()> find;
        std::function<std::function<void()>(Engine::World::Component&, std::function<void()>)> subscribeSwapFailed;
    };
    static void SetInteractionHooks(InteractionHooks hooks);

    LevelAnalyticsTracker();
    ~LevelAnalyticsTracker() override;

    std::string eventName = "Level_Result";
    bool sendInReleaseOnly = true;
    Engine::World::Ref<Runtime::LevelRuntimeLoader> loader;
    Engine::World::Ref<Runtime::BoardController> boardController;
    Engine::World::Ref<Engine::World::Component> interactionController;
    Engine::World::Ref<Runtime::HUDTimer> timer;
    // The end screen and the boosters report through the Notify calls below when they are bound.
    Engine::World::Ref<Engine::World::Component> endScreen;

    void Bind(Runtime::BoardController* controller, Runtime::LevelRuntimeLoader* runtimeLoader,
              Runtime::HUDTimer* hudTimer, Engine::World::Component* endScreenController);

    void NotifyQuit();
    // The end screen's victory events: the rewards were kept, or a replay was asked.
    void NotifyVictoryRewardsPersisted(int32_t stars, int32_t coins);
    void NotifyVictoryReplayRequested(int32_t stars, int32_t coins);
    void NotifyRewardedAdCompleted();
    void NotifyBoosterUsed(Booster booster);
    void NotifySwapFailed();

    static float ResolveStarBudgetSeconds(float totalSeconds, float speedThreshold);
    // Milliseconds of the allotment used, ties to even.
    static int32_t DurationMilliseconds(float timeSeconds, float timeRemaining);

    bool Active() const { return _active; }
    bool Sent() const { return _sent; }

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Subscribe();
    void Unsubscribe();
    void OnLevelConfigured(const std::shared_ptr<const Runtime::LevelRuntimeConfig>& config);
    void OnSwapCountChanged(int32_t count);
    void OnTimerExpired();
    void Finalize(const std::string& result, int32_t stars, int32_t coins);

    bool _active = false;
    bool _sent = false;
    int32_t _levelId = 0;
    int32_t _swapsUsed = 0;
    int32_t _swapFailures = 0;
    bool _timeExtendUsed = false;
    bool _timePauseUsed = false;
    bool _autoShelfUsed = false;
    bool _adsRewardedUsed = false;
    Engine::World::Ref<Runtime::LevelRuntimeLoader> _subscribedLoader;
    Engine::World::Ref<Runtime::BoardController> _subscribedBoard;
    Engine::World::Ref<Runtime::HUDTimer> _subscribedTimer;
    std::function<void()> _unsubscribeInteraction;
};

} // namespace QLX::Playground
