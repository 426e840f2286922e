/*
 * Passes sign-in messages to the engine log with the tag in front, Log at info level and Warn at
 * warning level.
 */
#include "framework/services/auth/AuthTrace.h"

#include "platform/core/Log.h"

#include <string>

namespace DIVovoziDozo::Services::Auth
{

void AuthTrace::Log(std::string_view message)
{
    Engine::Core::Log::Info(std::string(Tag) + std::string(message));
}

void AuthTrace::Warn(std::string_view message)
{
    Engine::Core::Log::Warning(std::string(Tag) + std::string(message));
}

} // namespace DIVovoziDozo::Services::Auth
