#pragma once

#include "platform/engine/Ref.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace Engine::Physics
{

class Collider;

// Whether a query hits colliders marked as triggers.
enum class QueryTriggerInteraction
{
    Collide,
    Ignore,
};

// One ray hit. `uv` is the interpolated texture coordinate on mesh colliders, (0, 0) on the others.
struct RaycastHit
{
    World::Ref<Collider> collider;
    Math::Vector3 point;
    Math::Vector3 normal;
    float distance = 0.0f;
    Math::Vector2 uv;
};

} // namespace Engine::Physics
