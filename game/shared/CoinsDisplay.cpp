/*
 * Keeps a coin label in step with the player's wallet. Enabling subscribes to purchases and starts
 * a refresh from PlayerStateCache; disabling ends the subscription. Both paths end in SetValue,
 * which finds the label when needed.
 */
#include "game/shared/CoinsDisplay.h"

#include "game/shared/StorePurchaseEvents.h"
#include "game/state/PlayerStateCache.h"
#include "platform/core/Fields.h"
#include "platform/core/Format.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/RichTextLabel.h"

#include <algorithm>

namespace QLX::Playground
{

CoinsDisplay::CoinsDisplay() = default;
CoinsDisplay::~CoinsDisplay() = default;

const Engine::Core::FieldList& CoinsDisplay::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<CoinsDisplay>().Add("coinsLabel", &CoinsDisplay::coinsLabel);
    return list;
}

Engine::UI::RichTextLabel* CoinsDisplay::ResolveLabel()
{
    // Falls back to a label on the same object and remembers it.
    if (coinsLabel.Get() == nullptr)
        coinsLabel = Object().GetComponent<Engine::UI::RichTextLabel>();
    return coinsLabel.Get();
}

void CoinsDisplay::SetValue(int32_t coins)
{
    if (Engine::UI::RichTextLabel* label = ResolveLabel())
        label->SetText(Engine::Core::Format("{0}", std::max(0, coins)));
}

void CoinsDisplay::OnEnable()
{
    // Dropping the old subscription first keeps a repeated enable from handling each purchase
    // twice.
    UI::Store::StorePurchaseEvents::Purchased().Remove(_purchaseSubscription);
    // The handler holds a Ref, so it does nothing once the component is gone.
    _purchaseSubscription = UI::Store::StorePurchaseEvents::Purchased().Add(
        [self = Engine::World::Ref<CoinsDisplay>(this)](const UI::Store::StorePurchaseUpdate& update)
        {
            if (CoinsDisplay* display = self.Get())
                display->HandlePurchase(update);
        });
    _refresh = RefreshAsync();
}

void CoinsDisplay::OnDisable()
{
    UI::Store::StorePurchaseEvents::Purchased().Remove(_purchaseSubscription);
    _purchaseSubscription = {};
}

Engine::World::Task<> CoinsDisplay::RefreshAsync()
{
    if (ResolveLabel() == nullptr)
        co_return;
    CloudWallet wallet;
    // A cached wallet is shown without waiting for a refresh.
    if (!PlayerStateCache::TryGetWallet(wallet))
        co_await PlayerStateCache::RefreshAsync({}, false, {}, false);
    SetValue(PlayerStateCache::GetCoins());
}

void CoinsDisplay::HandlePurchase(const UI::Store::StorePurchaseUpdate& update)
{
    // A total of 0 or more is shown directly; a negative one with a nonzero change reads the cache
    // instead.
    if (update.Coins() >= 0)
        SetValue(update.Coins());
    else if (update.CoinsDelta() != 0)
        SetValue(PlayerStateCache::GetCoins());
}

} // namespace QLX::Playground
