/*
 * Defines RunEventSystems as a no-op, so calling it does nothing.
 */
#include "platform/ui/detail/UiTypes.h"
namespace Engine::UI::detail
{
void RunEventSystems() {}
} // namespace Engine::UI::detail
