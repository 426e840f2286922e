#include "platform/ui/UiComponent.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace Engine::UI
{

UiRect& UiComponent::Rect() const
{
    return static_cast<UiRect&>(Transform());
}

UI::Canvas* UiComponent::Canvas() const
{
    return GetInParent<UI::Canvas>(World::Inactive::Include);
}

std::type_index UiComponent::TransformType() const
{
    // Registered on first use so a UI component works even before the module's install ran.
    static const bool registered = []
    {
        World::Transform::RegisterType<UiRect>();
        return true;
    }();
    (void)registered;
    return typeid(UiRect);
}

} // namespace Engine::UI
