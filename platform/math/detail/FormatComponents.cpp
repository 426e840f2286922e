/*
 * Writes a list of floats as one bracketed, comma-separated text, appending to what the string
 * already holds.
 */
#include "platform/math/detail/FormatComponents.h"

#include "platform/core/Format.h"

namespace Engine::Math::detail
{

void AppendComponents(std::string& out, std::initializer_list<float> values, std::string_view spec,
                      std::string_view defaultSpec)
{
    std::string_view format = spec.empty() ? defaultSpec : spec;
    out += '(';
    bool first = true;
    for (float value : values)
    {
        // The separator goes before every value but the first, so an empty list gives "()".
        if (!first)
            out += ", ";
        first = false;
        Engine::Core::FormatValue(out, value, format);
    }
    out += ')';
}

} // namespace Engine::Math::detail
