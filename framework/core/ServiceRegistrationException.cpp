/*
 * Builds the error for a missing service, putting the type's registered full name in the message
 * and keeping the type itself for handlers.
 */
#include "framework/core/ServiceRegistrationException.h"

#include "platform/core/TypeRegistry.h"

namespace DIVovoziDozo
{

ServiceRegistrationException::ServiceRegistrationException(std::type_index serviceType)
    : InvalidOperationError("Service '" + Engine::Core::TypeRegistry::FullNameOf(serviceType) +
                            "' has not been registered."),
      _serviceType(serviceType)
{
}

} // namespace DIVovoziDozo
