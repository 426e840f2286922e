/*
 * Builds each error's message from its arguments, then keeps the arguments for callers to query.
 */
#include "platform/audio/AudioErrors.h"

namespace Engine::Audio
{

// The base is initialised before the members, so the message is built before bankName is moved
// from. An empty detail adds no brackets.
BankLoadError::BankLoadError(std::string bankName, Result code, std::string detail)
    : Core::Error("Could not load bank '" + bankName + "': " + ResultName(code) +
                  (detail.empty() ? std::string() : " (" + detail + ")")),
      _bankName(std::move(bankName)), _code(code)
{
}

EventNotFoundError::EventNotFoundError(std::string path)
    : Core::Error("Event not found: '" + path + "'."), _path(std::move(path))
{
}

BusNotFoundError::BusNotFoundError(std::string path)
    : Core::Error("Bus not found: '" + path + "'."), _path(std::move(path))
{
}

VcaNotFoundError::VcaNotFoundError(std::string path)
    : Core::Error("VCA not found: '" + path + "'."), _path(std::move(path))
{
}

} // namespace Engine::Audio
