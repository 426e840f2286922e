#pragma once

#include "platform/core/Errors.h"

#include <string>

namespace Engine::Android
{

// Any failure of the Java bridge, with the Java message ("bridge unavailable" on the desktop).
class JavaError : public Core::Error
{
  public:
    explicit JavaError(std::string message);
};

} // namespace Engine::Android
