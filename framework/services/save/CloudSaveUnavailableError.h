#pragma once

#include "platform/core/Errors.h"

#include <string>

namespace DIVovoziDozo::Services::Save
{

// The cloud copy of a save could not be read (no session, offline, a time-out, a service error). Not the same as
// "the cloud holds no copy": a merge that cannot see the cloud must never push over what it could not read.
class CloudSaveUnavailableError : public Engine::Core::Error
{
  public:
    explicit CloudSaveUnavailableError(std::string message, std::exception_ptr inner = nullptr)
        : Engine::Core::Error(std::move(message), inner)
    {
    }
};

} // namespace DIVovoziDozo::Services::Save
