#pragma once

#include <string>

namespace Engine::Cloud::detail
{

// Identifiers the service hands out, from the OS random source.
class RandomIds
{
  public:
    // 28 characters of [A-Za-z0-9].
    static std::string PlayerId();
    // 64 lower-case hex characters (32 random bytes): a session token. Never logged.
    static std::string SessionToken();
    // 32 lower-case hex characters.
    static std::string InstanceId();
};

} // namespace Engine::Cloud::detail
