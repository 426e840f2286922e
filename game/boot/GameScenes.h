#pragma once

namespace QLX::Playground
{

// The game's own scenes and its scene-flow table: the Boot scene (the framework's boot and scene-flow host on one
// persistent object, the cloud bootstrap, the boot controller with its status text), the Intermezzo between states,
// and "Main": the library room with the home screen, which other modules add their pieces to. The flow's initial state
// is the Boot scene itself, so starting the flow never replaces the scene whose boot is still running.
class GameScenes
{
  public:
    static constexpr const char* BootScene = "Boot";
    static constexpr const char* IntermezzoScene = "Intermezzo";
    static constexpr const char* MainScene = "Main";
    // Under the resources folder.
    static constexpr const char* SceneFlowConfigPath = "SceneFlow/QuillmereSceneFlowConfig";

    // Idempotent; registers the scene builders by name.
    static void Register();
    // A level handed over on the command line is played once the boot is done, as a player who has just signed in
    // meets it, instead of stopping at the home (the boot is started by name for that). Off by default.
    static void SetBootContinuesToGameplay(bool continues);
};

} // namespace QLX::Playground
