#pragma once

#include <string>

namespace QLX::Playground
{

// The designers' two playground scenes: the configurator menu and the level it starts. Both hold only a bootstrap
// (and the level scene the room around the board), which builds the rest.
class PlaygroundScenes
{
  public:
    static constexpr const char* ConfigSceneName = "ConfigPlayground";
    // Not "GamePlay": that name belongs to the players' level scene, and the saved-levels tools know this alias.
    static constexpr const char* LevelSceneName = "LevelPlayground";

    static void RegisterTypes();
    // The designers' tools in the players' level scene: its editor UI, and the developer command that solves the
    // board on screen by drags a script then makes (idempotent).
    static void RegisterTools();
    // The developer command's name.
    static constexpr const char* SolveCommand = "Playground/Solve By Drags";
    // The script lines that solve the board on screen with mouse drags of `seconds` each, after logging the plan;
    // empty, with an error logged, when no level is on the board.
    static std::string SolveByDragsLines(float seconds);
    // Build into the scene being loaded.
    static void BuildConfigScene();
    static void BuildLevelScene();
};

} // namespace QLX::Playground
