#pragma once

namespace Engine::World
{
class SceneObject;
}

namespace Engine::App
{

enum class PrimitiveType
{
    Cube,
};

// Ready-made objects built from the render and physics modules (the app layer links both).
class Primitives
{
  public:
    // Cube: an object named "Cube" with the unit cube mesh, a mesh renderer with the default lit material and a
    // box collider of size 1, at the root of the active scene.
    static World::SceneObject& CreatePrimitive(PrimitiveType type);
};

} // namespace Engine::App
