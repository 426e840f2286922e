#pragma once

#include <cstdint>
#include <string_view>

namespace Engine::Core
{

// Invariant-culture parsing; a "current culture" parse is the same.
// Integers: optional surrounding white space, optional '+' or '-', ASCII digits only; overflow fails.
bool TryParseInt32(std::string_view text, int32_t& value);
bool TryParseInt64(std::string_view text, int64_t& value);
// Floats: '.' as the decimal point, optional exponent, surrounding white space, no group separators; also
// "Infinity", "-Infinity" and "NaN" (any case). Out-of-range magnitudes read as infinity or zero.
bool TryParseFloat(std::string_view text, float& value);
bool TryParseDouble(std::string_view text, double& value);

} // namespace Engine::Core
