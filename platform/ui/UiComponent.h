#pragma once

#include "platform/engine/Component.h"
#include "platform/ui/UiRect.h"

#include <typeindex>

namespace Engine::UI
{

class Canvas;

// Base of every UI component: its object gets a UiRect transform when the component is added.
class UiComponent : public World::Component
{
  public:
    UiRect& Rect() const;
    // The nearest enabled-or-not canvas on this object or above; null outside canvases.
    UI::Canvas* Canvas() const;

  protected:
    std::type_index TransformType() const override;
};

} // namespace Engine::UI
