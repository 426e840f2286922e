#pragma once

#include "game/board/content/BoardStage.h"
#include "game/play/GamePlayHud.h"

#include <functional>
#include <memory>
#include <string>

namespace QLX::Runtime
{
class LevelRuntimeConfig;
}

namespace QLX::Playground
{

// The gameplay scene "GamePlay" as players see it: the board stage, the runtime HUD over it and the composition
// root that starts the level parked by the room, the tools or a developer run (else the fallback level).
class GamePlayScene
{
  public:
    static constexpr const char* SceneName = "GamePlay";
    // The level played when nothing was parked.
    static constexpr const char* FallbackProfilePath = "LevelGen/Shipped/Level01_ColorsIntro";

    // Modules above this one add their pieces to the scene (the end screen, the boosters): each step runs after
    // the HUD is built and before the level starts. A step added again under its name replaces the earlier one.
    using BuildStep = std::function<void(const GamePlayHud::Roots&)>;
    static void AddBuildStep(const std::string& name, BuildStep step);

    // Registers the scene by name (idempotent).
    static void Register();
    // Builds the scene's authored objects into the scene being loaded; the driver starts the level.
    static void Build();
    // Reads a level file and parks it for the scene; false with the reason in `error`.
    static bool ParkLevelFile(const std::string& path, std::string& error);
    // The gameplay input and the board interaction on the stage's board.
    static void BuildInteraction(const Runtime::BoardStage::Result& stage);
};

} // namespace QLX::Playground
