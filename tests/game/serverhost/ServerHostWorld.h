/*
 * Gives server tests a ready world and the request texts they send. Construction installs the
 * server, initializes the cloud and signs in, in that order; destruction uninstalls the server.
 * Receipt builds a signed store receipt, IapPayload wraps it in a purchase request, and Call sends
 * that to a server function and waits for the answer.
 */
#pragma once

#include "game/serverhost/ServerHost.h"
#include "platform/cloud/Functions.h"
#include "server/ReceiptVerifier.h"
#include "tests/platform/cloud/CloudTestWorld.h"

#include <string>

namespace QLX::Playground::Testing
{

// The embedded cloud with the game's server installed and a player signed in; the clock starts at
// 2024-03-10 12:00 UTC.
class ServerHostWorld : public Engine::Cloud::Testing::CloudTestWorld
{
  public:
    // Used both as the server's default key and as Receipt's default signing key, so the two match
    // unless a test passes its own.
    static constexpr const char* kReceiptKey = "host-test-key";

    explicit ServerHostWorld(ServerHostOptions options = {}, const std::string& environment = "production")
    {
        // An empty key can't be passed through this class: it is replaced here before the server
        // sees it.
        if (options.receiptKey.empty())
            options.receiptKey = kReceiptKey;
        ServerHost::Install(options);
        Initialize(environment);
        player = SignInAnonymously();
    }

    // The derived destructor body runs before the base class is destroyed, so the server goes
    // while the cloud world still exists.
    ~ServerHostWorld() { ServerHost::Uninstall(); }

    // Calls a server function the way the game does: one argument "payload" with the request as JSON text
    // ("ResetProgress": none). Rethrows the call's error.
    Engine::IO::JsonValue Call(const std::string& name, const std::string& payload = "{}")
    {
        Engine::IO::JsonValue args = Engine::IO::JsonValue::MakeObject();
        if (name != "ResetProgress")
            args.Set("payload", payload);
        return Await(Engine::Cloud::Functions::CallFunctionAsync(name, args));
    }

    // Returns the error thrown by Call, or nullptr when the call succeeds, so a test can inspect a
    // failure or ignore it.
    std::exception_ptr CallError(const std::string& name, const std::string& payload = "{}")
    {
        try
        {
            Call(name, payload);
        }
        catch (...)
        {
            return std::current_exception();
        }
        return nullptr;
    }

    int Coins() { return Call("GetPlayerState").Get("wallet").Get("coins").AsInt32(); }

    // Advance counts in seconds: two days are 172800.
    void AdvanceDays(int days) { Advance(days * 86400.0); }

    static std::string Receipt(const std::string& productId, const std::string& transactionId,
                               const std::string& key = kReceiptKey)
    {
        Engine::IO::JsonValue payload = Engine::IO::JsonValue::MakeObject();
        payload.Set("productId", productId);
        payload.Set("transactionId", transactionId);
        // This is 2024-03-10 12:00 UTC in milliseconds, the moment the world's clock starts. The
        // value needs 64 bits.
        payload.Set("purchaseTimeMs", int64_t{1710072000000});
        payload.Set("storeVersion", 1);
        // Serialized once, and that same text is both signed and stored as a string. Signing a
        // second rendering could break the match if a single byte differed.
        const std::string payloadText = payload.ToString();
        Engine::IO::JsonValue receipt = Engine::IO::JsonValue::MakeObject();
        receipt.Set("Store", "QuillmereStore");
        receipt.Set("TransactionID", transactionId);
        receipt.Set("Payload", payloadText);
        receipt.Set("Signature", Server::ReceiptVerifier::Sign(key, payloadText));
        return receipt.ToString();
    }

    static std::string IapPayload(const std::string& productId, const std::string& transactionId,
                                  const std::string& receipt)
    {
        Engine::IO::JsonValue p = Engine::IO::JsonValue::MakeObject();
        p.Set("purchaseId", productId);
        p.Set("transactionId", transactionId);
        // The receipt travels as JSON text inside JSON, not as a nested object.
        p.Set("receipt", receipt);
        p.Set("localCost", 499);
        p.Set("localCurrency", "EUR");
        return p.ToString();
    }

    std::string player;
};

} // namespace QLX::Playground::Testing
