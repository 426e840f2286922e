#pragma once

#include <exception>
#include <string>

namespace Engine::Input::detail
{

// Log lines of the input module, tagged "[Input]".
void LogWarning(const std::string& text);
void LogCallbackError(const std::string& what, std::exception_ptr error);

} // namespace Engine::Input::detail
