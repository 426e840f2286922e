#pragma once

#include "platform/core/Format.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace DIVovoziDozo::Services::Analytics
{

// One event parameter. Text, 32- and 64-bit integers, 32- and 64-bit floats and flags keep their kind; any other
// value is carried as its text form; a null value is dropped when the event is sent.
class AnalyticsValue
{
  public:
    // The text form of a value of another kind.
    struct OtherText
    {
        std::string text;
    };
    using Storage =
        std::variant<std::monostate, std::string, std::int32_t, std::int64_t, float, double, bool, OtherText>;

    AnalyticsValue() = default;
    AnalyticsValue(std::nullptr_t) {}
    AnalyticsValue(std::string value) : _value(std::move(value)) {}
    AnalyticsValue(const char* value) : _value(value != nullptr ? Storage(std::string(value)) : Storage()) {}
    AnalyticsValue(std::int32_t value) : _value(value) {}
    AnalyticsValue(std::int64_t value) : _value(value) {}
    AnalyticsValue(float value) : _value(value) {}
    AnalyticsValue(double value) : _value(value) {}
    AnalyticsValue(bool value) : _value(value) {}
    template <class T>
    requires(!std::is_arithmetic_v<T> && !std::is_convertible_v<T, std::string> &&
             !std::is_same_v<std::decay_t<T>, AnalyticsValue>) AnalyticsValue(const T& other)
        : _value(OtherText{Engine::Core::ToString(other)})
    {
    }

    bool IsNull() const { return std::holds_alternative<std::monostate>(_value); }
    const Storage& Value() const { return _value; }

  private:
    Storage _value;
};

// Parameters in the order they were given.
using AnalyticsParameters = std::vector<std::pair<std::string, AnalyticsValue>>;

} // namespace DIVovoziDozo::Services::Analytics
