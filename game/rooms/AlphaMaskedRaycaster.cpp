/*
 * Casts one ray through a screen point, walks its hits from nearest to farthest and hands back the
 * first that counts as solid. An object without LibraryTag is solid at once, while a tagged one
 * has its main texture sampled at the hit's uv and is passed over when the alpha falls short.
 * Where no sample can be had, IsOpaqueAtHit answers solid, so only a successful sample lets a tap
 * through.
 */
#include "game/rooms/AlphaMaskedRaycaster.h"

#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

#include <algorithm>
#include <exception>

namespace QLX::Playground
{

std::set<const Engine::Render::Texture*>& AlphaMaskedRaycaster::WarnedTextures()
{
    static std::set<const Engine::Render::Texture*> warned;
    return warned;
}

bool AlphaMaskedRaycaster::RaycastFiltered(const Engine::Render::Camera* camera,
                                           const Engine::Math::Vector2& screenPosition, float maxDistance,
                                           Engine::World::LayerMask layerMask, float alphaThreshold,
                                           Engine::Physics::RaycastHit& hit)
{
    // Cleared before the first exit, so a false result leaves the caller with an empty hit and not
    // an older one.
    hit = {};
    if (camera == nullptr)
        return false;
    auto hits = Engine::Physics::Physics::RaycastAll(camera->ScreenRay(screenPosition), maxDistance, layerMask,
                                                     Engine::Physics::QueryTriggerInteraction::Collide);
    if (hits.empty())
        return false;
    // The loop takes the first acceptable hit, so the order decides the result. Hits at equal
    // distance keep the order RaycastAll gave them.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Engine::Physics::RaycastHit& a, const Engine::Physics::RaycastHit& b)
                     { return a.distance < b.distance; });
    for (const auto& candidate : hits)
    {
        Engine::Physics::Collider* collider = candidate.collider.Get();
        if (collider == nullptr)
            continue;
        // With a threshold of 0.1, a tagged picture of alpha 0.05 at distance 3 is skipped and an
        // untagged floor at distance 5 is returned. Untagged objects are accepted without
        // sampling.
        if (!collider->Object().HasTag(LibraryTag) || IsOpaqueAtHit(candidate, alphaThreshold))
        {
            hit = candidate;
            return true;
        }
    }
    return false;
}

bool AlphaMaskedRaycaster::IsOpaqueAtHit(const Engine::Physics::RaycastHit& hit, float alphaThreshold)
{
    Engine::Physics::Collider* collider = hit.collider.Get();
    if (collider == nullptr)
        return true;
    auto* renderer = collider->Object().GetComponent<Engine::Render::Renderer>();
    if (renderer == nullptr || !renderer->Material())
        return true;
    Engine::Render::Texture* texture = renderer->Material()->MainTexture();
    if (texture == nullptr)
        return true;
    try
    {
        // An alpha equal to the threshold still counts as solid.
        return texture->SampleBilinear(hit.uv.x, hit.uv.y).a >= alphaThreshold;
    }
    catch (const std::exception& error)
    {
        // A texture that cannot be read counts as solid; say so once per texture, not on every tap.
        if (WarnedTextures().insert(texture).second)
            Engine::Core::Log::Warning("[AlphaMaskedRaycaster] Could not sample texture '" + texture->Name() +
                                       "': " + error.what());
        return true;
    }
}

} // namespace QLX::Playground
