#pragma once

#include <memory>
#include <string>

namespace QLX::Runtime
{
class LevelRuntimeConfig;
}

namespace QLX::Playground
{

// The gameplay scene "GamePlay" as it stands today: the board stage showing the level handed over through the
// one-shot store (a ready level, or a generator profile with its seed), else the small fallback level. The HUDs,
// boosters and end screen compose on top of BuildBoard when they arrive.
class GamePlayScene
{
  public:
    static constexpr const char* SceneName = "GamePlay";

    // Registers the scene by name (idempotent).
    static void Register();
    // Builds the stage into the scene being loaded and pushes the level to show.
    static void BuildBoard();
    // The level the scene would show now, consuming what was parked.
    static std::shared_ptr<const Runtime::LevelRuntimeConfig> TakeLevel();
    // Reads a level file and parks it for the scene; false with the reason in `error`.
    static bool ParkLevelFile(const std::string& path, std::string& error);
};

} // namespace QLX::Playground
