#include "platform/io/Hex.h"

namespace Engine::IO
{

namespace
{

std::string Encode(std::span<const std::uint8_t> bytes, const char* digits)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes)
    {
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

} // namespace

std::string Hex::Upper(std::span<const std::uint8_t> bytes)
{
    return Encode(bytes, "0123456789ABCDEF");
}

std::string Hex::Lower(std::span<const std::uint8_t> bytes)
{
    return Encode(bytes, "0123456789abcdef");
}

} // namespace Engine::IO
