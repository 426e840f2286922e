/*
 * Turns the store's listener callbacks into tasks that callers can await. InitializeAsync starts
 * the store and OnInitialized keeps its controller, without which product queries, purchases and
 * confirmations are refused. A purchase puts an entry in _purchaseTasks, and whoever removes that
 * entry under _lock (delivery, failure, a thrown error or cancellation) is the one to complete its
 * task. Deliveries also go to _pendingPurchases, with or without a waiting caller, and stay there
 * until confirmed. The mutex isn't recursive, so the store is called and tasks are completed after
 * it is released.
 */
#include "framework/services/iap/VantorIapService.h"

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/engine/Tasks.h"
#include "platform/iap/Product.h"
#include "platform/iap/ProductCatalogBuilder.h"
#include "platform/iap/Purchasing.h"
#include "platform/iap/StoreController.h"

namespace DIVovoziDozo::Services::Iap
{

using Engine::Core::Format;
using Engine::Core::Log;
using Engine::World::CancellationToken;
using Engine::World::Task;
using Engine::World::TaskCompletionSource;

// One purchase in flight: the source its caller awaits and the cancellation hook, which is
// disposed once the store has answered.
struct VantorIapService::Waiting
{
    TaskCompletionSource<IapPurchaseResult> source;
    Engine::World::CancellationTokenRegistration registration;
};

namespace
{

constexpr const char* kTag = "[IAP]";

// Consumable and any value outside the enum both end in the default branch.
Engine::Iap::ProductType PlatformType(IapProductType type)
{
    switch (type)
    {
    case IapProductType::NonConsumable:
        return Engine::Iap::ProductType::NonConsumable;
    case IapProductType::Subscription:
        return Engine::Iap::ProductType::Subscription;
    default:
        return Engine::Iap::ProductType::Consumable;
    }
}

// A null product gives an empty id, which both purchase callbacks treat as nothing to act on.
std::string DeliveredId(const std::shared_ptr<Engine::Iap::Product>& product)
{
    return product ? product->Definition().Id : std::string();
}

// Shared by the live delivery and PendingPurchases, so a purchase reads the same whether or not a
// caller was waiting for it.
IapPurchaseResult Delivered(const std::string& productId, const Engine::Iap::Product& product)
{
    return IapPurchaseResult(IapPurchaseStatus::Succeeded, productId, product.TransactionId(), product.Receipt(), "",
                             true);
}

} // namespace

VantorIapService::VantorIapService() = default;
VantorIapService::~VantorIapService() = default;

// Follows the order of the list: the same two products swapped give "B:1;A:0;", which counts as a
// different catalog in InitializeAsync.
std::string VantorIapService::CatalogSignature(const std::vector<IapProductDefinition>& products)
{
    std::string signature;
    for (const auto& product : products)
        if (!product.ProductId().empty())
            signature += product.ProductId() + ":" + std::to_string(static_cast<int>(product.ProductType())) + ";";
    return signature;
}

bool VantorIapService::IsAvailable() const
{
    std::lock_guard lock(_lock);
    return _controller != nullptr;
}

bool VantorIapService::IsInitialized() const
{
    // IsAvailable takes _lock, so neither method may be called while it is held.
    return IsAvailable();
}

Task<bool> VantorIapService::InitializeAsync(const std::vector<IapProductDefinition>& products, CancellationToken token)
{
    if (IsInitialized())
    {
        Log::Info("[IAP] Initialize skipped: already initialized.");
        return Task<bool>::FromResult(true);
    }
    if (products.empty())
    {
        Log::Warning("[IAP] Initialize failed: empty product list.");
        return Task<bool>::FromResult(false);
    }
    const std::string signature = CatalogSignature(products);
    // A call during a running initialisation starts nothing new and shares the outcome of the
    // first.
    if (_initializing)
    {
        Log::Info("[IAP] Initialize already in progress.");
        return WaitForInitialization(token);
    }
    // The signature of the first attempt is kept even when that attempt fails. After a failed
    // "A:0;" a retry with "A:0;" goes ahead, while "A:0;B:1;" gives false.
    if (!_productsSignature.empty() && _productsSignature != signature)
    {
        Log::Warning("[IAP] Initialize failed: different catalog signature.");
        return Task<bool>::FromResult(false);
    }
    _productsSignature = signature;
    _initializing = true;
    // A fresh source for each attempt, since the one from a failed attempt is already completed.
    // It must exist before the store is started, so that a callback arriving during that call
    // finds it.
    _initializeTcs.emplace();
    Engine::Iap::ProductCatalogBuilder builder;
    Log::Info(Format("{0} Initialize start products={1} signature='{2}'.", kTag, static_cast<int>(products.size()),
                     signature));
    for (size_t i = 0; i < products.size(); ++i)
    {
        const IapProductDefinition& product = products[i];
        if (product.ProductId().empty())
        {
            Log::Warning(Format("{0} Skipping invalid product at index={1}.", kTag, static_cast<int>(i)));
            continue;
        }
        Log::Info(Format("{0} AddProduct id='{1}' type={2}.", kTag, product.ProductId(),
                         IapProductTypeName(product.ProductType())));
        builder.AddProduct(product.ProductId(), PlatformType(product.ProductType()));
    }
    Engine::Iap::Purchasing::Initialize(shared_from_this(), builder);
    return WaitForInitialization(token);
}

Task<bool> VantorIapService::WaitForInitialization(CancellationToken token)
{
    if (!_initializeTcs)
        co_return false;
    // The task is taken before the first await, because a later attempt replaces the source in
    // _initializeTcs.
    Task<bool> initialization = _initializeTcs->Task();
    // A token that can never be cancelled needs no race, so the initialisation is awaited
    // directly.
    if (!token.CanBeCanceled())
        co_return co_await initialization;
    // A cancelled wait gives false; the initialisation itself goes on.
    TaskCompletionSource<bool> cancelled;
    Engine::World::CancellationTokenRegistration registration =
        token.Register([cancelled] { cancelled.TrySetResult(true); });
    Task<> winner = co_await Engine::World::WhenAny(Task<>(initialization), Task<>(cancelled.Task()));
    registration.Dispose();
    // The result is read only if the initialisation won the race, when it is known to be there.
    if (winner == Task<>(initialization))
        co_return initialization.Result();
    co_return false;
}

// The controller is stored before the waiting task is completed, so a caller that resumes with
// true already finds the service available.
void VantorIapService::OnInitialized(std::shared_ptr<Engine::Iap::StoreController> store)
{
    int count = 0;
    {
        std::lock_guard lock(_lock);
        _controller = std::move(store);
        count = _controller ? _controller->Products().Count() : 0;
    }
    _initializing = false;
    if (_initializeTcs)
        _initializeTcs->TrySetResult(true);
    Log::Info(Format("{0} Initialized products={1} available={2}.", kTag, count, count > 0));
}

// Waiting callers get false, not an exception, and with _initializing cleared a later
// InitializeAsync can try again.
void VantorIapService::OnInitializeFailed(Engine::Iap::InitializationFailureReason reason, const std::string& message)
{
    _initializing = false;
    if (_initializeTcs)
        _initializeTcs->TrySetResult(false);
    Log::Warning(Format("{0} Initialize failed reason={1} message='{2}'.", kTag,
                        Engine::Iap::InitializationFailureReasonName(reason), message));
}

bool VantorIapService::TryGetProductInfo(const std::string& productId, IapProductInfo& info) const
{
    // Cleared first, so no early return leaves data from a previous query in it.
    info = IapProductInfo();
    std::shared_ptr<Engine::Iap::StoreController> controller;
    {
        std::lock_guard lock(_lock);
        controller = _controller;
    }
    // The controller was copied under the lock, which keeps it alive here while the store is
    // queried without holding the lock.
    if (!controller || Engine::Core::Strings::IsNullOrWhiteSpace(productId))
        return false;
    const auto product = controller->Products().WithId(Engine::Core::Strings::Trim(productId));
    if (!product)
        return false;
    const auto& metadata = product->Metadata();
    // A product without metadata still counts as found: it has its id and availability, but empty
    // texts and a default price.
    info = metadata ? IapProductInfo(product->Definition().Id, metadata->LocalizedPriceString, metadata->LocalizedPrice,
                                     metadata->IsoCurrencyCode, metadata->LocalizedTitle,
                                     metadata->LocalizedDescription, product->AvailableToPurchase())
                    : IapProductInfo(product->Definition().Id, "", Engine::Core::Decimal(), "", "", "",
                                     product->AvailableToPurchase());
    return true;
}

// Lookup and removal happen under one lock, so two callbacks for the same id can't both get the
// entry; the later one gets null.
std::shared_ptr<VantorIapService::Waiting> VantorIapService::TakeWaiting(const std::string& productId)
{
    std::lock_guard lock(_lock);
    auto found = _purchaseTasks.find(productId);
    if (found == _purchaseTasks.end())
        return nullptr;
    std::shared_ptr<Waiting> waiting = std::move(found->second);
    _purchaseTasks.erase(found);
    return waiting;
}

// Refusals come back as completed Failed results. Otherwise the task stays open until the store
// calls OnPurchaseDelivered or OnPurchaseFailed, the start throws, or the token is cancelled.
Task<IapPurchaseResult> VantorIapService::PurchaseAsync(const std::string& productIdText, CancellationToken token)
{
    std::shared_ptr<Engine::Iap::StoreController> controller;
    {
        std::lock_guard lock(_lock);
        controller = _controller;
    }
    if (!controller || Engine::Core::Strings::IsNullOrWhiteSpace(productIdText))
        return Task<IapPurchaseResult>::FromResult(IapPurchaseResult::Failure(productIdText, "IAP not initialized."));
    const std::string productId = Engine::Core::Strings::Trim(productIdText);
    const auto product = controller->Products().WithId(productId);
    if (!product)
        return Task<IapPurchaseResult>::FromResult(IapPurchaseResult::Failure(productId, "Product not found."));
    if (!product->AvailableToPurchase())
        return Task<IapPurchaseResult>::FromResult(IapPurchaseResult::Failure(productId, "Product not available."));

    auto waiting = std::make_shared<Waiting>();
    {
        std::lock_guard lock(_lock);
        // Only one purchase per id can wait, as the store's callbacks are matched to callers by
        // product id alone. Check and insert share one lock, so two simultaneous calls can't both
        // pass.
        if (_purchaseTasks.count(productId) != 0)
            return Task<IapPurchaseResult>::FromResult(
                IapPurchaseResult::Failure(productId, "Purchase already in progress."));
        _purchaseTasks[productId] = waiting;
    }
    // Taken before the store is called, because the entry may be gone from the map by the time
    // that call returns.
    Task<IapPurchaseResult> result = waiting->source.Task();
    if (token.CanBeCanceled())
    {
        // Weak pointers keep the token's callback from prolonging the life of the service or of a
        // finished purchase.
        std::weak_ptr<VantorIapService> weakSelf = weak_from_this();
        std::weak_ptr<Waiting> weakWaiting = waiting;
        waiting->registration = token.Register(
            [weakSelf, weakWaiting, productId]
            {
                auto self = weakSelf.lock();
                auto entry = weakWaiting.lock();
                if (!self || !entry)
                    return;
                bool removed = false;
                {
                    std::lock_guard lock(self->_lock);
                    auto found = self->_purchaseTasks.find(productId);
                    // Comparing the entry as well as the id protects a newer purchase of the same
                    // product: a late cancellation of the first finds another entry and leaves it
                    // alone.
                    if (found != self->_purchaseTasks.end() && found->second == entry)
                    {
                        self->_purchaseTasks.erase(found);
                        removed = true;
                    }
                }
                if (removed)
                    entry->source.TrySetCanceled();
            });
    }
    try
    {
        controller->InitiatePurchase(product);
    }
    catch (const std::exception& error)
    {
        // Null if a callback or the cancellation already took the entry; that outcome then stands.
        if (auto entry = TakeWaiting(productId))
        {
            entry->registration.Dispose();
            entry->source.TrySetResult(
                IapPurchaseResult::Failure(productId, std::string("InitiatePurchase failed: ") + error.what()));
        }
    }
    return result;
}

Engine::Iap::PurchaseProcessingResult
VantorIapService::OnPurchaseDelivered(std::shared_ptr<Engine::Iap::Product> product)
{
    const std::string productId = DeliveredId(product);
    if (productId.empty())
        return Engine::Iap::PurchaseProcessingResult::Pending;
    {
        std::lock_guard lock(_lock);
        // Recorded before the caller is woken, so that it can call ConfirmPendingPurchase straight
        // away. A repeated delivery of the same id replaces the product held.
        _pendingPurchases[productId] = product;
    }
    if (auto waiting = TakeWaiting(productId))
    {
        waiting->registration.Dispose();
        waiting->source.TrySetResult(Delivered(productId, *product));
    }
    return Engine::Iap::PurchaseProcessingResult::Pending;
}

void VantorIapService::OnPurchaseFailed(std::shared_ptr<Engine::Iap::Product> product,
                                        Engine::Iap::PurchaseFailureReason reason)
{
    const std::string productId = DeliveredId(product);
    if (Engine::Core::Strings::IsNullOrWhiteSpace(productId))
        return;
    // With no caller waiting, for example after a cancellation, the failure is dropped.
    auto waiting = TakeWaiting(productId);
    if (!waiting)
        return;
    // Reasons other than the two below stay Failed; the reason's name is passed on as the failure
    // text in each case.
    IapPurchaseStatus status = IapPurchaseStatus::Failed;
    if (reason == Engine::Iap::PurchaseFailureReason::UserCancelled)
        status = IapPurchaseStatus::Canceled;
    else if (reason == Engine::Iap::PurchaseFailureReason::ExistingPurchasePending)
        status = IapPurchaseStatus::Deferred;
    waiting->registration.Dispose();
    waiting->source.TrySetResult(
        IapPurchaseResult(status, productId, "", "", Engine::Iap::PurchaseFailureReasonName(reason), false));
}

bool VantorIapService::ConfirmPendingPurchase(const std::string& productIdText)
{
    std::shared_ptr<Engine::Iap::StoreController> controller;
    std::shared_ptr<Engine::Iap::Product> product;
    {
        std::lock_guard lock(_lock);
        controller = _controller;
        if (!controller || Engine::Core::Strings::IsNullOrWhiteSpace(productIdText))
            return false;
        auto found = _pendingPurchases.find(Engine::Core::Strings::Trim(productIdText));
        if (found == _pendingPurchases.end())
            return false;
        product = std::move(found->second);
        // Removed before the store is told, so a second confirmation of the same delivery finds
        // nothing and gives false.
        _pendingPurchases.erase(found);
    }
    controller->ConfirmPendingPurchase(product);
    return true;
}

// A snapshot in order of product id; reading it removes nothing, so the same purchases come back
// until they are confirmed.
std::vector<IapPurchaseResult> VantorIapService::PendingPurchases() const
{
    std::lock_guard lock(_lock);
    std::vector<IapPurchaseResult> pending;
    for (const auto& [productId, product] : _pendingPurchases)
        if (product)
            pending.push_back(Delivered(productId, *product));
    return pending;
}

} // namespace DIVovoziDozo::Services::Iap
