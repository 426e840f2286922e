#pragma once

#include "game/shared/StorePurchaseUpdate.h"
#include "platform/core/Event.h"

namespace QLX::Playground::UI::Store
{

// The one game-wide notice that coins or boosters changed outside a level. Listeners subscribe when enabled
// (the store popup when shown) and unsubscribe when disabled: the list lives as long as the process.
// Main thread only.
class StorePurchaseEvents
{
  public:
    StorePurchaseEvents() = delete;

    using PurchasedEvent = Engine::Core::Event<StorePurchaseUpdate>;

    // Each listener is called with its own copy of the record, in subscription order; a raise keeps calling the
    // list it started with.
    static PurchasedEvent& Purchased();

    // A listener's exception ends the raise (later listeners are skipped) and reaches the caller.
    static void Raise(const StorePurchaseUpdate& update);
};

} // namespace QLX::Playground::UI::Store
