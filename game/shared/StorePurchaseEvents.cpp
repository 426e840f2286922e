/*
 * Holds the shared purchase event in a function-local static, built on first use, and passes
 * raises to it.
 */
#include "game/shared/StorePurchaseEvents.h"

namespace QLX::Playground::UI::Store
{

StorePurchaseEvents::PurchasedEvent& StorePurchaseEvents::Purchased()
{
    static PurchasedEvent event;
    return event;
}

void StorePurchaseEvents::Raise(const StorePurchaseUpdate& update)
{
    Purchased().Raise(update);
}

} // namespace QLX::Playground::UI::Store
