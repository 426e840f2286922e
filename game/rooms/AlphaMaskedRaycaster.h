#pragma once

#include "platform/engine/LayerMask.h"
#include "platform/math/Vector2.h"
#include "platform/physics/RaycastHit.h"

#include <set>
#include <string>

namespace Engine::Render
{
class Camera;
class Texture;
} // namespace Engine::Render

namespace QLX::Playground
{

// Picks what a tap hits in the room: the nearest hit, except that a "Library" collider whose picture is
// transparent at the hit point lets the tap through to whatever lies behind it.
class AlphaMaskedRaycaster
{
  public:
    static constexpr const char* LibraryTag = "Library";

    static bool RaycastFiltered(const Engine::Render::Camera* camera, const Engine::Math::Vector2& screenPosition,
                                float maxDistance, Engine::World::LayerMask layerMask, float alphaThreshold,
                                Engine::Physics::RaycastHit& hit);
    static bool IsOpaqueAtHit(const Engine::Physics::RaycastHit& hit, float alphaThreshold);

    // Textures whose sampling failure was already reported.
    static std::set<const Engine::Render::Texture*>& WarnedTextures();
};

} // namespace QLX::Playground
