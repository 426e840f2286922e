/*
 * Turns a tap on the door into a request to leave the room. Taps arrive by three routes, a press
 * raycast polled in OnUpdate, the collider click and the UI pointer click, and they meet in Enter,
 * which applies the popup, ad and lock checks before handing the target scene to the
 * RoomVariantSwitcher. The lock lives both in _isUnlocked and in the collider's enabled state, and
 * SetUnlocked changes the two together. Enabling the door also asks the switcher for a refresh.
 */
#include "game/rooms/RoomExitDoor.h"

#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopupManager.h"
#include "game/ads/AdsVantorInputBlocker.h"
#include "game/rooms/RoomHooks.h"
#include "game/rooms/RoomVariantSwitcher.h"

#include "platform/core/Fields.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/input/Mouse.h"
#include "platform/input/Touchscreen.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiEventSystem.h"

#include <optional>

namespace QLX::Playground
{

using Engine::World::Inactive;

RoomExitDoor::RoomExitDoor() = default;
RoomExitDoor::~RoomExitDoor() = default;

const Engine::Core::FieldList& RoomExitDoor::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<RoomExitDoor>()
                                                    .Add("targetSceneName", &RoomExitDoor::targetSceneName)
                                                    .Add("hudRootToPreserve", &RoomExitDoor::hudRootToPreserve)
                                                    .Add("variantSwitcher", &RoomExitDoor::variantSwitcher)
                                                    .Add("doorCollider", &RoomExitDoor::doorCollider)
                                                    .Add("overlayDelaySeconds", &RoomExitDoor::overlayDelaySeconds)
                                                    .Add("useInputRaycast", &RoomExitDoor::useInputRaycast)
                                                    .Add("raycastCamera", &RoomExitDoor::raycastCamera)
                                                    .Add("raycastMaxDistance", &RoomExitDoor::raycastMaxDistance);
    return list;
}

void RoomExitDoor::OnCreate()
{
    // References assigned beforehand are kept; the searches only fill gaps, and the one for the
    // switcher includes inactive objects.
    if (!doorCollider)
        doorCollider = GetComponent<Engine::Physics::Collider>();
    if (!variantSwitcher)
        variantSwitcher = Engine::World::FindFirst<RoomVariantSwitcher>(Inactive::Include);
}

void RoomExitDoor::OnEnable()
{
    RequestRefresh();
}

void RoomExitDoor::SetUnlocked(bool unlocked)
{
    _isUnlocked = unlocked;
    // A disabled collider is not hit by the raycast, but _isUnlocked is still needed because
    // OnPointerClick calls Enter directly.
    if (auto* collider = doorCollider.Get())
        collider->SetEnabled(unlocked);
}

void RoomExitDoor::RequestRefresh()
{
    if (auto* switcher = variantSwitcher.Get())
        switcher->Refresh();
}

bool RoomExitDoor::IsInputBlocked()
{
    // Without an active UI root or popup manager no popup counts as open, and the ad checks alone
    // decide.
    auto* root = DIVovoziDozo::UI::UICoreRoot::Active();
    auto* popups = root != nullptr ? root->PopupManager() : nullptr;
    if (popups != nullptr && popups->HasOpenPopup())
        return true;
    return AdsVantorInputBlocker::IsBlocked() || RoomHooks::IsAdInputBlocked();
}

bool RoomExitDoor::IsPointerOverUi()
{
    auto* events = Engine::UI::UiEventSystem::Current();
    return events != nullptr && events->IsPointerOverUi();
}

void RoomExitDoor::OnColliderClick()
{
    if (!IsPointerOverUi())
        Enter();
}

void RoomExitDoor::OnUpdate()
{
    if (!useInputRaycast || IsInputBlocked())
        return;
    // Mouse and touch are alternatives: the touchscreen is asked only if the mouse had no press
    // this frame, so one frame yields at most one position.
    std::optional<Engine::Math::Vector2> press;
    if (auto* mouse = Engine::Input::Mouse::Current(); mouse != nullptr && mouse->LeftButton().WasPressedThisFrame())
        press = mouse->Position().ReadValue();
    else if (auto* touch = Engine::Input::Touchscreen::Current();
             touch != nullptr && touch->PrimaryTouch().Press().WasPressedThisFrame())
        press = touch->PrimaryTouch().Position().ReadValue();
    if (!press)
        return;
    // A tap on a HUD button that lies over the door belongs to the button.
    if (IsPointerOverUi())
        return;
    Engine::Render::Camera* camera = raycastCamera.Get();
    if (camera == nullptr)
        camera = Engine::Render::Camera::Main();
    if (camera == nullptr)
        return;
    auto hit = Engine::Physics::Physics::Raycast(camera->ScreenRay(*press), raycastMaxDistance, raycastMask,
                                                 Engine::Physics::QueryTriggerInteraction::Collide);
    if (!hit || !hit->collider)
        return;
    Engine::Physics::Collider* collider = hit->collider.Get();
    // With an assigned collider only that one counts; without it, a collider on the door's own
    // object does, but not one on a child object.
    const bool isDoor = doorCollider ? collider == doorCollider.Get() : &collider->Object() == &Object();
    if (isDoor)
        Enter();
}

void RoomExitDoor::Enter()
{
    // Repeated here because the click handlers arrive without the checks made in OnUpdate.
    if (IsInputBlocked() || !_isUnlocked)
        return;
    RoomVariantSwitcher* switcher = variantSwitcher.Get();
    // Searches again in case the switcher appeared after OnCreate; the result serves this call
    // only.
    if (switcher == nullptr)
        switcher = Engine::World::FindFirst<RoomVariantSwitcher>(Inactive::Include);
    if (switcher != nullptr)
        switcher->RequestAdvance(targetSceneName, hudRootToPreserve.Get(), overlayDelaySeconds);
}

} // namespace QLX::Playground
