/*
 * Stores a status with its message; the pointer overload checks for null because std::string must
 * not be built from a null pointer.
 */
#include "framework/services/ads/AdsShowResult.h"

#include <utility>

namespace DIVovoziDozo::Services::Ads
{

AdsShowResult::AdsShowResult(AdsShowStatus status, const char* message)
    : _status(status), _message(message != nullptr ? message : "")
{
}

AdsShowResult::AdsShowResult(AdsShowStatus status, std::string message) : _status(status), _message(std::move(message))
{
}

} // namespace DIVovoziDozo::Services::Ads
