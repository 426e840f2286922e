#pragma once

namespace Engine::Iap
{

enum class ProductType
{
    Consumable,
    NonConsumable,
    Subscription
};

enum class InitializationFailureReason
{
    PurchasingUnavailable,
    NoProductsAvailable,
    AppNotKnown
};

enum class PurchaseFailureReason
{
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown
};

// The listener's answer to a delivered purchase: Pending keeps it at the store until ConfirmPendingPurchase.
enum class PurchaseProcessingResult
{
    Complete,
    Pending
};

// Member names, e.g. "UserCancelled".
const char* ProductTypeName(ProductType type);
const char* InitializationFailureReasonName(InitializationFailureReason reason);
const char* PurchaseFailureReasonName(PurchaseFailureReason reason);

} // namespace Engine::Iap
