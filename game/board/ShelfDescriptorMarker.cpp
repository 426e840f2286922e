/*
 * Lists the marker's five fields by name and member pointer, built once on the first call and
 * shared after that; a field left out of this chain is unknown to the list.
 */
#include "game/board/ShelfDescriptorMarker.h"

namespace QLX::Runtime
{

const Engine::Core::FieldList& ShelfDescriptorMarker::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<ShelfDescriptorMarker>()
            .Add("descriptorId", &ShelfDescriptorMarker::descriptorId)
            .Add("localAnchorOffset", &ShelfDescriptorMarker::localAnchorOffset)
            .Add("usableWidthOverride", &ShelfDescriptorMarker::usableWidthOverride)
            .Add("spacingOverride", &ShelfDescriptorMarker::spacingOverride)
            .Add("edgePaddingOverride", &ShelfDescriptorMarker::edgePaddingOverride);
    return list;
}

} // namespace QLX::Runtime
