#pragma once

#include "platform/iap/PurchasingEnums.h"

#include <memory>
#include <string>

namespace Engine::Iap
{

class Product;
class StoreController;

// The app's side of the store. Every call comes on the main thread, at the earliest on the frame after the
// request.
class IStoreListener
{
  public:
    virtual ~IStoreListener() = default;

    virtual void OnInitialized(std::shared_ptr<StoreController> store) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason, const std::string& message) = 0;
    // Pending keeps the purchase at the store (and delivers it again after the next initialisation) until
    // ConfirmPendingPurchase.
    virtual PurchaseProcessingResult OnPurchaseDelivered(std::shared_ptr<Product> product) = 0;
    virtual void OnPurchaseFailed(std::shared_ptr<Product> product, PurchaseFailureReason reason) = 0;
};

} // namespace Engine::Iap
