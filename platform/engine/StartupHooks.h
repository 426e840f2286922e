#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Engine::World
{

enum class StartupPhase
{
    // Earliest: resets static state.
    Registration,
    BeforeFirstSceneLoad,
    // After the first scene's OnCreate/OnEnable and its SceneLoaded, before its OnStart (the hook handles that
    // already-loaded scene itself).
    AfterFirstSceneLoad,
};

// Static hooks run at start-up, from an explicit registration list (no static initialisers). Inside a phase they
// run in registration order, each once per process; the test host lets them run again, so hooks are idempotent.
class StartupHooks
{
  public:
    // A name already registered is ignored (registering twice is harmless).
    static void Register(StartupPhase phase, std::string name, std::function<void()> hook);
    static bool IsRegistered(std::string_view name);
    // Runs the phase's hooks that have not run yet; a hook's error is logged and the others still run.
    static void Run(StartupPhase phase);
    static bool HasRun(StartupPhase phase);
    // Every hook may run again (registrations stay).
    static void ResetForTests();
};

} // namespace Engine::World
