/*
 * Builds the table that ties each tuning name to the member holding its value. It keeps no tuning
 * values itself: those live in each GameMasterSettings object, and the table only says where to
 * find them.
 */
#include "game/board/GameMasterSettings.h"

namespace QLX::Runtime
{

const Engine::Core::FieldList& GameMasterSettings::Fields()
{
    using G = GameMasterSettings;
    // Built on the first call and shared by all later ones, so callers may keep the reference. A
    // new setting needs an entry here as well as its member.
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<G>()
            .Add("overlapSwapThreshold", &G::overlapSwapThreshold)
            .Add("dragLiftHeight", &G::dragLiftHeight)
            .Add("dragDepthOffset", &G::dragDepthOffset)
            .Add("bookDepthOffset", &G::bookDepthOffset)
            .Add("shelfTagSpacing", &G::shelfTagSpacing)
            .Add("shelfTagDepthOffset", &G::shelfTagDepthOffset)
            .Add("freeScrollStripWidth", &G::freeScrollStripWidth)
            .Add("dragScrollEdgeHeight", &G::dragScrollEdgeHeight)
            .Add("verticalScrollBaseSpeed", &G::verticalScrollBaseSpeed)
            .Add("verticalScrollAcceleration", &G::verticalScrollAcceleration)
            .Add("verticalScrollPadding", &G::verticalScrollPadding)
            .Add("verticalScrollPaddingTop", &G::verticalScrollPaddingTop)
            .Add("verticalScrollPaddingBottom", &G::verticalScrollPaddingBottom)
            .Add("verticalScrollMinimumRangeForTallBoards", &G::verticalScrollMinimumRangeForTallBoards)
            .Add("verticalScrollTallBoardShelfThreshold", &G::verticalScrollTallBoardShelfThreshold);
    return list;
}

} // namespace QLX::Runtime
