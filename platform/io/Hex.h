/*
 * Turns a span of bytes into hex text, in upper or lower case.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace Engine::IO
{

class Hex
{
  public:
    static std::string Upper(std::span<const std::uint8_t> bytes);
    static std::string Lower(std::span<const std::uint8_t> bytes);
};

} // namespace Engine::IO
