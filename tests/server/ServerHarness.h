/*
 * Runs a real GameServer inside a test and gives tests short ways to call it. The constructor
 * loads the default settings, overrides some of them and ties the server's clock to a field of the
 * harness. Calls build their arguments as JSON text and go through one raw entry point, while
 * static helpers build match, level and signed receipt values to pass as payloads.
 */
#pragma once

#include "server/GameServer.h"
#include "server/ReceiptVerifier.h"
#include "server/ServerData.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace QLX::Server::Testing
{

// A server on an in-memory store with the shipped data, a hand-driven clock and a generous rate limit.
class ServerHarness
{
  public:
    static constexpr const char* kReceiptKey = "test-receipt-key";
    // 2024-03-10 12:00:00 UTC.
    static constexpr int64_t kStartMilliseconds = 1710072000000;

    explicit ServerHarness(bool development = false)
    {
        ServerSettings settings = ServerSettings::Load(ServerData::DefaultDirectory());
        settings.databasePath.clear();
        settings.receiptKey = kReceiptKey;
        settings.limits.rateLimitBurst = 100000;
        settings.allowDebugFunctions = development;
        // The lambda reads the field through this, so the harness must stay at one address while
        // the server lives; moving it would leave the clock reading the old object.
        settings.unixMillisecondsNow = [this] { return now; };
        server = std::make_unique<GameServer>(std::move(settings));
    }

    FunctionAnswer Raw(const std::string& name, const std::string& argumentsJson, const std::string& player = "p1",
                       const std::string& environment = "production")
    {
        return server->Call(FunctionCall{name, player, environment, argumentsJson});
    }

    // Calls with {"payload": <payload dumped>} and parses an Ok answer (empty JSON object otherwise).
    nlohmann::json Call(const std::string& name, const nlohmann::json& payload, const std::string& player = "p1",
                        const std::string& environment = "production")
    {
        // The payload is nested as a string, not an object: {"a":1} is sent as
        // {"payload":"{\"a\":1}"}. ResetProgress gets {} and its payload argument is ignored.
        const nlohmann::json args =
            name == "ResetProgress" ? nlohmann::json::object() : nlohmann::json{{"payload", payload.dump()}};
        // Kept before the status check so a test can inspect a failed call, for which the return
        // value is a null JSON value.
        lastAnswer = Raw(name, args.dump(), player, environment);
        if (lastAnswer.status != FunctionStatus::Ok)
            return nlohmann::json();
        return nlohmann::json::parse(lastAnswer.json);
    }

    nlohmann::json State(const std::string& player = "p1", nlohmann::json levelIds = nlohmann::json::array())
    {
        return Call("GetPlayerState", {{"levelIds", levelIds}, {"includeProgressSummary", true}}, player);
    }

    static nlohmann::json Match(const std::string& id, int coins, nlohmann::json progress = nlohmann::json::array(),
                                nlohmann::json items = nlohmann::json::array())
    {
        return {{"matchId", id}, {"coinsDelta", coins}, {"itemDeltas", items}, {"progressDelta", progress}};
    }

    static nlohmann::json Level(int id, int stars, int bestCoins)
    {
        return {{"levelId", id}, {"stars", stars}, {"bestCoins", bestCoins}};
    }

    static std::string Receipt(const std::string& productId, const std::string& transactionId,
                               const std::string& key = kReceiptKey)
    {
        const std::string payload = nlohmann::json{
            {"productId", productId},
            {"transactionId", transactionId},
            {"purchaseTimeMs", 1710072000000},
            {"storeVersion", 1}}.dump();
        // The signature covers the exact payload text embedded here, so both must use the same
        // string. Passing another key yields a receipt signed with something other than the
        // server's key.
        return nlohmann::json{{"Store", "QuillmereStore"},
                              {"TransactionID", transactionId},
                              {"Payload", payload},
                              {"Signature", ReceiptVerifier::Sign(key, payload)}}
            .dump();
    }

    // Widening before multiplying matters: 25 days is 2160000000 ms, beyond a 32-bit int.
    void AdvanceDays(int days) { now += int64_t{days} * 86400000; }

    // Declared before the server, so it is initialised first and destroyed last, outliving the
    // clock callback.
    int64_t now = kStartMilliseconds;
    FunctionAnswer lastAnswer;
    std::unique_ptr<GameServer> server;
};

} // namespace QLX::Server::Testing
