#pragma once

#include "platform/math/Ray.h"
#include "platform/ui/PointerRaycaster.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine::UI
{

// A collider hit as the physics module reports it.
struct PhysicsPointerHit
{
    World::SceneObject* object = nullptr;
    float distance = 0.0f;
    Math::Vector3 point;
    Math::Vector3 normal;
};

// On a camera (a component implementing IUiCamera on the same object): adds the colliders under the pointer, by
// distance, after every UI hit. The physics module answers through SetQuery; without one there are no hits.
class PhysicsPointerRaycaster : public PointerRaycaster
{
  public:
    using Query =
        std::function<std::vector<PhysicsPointerHit>(const Math::Ray& ray, float maxDistance, std::uint32_t layerMask)>;
    static void SetQuery(Query query);

    std::uint32_t EventMask() const { return static_cast<std::uint32_t>(_eventMask); }
    void SetEventMask(std::uint32_t mask) { _eventMask = static_cast<std::int32_t>(mask); }
    float MaxDistance() const { return _maxDistance; }
    void SetMaxDistance(float distance) { _maxDistance = distance; }

    void Raycast(const Math::Vector2& screen, const RaycastContext& context, std::vector<RaycastResult>& out) override;
    bool IsUi() const override { return false; }

    static const Core::FieldList& Fields();

  private:
    // Layers as bits; all by default.
    std::int32_t _eventMask = -1;
    float _maxDistance = 1000.0f;
};

} // namespace Engine::UI
