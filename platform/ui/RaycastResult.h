#pragma once

#include "platform/engine/Ref.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace Engine::World
{
class SceneObject;
}

namespace Engine::UI
{

class Graphic;
class PointerRaycaster;

// One thing under a pointer: a UI graphic or a 3D collider's object.
struct RaycastResult
{
    World::Ref<World::SceneObject> object;
    PointerRaycaster* raycaster = nullptr;
    // Null for collider hits.
    Graphic* graphic = nullptr;
    bool isUi = false;
    // UI: position in draw order (higher = on top). Colliders: distance from the camera.
    int drawOrder = 0;
    float distance = 0.0f;
    Math::Vector2 screenPosition;
    Math::Vector3 worldPosition;
    Math::Vector3 worldNormal;

    bool IsValid() const { return object.IsAlive(); }
};

} // namespace Engine::UI
