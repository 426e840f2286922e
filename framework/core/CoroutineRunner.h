#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"

namespace DIVovoziDozo
{

// Runs frame-driven routines for plain objects that have no component of their own (fades, deferred starts and
// releases). The runner lives on one hidden persistent object made before the first scene; once the application
// quits no new runner is made and Run refuses.
class CoroutineRunner : public Engine::World::Component
{
  public:
    static constexpr const char* RunnerName = "DIVovoziDozo.CoroutineRunner";

    // A null routine is an argument error naming "routine"; after quit: "CoroutineRunner is shutting down.".
    static Engine::World::RoutineHandle Run(Engine::World::Routine routine);
    // Nothing for an empty handle or when no runner exists.
    static void Stop(const Engine::World::RoutineHandle& handle);
    static void StopAll();

    // The start-up hook (before the first scene loads): makes the runner.
    static void EnsureBootstrapped();
    // The live runner, or null.
    static CoroutineRunner* Instance() { return _instance.Get(); }

    // Forgets the runner and the quit flag (tests; the engine reset has destroyed the object already).
    static void ResetState();

  protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnAppQuit() override;

  private:
    static CoroutineRunner* GetOrCreate();

    // Weak: a runner destroyed without its callbacks (an engine reset) reads as none.
    static Engine::World::Ref<CoroutineRunner> _instance;
    static bool _isShuttingDown;
};

} // namespace DIVovoziDozo
