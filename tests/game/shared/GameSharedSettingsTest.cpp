/*
 * Checks two static settings holders: one decides whether a product id removes ads, the other
 * hands out the economy ids. Configure changes state shared by the whole process, and the queries
 * read it back. The tests therefore reset that state before and after use, so their order does not
 * matter.
 */
#include "game/shared/GameAdsProductIds.h"
#include "game/shared/GameEconomySettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QLX::Playground
{
namespace
{

struct ProductIdsTest : ::testing::Test
{
    void SetUp() override { GameAdsProductIds::ResetForTests(); }
    void TearDown() override { GameAdsProductIds::ResetForTests(); }
};

TEST_F(ProductIdsTest, BuiltInIdsMatchTrimmedIgnoringCase)
{
    struct Case
    {
        std::string id;
        bool removesAds;
    };
    // Only the ends are trimmed and the whole id must match: "  REMOVE_Ads \t" becomes remove_ads,
    // while "remove ads" keeps its inner space and "remove_ads_pack" is merely a prefix match, so
    // both fail.
    const std::vector<Case> cases = {
        {"remove_ads", true}, {"  REMOVE_Ads \t", true}, {"removeads", true},
        {"No_Ads", true},     {"disable_ads", true},     {"", false},
        {"   ", false},       {"remove ads", false},     {"remove_ads_pack", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameAdsProductIds::IsRemoveAdsProduct(c.id), c.removesAds) << "'" << c.id << "'";
}

TEST_F(ProductIdsTest, ConfigureAddsOnlyNonBlankTrimmedIdsAndNeverRemoves)
{
    EXPECT_FALSE(GameAdsProductIds::IsRemoveAdsProduct("premium_no_banner"));
    GameAdsProductIds::Configure({"  premium_no_banner  ", "", "   "});
    EXPECT_TRUE(GameAdsProductIds::IsRemoveAdsProduct("PREMIUM_NO_BANNER"));
    EXPECT_FALSE(GameAdsProductIds::IsRemoveAdsProduct("  premium_no_banner  x"));
    // Neither an empty list nor a list without premium_no_banner may drop it: Configure adds to
    // the known ids instead of replacing them.
    GameAdsProductIds::Configure({});
    GameAdsProductIds::Configure({"vip"});
    EXPECT_TRUE(GameAdsProductIds::IsRemoveAdsProduct("premium_no_banner"));
    EXPECT_TRUE(GameAdsProductIds::IsRemoveAdsProduct("vip"));
    EXPECT_TRUE(GameAdsProductIds::IsRemoveAdsProduct("remove_ads"));
}

TEST(GameEconomySettings, ConfigureTrimsAndBlankIdsTakeTheirDefaults)
{
    GameEconomySettings::ResetForTests();
    EXPECT_EQ(GameEconomySettings::CurrencyId(), "BOOKMARK");
    EXPECT_EQ(GameEconomySettings::TimeExtendInventoryId(), "TIME_EXTEND");
    EXPECT_EQ(GameEconomySettings::TimeExtendPurchaseId(), "BUY_EXTENDER_TIME");

    GameEconomySettings::Configure("  GEMS ", "", {});
    EXPECT_EQ(GameEconomySettings::CurrencyId(), "GEMS");
    EXPECT_EQ(GameEconomySettings::TimeExtendInventoryId(), "TIME_EXTEND");
    EXPECT_EQ(GameEconomySettings::TimeExtendPurchaseId(), "BUY_EXTENDER_TIME");

    // A blank id means the default, not "leave unchanged": the tab sends the currency back to
    // BOOKMARK although the previous call had set GEMS.
    GameEconomySettings::Configure("\t", " EXTRA_TIME ", "BUY_TIME");
    EXPECT_EQ(GameEconomySettings::CurrencyId(), "BOOKMARK");
    EXPECT_EQ(GameEconomySettings::TimeExtendInventoryId(), "EXTRA_TIME");
    EXPECT_EQ(GameEconomySettings::TimeExtendPurchaseId(), "BUY_TIME");
    GameEconomySettings::ResetForTests();
}

} // namespace
} // namespace QLX::Playground
