#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace Engine::Math::detail
{

// A math value on a stream as the invariant formatter writes it, so that failed test checks and logs show values.
template <class T> std::ostream& PrintFormatted(std::ostream& out, const T& value, std::string_view spec)
{
    std::string text;
    FormatValue(text, value, spec);
    return out << text;
}

} // namespace Engine::Math::detail
