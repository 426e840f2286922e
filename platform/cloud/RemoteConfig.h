/*
 * Declares a read-only view of settings together with a mark of where they came from. A
 * default-constructed config is usable at once: it has no keys, so each getter returns its
 * fallback.
 */
#pragma once

#include "platform/io/JsonValue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Cloud
{

// RemoteValues gives Remote whenever the project has settings, even if they hold no keys.
enum class ConfigOrigin
{
    Default,
    Remote
};

// Fetched remote settings. An absent key, or a value of another kind, gives the fallback.
class RemoteConfig
{
  public:
    RemoteConfig() = default;
    RemoteConfig(ConfigOrigin origin, IO::JsonValue settings);

    ConfigOrigin Origin() const { return _origin; }
    bool HasKey(const std::string& key) const;
    std::vector<std::string> Keys() const;

    bool GetBool(const std::string& key, bool fallback = false) const;
    std::int32_t GetInt(const std::string& key, std::int32_t fallback = 0) const;
    std::int64_t GetLong(const std::string& key, std::int64_t fallback = 0) const;
    float GetFloat(const std::string& key, float fallback = 0) const;
    std::string GetString(const std::string& key, std::string fallback = {}) const;

  private:
    ConfigOrigin _origin = ConfigOrigin::Default;
    // Always a JSON object, never null.
    IO::JsonValue _settings = IO::JsonValue::MakeObject();
};

} // namespace Engine::Cloud
