/*
 * Passes the Java message on to the engine's base error.
 */
#include "platform/android/JavaError.h"

namespace Engine::Android
{

JavaError::JavaError(std::string message) : Core::Error(std::move(message)) {}

} // namespace Engine::Android
