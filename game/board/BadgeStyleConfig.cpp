/*
 * Holds the field table of the badge style and puts its projector part onto a decal projector. The
 * text, font and offset settings are not applied here; they are exposed through accessors. Size
 * and material are handled independently, while a replacement material and the tint exclude each
 * other.
 */
#include "game/board/BadgeStyleConfig.h"

#include "platform/render/DecalProjector.h"

#include <utility>

namespace QLX::Runtime
{

// Built once, on the first call; a function-local static is initialised a single time even when
// several threads call.
const Engine::Core::FieldList& BadgeStyleConfig::Fields()
{
    using C = BadgeStyleConfig;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<C>()
                                                    .Add("overrideProjectorSize", &C::overrideProjectorSize)
                                                    .Add("projectorSize", &C::projectorSize)
                                                    .Add("projectorDepth", &C::projectorDepth)
                                                    .Add("projectorTint", &C::projectorTint)
                                                    .Add("projectorMaterial", &C::projectorMaterial)
                                                    .Add("fontAsset", &C::fontAsset)
                                                    .Add("fontMaterial", &C::fontMaterial)
                                                    .Add("textColor", &C::textColor)
                                                    .Add("numeralStyle", &C::numeralStyle)
                                                    .Add("showNextOrdinal", &C::showNextOrdinal)
                                                    .Add("prefix", &C::prefix)
                                                    .Add("separatorToNext", &C::separatorToNext)
                                                    .Add("applyTransformOffsets", &C::applyTransformOffsets)
                                                    .Add("localPositionOffset", &C::localPositionOffset)
                                                    .Add("localEulerOffset", &C::localEulerOffset)
                                                    .Add("localScaleMultiplier", &C::localScaleMultiplier);
    return list;
}

// Null is accepted and drops the replacement, which sends ApplyToProjector to its tinting branch.
void BadgeStyleConfig::SetProjectorMaterial(std::shared_ptr<Engine::Render::Material> material)
{
    projectorMaterial.value = std::move(material);
}

void BadgeStyleConfig::SetFontMaterial(std::shared_ptr<Engine::Render::Material> material)
{
    fontMaterial.value = std::move(material);
}

void BadgeStyleConfig::ApplyToProjector(Engine::Render::DecalProjector* projector) const
{
    if (projector == nullptr)
    {
        return;
    }
    if (overrideProjectorSize)
    {
        // The two-dimensional size supplies x and y and the depth supplies z: the defaults give
        // (0.18, 0.32, 0.005).
        projector->SetSize(Engine::Math::Vector3(projectorSize.x, projectorSize.y, projectorDepth));
    }
    if (projectorMaterial.value)
    {
        projector->SetMaterial(projectorMaterial.value);
        // A replacement keeps its own colour: projectorTint is not written to it.
        return;
    }
    const auto& material = projector->Material();
    // The null check has to come first, as a projector may have no material to ask about the
    // property.
    if (material && material->HasProperty("_BaseColor"))
    {
        material->SetColor("_BaseColor", projectorTint);
    }
}

} // namespace QLX::Runtime
