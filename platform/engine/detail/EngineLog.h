#pragma once

#include <exception>
#include <string>

namespace Engine::Core
{
class Object;
}

namespace Engine::World::detail
{

// The engine's own log lines, routed to the core log. Errors thrown by engine-invoked callbacks are logged here
// with the object that ran them as context, and the engine carries on.
void LogError(const std::string& text, const Core::Object* context = nullptr);
void LogWarning(const std::string& text, const Core::Object* context = nullptr);
void LogCaught(std::exception_ptr error, const Core::Object* context);

} // namespace Engine::World::detail
