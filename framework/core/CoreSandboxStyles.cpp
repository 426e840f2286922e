/*
 * Describes the sandbox style structs to the engine's field system by pairing each field's name
 * with its member pointer. Each Fields function builds its list on the first call and hands out
 * that same list afterwards. The names are plain strings, so renaming a member leaves its listed
 * name as it was.
 */
#include "framework/core/CoreSandboxStyles.h"

#include "platform/core/Fields.h"

namespace DIVovoziDozo
{

const Engine::Core::FieldList& CoreSandboxButtonStyle::Fields()
{
    using S = CoreSandboxButtonStyle;
    // A function-local static is initialised once, even when threads race to the first call, so
    // the returned reference stays valid and later calls cost nothing.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<S>()
                                                    .Add("_backgroundColor", &S::_backgroundColor)
                                                    .Add("_textColor", &S::_textColor)
                                                    .Add("_fontBaseSize", &S::_fontBaseSize)
                                                    .Add("_fontMinSize", &S::_fontMinSize)
                                                    .Add("_fontMaxSize", &S::_fontMaxSize)
                                                    .Add("_fontReferenceHeight", &S::_fontReferenceHeight);
    return list;
}

const Engine::Core::FieldList& CoreSandboxPanelStyle::Fields()
{
    // A single field still goes through a list, so this struct is described the same way as the
    // other two.
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<CoreSandboxPanelStyle>().Add("_panelColor", &CoreSandboxPanelStyle::_panelColor);
    return list;
}

const Engine::Core::FieldList& CoreSandboxTextStyle::Fields()
{
    using S = CoreSandboxTextStyle;
    // Text sizes are listed beside _fontScale as stored; no scaling is applied here.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<S>()
                                                    .Add("_bodyColor", &S::_bodyColor)
                                                    .Add("_titleColor", &S::_titleColor)
                                                    .Add("_fontScale", &S::_fontScale)
                                                    .Add("_titleFontSize", &S::_titleFontSize)
                                                    .Add("_headingFontSize", &S::_headingFontSize)
                                                    .Add("_bodyFontSize", &S::_bodyFontSize)
                                                    .Add("_captionFontSize", &S::_captionFontSize);
    return list;
}

} // namespace DIVovoziDozo
