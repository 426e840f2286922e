#pragma once

#include "platform/iap/IStoreListener.h"
#include "platform/iap/ProductCatalogBuilder.h"

#include <memory>

namespace Engine::Iap
{

// Entry point of the in-app purchasing stand-in. Initialize answers through the listener on a later frame:
// OnInitialized with the store, then every purchase still pending from earlier runs through OnPurchaseDelivered;
// or OnInitializeFailed. The listener is held weakly.
class Purchasing
{
  public:
    static void Initialize(std::shared_ptr<IStoreListener> listener, const ProductCatalogBuilder& builder);
};

} // namespace Engine::Iap
