#pragma once

namespace Engine::World
{
class SceneObject;
}

namespace QLX::Playground
{

class EndScreenController;
class GameplayBoostersController;

// Adds the end screen (victory and defeat popups, the wallet the coins fly to) and the booster buttons to the
// gameplay scene, binds them to each level the scene plays and switches on their developer traces with the scene's.
class EndScreenModule
{
  public:
    // Idempotent.
    static void Register();

    struct Built
    {
        EndScreenController* endScreen = nullptr;
        GameplayBoostersController* boosters = nullptr;
    };
    // Builds the pieces into the scene being loaded: the end screen under the runtime HUD with its popups on the
    // popup canvas, the boosters over the HUD's bottom bar.
    static Built Build(Engine::World::SceneObject& runtimeRoot, Engine::World::SceneObject& popupCanvas);
};

} // namespace QLX::Playground
