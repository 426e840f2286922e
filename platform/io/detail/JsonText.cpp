/*
 * Appends strings and floating-point numbers to a growing JSON text, replacing what JSON cannot
 * hold: invalid UTF-8 and non-finite numbers.
 */
#include "platform/io/detail/JsonText.h"

#include "platform/core/HexDigits.h"
#include "platform/core/Strings.h"

#include <charconv>
#include <cmath>

namespace Engine::IO::detail
{

namespace
{

void AppendEscaped(std::string& out, std::string_view text)
{
    for (const char c : text)
    {
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed
            // and would be escaped as control characters, which breaks multi-byte UTF-8.
            if (static_cast<unsigned char>(c) < 0x20)
            {
                out += "\\u00";
                Core::AppendHexByte(out, static_cast<std::uint8_t>(c), false);
            }
            else
            {
                out += c;
            }
        }
    }
}

template <typename T> bool AppendShortest(std::string& out, T value)
{
    if (!std::isfinite(value))
    {
        out += '0';
        return false;
    }
    // to_chars would write "-0", which a reader that takes it for an integer turns into plain 0;
    // the fraction keeps it a floating-point number.
    if (value == 0 && std::signbit(value))
    {
        out += "-0.0";
        return true;
    }
    // The longest shortest-form double, such as -1.7976931348623157e+308, has 24 characters, so
    // to_chars cannot run out of room.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
    return true;
}

} // namespace

void AppendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    if (Core::Strings::IsValidUtf8(text))
    {
        AppendEscaped(out, text);
    }
    else
    {
        AppendEscaped(out, Core::Strings::SanitizeUtf8(text));
    }
    out += '"';
}

bool AppendJsonDouble(std::string& out, double value)
{
    return AppendShortest(out, value);
}

bool AppendJsonFloat(std::string& out, float value)
{
    // The float overload matters: 0.1f gives "0.1", but widened to double it would give
    // "0.10000000149011612".
    return AppendShortest(out, value);
}

} // namespace Engine::IO::detail
