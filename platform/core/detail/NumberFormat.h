#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine::Core::detail
{

// An exact decimal value as digit strings: no leading zeros in `integer`, no trailing zeros in `fraction`.
struct ExactDigits
{
    bool negative = false;
    std::string integer;
    std::string fraction;
};

enum class NumberKind
{
    Integer,
    Float,
    Double,
    Decimal
};

ExactDigits ExactOf(double value);
ExactDigits ExactOf(int64_t value);
ExactDigits ExactOf(uint64_t value);
ExactDigits ExactFromText(bool negative, std::string_view integer, std::string_view fraction);

// "D", "Fn", "Pn" and custom patterns; the caller handles the default (empty) spec. Throws FormatError.
void FormatNumber(std::string& out, const ExactDigits& value, std::string_view spec, NumberKind kind);
// The shortest round-trip text ("0.1", "1E-05", "1E+15").
void FormatShortest(std::string& out, double value);
void FormatShortest(std::string& out, float value);
// "NaN", "Infinity", "-Infinity"; false for finite values.
bool FormatNonFinite(std::string& out, double value);

} // namespace Engine::Core::detail
