#pragma once

#include "platform/ui/UiComponent.h"

namespace Engine::UI
{

// Clips the subtree to this object's rect (a scissor), with no graphic of its own.
class RectClip : public UiComponent
{
};

} // namespace Engine::UI
