#pragma once

#include <optional>
#include <string>

namespace Engine::Cloud::detail
{

// The device side of a session: the token stored in the device data folder, readable by this user only, as a
// keychain would hold it. One per environment.
class DeviceSession
{
  public:
    static std::optional<std::string> Read(const std::string& environment);
    static void Write(const std::string& environment, const std::string& token);
    static void Clear(const std::string& environment);
    static bool Exists(const std::string& environment);

  private:
    static std::string PathOf(const std::string& environment);
};

} // namespace Engine::Cloud::detail
