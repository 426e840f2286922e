#pragma once

#include <string>

namespace QLX::Server
{

// The default data the server ships with (server/data/*.json): its settings, the economy configuration, the
// daily reward table and the remote configuration. The cloud host hands the same files to the embedded cloud.
class ServerData
{
  public:
    static std::string DefaultDirectory();
    static std::string SettingsFile(const std::string& directory);
    static std::string EconomyFile(const std::string& directory);
    static std::string DailyRewardsFile(const std::string& directory);
    static std::string RemoteConfigFile(const std::string& directory);

    // The whole file as text; a missing or unreadable file throws IOError with the path.
    static std::string ReadText(const std::string& path);
};

} // namespace QLX::Server
