/*
 * Passes engine messages on to the core log and turns a caught exception of whatever type into one
 * log entry.
 */
#include "platform/engine/detail/EngineLog.h"

#include "platform/core/Errors.h"
#include "platform/core/Log.h"

namespace Engine::World::detail
{

void LogError(const std::string& text, const Core::Object* context)
{
    Core::Log::Error(text, context);
}

void LogWarning(const std::string& text, const Core::Object* context)
{
    Core::Log::Warning(text, context);
}

void LogCaught(std::exception_ptr error, const Core::Object* context)
{
    // A null exception_ptr must not reach rethrow_exception.
    if (!error)
        return;
    try
    {
        // Rethrown so that the catch clauses can sort it by type.
        std::rethrow_exception(Core::ToEngineError(error));
    }
    catch (const std::exception& e)
    {
        Core::Log::Exception(e, context);
    }
    catch (...)
    {
        Core::Log::Error("An unknown error was thrown.", context);
    }
}

} // namespace Engine::World::detail
