#pragma once

#include "platform/core/Fields.h"
#include "platform/math/Color.h"
#include "platform/ui/TextLayout.h"

namespace Engine::UI
{

// How an immediate-mode GUI element draws: background fill, text size, weight, wrapping, alignment and colour.
struct GuiStyle
{
    float fontSize = 14.0f;
    bool bold = false;
    bool wordWrap = false;
    TextAlignment alignment = TextAlignment::UpperLeft;
    Math::Color textColor = Math::Color::White();
    // Clear = no fill.
    Math::Color background = Math::Color::Clear();
    // Pixels kept free between the edge and the text.
    float padding = 4.0f;

    static const Core::FieldList& Fields();
};

} // namespace Engine::UI
