#pragma once

#include "platform/iap/ProductCollection.h"

#include <memory>
#include <string>

namespace Engine::Iap
{

// The store handed to the listener by a successful initialisation. Purchases answer through the listener.
class StoreController
{
  public:
    explicit StoreController(ProductCollection products) : _products(std::move(products)) {}

    const ProductCollection& Products() const { return _products; }
    // Unknown, unavailable or (after a newer initialisation) stale: OnPurchaseFailed(ProductUnavailable); a
    // product with a pending or running purchase: ExistingPurchasePending. A scripted outcome may throw here.
    void InitiatePurchase(const std::shared_ptr<Product>& product);
    void InitiatePurchase(const std::string& productId);
    // Ends the product's pending purchase; nothing when none is pending.
    void ConfirmPendingPurchase(const std::shared_ptr<Product>& product);

  private:
    ProductCollection _products;
};

} // namespace Engine::Iap
