/*
 * Sends tween warnings and callback errors to the engine log, telling standard exceptions, whose
 * details are logged too, from other thrown values.
 */
#include "platform/tween/detail/TweenLog.h"

#include "platform/core/Log.h"

#include <exception>

namespace Engine::Tween::detail
{

void LogCallbackError(const char* what, std::exception_ptr error)
{
    try
    {
        if (error)
        {
            // Throwing it again is the way to learn its type; a null pointer logs nothing.
            std::rethrow_exception(error);
        }
    }
    catch (const std::exception& e)
    {
        Core::Log::Error(std::string("[Tween] ") + what + " callback failed.");
        Core::Log::Exception(e);
    }
    catch (...)
    {
        Core::Log::Error(std::string("[Tween] ") + what + " callback failed with an unknown error.");
    }
}

void LogWarning(const std::string& text)
{
    Core::Log::Warning("[Tween] " + text);
}

} // namespace Engine::Tween::detail
