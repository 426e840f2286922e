#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine::Core
{

// A 128-bit identifier. New() makes random version-4 ids from the OS random source; text forms are lower case.
class Guid
{
  public:
    constexpr Guid() = default;
    explicit Guid(const std::array<uint8_t, 16>& bytes) : _bytes(bytes) {}

    static Guid New();
    static Guid Empty() { return Guid(); }
    // Makes New() deterministic from this seed (tests); UseSystemRandom() goes back to the OS source.
    static void SeedForTests(uint64_t seed);
    static void UseSystemRandom();

    // "N" = 32 hex digits, "D" (the default) = 8-4-4-4-12. Other formats throw FormatError.
    std::string ToString(std::string_view format = "D") const;
    // Either form, hex digits in any case, surrounding white space ignored.
    static bool TryParse(std::string_view text, Guid& result);
    // Throws FormatError when TryParse fails.
    static Guid Parse(std::string_view text);

    const std::array<uint8_t, 16>& Bytes() const { return _bytes; }
    bool IsEmpty() const { return *this == Guid(); }
    auto operator<=>(const Guid&) const = default;

  private:
    std::array<uint8_t, 16> _bytes{};
};

void FormatValue(std::string& out, const Guid& value, std::string_view spec);

} // namespace Engine::Core
