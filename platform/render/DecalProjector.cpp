/*
 * Keeps the shared draw registry's decal list in step with which projectors are enabled, and
 * describes the projector's size and material to the field system.
 */
#include "platform/render/DecalProjector.h"

#include "platform/core/Fields.h"
#include "platform/render/Material.h"
#include "platform/render/detail/DrawRegistry.h"

namespace Engine::Render
{

DecalProjector::~DecalProjector()
{
    // Repeats OnDisable's removal so the list keeps no pointer to a destroyed projector;
    // RemoveLive must therefore accept one that is already gone.
    detail::RemoveLive(detail::DrawRegistry::Get().decals, this);
}

void DecalProjector::OnEnable()
{
    detail::AddLive(detail::DrawRegistry::Get().decals, this);
}

void DecalProjector::OnDisable()
{
    detail::RemoveLive(detail::DrawRegistry::Get().decals, this);
}

const Core::FieldList& DecalProjector::Fields()
{
    using F = Core::FieldFlags;
    static const Core::FieldList list = Core::FieldList::Of<DecalProjector>()
                                            .Add("_size", &DecalProjector::_size, F::Authored | F::Named)
                                            .Add("_material", &DecalProjector::_material);
    return list;
}

} // namespace Engine::Render
