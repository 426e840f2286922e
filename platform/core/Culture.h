#pragma once

#include <optional>
#include <string_view>

namespace Engine::Core
{

// The one culture the engine has: invariant. What little culture data the game asks for lives here.
class Culture
{
  public:
    // Minor-unit digits of an ISO 4217 currency code ("JPY" -> 0, "EUR" -> 2, "KWD" -> 3); none when unknown.
    static std::optional<int> CurrencyDecimalDigits(std::string_view isoCode);
};

} // namespace Engine::Core
