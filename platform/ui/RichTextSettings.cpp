#include "platform/ui/RichTextSettings.h"

namespace Engine::UI
{

const Core::FieldList& RichTextSettings::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<RichTextSettings>()
            .Add("defaultFont", &RichTextSettings::defaultFont, Core::FieldFlags::Authored)
            .Add("defaultFontSize", &RichTextSettings::defaultFontSize, Core::FieldFlags::Authored)
            .Add("defaultStyleSheet", &RichTextSettings::defaultStyleSheet, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::UI
