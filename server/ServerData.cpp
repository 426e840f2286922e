/*
 * Builds the paths of the server's JSON data files from a directory and reads such a file whole.
 * It keeps no state and does not parse, so malformed content shows up only in the code that uses
 * the text.
 */
#include "server/ServerData.h"

#include "platform/core/Errors.h"

#include <fstream>
#include <sstream>

#ifndef QLX_SERVER_DATA_DIR
// A build may define another directory; this relative default depends on the working directory of
// the process.
#define QLX_SERVER_DATA_DIR "server/data"
#endif

namespace QLX::Server
{
namespace
{

// An empty directory gives the bare file name, not "/name", which would point at the root.
std::string Join(const std::string& directory, const char* name)
{
    if (directory.empty())
        return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

} // namespace

std::string ServerData::DefaultDirectory()
{
    return QLX_SERVER_DATA_DIR;
}
std::string ServerData::SettingsFile(const std::string& directory)
{
    return Join(directory, "server-settings.json");
}
std::string ServerData::EconomyFile(const std::string& directory)
{
    return Join(directory, "economy.json");
}
std::string ServerData::DailyRewardsFile(const std::string& directory)
{
    return Join(directory, "daily-rewards.json");
}
std::string ServerData::RemoteConfigFile(const std::string& directory)
{
    return Join(directory, "remote-config.json");
}

std::string ServerData::ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that opens but is empty is no error here and gives an empty string.
    if (!in)
        throw Engine::Core::FileNotFoundError("Could not read server data file '" + path + "'.");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        throw Engine::Core::IOError("Could not read server data file '" + path + "'.");
    return text.str();
}

} // namespace QLX::Server
