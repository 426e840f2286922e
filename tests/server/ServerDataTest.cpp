/*
 * Checks the data files shipped with the server and the loaders that read them. One half loads the
 * real files from the default directory and looks for the ids, keys and amounts the game relies
 * on, so a change to that data may need a change here. The other half feeds small broken texts to
 * the loaders and expects the project's own error types.
 */
#include "server/ServerData.h"
#include "platform/core/Errors.h"
#include "server/DailyRewardTable.h"
#include "server/EconomyCatalog.h"
#include "server/ServerSettings.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace QLX::Server
{
namespace
{

TEST(ServerData, ShippedEconomyHasWhatTheGameBuysAndUses)
{
    const EconomyCatalog economy = EconomyCatalog::LoadFile(ServerData::EconomyFile(ServerData::DefaultDirectory()));
    ASSERT_NE(economy.FindCurrency("BOOKMARK"), nullptr);
    for (const char* item : {"TIME_EXTEND", "TIME_PAUSE", "AUTO_SHELF"})
    {
        SCOPED_TRACE(item);
        const auto* definition = economy.FindInventoryItem(item);
        ASSERT_NE(definition, nullptr);
        // Custom data is kept as JSON text inside the definition and needs a parse of its own. The
        // ASSERT above must come first, since a missing item would be a null pointer here.
        const auto custom = nlohmann::json::parse(definition->customDataJson);
        EXPECT_TRUE(custom.contains("effectSeconds"));
        EXPECT_TRUE(custom.contains("swapDurationSeconds"));
    }
    const auto* extend = economy.FindVirtualPurchase("BUY_EXTENDER_TIME");
    ASSERT_NE(extend, nullptr);
    EXPECT_EQ(extend->costs.at(0).id, "BOOKMARK");
    EXPECT_EQ(extend->rewards.at(0).id, "TIME_EXTEND");
    EXPECT_NE(economy.FindVirtualPurchase("BUY_TIME_PAUSE"), nullptr);
    EXPECT_NE(economy.FindVirtualPurchase("BUY_AUTO_SHELF"), nullptr);
    for (const char* product : {"001_bookmarks_pack_small", "002_bookmarks_pack_medium", "003_bookmarks_pack_large"})
        EXPECT_NE(economy.FindRealMoneyPurchaseByProduct(product), nullptr) << product;
    // The store's product id and the catalog's purchase id are different names for one pack; the
    // lookup goes from the first to the second.
    EXPECT_EQ(economy.FindRealMoneyPurchaseByProduct("001_bookmarks_pack_small")->id, "BOOKMARKS-PACK-SMALL");
}

TEST(ServerData, ShippedRemoteConfigurationHasEveryKeyTheGameReads)
{
    const auto remote =
        nlohmann::json::parse(ServerData::ReadText(ServerData::RemoteConfigFile(ServerData::DefaultDirectory())));
    for (const char* key : {"reward_win_3_stars", "reward_win_2_stars", "reward_win_1_star", "reward_win_0_star",
                            "ads_interstitial_cooldown_seconds", "force_update_enabled", "min_supported_build_android",
                            "min_supported_build_ios", "store_url_android", "store_url_ios"})
        EXPECT_TRUE(remote["settings"].contains(key)) << key;
    const ServerSettings settings = ServerSettings::Load(ServerData::DefaultDirectory());
    // The index is the number of stars, so the list starts with 5 coins for none and ends with 50
    // for three.
    EXPECT_EQ(settings.winCoinsByStars, (std::array<int, 4>{5, 15, 30, 50}));
    EXPECT_EQ(DailyRewardTable::LoadFile(ServerData::DailyRewardsFile(ServerData::DefaultDirectory())).CycleLength(),
              8);
}

TEST(ServerData, BadEconomyDataIsRefusedWithAClearError)
{
    // In order: broken syntax, a root that is not an object, a missing id, a duplicate id, a cost
    // in the undeclared currency B, a negative amount, and an object where a list belongs. Syntax
    // errors too must arrive as InvalidDataError, not as the JSON library's own exception.
    const char* cases[] = {
        "not json",
        "[]",
        R"({"currencies":[{"name":"no id"}]})",
        R"({"currencies":[{"id":"A"},{"id":"A"}]})",
        R"({"currencies":[{"id":"A"}],"virtualPurchases":[{"id":"P","costs":[{"id":"B","amount":1}]}]})",
        R"({"currencies":[{"id":"A"}],"virtualPurchases":[{"id":"P","costs":[{"id":"A","amount":-1}]}]})",
        R"({"virtualPurchases":{"id":"P"}})",
    };
    for (const char* text : cases)
        EXPECT_THROW(EconomyCatalog::FromJsonText(text), Engine::Core::InvalidDataError) << text;
}

TEST(ServerData, BadRewardTablesAreRefused)
{
    // A table needs at least one day, and no day may take coins away.
    const char* cases[] = {"{}", R"({"days":[]})", R"({"days":[{"coins":-1}]})", "nope"};
    for (const char* text : cases)
        EXPECT_THROW(DailyRewardTable::FromJsonText(text), Engine::Core::InvalidDataError) << text;
}

TEST(ServerData, MissingFileIsAnIOError)
{
    // A file that cannot be read is reported apart from one with bad content, so callers can tell
    // the two by type.
    EXPECT_THROW(ServerData::ReadText("/nonexistent/economy.json"), Engine::Core::IOError);
}

} // namespace
} // namespace QLX::Server
