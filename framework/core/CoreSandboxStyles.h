/*
 * Plain value structs with the default colours and font sizes of the sandbox's buttons, panels and
 * texts; each exposes its members through a static Fields list.
 */
#pragma once

#include "platform/math/Color.h"

namespace Engine::Core
{
class FieldList;
}

namespace DIVovoziDozo
{

// The framework sample app's generated look, kept in the framework settings asset.
struct CoreSandboxButtonStyle
{
    // Channels run from 0 to 1, so the 8-bit values are divided by 255: 125 becomes about 0.49 and
    // 59 about 0.23.
    Engine::Math::Color _backgroundColor{125.0f / 255.0f, 59.0f / 255.0f, 59.0f / 255.0f, 1.0f};
    Engine::Math::Color _textColor = Engine::Math::Color::White();
    int _fontBaseSize = 32;
    int _fontMinSize = 28;
    int _fontMaxSize = 40;
    // Pixels.
    float _fontReferenceHeight = 120.0f;

    static const Engine::Core::FieldList& Fields();
};

struct CoreSandboxPanelStyle
{
    // Black at 40 percent opacity, so what lies behind the panel shows through.
    Engine::Math::Color _panelColor{0.0f, 0.0f, 0.0f, 0.4f};

    static const Engine::Core::FieldList& Fields();
};

struct CoreSandboxTextStyle
{
    Engine::Math::Color _bodyColor = Engine::Math::Color::White();
    Engine::Math::Color _titleColor = Engine::Math::Color::White();
    float _fontScale = 1.0f;
    int _titleFontSize = 64;
    int _headingFontSize = 40;
    int _bodyFontSize = 32;
    int _captionFontSize = 24;

    static const Engine::Core::FieldList& Fields();
};

} // namespace DIVovoziDozo
