#pragma once

#include <exception>
#include <string>

namespace Engine::Tween::detail
{

// Log lines of the tween module ("[Tween] ..."); kept in one place so the module has one tag.
void LogCallbackError(const char* what, std::exception_ptr error);
void LogWarning(const std::string& text);

} // namespace Engine::Tween::detail
