/*
 * Scripts the store: the setters write into the shared StoreState, which Purchasing and
 * StoreController read when they act, so a new purchase outcome affects later purchases and not
 * those already started. TryReadCatalog turns a JSON catalogue into StoreProductData entries, each
 * with an optional scripted outcome. SimulateRestart and ResetForTests both move to a new
 * generation before clearing state; the first keeps the script, the second replaces the whole
 * state.
 */
#include "platform/iap/PurchasingStandIn.h"

#include "platform/iap/detail/StoreState.h"
#include "platform/io/File.h"
#include "platform/io/JsonValue.h"

namespace Engine::Iap
{

namespace
{

// A missing or unknown outcome text gives nullopt, which lets OutcomeFor fall through to the
// default outcome.
std::optional<PurchaseOutcome> ReadOutcome(const IO::JsonValue& product)
{
    std::string kind;
    if (!product.Get("outcome").TryGetString(kind))
        return std::nullopt;
    if (kind == "deliver")
        return PurchaseOutcome::Deliver();
    if (kind == "cancel")
        return PurchaseOutcome::UserCancel();
    if (kind == "noAnswer")
        return PurchaseOutcome::NoAnswer();
    if (kind == "throw")
        return PurchaseOutcome::Throw();
    if (kind == "ask")
        return PurchaseOutcome::Ask();
    if (kind != "fail")
        return std::nullopt;
    const std::string reason = product.Get("failureReason").AsString();
    // Compares against the name of each enum value, which relies on Unknown being the last member.
    // A text that matches no name ends as Unknown.
    for (int r = 0; r <= static_cast<int>(PurchaseFailureReason::Unknown); ++r)
        if (reason == PurchaseFailureReasonName(static_cast<PurchaseFailureReason>(r)))
            return PurchaseOutcome::Fail(static_cast<PurchaseFailureReason>(r));
    return PurchaseOutcome::Fail(PurchaseFailureReason::Unknown);
}

} // namespace

void PurchasingStandIn::SetCatalogFile(std::string path)
{
    detail::Store().CatalogFile = std::move(path);
    // A list set in memory would hide the file, so it is dropped here; a later SetCatalog hides
    // the file again.
    detail::Store().Catalog.reset();
}

void PurchasingStandIn::SetCatalog(std::vector<StoreProductData> products)
{
    detail::Store().Catalog = std::move(products);
}

bool PurchasingStandIn::TryReadCatalog(const std::string& path, std::vector<StoreProductData>& products,
                                       std::string& error)
{
    products.clear();
    IO::JsonValue root;
    // An exception while reading and a failed parse both end as false with the reason in error.
    try
    {
        if (!IO::JsonValue::TryParse(IO::File::ReadAllText(path), root, &error))
            return false;
    }
    catch (const std::exception& e)
    {
        error = e.what();
        return false;
    }
    const IO::JsonValue* list = root.IsObject() ? root.Find("products") : nullptr;
    if (!list || !list->IsArray())
    {
        error = "no \"products\" list";
        return false;
    }
    for (const IO::JsonValue& p : list->Items())
    {
        StoreProductData data;
        std::string price;
        // An entry needs a non-empty id and a price given as text that parses as a decimal; the
        // remaining fields have fallbacks.
        if (!p.Get("id").TryGetString(data.Id) || data.Id.empty() || !p.Get("price").TryGetString(price) ||
            !Core::Decimal::TryParse(price, data.Price))
            continue;
        data.Currency = p.Get("currency").AsString();
        // Without priceText the label is built from price and currency, such as "4.99 EUR", so
        // both must be read before this line.
        data.PriceText = p.Get("priceText").AsString(data.Price.ToString() + " " + data.Currency);
        data.Title = p.Get("title").AsString();
        data.Description = p.Get("description").AsString();
        data.Available = p.Get("available").AsBool(true);
        data.Outcome = ReadOutcome(p);
        products.push_back(std::move(data));
    }
    return true;
}

void PurchasingStandIn::SetInitOutcome(InitOutcome outcome, InitializationFailureReason reason, std::string message)
{
    detail::Store().Init = outcome;
    detail::Store().InitReason = reason;
    detail::Store().InitMessage = std::move(message);
}

void PurchasingStandIn::SetPurchaseOutcome(const std::string& productId, PurchaseOutcome outcome)
{
    // Replaces an earlier outcome for the same id. Purchases do not use it up, so it applies until
    // it is replaced or the state is reset.
    detail::Store().Outcomes[productId] = outcome;
}

void PurchasingStandIn::SetDefaultPurchaseOutcome(PurchaseOutcome outcome)
{
    detail::Store().DefaultOutcome = outcome;
}

void PurchasingStandIn::SetDelay(double seconds)
{
    detail::Store().Delay = seconds;
}

void PurchasingStandIn::SetPresenter(std::shared_ptr<IPurchasePresenter> presenter)
{
    // Null removes the presenter; purchases with nothing else scripted are then delivered without
    // a question.
    detail::Store().Presenter = std::move(presenter);
}

void PurchasingStandIn::SetReceiptKey(std::string key)
{
    detail::Store().ReceiptKeySetting = std::move(key);
}

std::vector<PurchasingStandIn::PendingPurchase> PurchasingStandIn::PendingPurchases()
{
    std::vector<PendingPurchase> pending;
    int64_t next = 1;
    // Reads the saved data and not the list in memory, so the result is still there after
    // SimulateRestart. The counter is required by the call and then discarded.
    detail::ReadPersisted(pending, next);
    return pending;
}

void PurchasingStandIn::SimulateRestart()
{
    detail::NextGeneration();
    detail::StoreState& s = detail::Store();
    s.Listener.reset();
    s.Controller.reset();
    s.InFlight.clear();
    // Clears only the list in memory and does not save, so the next Initialize can load these
    // purchases again.
    s.Pending.clear();
}

void PurchasingStandIn::ResetForTests()
{
    detail::NextGeneration();
    detail::Store() = detail::StoreState{};
}

} // namespace Engine::Iap
