#pragma once

#include "platform/ui/UiComponent.h"

namespace Engine::UI
{

// The per-graphic draw component: drawing is implicit, so adding one explicitly is allowed and does nothing.
class GraphicDrawer : public UiComponent
{
};

} // namespace Engine::UI
