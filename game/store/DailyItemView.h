#pragma once

#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <functional>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::UI
{
class Button;
}
namespace QLX::Playground
{
class RewardedGateButton;
}

namespace QLX::Playground::UI::Daily
{

// One day of the daily-reward row: the claim button, the doubled claim behind a rewarded ad, the claimed and missed
// markers and the rays around the day that can be claimed.
class DailyItemView : public Engine::World::Component
{
  public:
    // 1-based; never below 1.
    int DayIndex() const { return dayIndex < 1 ? 1 : dayIndex; }

    // Drops every listener of the claim button, then adds `onClaim` when given.
    void BindClaim(std::function<void()> onClaim);
    // The gate on the doubled-claim button, its rewarded button resolved; none without one.
    QLX::Playground::RewardedGateButton* EnsureX2RewardedGate();
    void SetResolutionState(bool claimed, bool missed);
    void SetInteractable(bool on);
    void SetClaimableHighlight(bool on);
    // Fills the references left unset from the children: "Done", "NotDone", "RadialRays", and the first other
    // button as the doubled claim.
    void ResolveReferences();

    static const Engine::Core::FieldList& Fields();

    int dayIndex = 1;
    Engine::World::Ref<Engine::UI::Button> claimButton;
    Engine::World::Ref<Engine::UI::Button> x2Button;
    Engine::World::Ref<Engine::World::SceneObject> doneMarker;
    Engine::World::Ref<Engine::World::SceneObject> notDoneMarker;
    Engine::World::Ref<Engine::World::SceneObject> radialRays;

  protected:
    void OnCreate() override;
};

} // namespace QLX::Playground::UI::Daily
