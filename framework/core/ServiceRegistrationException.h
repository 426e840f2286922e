#pragma once

#include "platform/core/Errors.h"

#include <typeindex>

namespace DIVovoziDozo
{

// Raised by ServicesLocator::Get for a type nothing is registered under.
class ServiceRegistrationException : public Engine::Core::InvalidOperationError
{
  public:
    explicit ServiceRegistrationException(std::type_index serviceType);

    // The type that was asked for.
    std::type_index ServiceType() const { return _serviceType; }

  private:
    std::type_index _serviceType;
};

} // namespace DIVovoziDozo
