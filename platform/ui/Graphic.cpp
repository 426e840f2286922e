/*
 * Gives a graphic its default shape, one untextured quad over its rectangle, and lists its
 * authored fields.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/Fields.h"

namespace Engine::UI
{

void Graphic::BuildMesh(UiMesh& mesh, const UiMeshContext& context)
{
    (void)context;
    mesh.AddRect(Rect().Rect(), {0.0f, 0.0f, 1.0f, 1.0f}, _color, nullptr);
}

const Core::FieldList& Graphic::Fields()
{
    // The tint has no entry here, unlike the colour and the raycast flag.
    static const Core::FieldList list =
        Core::FieldList::Of<Graphic>()
            .Add("_color", &Graphic::_color, Core::FieldFlags::Authored)
            .Add("_takesRaycasts", &Graphic::_takesRaycasts, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::UI
