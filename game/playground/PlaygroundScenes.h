#pragma once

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
    // Build into the scene being loaded.
    static void BuildConfigScene();
    static void BuildLevelScene();
};

} // namespace QLX::Playground
