#pragma once

namespace Engine::World
{
class SceneObject;
}

namespace QLX::Playground
{

// The gameplay scene's two authored HUDs: the players' runtime HUD and the editor tools around the board. Both are
// built inactive; the UI binder shows the one of the current gameplay mode.
class GamePlayHud
{
  public:
    struct Roots
    {
        Engine::World::SceneObject* canvas = nullptr;
        Engine::World::SceneObject* runtimeRoot = nullptr;
        Engine::World::SceneObject* editorRoot = nullptr;
    };

    static Roots Build();
};

} // namespace QLX::Playground
