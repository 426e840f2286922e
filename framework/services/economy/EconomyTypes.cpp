/*
 * Narrows 64-bit numbers by saturating instead of wrapping: 3000000000 becomes 2147483647, where a
 * bare cast would give -1294967296.
 */
#include "framework/services/economy/EconomyTypes.h"

#include <limits>

namespace DIVovoziDozo::Services::Economy
{

std::int32_t ClampToInt32(std::int64_t value)
{
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

} // namespace DIVovoziDozo::Services::Economy
