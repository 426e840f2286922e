// A sequence of cloud function calls as any client could send them. Each input is up to four calls separated by
// lines "----"; a call is its function name on the first line, the player id on the second and the argument text
// after. Every answer must be an answer (an Ok one valid JSON), and no client text may break a log line.
#include "fuzz/FuzzSupport.h"
#include "platform/core/Log.h"
#include "server/GameServer.h"
#include "server/ServerData.h"
#include "server/ServerSettings.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace
{

using namespace QLX::Server;

std::string TakeLine(std::string& text)
{
    const size_t end = text.find('\n');
    std::string line = text.substr(0, end);
    text.erase(0, end == std::string::npos ? text.size() : end + 1);
    return line;
}

std::unique_ptr<GameServer> MakeServer()
{
    static const ServerSettings base = []
    {
        ServerSettings settings = ServerSettings::Load(ServerData::DefaultDirectory());
        settings.databasePath.clear();
        settings.receiptKey = "fuzz-receipt-key";
        settings.limits.rateLimitBurst = 100000;
        settings.allowDebugFunctions = true;
        settings.unixMillisecondsNow = [] { return int64_t{1710072000000}; };
        return settings;
    }();
    return std::make_unique<GameServer>(base);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Engine::Core::Log::ScopedCapture capture;
    Fuzz::Guard(
        [&]
        {
            const std::unique_ptr<GameServer> server = MakeServer();
            for (std::string part : Fuzz::Parts(data, size, 4))
            {
                FunctionCall call;
                call.name = TakeLine(part);
                call.playerId = TakeLine(part);
                call.environment = "production";
                call.argumentsJson = part;
                const FunctionAnswer answer = server->Call(call);
                if (answer.status == FunctionStatus::Ok)
                    Fuzz::Require(nlohmann::json::accept(answer.json), "an Ok answer is not valid JSON");
                else
                    Fuzz::Require(answer.errorStatus >= 400 && !answer.message.empty(),
                                  "an error answer has no status or message");
            }
        });
    for (const auto& entry : capture.Entries())
        Fuzz::Require(entry.text.find('\n') == std::string::npos && entry.text.find('\r') == std::string::npos,
                      "a client text broke a server log line");
    return 0;
}
