#pragma once

#include "platform/engine/Component.h"
#include "platform/math/Vector2.h"
#include "platform/ui/RaycastResult.h"
#include "platform/ui/UiSystem.h"

#include <vector>

namespace Engine::UI
{

// What a raycaster gets for one pointer position: the frame's UI draw items (collected once per event step).
struct RaycastContext
{
    const std::vector<UiDrawItem>* drawItems = nullptr;
};

// Base of the components the event system asks what lies under a pointer.
class PointerRaycaster : public World::Component
{
  public:
    // Appends this raycaster's hits (any order; the event system sorts).
    virtual void Raycast(const Math::Vector2& screen, const RaycastContext& context,
                         std::vector<RaycastResult>& out) = 0;
    // UI raycasters count for pointer-over-UI questions; collider raycasters do not.
    virtual bool IsUi() const = 0;
};

} // namespace Engine::UI
