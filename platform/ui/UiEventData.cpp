/*
 * Reads the selection live from the event system, or null without one.
 */
#include "platform/ui/UiEventData.h"

#include "platform/ui/UiEventSystem.h"

namespace Engine::UI
{

World::SceneObject* UiEventData::SelectedObject() const
{
    return _eventSystem != nullptr ? _eventSystem->CurrentSelected() : nullptr;
}

} // namespace Engine::UI
