/*
 * Sends input warnings and callback failures to the core log under a common prefix.
 */
#include "platform/input/detail/InputLog.h"

#include "platform/core/Log.h"

namespace Engine::Input::detail
{

void LogWarning(const std::string& text)
{
    Core::Log::Warning("[Input] " + text);
}

// Rethrows the stored exception, since its type can only be examined in a catch block. A null
// pointer logs nothing.
void LogCallbackError(const std::string& what, std::exception_ptr error)
{
    try
    {
        if (error)
        {
            std::rethrow_exception(error);
        }
    }
    catch (const std::exception& e)
    {
        Core::Log::Error("[Input] " + what + " callback failed.");
        Core::Log::Exception(e);
    }
    catch (...)
    {
        Core::Log::Error("[Input] " + what + " callback failed with an unknown error.");
    }
}

} // namespace Engine::Input::detail
