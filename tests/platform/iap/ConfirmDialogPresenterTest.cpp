/*
 * Drives the purchase dialog's request queue without any view: two requests are queued, the front
 * one is read through Current, and Confirm or Cancel answers it and brings up the next.
 */
#include "platform/iap/ConfirmDialogPresenter.h"
#include "platform/engine/MainThread.h"
#include "platform/iap/Product.h"

#include <gtest/gtest.h>

using namespace Engine::Iap;

namespace
{

TEST(ConfirmDialogPresenter, ShowsOneRequestAtATimeWithTitleAndPrice)
{
    ConfirmDialogPresenter dialog;
    Product small({"001_bookmarks_pack_small", ProductType::Consumable},
                  ProductMetadata{"€0.99", Engine::Core::Decimal::Parse("0.99"), "EUR", "Small pack", ""}, true);
    // No metadata at all, as for a product the store does not know, which forces the title to fall
    // back to the id.
    Product bare({"bare", ProductType::Consumable}, std::nullopt, true);
    std::vector<std::string> answers;
    dialog.ConfirmPurchase(small, [&](bool ok) { answers.push_back(ok ? "yes small" : "no small"); });
    dialog.ConfirmPurchase(bare, [&](bool ok) { answers.push_back(ok ? "yes bare" : "no bare"); });
    ASSERT_TRUE(dialog.Current().has_value());
    EXPECT_EQ(dialog.Current()->Title, "Small pack");
    EXPECT_EQ(dialog.Current()->PriceText, "€0.99");
    dialog.Confirm();
    ASSERT_TRUE(dialog.Current().has_value());
    EXPECT_EQ(dialog.Current()->Title, "bare") << "without metadata the id stands in for the title";
    dialog.Cancel();
    EXPECT_FALSE(dialog.Current().has_value());
    // With the queue empty an answer is ignored, so the list below still holds exactly two
    // entries.
    dialog.Confirm();
    EXPECT_EQ(answers, (std::vector<std::string>{"yes small", "no bare"}));
}

} // namespace
