/*
 * Publishes the layout hint settings by name as authored fields.
 */
#include "platform/ui/LayoutHints.h"

#include "platform/core/Fields.h"

namespace Engine::UI
{

// The static list is built on the first call and shared afterwards. The names are string keys
// separate from the members, so renaming a member does not rename its field.
const Core::FieldList& LayoutHints::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<LayoutHints>()
            .Add("_ignoreLayout", &LayoutHints::_ignoreLayout, Core::FieldFlags::Authored)
            .Add("_minWidth", &LayoutHints::_minWidth, Core::FieldFlags::Authored)
            .Add("_minHeight", &LayoutHints::_minHeight, Core::FieldFlags::Authored)
            .Add("_preferredWidth", &LayoutHints::_preferredWidth, Core::FieldFlags::Authored)
            .Add("_preferredHeight", &LayoutHints::_preferredHeight, Core::FieldFlags::Authored)
            .Add("_flexibleWidth", &LayoutHints::_flexibleWidth, Core::FieldFlags::Authored)
            .Add("_flexibleHeight", &LayoutHints::_flexibleHeight, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::UI
