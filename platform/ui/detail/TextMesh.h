#pragma once

#include "platform/ui/TextLayout.h"
#include "platform/ui/UiMesh.h"

namespace Engine::UI::detail
{

// Glyph quads of a layout as mesh quads (colour multiplied by `tint`).
void AppendTextQuads(const TextLayoutResult& layout, const Math::Color& tint, UiMesh& mesh);

} // namespace Engine::UI::detail
