/*
 * Lays out a rect's whole subtree at once, ignoring the change check.
 */
#include "platform/ui/Layout.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/LayoutGroup.h"

namespace Engine::UI
{

void Layout::RebuildNow(UiRect& rect)
{
    LayoutGroup::RebuildAllBelow(rect.Object());
}

} // namespace Engine::UI
