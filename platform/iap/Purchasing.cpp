/*
 * Starts the store: Initialize drops the previous controller and running purchases, loads the
 * persisted ones and schedules FinishInitialize after the configured delay. That step reads the
 * catalogue, matches the requested definitions against it and either reports a failure or
 * publishes a new StoreController. After OnInitialized, purchases still pending are delivered
 * again through the same listener. If the listener is gone by then, or the script says NoAnswer,
 * nothing is called.
 */
#include "platform/iap/Purchasing.h"

#include "platform/core/Log.h"
#include "platform/iap/Product.h"
#include "platform/iap/detail/StoreState.h"
#include "platform/io/Path.h"

namespace Engine::Iap
{

namespace
{

std::vector<StoreProductData> StoreCatalog(bool& readable)
{
    readable = true;
    const detail::StoreState& s = detail::Store();
    // A list set in memory, even an empty one, wins over the file, which is then not read at all.
    if (s.Catalog)
        return *s.Catalog;
    const std::string path =
        s.CatalogFile.empty() ? IO::Path::Combine(QLX_ASSETS_DIR, "Platform/Iap/Products.json") : s.CatalogFile;
    std::vector<StoreProductData> products;
    std::string error;
    if (!PurchasingStandIn::TryReadCatalog(path, products, error))
    {
        Core::Log::Error("[IAP-STORE] Store catalogue unreadable: " + path + ": " + error);
        readable = false;
    }
    return products;
}

std::shared_ptr<Product> MakeProduct(const ProductDefinition& def, const std::vector<StoreProductData>& catalog)
{
    for (const StoreProductData& d : catalog)
        if (d.Id == def.Id)
            return std::make_shared<Product>(
                def, ProductMetadata{d.PriceText, d.Price, d.Currency, d.Title, d.Description}, d.Available);
    // A requested id the store does not sell still gets a Product, without metadata and not
    // available, so the app can look it up.
    return std::make_shared<Product>(def, std::nullopt, false);
}

// Unconfirmed purchases of earlier runs, in purchase order, after OnInitialized.
void Redeliver(const std::shared_ptr<IStoreListener>& listener, const std::shared_ptr<StoreController>& controller)
{
    // Iterates over a copy, because the live list shrinks during the loop: here on Complete, or
    // when the listener confirms a purchase inside the callback.
    const auto pending = detail::Store().Pending;
    for (const auto& p : pending)
    {
        auto product = controller->Products().WithId(p.ProductId);
        // Purchases of products the app did not request this time stay pending. The controller
        // check skips the rest once a callback has replaced it, for example by calling Initialize
        // again.
        if (!product || detail::Store().Controller != controller)
            continue;
        product->SetDelivery(p.TransactionId, detail::Sign(p));
        Core::Log::Info("[IAP-STORE] Delivering unconfirmed purchase product=" + p.ProductId +
                        " transaction=" + p.TransactionId + ".");
        if (listener->OnPurchaseDelivered(product) == PurchaseProcessingResult::Complete)
        {
            auto& list = detail::Store().Pending;
            std::erase_if(list, [&](const auto& x) { return x.TransactionId == p.TransactionId; });
            detail::SavePersisted();
        }
    }
}

void FinishInitialize(const std::vector<ProductDefinition>& definitions)
{
    detail::StoreState& s = detail::Store();
    auto listener = s.Listener.lock();
    if (!listener || s.Init == InitOutcome::NoAnswer)
        return;
    if (s.Init == InitOutcome::Fail)
    {
        listener->OnInitializeFailed(s.InitReason, s.InitMessage);
        return;
    }
    bool readable = true;
    const std::vector<StoreProductData> catalog = StoreCatalog(readable);
    if (!readable)
    {
        listener->OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable,
                                     "The store catalogue could not be read.");
        return;
    }
    // OutcomeFor in StoreController.cpp later reads the scripted outcomes of the products from
    // this copy.
    s.SoldProducts = catalog;
    std::vector<std::shared_ptr<Product>> products;
    bool anyAvailable = false;
    for (const ProductDefinition& def : definitions)
    {
        products.push_back(MakeProduct(def, catalog));
        anyAvailable = anyAvailable || products.back()->AvailableToPurchase();
    }
    // One available product is enough: with three requested and one available, initialisation
    // succeeds and the other two can still be looked up.
    if (!anyAvailable)
    {
        listener->OnInitializeFailed(InitializationFailureReason::NoProductsAvailable,
                                     "None of the requested products is available in the store.");
        return;
    }
    auto controller = std::make_shared<StoreController>(ProductCollection(std::move(products)));
    // Must be set before OnInitialized, because InitiatePurchase answers ProductUnavailable on a
    // controller that is not the current one.
    s.Controller = controller;
    listener->OnInitialized(controller);
    Redeliver(listener, controller);
}

} // namespace

void Purchasing::Initialize(std::shared_ptr<IStoreListener> listener, const ProductCatalogBuilder& builder)
{
    detail::StoreState& s = detail::Store();
    s.Listener = listener;
    s.Controller.reset();
    s.InFlight.clear();
    detail::LoadPersisted();
    // Copied, so the delayed step does not depend on the builder's lifetime.
    const std::vector<ProductDefinition> definitions = builder.Products();
    detail::After(s.Delay, [definitions] { FinishInitialize(definitions); });
}

} // namespace Engine::Iap
