#pragma once

#include "platform/ui/LinearLayout.h"

namespace Engine::UI
{

// Children one below the other, top to bottom.
class VerticalLayout : public LinearLayout
{
  public:
    VerticalLayout() : LinearLayout(true) {}
};

} // namespace Engine::UI
