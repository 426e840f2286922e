/*
 * Encodes bytes as hex text through one shared loop, with the letter case as its single option.
 */
#include "platform/io/Hex.h"

#include "platform/core/HexDigits.h"

namespace Engine::IO
{

namespace
{

std::string Encode(std::span<const std::uint8_t> bytes, bool upperCase)
{
    std::string text;
    // Two digits per byte: a 16-byte digest reserves 32 characters up front.
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes)
        Core::AppendHexByte(text, b, upperCase);
    return text;
}

} // namespace

std::string Hex::Upper(std::span<const std::uint8_t> bytes)
{
    return Encode(bytes, true);
}

std::string Hex::Lower(std::span<const std::uint8_t> bytes)
{
    return Encode(bytes, false);
}

} // namespace Engine::IO
