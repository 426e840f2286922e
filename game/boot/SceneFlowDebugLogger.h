#pragma once

namespace QLX::Playground
{

// Writes every scene-flow record of the bus and every engine scene event to the engine log ("[SCENE_FLOW]") and to
// the boot trace. Subscribes once per process and stays subscribed.
class SceneFlowDebugLogger
{
  public:
    static constexpr const char* Source = "SceneFlowDebugLogger";

    // Run after the first scene has loaded; a second call does nothing.
    static void Initialize();
    static bool IsInitialized();
    // Drops the subscriptions and the flag, as in a process that has just started.
    static void ResetForTests();
};

} // namespace QLX::Playground
