/*
 * Builds switched-on backdrop styles from a colour and an optional texture, and describes the
 * style's fields by name. A style made by plain construction stays disabled.
 */
#include "framework/ui/UIPopupBackdropStyle.h"

#include "platform/core/Fields.h"

namespace DIVovoziDozo::UI
{

UIPopupBackdropStyle UIPopupBackdropStyle::CreateEnabled(Engine::Math::Color color, Engine::UI::UiTexture* texture)
{
    UIPopupBackdropStyle style;
    style._enabled = true;
    style._color = color;
    style._texture = texture;
    return style;
}

const Engine::Core::FieldList& UIPopupBackdropStyle::Fields()
{
    using S = UIPopupBackdropStyle;
    // Built on the first call and shared by later ones, so callers may keep the returned
    // reference.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<S>()
                                                    .Add("_enabled", &S::_enabled)
                                                    .Add("_color", &S::_color)
                                                    .Add("_texture", &S::_texture);
    return list;
}

} // namespace DIVovoziDozo::UI
