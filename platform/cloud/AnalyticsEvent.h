/*
 * Declares an event that gathers a name and JSON parameters through chained Add calls before being
 * recorded.
 */
#pragma once

#include "platform/io/JsonValue.h"

#include <cstdint>
#include <string>

namespace Engine::Cloud
{

// A named analytics event with parameters, built then recorded.
class AnalyticsEvent
{
  public:
    explicit AnalyticsEvent(std::string name) : _name(std::move(name)) {}

    AnalyticsEvent& Add(const std::string& key, const std::string& value);
    // Without this overload a string literal would pick the bool one, as pointer to bool is a
    // standard conversion.
    AnalyticsEvent& Add(const std::string& key, const char* value);
    AnalyticsEvent& Add(const std::string& key, std::int32_t value);
    AnalyticsEvent& Add(const std::string& key, std::int64_t value);
    AnalyticsEvent& Add(const std::string& key, float value);
    AnalyticsEvent& Add(const std::string& key, double value);
    AnalyticsEvent& Add(const std::string& key, bool value);

    const std::string& Name() const { return _name; }
    const IO::JsonValue& Parameters() const { return _parameters; }

  private:
    std::string _name;
    // Starts as an object, so an event without parameters still holds one.
    IO::JsonValue _parameters = IO::JsonValue::MakeObject();
};

} // namespace Engine::Cloud
