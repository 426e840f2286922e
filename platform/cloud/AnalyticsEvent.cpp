/*
 * Stores typed parameters in the event's JSON object, each overload wrapping its value in a
 * JsonValue and returning the event itself so that calls can be chained.
 */
#include "platform/cloud/AnalyticsEvent.h"

namespace Engine::Cloud
{

AnalyticsEvent& AnalyticsEvent::Add(const std::string& key, const std::string& value)
{
    _parameters.Set(key, IO::JsonValue(value));
    return *this;
}

// Forwards to the string overload. A null pointer is stored as empty text, because constructing a
// std::string from null is undefined.
AnalyticsEvent& AnalyticsEvent::Add(const std::string& key, const char* value)
{
    return Add(key, std::string(value ? value : ""));
}

AnalyticsEvent& AnalyticsEvent::Add(const std::string& key, std::int32_t value)
{
    _parameters.Set(key, IO::JsonValue(value));
    return *this;
}

AnalyticsEvent& AnalyticsEvent::Add(const std::string& key, std::int64_t value)
{
    _parameters.Set(key, IO::JsonValue(value));
    return *this;
}

AnalyticsEvent& AnalyticsEvent::Add(const std::string& key, float value)
{
    _parameters.Set(key, IO::JsonValue(value));
    return *this;
}

AnalyticsEvent& AnalyticsEvent::Add(const std::string& key, double value)
{
    _parameters.Set(key, IO::JsonValue(value));
    return *this;
}

AnalyticsEvent& AnalyticsEvent::Add(const std::string& key, bool value)
{
    _parameters.Set(key, IO::JsonValue(value));
    return *this;
}

} // namespace Engine::Cloud
