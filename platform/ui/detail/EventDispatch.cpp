/*
 * Logs an exception captured from an event handler, together with the component that handled the
 * event.
 */
#include "platform/ui/EventDispatch.h"

#include "platform/core/Log.h"

namespace Engine::UI::detail
{

void LogHandlerError(std::exception_ptr error, const World::Component& handler)
{
    try
    {
        // Rethrowing recovers the exception's type; `error` must not be null.
        std::rethrow_exception(error);
    }
    catch (const std::exception& e)
    {
        Core::Log::Exception(e, &handler);
    }
    catch (...)
    {
        Core::Log::Error("[UI] Event handler failed with an unknown error.", &handler);
    }
}

} // namespace Engine::UI::detail
