/*
 * Finds the parts of one daily-reward cell and switches them on request, without deciding anything
 * about the day itself. References set beforehand are kept, and the empty ones are looked up among
 * the children, on creation and again when the gate is asked for. The owner binds the claim
 * handler, takes the gate for the doubled claim and then pushes the claimed, missed and claimable
 * states in; a part that was not found is skipped.
 */
#include "game/store/DailyItemView.h"

#include "game/ads/RewardedGateButton.h"
#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"

#include <string_view>

namespace QLX::Playground::UI::Daily
{
namespace
{

// Depth-first search by exact name, root excluded. A match deep inside the first child is found
// before a match in the second child itself, so names should be unique within a cell.
Engine::World::SceneObject* FindDescendant(const Engine::World::Transform& root, std::string_view name)
{
    for (int i = 0; i < root.ChildCount(); ++i)
    {
        Engine::World::Transform& child = root.GetChild(i);
        if (child.Object().Name() == name)
            return &child.Object();
        if (auto* found = FindDescendant(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

void DailyItemView::OnCreate()
{
    ResolveReferences();
}

void DailyItemView::ResolveReferences()
{
    if (!doneMarker)
        doneMarker = FindDescendant(Transform(), "Done");
    if (!notDoneMarker)
        notDoneMarker = FindDescendant(Transform(), "NotDone");
    if (!radialRays)
        radialRays = FindDescendant(Transform(), "RadialRays");
    // Needs the claim button first: without it the search could not tell the two apart and might
    // take the claim button as the doubled one.
    if (!x2Button && claimButton)
    {
        for (auto* button : Object().GetAllInChildren<Engine::UI::Button>(Engine::World::Inactive::Include, false))
            if (button != claimButton.Get())
            {
                x2Button = button;
                break;
            }
    }
}

void DailyItemView::BindClaim(std::function<void()> onClaim)
{
    auto* button = claimButton.Get();
    if (button == nullptr)
        return;
    // Clearing first keeps a second binding from firing two claims on one click. An empty handler
    // is not added, since calling an empty std::function throws.
    button->OnClick().RemoveAllListeners();
    if (onClaim)
        button->OnClick().AddListener(std::move(onClaim));
}

QLX::Playground::RewardedGateButton* DailyItemView::EnsureX2RewardedGate()
{
    // Repeated here so the result does not depend on OnCreate having run before the caller asks.
    ResolveReferences();
    auto* button = x2Button.Get();
    if (button == nullptr)
        return nullptr;
    auto* gate = button->GetComponent<QLX::Playground::RewardedGateButton>();
    if (gate != nullptr)
        gate->ResolveRewardedButton();
    return gate;
}

void DailyItemView::SetResolutionState(bool claimed, bool missed)
{
    if (auto* done = doneMarker.Get())
        done->SetActive(claimed);
    // Claimed wins over missed: with both true, the done marker shows and the other stays hidden.
    if (auto* notDone = notDoneMarker.Get())
        notDone->SetActive(missed && !claimed);
}

void DailyItemView::SetInteractable(bool on)
{
    if (auto* claim = claimButton.Get())
        claim->SetInteractable(on);
    if (auto* x2 = x2Button.Get())
        x2->SetInteractable(on);
}

void DailyItemView::SetClaimableHighlight(bool on)
{
    if (auto* rays = radialRays.Get())
        rays->SetActive(on);
}

const Engine::Core::FieldList& DailyItemView::Fields()
{
    using V = DailyItemView;
    // Built on the first call and shared by reference from then on.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<V>()
                                                    .Add("dayIndex", &V::dayIndex)
                                                    .Add("claimButton", &V::claimButton)
                                                    .Add("x2Button", &V::x2Button)
                                                    .Add("doneMarker", &V::doneMarker)
                                                    .Add("notDoneMarker", &V::notDoneMarker)
                                                    .Add("radialRays", &V::radialRays);
    return list;
}

} // namespace QLX::Playground::UI::Daily
