/*
 * Turns a text into a single printable log line in one pass over its bytes, escaping as it copies
 * and ending with the full size if it was cut.
 */
#include "server/detail/LogText.h"

#include <algorithm>
#include <cstdio>

namespace QLX::Server::detail
{

std::string LogText(std::string_view text)
{
    // Counts input bytes, not output: 200 control bytes grow to 800 characters.
    constexpr size_t kShown = 200;
    std::string out;
    out.reserve(std::min(text.size(), kShown) + 8);
    for (size_t i = 0; i < text.size() && i < kShown; ++i)
    {
        // Where char is signed, bytes from 0x80 up would be negative and fall into the
        // control-character branch; unsigned, they pass through unchanged.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\' || c == '\'' || c == '"')
        {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        }
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c == 0x7F)
        {
            // Byte 0x1B becomes \x1B: four characters and the terminator, so 8 is enough.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
        else
            out.push_back(static_cast<char>(c));
    }
    // Exactly 200 bytes gets no suffix; 201 ends in "...(201 bytes)".
    if (text.size() > kShown)
        out += "...(" + std::to_string(text.size()) + " bytes)";
    return out;
}

} // namespace QLX::Server::detail
