/*
 * Builds the game server from its data files and joins it to the embedded cloud. Install gathers
 * settings, economy, remote configuration and daily rewards, then, under the mutex, hands the two
 * configuration texts to CloudProject and registers one handler per server function. A cloud call
 * reaches Answer, which passes the request to GameServer::Call and turns the reply into JSON or an
 * exception. Uninstall removes the handlers and drops the kept server.
 */
#include "game/serverhost/ServerHost.h"

#include "platform/cloud/CloudErrors.h"
#include "platform/cloud/CloudProject.h"
#include "platform/core/Log.h"
#include "platform/io/Directory.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"
#include "server/DailyRewardTable.h"
#include "server/EconomyCatalog.h"
#include "server/GameServer.h"
#include "server/ReceiptVerifier.h"
#include "server/ServerData.h"
#include "server/ServerSettings.h"

#include <memory>
#include <mutex>

namespace QLX::Playground
{
namespace
{

using Engine::Cloud::CloudProject;

std::mutex g_mutex;
std::shared_ptr<Server::GameServer> g_server;

Engine::IO::JsonValue Answer(const std::shared_ptr<Server::GameServer>& server, const std::string& name,
                             const Engine::Cloud::FunctionRequest& request)
{
    const Server::FunctionAnswer answer =
        server->Call({name, request.playerId, request.environment, request.arguments.ToString()});
    switch (answer.status)
    {
    case Server::FunctionStatus::Ok:
        return Engine::IO::JsonValue::Parse(answer.json);
    // A rate limit gets its own exception type so that it can be told apart from other failures.
    // The Error case leaves the switch for the throw below, which also carries the error status.
    case Server::FunctionStatus::RateLimited:
        throw Engine::Cloud::FunctionRateLimitedError(answer.message);
    case Server::FunctionStatus::Error:
        break;
    }
    throw Engine::Cloud::FunctionError(answer.message, answer.errorStatus);
}

} // namespace

void ServerHost::Install(const ServerHostOptions& options)
{
    const std::string dataDirectory =
        options.dataDirectory.empty() ? Server::ServerData::DefaultDirectory() : options.dataDirectory;
    Server::ServerSettings settings = Server::ServerSettings::Load(dataDirectory);
    settings.databasePath = options.databasePath.empty()
                                ? Engine::IO::Paths::PersistentData() + "/EmbeddedCloud/game-server.sqlite"
                                : options.databasePath;
    Engine::IO::Directory::Create(Engine::IO::Path::GetDirectoryName(settings.databasePath));
    // The option can only widen access: a true value from the loaded settings stays true when
    // development is false.
    settings.allowDebugFunctions = settings.allowDebugFunctions || options.development;
    settings.testerPlayerIds.insert(settings.testerPlayerIds.end(), options.testerPlayerIds.begin(),
                                    options.testerPlayerIds.end());
    settings.receiptKey = Server::ReceiptVerifier::ResolveKey(options.receiptKey, Engine::IO::Paths::PersistentData());
    if (settings.receiptKey.empty())
        Engine::Core::Log::Warning("[SERVER] No receipt key: every in-app purchase will be refused.");

    const std::string economy = Server::ServerData::ReadText(Server::ServerData::EconomyFile(dataDirectory));
    const std::string remote = Server::ServerData::ReadText(Server::ServerData::RemoteConfigFile(dataDirectory));
    // The economy text just read is parsed here rather than read again by the server.
    Server::EconomyCatalog catalog = Server::EconomyCatalog::FromJsonText(economy);
    Server::DailyRewardTable dailyRewards =
        Server::DailyRewardTable::LoadFile(Server::ServerData::DailyRewardsFile(dataDirectory));
    auto server =
        std::make_shared<Server::GameServer>(std::move(settings), std::move(catalog), std::move(dailyRewards));

    // The data files have been read and parsed by now, so bad data throws before an earlier
    // installation is touched. The lock covers only the swap.
    std::lock_guard lock(g_mutex);
    CloudProject::SetEconomyConfiguration(economy);
    CloudProject::SetRemoteConfiguration(remote);
    // Each handler captures its own shared_ptr, so replacing or resetting g_server does not
    // destroy the server while a handler still holds it.
    for (const auto& name : Server::GameServer::FunctionNames())
        CloudProject::RegisterFunction(name, [server, name](const Engine::Cloud::FunctionRequest& request)
                                       { return Answer(server, name, request); });
    g_server = std::move(server);
}

void ServerHost::Uninstall()
{
    std::lock_guard lock(g_mutex);
    for (const auto& name : Server::GameServer::FunctionNames())
        CloudProject::UnregisterFunction(name);
    g_server.reset();
}

bool ServerHost::IsInstalled()
{
    std::lock_guard lock(g_mutex);
    // The second test asks the cloud itself, so the answer is false if that function was
    // unregistered while g_server is still set.
    return g_server != nullptr && CloudProject::HasFunction("GetPlayerState");
}

} // namespace QLX::Playground
