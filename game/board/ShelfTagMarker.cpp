/*
 * Lists the marker's two fields under their names for the field system, in a static list built on
 * the first call and shared afterwards.
 */
#include "game/board/ShelfTagMarker.h"

namespace QLX::Runtime
{

const Engine::Core::FieldList& ShelfTagMarker::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<ShelfTagMarker>()
                                                    .Add("tagPrefab", &ShelfTagMarker::tagPrefab)
                                                    .Add("colorRuleOverlayId", &ShelfTagMarker::colorRuleOverlayId);
    return list;
}

} // namespace QLX::Runtime
