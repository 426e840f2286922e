#pragma once

#include "platform/iap/IStoreListener.h"
#include "platform/iap/PurchasingStandIn.h"
#include "platform/iap/StoreController.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Engine::Iap::detail
{

struct StoreState
{
    // Script.
    std::string CatalogFile;
    std::optional<std::vector<StoreProductData>> Catalog;
    InitOutcome Init = InitOutcome::Succeed;
    InitializationFailureReason InitReason = InitializationFailureReason::PurchasingUnavailable;
    std::string InitMessage = "Scripted initialisation failure.";
    std::map<std::string, PurchaseOutcome> Outcomes;
    std::optional<PurchaseOutcome> DefaultOutcome;
    double Delay = 0.0;
    std::shared_ptr<IPurchasePresenter> Presenter;
    std::string ReceiptKeySetting;

    // Store.
    std::vector<StoreProductData> SoldProducts;
    std::weak_ptr<IStoreListener> Listener;
    std::shared_ptr<StoreController> Controller;
    std::set<std::string> InFlight;
    std::vector<PurchasingStandIn::PendingPurchase> Pending;
    int64_t NextTransaction = 1;
};

StoreState& Store();

// Runs fn on the main thread after the delay, at the earliest on the next frame; dropped after a reset.
void After(double seconds, std::function<void()> fn);
void NextGeneration();

// Reads <data>/Purchasing/store.json; a damaged file is set aside and logged (and reads as empty).
void ReadPersisted(std::vector<PurchasingStandIn::PendingPurchase>& pending, int64_t& nextTransaction);
// ReadPersisted into the store's Pending and NextTransaction.
void LoadPersisted();
// Writes them back atomically; failures are logged.
void SavePersisted();
std::string Sign(const PurchasingStandIn::PendingPurchase& purchase);

} // namespace Engine::Iap::detail
