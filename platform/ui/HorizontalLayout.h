#pragma once

#include "platform/ui/LinearLayout.h"

namespace Engine::UI
{

// Children side by side, left to right.
class HorizontalLayout : public LinearLayout
{
  public:
    HorizontalLayout() : LinearLayout(false) {}
};

} // namespace Engine::UI
