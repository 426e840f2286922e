/*
 * Puts a badge style onto the object's decal, label and transform in a single ApplyStyle call. A
 * missing style changes nothing, and a missing projector or label skips just that part.
 */
#include "game/board/SpineBadgeStyleReceiver.h"

#include "game/board/BadgeStyleConfig.h"

#include "platform/engine/SceneObject.h"
#include "platform/math/Quaternion.h"
#include "platform/render/DecalProjector.h"
#include "platform/ui/RichTextLabel.h"

namespace QLX::Runtime
{

const Engine::Core::FieldList& SpineBadgeStyleReceiver::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<SpineBadgeStyleReceiver>()
                                                    .Add("projector", &SpineBadgeStyleReceiver::projector)
                                                    .Add("label", &SpineBadgeStyleReceiver::label);
    return list;
}

void SpineBadgeStyleReceiver::ApplyStyle(const BadgeStyleConfig* style)
{
    if (style == nullptr)
    {
        return;
    }
    // The projector is looked up on this object and remembered; the label has no such lookup and
    // must be assigned beforehand.
    if (!projector)
    {
        projector = GetComponent<Engine::Render::DecalProjector>();
    }
    if (auto* decal = projector.Get())
    {
        style->ApplyToProjector(decal);
    }
    if (auto* text = label.Get())
    {
        // Font and font material are optional and leave the label's own in place when unset,
        // whereas the text colour is written regardless.
        if (style->FontAsset() != nullptr)
        {
            text->SetFont(style->FontAsset());
        }
        if (style->FontMaterial())
        {
            text->SetFontMaterial(style->FontMaterial().get());
        }
        text->SetColor(style->TextColor());
    }
    if (style->ApplyTransformOffsets())
    {
        // Offsets build on the current local transform, not on a stored base pose. A scale of (2,
        // 2, 1) with multiplier (0.5, 1, 1) becomes (1, 2, 1).
        auto& t = Transform();
        t.SetLocalPosition(t.LocalPosition() + style->LocalPositionOffset());
        t.SetLocalRotation(t.LocalRotation() * Engine::Math::Quaternion::Euler(style->LocalEulerOffset()));
        const auto scale = t.LocalScale();
        const auto m = style->LocalScaleMultiplier();
        t.SetLocalScale(Engine::Math::Vector3(scale.x * m.x, scale.y * m.y, scale.z * m.z));
    }
}

} // namespace QLX::Runtime
