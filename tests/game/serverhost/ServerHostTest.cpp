/*
 * Drives the game's server code inside the embedded cloud and checks what a client sees of it:
 * economy definitions, remote values, purchases, log text and state that outlives a cloud reset.
 * The tests lean on ServerHostWorld, which installs the server, starts the cloud and signs a
 * player in before the test body runs. The receipt-key test does these steps by hand, because that
 * helper fills in a key of its own. Wherever the sequence is written out, the server is installed
 * before the cloud is initialized.
 */
#include "ServerHostWorld.h"

#include "platform/cloud/Economy.h"
#include "platform/cloud/RemoteValues.h"
#include "platform/core/Log.h"
#include "platform/io/File.h"

#include <sys/stat.h>

#include <cstdlib>

namespace QLX::Playground::Testing
{
namespace
{

using Engine::IO::JsonValue;

TEST(ServerHost, HandsTheShippedEconomyAndRemoteConfigurationToTheCloud)
{
    ServerHostWorld world;
    world.Await(Engine::Cloud::Economy::SyncConfigAsync());
    const auto extend = Engine::Cloud::Economy::GetVirtualPurchase("BUY_EXTENDER_TIME");
    // Fatal check, because the lines after it dereference the result.
    ASSERT_TRUE(extend);
    EXPECT_EQ(extend->Costs.at(0).Item.Id, "BOOKMARK");
    EXPECT_EQ(extend->Rewards.at(0).Item.Id, "TIME_EXTEND");
    const auto pack = Engine::Cloud::Economy::GetRealMoneyPurchase("BOOKMARKS-PACK-MEDIUM");
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->Rewards.at(0).Amount, 800);
    for (const char* item : {"TIME_EXTEND", "TIME_PAUSE", "AUTO_SHELF"})
    {
        const auto definition = Engine::Cloud::Economy::GetInventoryItem(item);
        ASSERT_TRUE(definition) << item;
        ASSERT_TRUE(definition->CustomDataJson) << item;
        EXPECT_TRUE(JsonValue::Parse(*definition->CustomDataJson).Contains("effectSeconds")) << item;
    }

    const auto config =
        world.Await(Engine::Cloud::RemoteValues::FetchAsync(JsonValue::MakeObject(), JsonValue::MakeObject()));
    // The fallbacks differ from the expected values (0 against 50, true against false), so a key
    // missing from the configuration fails instead of passing by default.
    EXPECT_EQ(config.GetInt("reward_win_3_stars", 0), 50);
    EXPECT_EQ(config.GetInt("reward_win_0_star", 0), 5);
    EXPECT_EQ(config.GetInt("ads_interstitial_cooldown_seconds", 0), 90);
    EXPECT_FALSE(config.GetBool("force_update_enabled", true));
    EXPECT_FALSE(config.GetString("store_url_android").empty());
}

TEST(ServerHost, WithoutAKeySettingTheReceiptKeyIsAPrivateFileSharedWithThePurchaseStandIn)
{
    // A variable that is set but empty also skips the test, since getenv then returns a non-null
    // pointer.
    if (std::getenv("QLX_IAP_RECEIPT_KEY"))
        GTEST_SKIP() << "the key comes from the environment here";
    Engine::Cloud::Testing::CloudTestWorld world;
    ServerHost::Install();
    world.Initialize();
    world.SignInAnonymously();
    const std::string path = world.dataDir + "/Secrets/iap_receipt.key";
    ASSERT_TRUE(Engine::IO::File::Exists(path));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file-type bits that st_mode also carries: a regular file's 0100600
    // becomes 0600, read and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string key = Engine::IO::File::ReadAllText(path);
    EXPECT_EQ(key.size(), 64u);

    JsonValue args = JsonValue::MakeObject();
    // Signed with the key read from the file, not the default kReceiptKey, which ties the 400
    // coins below to that file.
    args.Set("payload", ServerHostWorld::IapPayload("001_bookmarks_pack_small", "T-1",
                                                    ServerHostWorld::Receipt("001_bookmarks_pack_small", "T-1", key)));
    const JsonValue answer = world.Await(Engine::Cloud::Functions::CallFunctionAsync("PurchaseIap", args));
    EXPECT_EQ(answer.Get("wallet").Get("coins").AsInt32(), 400);
    ServerHost::Uninstall();
}

TEST(ServerHost, NoSecretReachesTheLog)
{
    // Opened before the inner scope and still alive after it, so lines logged while the world
    // starts up and shuts down are captured too.
    Engine::Core::Log::ScopedCapture capture;
    std::string token;
    std::string receipt;
    {
        ServerHostWorld world;
        token = Engine::IO::File::ReadAllText(world.dataDir + "/CloudSession/production.token");
        receipt = ServerHostWorld::Receipt("002_bookmarks_pack_medium", "T-9");
        // One receipt goes through four paths: a first purchase, a repeat, the same transaction
        // under another product, and an injected failure. Call rethrows errors, so the first three
        // must return normally; CallError takes the fourth without ending the test.
        world.Call("PurchaseIap", ServerHostWorld::IapPayload("002_bookmarks_pack_medium", "T-9", receipt));
        world.Call("PurchaseIap", ServerHostWorld::IapPayload("002_bookmarks_pack_medium", "T-9", receipt));
        world.Call("PurchaseIap", ServerHostWorld::IapPayload("003_bookmarks_pack_large", "T-9", receipt));
        Engine::Cloud::CloudFaults::Inject("Function.*", Engine::Cloud::Fault::FunctionFailed());
        world.CallError("PurchaseIap", ServerHostWorld::IapPayload("002_bookmarks_pack_medium", "T-9", receipt));
    }
    const std::string signature = JsonValue::Parse(receipt).Get("Signature").AsString();
    // With no entries the loop below would pass without checking anything.
    ASSERT_FALSE(capture.Entries().empty());
    for (const auto& entry : capture.Entries())
    {
        // Searching for an empty string finds it at position 0, so an empty token or signature
        // fails here instead of slipping through.
        EXPECT_EQ(entry.text.find(token), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find(signature), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find("Payload"), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find(ServerHostWorld::kReceiptKey), std::string::npos) << entry.text;
    }
}

TEST(ServerHost, StateLivesInTheServersDatabaseAcrossRestarts)
{
    ServerHostWorld world;
    world.Call("PurchaseVirtual", R"({"purchaseId":"BUY_TIME_PAUSE"})");
    // The cloud is reset while the world object stays, then the constructor's sequence is repeated
    // with the same key: install, initialize, sign in. The purchase made before the reset must
    // still show in the wallet.
    Engine::Cloud::Cloud::ResetForTests();
    ServerHostOptions options;
    options.receiptKey = ServerHostWorld::kReceiptKey;
    ServerHost::Install(options);
    world.Initialize();
    world.SignInAnonymously();
    EXPECT_EQ(world.Call("GetPlayerState").Get("wallet").Get("timeStop").AsInt32(), 2);
}

} // namespace
} // namespace QLX::Playground::Testing
