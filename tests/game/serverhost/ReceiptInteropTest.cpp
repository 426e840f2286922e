/*
 * Has the platform code sign purchase receipts with the key it resolves itself and sends them
 * through the embedded cloud to the game server. The server is installed without options, so the
 * test hands it no key: crediting the first receipt shows that both sides resolved the same one.
 */
#include "ServerHostWorld.h"

#include "platform/iap/ReceiptKey.h"
#include "platform/iap/ReceiptSigner.h"

#include <cstdlib>

namespace QLX::Playground::Testing
{
namespace
{

using Engine::IO::JsonValue;

TEST(ReceiptInterop, AReceiptOfThePurchaseStandInIsCreditedWithTheSharedKeyFile)
{
    if (std::getenv("QLX_IAP_RECEIPT_KEY"))
        GTEST_SKIP() << "the key comes from the environment here";
    Engine::Cloud::Testing::CloudTestWorld world;
    // The purchase stand-in creates the key file first; the server then finds the same key.
    const std::string key = Engine::Iap::ReceiptKey::Resolve("");
    ASSERT_FALSE(key.empty());
    // Installed after the key assertion, so an early return leaves no server behind.
    ServerHost::Install();
    world.Initialize();
    world.SignInAnonymously();

    const std::string receipt =
        Engine::Iap::ReceiptSigner::Create({"002_bookmarks_pack_medium", "T-17", 1710072000000}, key);
    JsonValue args = JsonValue::MakeObject();
    args.Set("payload", ServerHostWorld::IapPayload("002_bookmarks_pack_medium", "T-17", receipt));
    const JsonValue answer = world.Await(Engine::Cloud::Functions::CallFunctionAsync("PurchaseIap", args));
    // A new player's 100 coins plus 800 for the pack.
    EXPECT_EQ(answer.Get("wallet").Get("coins").AsInt32(), 900);

    // Signed with another key, the same receipt is refused.
    const std::string forged =
        Engine::Iap::ReceiptSigner::Create({"002_bookmarks_pack_medium", "T-18", 1710072000000}, "not-the-key");
    // A fresh transaction id, so the refusal cannot come from T-17 being credited already.
    args.Set("payload", ServerHostWorld::IapPayload("002_bookmarks_pack_medium", "T-18", forged));
    EXPECT_FALSE(world.Await(Engine::Cloud::Functions::CallFunctionAsync("PurchaseIap", args)).Contains("wallet"));
    ServerHost::Uninstall();
}

} // namespace
} // namespace QLX::Playground::Testing
