/*
 * Resolves style names to pairs of opening and closing markup by scanning the sheet's list. The
 * shared default sheet is built in code the first time it is requested, and every later request
 * returns that same object.
 */
#include "platform/ui/TextStyleSheet.h"

#include "platform/core/Strings.h"

namespace Engine::UI
{

const Core::FieldList& TextStyle::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<TextStyle>()
            .Add("name", &TextStyle::name, Core::FieldFlags::Authored)
            .Add("openingDefinition", &TextStyle::openingDefinition, Core::FieldFlags::Authored)
            .Add("closingDefinition", &TextStyle::closingDefinition, Core::FieldFlags::Authored);
    return list;
}

const Core::FieldList& TextStyleSheet::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<TextStyleSheet>().Add("styles", &TextStyleSheet::styles, Core::FieldFlags::Authored);
    return list;
}

// The first match wins, so a later entry with the same name is not reached. The result points into
// the styles vector: adding a style may reallocate it and leave the pointer dangling.
const TextStyle* TextStyleSheet::Find(std::string_view name) const
{
    for (const TextStyle& style : styles)
        if (Core::Strings::Equals(style.name, name, Core::StringComparison::OrdinalIgnoreCase))
            return &style;
    return nullptr;
}

const TextStyleSheet& TextStyleSheet::Default()
{
    // Allocated once and not deleted, so the reference stays usable even while other statics are
    // destroyed at exit.
    static TextStyleSheet* sheet = []
    {
        auto* made = new TextStyleSheet();
        made->SetName("Default Style Sheet");
        made->styles = {
            {"Normal", "", ""},
            {"H1", "<size=200%><b>", "</b></size>"},
            {"H2", "<size=150%><b>", "</b></size>"},
            {"H3", "<size=125%><b>", "</b></size>"},
            {"Title", "<size=125%><b>", "</b></size>"},
            {"Quote", "<i>", "</i>"},
            {"Link", "<u><color=#409CFF>", "</color></u>"},
        };
        return made;
    }();
    return *sheet;
}

} // namespace Engine::UI
