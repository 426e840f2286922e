#pragma once

#include <functional>

namespace Engine::Iap
{

class Product;

// Asks the player to confirm a purchase. The window installs one that shows a confirm dialog; without one the
// stand-in's scripted outcomes decide.
class IPurchasePresenter
{
  public:
    virtual ~IPurchasePresenter() = default;

    // Call done once, on the main thread: true buys, false cancels (UserCancelled).
    virtual void ConfirmPurchase(const Product& product, std::function<void(bool confirmed)> done) = 0;
};

} // namespace Engine::Iap
