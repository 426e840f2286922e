#pragma once

#include "platform/engine/Component.h"
#include "platform/math/Vector3.h"
#include "platform/render/detail/SharedValue.h"

#include <memory>

namespace Engine::Core
{
class FieldList;
}

namespace Engine::Render
{

class Material;

// Projects its material's texture, tinted by its colour, onto the surface in front of it. Every surface the game
// decorates is a flat face (a spine, a tag, a badge), so the decal is drawn as a width x height quad on the
// projector's front plane (its local XY plane), facing along its forward, with a depth bias that keeps it on top of
// the face it lies on.
class DecalProjector : public World::Component
{
  public:
    ~DecalProjector() override;

    // (width, height, depth) in the projector's local units.
    Math::Vector3 Size() const { return _size; }
    void SetSize(const Math::Vector3& size) { _size = size; }
    const std::shared_ptr<Render::Material>& Material() const { return _material.value; }
    void SetMaterial(std::shared_ptr<Render::Material> material) { _material.value = std::move(material); }

    static const Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    Math::Vector3 _size{1.0f, 1.0f, 1.0f};
    detail::SharedValue<std::shared_ptr<Render::Material>> _material;
};

} // namespace Engine::Render
