#pragma once

#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"

#include <cstdint>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::UI
{
class RichTextLabel;
}

namespace QLX::Playground
{

namespace UI::Store
{
class StorePurchaseUpdate;
}

// The player's coins in a label outside the home screen (the gameplay HUD, the end screen): filled from the
// player-state cache when enabled, following purchases, and set directly by whoever pays coins out.
class CoinsDisplay : public Engine::World::Component
{
  public:
    CoinsDisplay();
    ~CoinsDisplay() override;

    static const Engine::Core::FieldList& Fields();

    Engine::World::Ref<Engine::UI::RichTextLabel> coinsLabel;

    // Shows max(0, coins); nothing without a label.
    void SetValue(int32_t coins);
    Engine::World::Task<> RefreshAsync();
    void HandlePurchase(const UI::Store::StorePurchaseUpdate& update);

    // The last refresh started by an enable.
    const Engine::World::Task<>& LastRefresh() const { return _refresh; }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    Engine::UI::RichTextLabel* ResolveLabel();

    Engine::Core::Subscription _purchaseSubscription;
    Engine::World::Task<> _refresh;
};

} // namespace QLX::Playground
