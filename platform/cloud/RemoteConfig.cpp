/*
 * Answers typed lookups over a JSON object of settings. The constructor guarantees that an object
 * is held, which the lookups rely on, and each getter tries to read the value as its own type and
 * returns the caller's fallback when that fails.
 */
#include "platform/cloud/RemoteConfig.h"

namespace Engine::Cloud
{

// Settings that are not an object, null included, are replaced by an empty one; the origin is kept
// as given.
RemoteConfig::RemoteConfig(ConfigOrigin origin, IO::JsonValue settings)
    : _origin(origin), _settings(settings.IsObject() ? std::move(settings) : IO::JsonValue::MakeObject())
{
}

bool RemoteConfig::HasKey(const std::string& key) const
{
    return _settings.Contains(key);
}

std::vector<std::string> RemoteConfig::Keys() const
{
    std::vector<std::string> keys;
    for (const auto& member : _settings.Members())
        keys.push_back(member.first);
    return keys;
}

bool RemoteConfig::GetBool(const std::string& key, bool fallback) const
{
    bool value = fallback;
    // The result of the attempt decides, so whatever a failed read leaves in the local is never
    // returned.
    return _settings.Get(key).TryGetBool(value) ? value : fallback;
}

std::int32_t RemoteConfig::GetInt(const std::string& key, std::int32_t fallback) const
{
    std::int32_t value = fallback;
    return _settings.Get(key).TryGetInt32(value) ? value : fallback;
}

std::int64_t RemoteConfig::GetLong(const std::string& key, std::int64_t fallback) const
{
    std::int64_t value = fallback;
    return _settings.Get(key).TryGetInt64(value) ? value : fallback;
}

float RemoteConfig::GetFloat(const std::string& key, float fallback) const
{
    float value = fallback;
    return _settings.Get(key).TryGetFloat(value) ? value : fallback;
}

std::string RemoteConfig::GetString(const std::string& key, std::string fallback) const
{
    std::string value;
    return _settings.Get(key).TryGetString(value) ? value : fallback;
}

} // namespace Engine::Cloud
