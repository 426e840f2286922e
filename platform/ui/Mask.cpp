/*
 * Registers the mask's image switch as an authored field, in a list built on first call.
 */
#include "platform/ui/Mask.h"

#include "platform/core/Fields.h"

namespace Engine::UI
{

const Core::FieldList& Mask::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<Mask>().Add("_showMaskImage", &Mask::_showMaskImage, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::UI
