/*
 * Holds a renderer's material slots, property block and sorting values, and keeps it in the shared
 * DrawRegistry list while it is enabled. OnEnable adds the renderer to that list, and both
 * OnDisable and the destructor take it out.
 */
#include "platform/render/Renderer.h"

#include "platform/core/Fields.h"
#include "platform/render/Material.h"
#include "platform/render/detail/DrawRegistry.h"

namespace Engine::Render
{

Renderer::Renderer() = default;

// Also runs after OnDisable, or when OnEnable never ran, so RemoveLive has to accept a renderer
// that is not listed.
Renderer::~Renderer()
{
    detail::RemoveLive(detail::DrawRegistry::Get().renderers, this);
}

const std::shared_ptr<Material>& Renderer::Material() const
{
    // The result is a reference, so the empty answer needs an object that outlives the call.
    static const std::shared_ptr<Render::Material> none;
    return _materials.value.empty() ? none : _materials.value.front();
}

void Renderer::SetMaterial(std::shared_ptr<Render::Material> material)
{
    // A null material still creates the first slot here, so a non-empty list does not prove that
    // there is a material.
    if (_materials.value.empty())
        _materials.value.push_back(std::move(material));
    else
        _materials.value.front() = std::move(material);
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Render::Material>> materials)
{
    _materials.value = std::move(materials);
}

void Renderer::ApplyPropertyBlock(const MaterialPropertyBlock& block)
{
    _block.value = block;
}

void Renderer::CopyPropertyBlock(MaterialPropertyBlock& out) const
{
    out = _block.value;
}

void Renderer::OnEnable()
{
    detail::AddLive(detail::DrawRegistry::Get().renderers, this);
}

void Renderer::OnDisable()
{
    detail::RemoveLive(detail::DrawRegistry::Get().renderers, this);
}

const Core::FieldList& Renderer::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<Renderer>()
            .Add("_materials", &Renderer::_materials)
            .Add("_block", &Renderer::_block)
            .Add("_sortingLayer", &Renderer::_sortingLayer, Core::FieldFlags::Authored | Core::FieldFlags::Named)
            .Add("_sortingOrder", &Renderer::_sortingOrder, Core::FieldFlags::Authored | Core::FieldFlags::Named);
    return list;
}

} // namespace Engine::Render
