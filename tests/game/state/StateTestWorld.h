#pragma once

#include "game/state/CloudCodeApi.h"
#include "game/state/LevelProgressRuntime.h"
#include "game/state/PlayerStateCache.h"
#include "platform/core/Log.h"
#include "platform/prefs/Preferences.h"
#include "tests/game/serverhost/ServerHostWorld.h"

#include <string>
#include <vector>

namespace QLX::Playground::Testing
{

// The real game server in the embedded cloud with a player signed in, fresh preferences and an empty player-state
// cache and level runtime, as at the start of a run.
class StateTestWorld : public ServerHostWorld
{
  public:
    explicit StateTestWorld(ServerHostOptions options = {}) : ServerHostWorld(std::move(options)) { ResetState(); }
    ~StateTestWorld() { ResetState(); }

    static void ResetState()
    {
        Engine::Prefs::Preferences::ResetForTests();
        PlayerStateCache::ResetForTests();
        QLX::Runtime::LevelProgressRuntime::ResetForTests();
    }

    // Steps frames (the clock still) until the task ends; the answers of the stand-in come a frame later.
    template <class T> decltype(auto) Run(const Engine::World::Task<T>& task) { return Await(task, 50); }

    static int Calls(const std::string& function)
    {
        return Engine::Cloud::CloudFaults::CallCount(Engine::Cloud::CloudOperation::Function(function));
    }

    struct JsonValueHolder
    {
        Engine::IO::JsonValue value;
        int Int(const std::string& path) const
        {
            const Engine::IO::JsonValue* node = &value;
            size_t start = 0;
            while (true)
            {
                const size_t dot = path.find('.', start);
                node = &node->Get(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
                if (dot == std::string::npos)
                    break;
                start = dot + 1;
            }
            return node->AsInt32(-999);
        }
    };

    // The server's own view, read without the game's client.
    JsonValueHolder ServerState(const std::string& payload = R"({"levelIds":[1,2,3,4,5]})")
    {
        return JsonValueHolder{Call("GetPlayerState", payload)};
    }
};

// A development server: the developer functions answer every player.
inline ServerHostOptions DevelopmentServer()
{
    ServerHostOptions options;
    options.development = true;
    return options;
}

// The text after "[CLOUD_CODE] Payload <function> " of every payload line captured, in order.
inline std::vector<std::string> PayloadsOf(const Engine::Core::Log::ScopedCapture& log, const std::string& function)
{
    std::vector<std::string> out;
    const std::string prefix = "[CLOUD_CODE] Payload " + function + " ";
    for (const auto& entry : log.Entries())
        if (entry.text.rfind(prefix, 0) == 0)
            out.push_back(entry.text.substr(prefix.size()));
    return out;
}

inline std::vector<std::string> LinesStartingWith(const Engine::Core::Log::ScopedCapture& log,
                                                  const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto& entry : log.Entries())
        if (entry.text.rfind(prefix, 0) == 0)
            out.push_back(entry.text);
    return out;
}

} // namespace QLX::Playground::Testing
