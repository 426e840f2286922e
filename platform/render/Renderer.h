#pragma once

#include "platform/engine/Component.h"
#include "platform/math/Bounds.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/detail/SharedValue.h"

#include <memory>
#include <vector>

namespace Engine::Core
{
class FieldList;
}

namespace Engine::Render
{

class DrawSink;
class Material;

// Something drawn with materials: mesh renderers here, particle renderers in the animation module. Live renderers
// (enabled on an active object) are offered to every camera whose culling mask holds their object's layer.
// Subclasses that override OnEnable/OnDisable call these versions.
class Renderer : public World::Component
{
  public:
    Renderer();
    ~Renderer() override;

    // The first slot; none when there is no material.
    const std::shared_ptr<Render::Material>& Material() const;
    // Sets the first slot (keeping the others).
    void SetMaterial(std::shared_ptr<Render::Material> material);
    // Every slot; shared, never copied behind the caller's back.
    const std::vector<std::shared_ptr<Render::Material>>& Materials() const { return _materials.value; }
    void SetMaterials(std::vector<std::shared_ptr<Render::Material>> materials);

    // Copies the block's values now: they override material values for this renderer only. An empty block clears.
    void ApplyPropertyBlock(const MaterialPropertyBlock& block);
    void CopyPropertyBlock(MaterialPropertyBlock& out) const;
    bool HasPropertyBlock() const { return !_block.value.IsEmpty(); }
    const MaterialPropertyBlock& PropertyBlock() const { return _block.value; }

    // Blended draws go by sorting layer, then order, then distance (far first).
    int SortingLayer() const { return _sortingLayer; }
    void SetSortingLayer(int layer) { _sortingLayer = layer; }
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }

    // World bounds, whatever the enabled flag.
    virtual Math::Bounds Bounds() const = 0;
    // Adds this frame's draws for the camera the sink is building.
    virtual void Submit(DrawSink& sink) const = 0;

    static const Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    detail::SharedValue<std::vector<std::shared_ptr<Render::Material>>> _materials;
    detail::SharedValue<MaterialPropertyBlock> _block;
    int _sortingLayer = 0;
    int _sortingOrder = 0;
};

} // namespace Engine::Render
