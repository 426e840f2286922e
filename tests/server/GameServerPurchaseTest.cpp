/*
 * Checks both ways of buying on a game server driven through ServerHarness: spending coins on a
 * catalog entry, and crediting coins for a signed store receipt. A test sends a payload by
 * function name through h.Call and compares the answered wallet with exact numbers, so it depends
 * on the harness's starting wallet of 100 coins and one of each item. A refused purchase still has
 * status Ok and is told apart by an answer without a wallet.
 */
#include "ServerHarness.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <vector>

namespace QLX::Server::Testing
{
namespace
{

using nlohmann::json;

TEST(GameServer, VirtualPurchaseTakesTheServerPriceAndAnswersTheWallet)
{
    ServerHarness h;
    // The request names no price, so the drop from 100 to 50 coins comes from the server's own
    // data. The blanks around the id must not keep the purchase from being found.
    const json answer = h.Call("PurchaseVirtual", {{"purchaseId", " BUY_EXTENDER_TIME "}});
    EXPECT_EQ(answer, (json{{"wallet", {{"coins", 50}, {"timeExtend", 2}, {"timeStop", 1}, {"autoShelf", 1}}}}));
}

TEST(GameServer, RefusedVirtualPurchaseAnswersWithoutAWallet)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> purchases;
    };
    const Case cases[] = {
        {"unknown purchase", {"BUY_GOLD"}},
        {"blank purchase", {"  "}},
        // 100 coins buy one auto shelf (80); the second is short.
        {"short balance", {"BUY_AUTO_SHELF", "BUY_AUTO_SHELF"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ServerHarness h;
        json answer;
        // Keeps the last answer alone: in the short balance case the first purchase succeeds, and
        // its wallet is overwritten by the empty answer of the second.
        for (const auto& id : c.purchases)
            answer = h.Call("PurchaseVirtual", {{"purchaseId", id}});
        ASSERT_EQ(h.lastAnswer.status, FunctionStatus::Ok);
        EXPECT_EQ(answer, json::object());
    }
    // The same short purchase seen in the stored wallet: 100 - 80 leaves 20, the second 80 is not
    // taken, and the shelf count goes from 1 to 2, not 3.
    ServerHarness h;
    h.Call("PurchaseVirtual", {{"purchaseId", "BUY_AUTO_SHELF"}});
    h.Call("PurchaseVirtual", {{"purchaseId", "BUY_AUTO_SHELF"}});
    EXPECT_EQ(h.State()["wallet"], (json{{"coins", 20}, {"timeExtend", 1}, {"timeStop", 1}, {"autoShelf", 2}}));
}

// The store product travels under purchaseId. Product and transaction are given apart from the
// receipt so that a test can make them disagree with it.
json Iap(const std::string& product, const std::string& transaction, const std::string& receipt, int localCost = 0)
{
    return {{"purchaseId", product},
            {"transactionId", transaction},
            {"receipt", receipt},
            {"localCost", localCost},
            {"localCurrency", "EUR"}};
}

TEST(GameServer, IapCreditsTheServersPackOncePerTransaction)
{
    ServerHarness h;
    const std::string receipt = ServerHarness::Receipt("002_bookmarks_pack_medium", "T-7");
    // The client's stated cost plays no part in the credit.
    const json first = h.Call("PurchaseIap", Iap("002_bookmarks_pack_medium", "T-7", receipt, 999999));
    EXPECT_EQ(first["wallet"]["coins"], 100 + 800);
    // A redelivered purchase: the wallet comes back so the client confirms, but nothing is credited again.
    const json again = h.Call("PurchaseIap", Iap("002_bookmarks_pack_medium", "T-7", receipt));
    EXPECT_EQ(again["wallet"]["coins"], 100 + 800);
    // Another player replaying the same receipt gets nothing.
    const json thief = h.Call("PurchaseIap", Iap("002_bookmarks_pack_medium", "T-7", receipt), "mallory");
    // 100 is this player's own starting wallet, so a transaction spent by one player counts as
    // spent for another.
    EXPECT_EQ(thief["wallet"]["coins"], 100);
    // An empty transaction id takes the receipt's.
    const json other = h.Call(
        "PurchaseIap", Iap("001_bookmarks_pack_small", "", ServerHarness::Receipt("001_bookmarks_pack_small", "T-8")));
    EXPECT_EQ(other["wallet"]["coins"], 100 + 800 + 300);
}

TEST(GameServer, IapWithABadReceiptAnswersWithoutAWallet)
{
    const std::string good = ServerHarness::Receipt("001_bookmarks_pack_small", "T-1");
    json tampered = json::parse(good);
    // Payload is JSON kept as text inside the receipt, hence the dump(). The old Signature stays
    // in place and no longer matches the new text.
    tampered["Payload"] = json{{"productId", "003_bookmarks_pack_large"}, {"transactionId", "T-1"}}.dump();
    json otherTransaction = json::parse(good);
    // Changes the envelope and leaves Payload alone. The case that uses it sends an empty request
    // id, so the mismatch lies within the receipt itself.
    otherTransaction["TransactionID"] = "T-2";
    struct Case
    {
        const char* name;
        json payload;
    };
    const Case cases[] = {
        {"signed with another key", Iap("001_bookmarks_pack_small", "T-1",
                                        ServerHarness::Receipt("001_bookmarks_pack_small", "T-1", "other-key"))},
        {"payload changed after signing", Iap("003_bookmarks_pack_large", "T-1", tampered.dump())},
        {"receipt of another product", Iap("003_bookmarks_pack_large", "T-1", good)},
        {"request names another transaction", Iap("001_bookmarks_pack_small", "T-9", good)},
        {"receipt envelope names another transaction", Iap("001_bookmarks_pack_small", "", otherTransaction.dump())},
        {"not a receipt", Iap("001_bookmarks_pack_small", "T-1", "hello")},
        {"product the server does not sell", Iap("remove_ads", "T-3", ServerHarness::Receipt("remove_ads", "T-3"))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh server per case keeps T-1 unspent, so no refusal can come from an earlier case
        // having used the transaction.
        ServerHarness h;
        const json answer = h.Call("PurchaseIap", c.payload);
        ASSERT_EQ(h.lastAnswer.status, FunctionStatus::Ok);
        EXPECT_EQ(answer, json::object());
        EXPECT_EQ(h.State()["wallet"]["coins"], 100);
    }
}

TEST(GameServer, ReceiptsAndKeysNeverReachTheLog)
{
    Engine::Core::Log::ScopedCapture capture;
    ServerHarness h;
    const std::string receipt = ServerHarness::Receipt("001_bookmarks_pack_small", "T-1");
    h.Call("PurchaseIap", Iap("001_bookmarks_pack_small", "T-1", receipt));
    h.Call("PurchaseIap", Iap("001_bookmarks_pack_small", "T-1", receipt));
    h.Call("PurchaseIap", Iap("003_bookmarks_pack_large", "T-1", receipt));
    const std::string signature = json::parse(receipt)["Signature"];
    // With no entries the loop below would pass without having checked a line.
    ASSERT_FALSE(capture.Entries().empty());
    for (const auto& entry : capture.Entries())
    {
        EXPECT_EQ(entry.text.find(signature), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find("Payload"), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find(ServerHarness::kReceiptKey), std::string::npos) << entry.text;
    }
}

} // namespace
} // namespace QLX::Server::Testing
