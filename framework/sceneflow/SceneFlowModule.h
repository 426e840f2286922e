#pragma once

namespace DIVovoziDozo::SceneFlow
{

// The scene flow's explicit registration: the app-state names, the flow table asset, the host and ready-gate
// components, the default state hook, and the start-up hook that empties the interlude context.
class SceneFlowModule
{
  public:
    static constexpr const char* ModuleName = "DIVovoziDozo.SceneFlow";

    static void RegisterTypes();
    static void ResetStatics();
};

} // namespace DIVovoziDozo::SceneFlow
