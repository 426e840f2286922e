/*
 * Runs purchases from request to answer. InitiatePurchase checks the product, refuses an id that
 * is already running or pending, picks the outcome and schedules Answer, which delivers, fails,
 * asks the presenter or stays silent. InFlight marks an id from start to answer; Pending holds a
 * purchase from delivery until the listener returns Complete or the app calls
 * ConfirmPendingPurchase. Both live in the shared store state, so they are not tied to one
 * controller.
 */
#include "platform/iap/StoreController.h"

#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/iap/detail/StoreState.h"

#include <algorithm>

namespace Engine::Iap
{

namespace
{

// Pending also holds purchases loaded from earlier runs, so an unconfirmed one blocks buying the
// same id again.
bool HasPending(const std::string& productId)
{
    const auto& pending = detail::Store().Pending;
    return std::any_of(pending.begin(), pending.end(), [&](const auto& p) { return p.ProductId == productId; });
}

void Fail(const std::shared_ptr<Product>& product, PurchaseFailureReason reason)
{
    // Cleared before the listener is called, so the app can start the same product again from
    // inside OnPurchaseFailed.
    detail::Store().InFlight.erase(product->Definition().Id);
    Core::Log::Info("[IAP-STORE] Purchase failed product=" + product->Definition().Id +
                    " reason=" + PurchaseFailureReasonName(reason) + ".");
    if (auto listener = detail::Store().Listener.lock())
        listener->OnPurchaseFailed(product, reason);
}

void FailLater(std::shared_ptr<Product> product, PurchaseFailureReason reason)
{
    detail::After(detail::Store().Delay, [product, reason] { Fail(product, reason); });
}

// Records the purchase as pending first, so a crash before the app answers still delivers it again.
void Deliver(const std::shared_ptr<Product>& product)
{
    detail::StoreState& s = detail::Store();
    const std::string& id = product->Definition().Id;
    // The in-flight mark ends even when the listener is gone; in that case no transaction number
    // is used and nothing is recorded.
    s.InFlight.erase(id);
    auto listener = s.Listener.lock();
    if (!listener)
        return;
    // With NextTransaction at 7 this purchase becomes "T-7" and the next one "T-8".
    PurchasingStandIn::PendingPurchase purchase{id, "T-" + std::to_string(s.NextTransaction++),
                                                Core::Clock::UnixMilliseconds()};
    s.Pending.push_back(purchase);
    detail::SavePersisted();
    // Set before the callback, so the listener can read the transaction id and receipt from the
    // product.
    product->SetDelivery(purchase.TransactionId, detail::Sign(purchase));
    Core::Log::Info("[IAP-STORE] Purchase delivered product=" + id + " transaction=" + purchase.TransactionId + ".");
    if (listener->OnPurchaseDelivered(product) == PurchaseProcessingResult::Complete)
    {
        // Erasing by transaction id does nothing if the listener has already confirmed this
        // purchase inside the callback.
        std::erase_if(s.Pending, [&](const auto& p) { return p.TransactionId == purchase.TransactionId; });
        detail::SavePersisted();
    }
}

// The first match wins: the script for this id, the catalogue entry's outcome, the default
// outcome, then Ask with a presenter or Deliver without one. A catalogue entry saying "cancel"
// thus beats a default of Deliver, but not a SetPurchaseOutcome for the same id.
PurchaseOutcome OutcomeFor(const std::string& productId)
{
    const detail::StoreState& s = detail::Store();
    if (auto it = s.Outcomes.find(productId); it != s.Outcomes.end())
        return it->second;
    for (const StoreProductData& d : s.SoldProducts)
        if (d.Id == productId && d.Outcome)
            return *d.Outcome;
    if (s.DefaultOutcome)
        return *s.DefaultOutcome;
    return s.Presenter ? PurchaseOutcome::Ask() : PurchaseOutcome::Deliver();
}

void Answer(const std::shared_ptr<Product>& product, PurchaseOutcome outcome)
{
    switch (outcome.What)
    {
    case PurchaseOutcome::Kind::Deliver:
        Deliver(product);
        return;
    case PurchaseOutcome::Kind::Fail:
        Fail(product, outcome.Reason);
        return;
    case PurchaseOutcome::Kind::UserCancel:
        Fail(product, PurchaseFailureReason::UserCancelled);
        return;
    case PurchaseOutcome::Kind::Ask:
    {
        auto presenter = detail::Store().Presenter;
        // Ask can be scripted with no presenter installed, or the presenter can be removed during
        // the delay; the purchase is then delivered without a question.
        if (!presenter)
        {
            Deliver(product);
            return;
        }
        // Copies of the callback share this flag, so a second answer through any of them is
        // ignored and cannot deliver twice.
        auto answered = std::make_shared<bool>(false);
        presenter->ConfirmPurchase(*product,
                                   [product, answered](bool confirmed)
                                   {
                                       if (*answered)
                                           return;
                                       *answered = true;
                                       confirmed ? Deliver(product)
                                                 : Fail(product, PurchaseFailureReason::UserCancelled);
                                   });
        return;
    }
    // NoAnswer leaves the id in InFlight, so further purchases of it are refused until the set is
    // cleared, as Initialize does. InitiatePurchase throws for Throw before anything is scheduled.
    case PurchaseOutcome::Kind::NoAnswer:
    case PurchaseOutcome::Kind::Throw:
        return;
    }
}

} // namespace

void StoreController::InitiatePurchase(const std::shared_ptr<Product>& product)
{
    // A null product becomes an empty id and goes through the same lookup instead of being
    // dereferenced.
    InitiatePurchase(product ? product->Definition().Id : std::string());
}

void StoreController::InitiatePurchase(const std::string& productId)
{
    detail::StoreState& s = detail::Store();
    std::shared_ptr<Product> product = _products.WithId(productId);
    if (!product || !product->AvailableToPurchase() || s.Controller.get() != this)
    {
        // An unknown id gets a placeholder Product, so OnPurchaseFailed still receives an object
        // carrying the requested id.
        FailLater(product ? product : std::make_shared<Product>(ProductDefinition{productId}, std::nullopt, false),
                  PurchaseFailureReason::ProductUnavailable);
        return;
    }
    if (HasPending(productId) || s.InFlight.count(productId) != 0)
    {
        Core::Log::Info("[IAP-STORE] Purchase refused product=" + productId + ": one is already pending.");
        // Calls the listener directly and not through Fail, which would erase the in-flight mark
        // of the purchase that is still running.
        detail::After(s.Delay,
                      [product]
                      {
                          if (auto listener = detail::Store().Listener.lock())
                              listener->OnPurchaseFailed(product, PurchaseFailureReason::ExistingPurchasePending);
                      });
        return;
    }
    const PurchaseOutcome outcome = OutcomeFor(productId);
    // Thrown to the caller at once, before the id is marked in flight, so the listener hears
    // nothing and the product can be tried again.
    if (outcome.What == PurchaseOutcome::Kind::Throw)
        throw Core::InvalidOperationError("The store failed to start the purchase.");
    s.InFlight.insert(productId);
    Core::Log::Info("[IAP-STORE] Purchase started product=" + productId + ".");
    // The outcome is captured now, so changing the script during the delay does not affect this
    // purchase.
    detail::After(s.Delay, [product, outcome] { Answer(product, outcome); });
}

void StoreController::ConfirmPendingPurchase(const std::shared_ptr<Product>& product)
{
    if (!product)
        return;
    detail::StoreState& s = detail::Store();
    const std::string& id = product->Definition().Id;
    const std::string& transaction = product->TransactionId();
    const size_t before = s.Pending.size();
    // Matching the transaction id too keeps an older Product object from confirming a newer
    // purchase: one holding "T-3" leaves "T-4" pending. A product without a delivery has an empty
    // transaction id and matches by product id alone.
    std::erase_if(s.Pending, [&](const auto& p)
                  { return p.ProductId == id && (transaction.empty() || p.TransactionId == transaction); });
    // An unchanged size means nothing matched, for example on a second confirm, so there is
    // nothing to save.
    if (s.Pending.size() == before)
    {
        Core::Log::Warning("[IAP-STORE] Nothing pending to confirm for product=" + id + ".");
        return;
    }
    detail::SavePersisted();
    Core::Log::Info("[IAP-STORE] Purchase confirmed product=" + id + " transaction=" + transaction + ".");
}

} // namespace Engine::Iap
