#pragma once

#include "platform/core/Decimal.h"
#include "platform/iap/IPurchasePresenter.h"
#include "platform/iap/PurchasingEnums.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Iap
{

enum class InitOutcome
{
    Succeed,
    Fail,
    NoAnswer
};

struct PurchaseOutcome
{
    enum class Kind
    {
        Deliver,
        Fail,
        UserCancel,
        NoAnswer,
        Throw,
        // Ask the presenter (the window's confirm dialog).
        Ask
    };
    Kind What = Kind::Deliver;
    PurchaseFailureReason Reason = PurchaseFailureReason::Unknown;

    static PurchaseOutcome Deliver() { return {Kind::Deliver}; }
    static PurchaseOutcome Fail(PurchaseFailureReason reason) { return {Kind::Fail, reason}; }
    static PurchaseOutcome UserCancel() { return {Kind::UserCancel}; }
    static PurchaseOutcome NoAnswer() { return {Kind::NoAnswer}; }
    static PurchaseOutcome Throw() { return {Kind::Throw}; }
    static PurchaseOutcome Ask() { return {Kind::Ask}; }
};

// One product as the store sells it (the store's catalogue, not the app's).
struct StoreProductData
{
    std::string Id;
    std::string PriceText;
    Core::Decimal Price;
    std::string Currency;
    std::string Title;
    std::string Description;
    bool Available = true;
    // How purchases of it end unless a test scripts otherwise (catalogue files can say so for scripted runs).
    std::optional<PurchaseOutcome> Outcome;
};

// Test switches of the purchasing stand-in. The store's catalogue comes from assets/Platform/Iap/Products.json
// unless set; purchases are delivered unless scripted (or asked through the presenter when one is installed);
// pending purchases and the transaction counter live in <data>/Purchasing/store.json.
class PurchasingStandIn
{
  public:
    static void SetCatalogFile(std::string path);
    static void SetCatalog(std::vector<StoreProductData> products);
    // Reads a catalogue file: {"products": [{"id", "priceText", "price" (text), "currency", "title",
    // "description", "available", optional "outcome": "deliver" | "fail" | "cancel" | "noAnswer" | "throw" | "ask"
    // with "failureReason" (a PurchaseFailureReason name)}]}. False with a reason for an unreadable file; bad
    // entries are skipped.
    static bool TryReadCatalog(const std::string& path, std::vector<StoreProductData>& products, std::string& error);

    static void SetInitOutcome(InitOutcome outcome,
                               InitializationFailureReason reason = InitializationFailureReason::PurchasingUnavailable,
                               std::string message = "Scripted initialisation failure.");
    static void SetPurchaseOutcome(const std::string& productId, PurchaseOutcome outcome);
    static void SetDefaultPurchaseOutcome(PurchaseOutcome outcome);
    // Delay of every store answer, in real seconds (0: the next frame).
    static void SetDelay(double seconds);
    static void SetPresenter(std::shared_ptr<IPurchasePresenter> presenter);
    // The receipt signing key from settings; empty falls back to QLX_IAP_RECEIPT_KEY, then the key file.
    static void SetReceiptKey(std::string key);

    struct PendingPurchase
    {
        std::string ProductId;
        std::string TransactionId;
        int64_t PurchaseTimeMs = 0;
    };
    static std::vector<PendingPurchase> PendingPurchases();

    // As if the process ended: the store forgets its listener, controller and running purchases; the data folder
    // and the script stay.
    static void SimulateRestart();
    static void ResetForTests();
};

} // namespace Engine::Iap
