#pragma once

#include "game/board/content/BoardStage.h"

namespace QLX::Playground
{

// The environment preview as a scene of its own: the board stage with its interaction (so tall libraries scroll as
// in a level) and the preview tool over it, stepping through the catalogs' libraries and environments.
class EnvironmentPreviewScene
{
  public:
    static constexpr const char* SceneName = "EnvironmentPreview";
    // Every preview level is generated from this profile, on the library and shelf count of the pairing.
    static constexpr const char* TestProfilePath = "LevelGen/Shipped/Level16_LanguagesHeights";

    // Registers the tool's type and the scene by name (idempotent).
    static void Register();
    // Builds into the scene being loaded.
    static void Build();
    // The board part of the scene: the stage and its interaction, aimed through the stage's camera.
    static Runtime::BoardStage::Result BuildBoard();
};

} // namespace QLX::Playground
