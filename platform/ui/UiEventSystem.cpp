/*
 * Keeps the ordered list of event systems, the selection, and the raycast queries that input
 * modules and callers use. Each step, RunEventSystems takes the front system, whose Process hands
 * over to its first enabled pointer module. Raycasts gather hits from the active raycasters into
 * one list sorted topmost first, and IsPointerOverUi reduces that to a yes or no. Selection
 * changes go through SetSelected, which notifies the old and then the new object.
 */
#include "platform/ui/UiEventSystem.h"

#include "platform/core/Fields.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/input/Mouse.h"
#include "platform/input/Touchscreen.h"
#include "platform/ui/EventDispatch.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/PointerModule.h"
#include "platform/ui/PointerRaycaster.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/detail/UiTypes.h"

#include <algorithm>

namespace Engine::UI
{

namespace
{
// Each call first drops references whose system is gone, so callers can use the front entry
// without a null check. The vector is allocated once and not freed, so it stays usable while other
// statics are destroyed at exit.
std::vector<World::Ref<UiEventSystem>>& List()
{
    static auto* list = new std::vector<World::Ref<UiEventSystem>>();
    std::erase_if(*list, [](const World::Ref<UiEventSystem>& r) { return !r; });
    return *list;
}
} // namespace

UiEventSystem* UiEventSystem::Current()
{
    auto& list = List();
    return list.empty() ? nullptr : list.front().Get();
}

void UiEventSystem::SetCurrent(UiEventSystem* eventSystem)
{
    if (eventSystem == nullptr)
        return;
    auto& list = List();
    // Erasing before inserting keeps one entry per system: with A, B, C listed, making C current
    // gives C, A, B.
    std::erase_if(list, [eventSystem](const World::Ref<UiEventSystem>& r) { return r.Get() == eventSystem; });
    list.insert(list.begin(), World::Ref<UiEventSystem>(eventSystem));
}

std::vector<UiEventSystem*> UiEventSystem::All()
{
    std::vector<UiEventSystem*> all;
    for (const auto& r : List())
        all.push_back(r.Get());
    return all;
}

void UiEventSystem::OnEnable()
{
    auto& list = List();
    // SetCurrent may already have listed this system, so the check avoids a duplicate. New entries
    // go to the back, which leaves the present Current in place.
    if (std::none_of(list.begin(), list.end(), [this](const World::Ref<UiEventSystem>& r) { return r.Get() == this; }))
        list.emplace_back(this);
}

void UiEventSystem::OnDisable()
{
    // The module's ReleaseAll runs before this system leaves the list.
    if (PointerModule* module = ActiveModule())
        module->ReleaseAll();
    std::erase_if(List(), [this](const World::Ref<UiEventSystem>& r) { return r.Get() == this; });
}

void UiEventSystem::OnStart()
{
    // A selection made before start wins over the authored first one.
    if (_selected.Get() == nullptr && _firstSelected.Get() != nullptr)
        SetSelected(_firstSelected.Get());
}

void UiEventSystem::SetSelected(World::SceneObject* object)
{
    // The flag makes calls from inside the deselect and select handlers do nothing, so a handler
    // cannot redirect the change in progress.
    if (_selecting || object == _selected.Get())
        return;
    _selecting = true;
    UiEventData data(this);
    // Deselect runs while CurrentSelected still returns the old object; select runs after it has
    // switched. Both get the same data object, so a Use mark set in the first is still there in
    // the second. A destroyed old selection reads as null and gets no call.
    if (World::SceneObject* old = _selected.Get())
        EventDispatch::Execute<IDeselectHandler>(old, data, &IDeselectHandler::OnDeselect);
    _selected = object;
    if (object != nullptr)
        EventDispatch::Execute<ISelectHandler>(object, data, &ISelectHandler::OnSelect);
    _selecting = false;
}

PointerModule* UiEventSystem::ActiveModule() const
{
    for (PointerModule* module : GetComponents<PointerModule>())
        if (module->Enabled())
            return module;
    return nullptr;
}

void UiEventSystem::Process()
{
    // SetCurrent does not look at the enabled state, so the front system can be an inactive one;
    // it then dispatches nothing.
    if (!IsActiveAndEnabled())
        return;
    if (PointerModule* module = ActiveModule())
        module->Process(*this);
}

void UiEventSystem::RaycastAll(const Math::Vector2& screen, const RaycastContext& context,
                               std::vector<RaycastResult>& out, bool uiOnly) const
{
    // Raycasters append to the list, so it is emptied once here, and results from an earlier call
    // are lost.
    out.clear();
    for (PointerRaycaster* raycaster : World::FindAll<PointerRaycaster>())
    {
        if (!raycaster->IsActiveAndEnabled() || (uiOnly && !raycaster->IsUi()))
            continue;
        raycaster->Raycast(screen, context, out);
    }
    // UI hits precede collider hits whatever their distance. Draw orders 3 and 7 plus a collider
    // at distance 1.5 come out as 7, 3, collider. Ties keep the order in which the raycasters
    // added them.
    std::stable_sort(out.begin(), out.end(),
                     [](const RaycastResult& a, const RaycastResult& b)
                     {
                         if (a.isUi != b.isUi)
                             return a.isUi;
                         if (a.isUi)
                             return a.drawOrder > b.drawOrder;
                         return a.distance < b.distance;
                     });
}

std::vector<RaycastResult> UiEventSystem::RaycastAll(const Math::Vector2& screen, bool uiOnly) const
{
    const std::vector<UiDrawItem> items = UiSystem::CollectDrawItems();
    // The context points at the local item list, so it is valid only during this call. Draw items
    // are collected anew each time; callers that already hold them can use the other overload.
    RaycastContext context{&items};
    std::vector<RaycastResult> out;
    RaycastAll(screen, context, out, uiOnly);
    return out;
}

bool UiEventSystem::IsPointerOverUi(int pointerId) const
{
    Math::Vector2 position;
    bool known = false;
    Input::Touchscreen* touchscreen = Input::Touchscreen::Current();
    Input::Mouse* mouse = Input::Mouse::Current();
    if (pointerId == kPrimaryPointer)
    {
        // The frame in which the touch lifts still counts, so a release is tested at the finger's
        // position and not at the mouse's.
        if (touchscreen != nullptr &&
            (touchscreen->PrimaryTouch().IsInProgress() || touchscreen->PrimaryTouch().Press().WasReleasedThisFrame()))
        {
            position = touchscreen->PrimaryTouch().Position().ReadValue();
            known = true;
        }
        else if (mouse != nullptr)
        {
            position = mouse->Position().ReadValue();
            known = true;
        }
    }
    else if (pointerId < 0)
    {
        if (mouse != nullptr)
        {
            position = mouse->Position().ReadValue();
            known = true;
        }
    }
    else if (touchscreen != nullptr)
    {
        for (const auto& finger : touchscreen->Fingers())
            if (static_cast<int>(finger.id) == pointerId)
            {
                position = {finger.x, finger.y};
                known = true;
            }
        // A finger no longer among the touchscreen's fingers may still be known to the module,
        // whose stored position is then used.
        if (!known)
            if (PointerModule* module = ActiveModule())
                if (const PointerEventData* data = module->Pointer(pointerId, true))
                {
                    position = data->position;
                    known = true;
                }
    }
    // Without a known position the answer is false and no raycast is made.
    if (!known)
        return false;
    return !RaycastAll(position, true).empty();
}

const Core::FieldList& UiEventSystem::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<UiEventSystem>()
            .Add("_firstSelected", &UiEventSystem::_firstSelected, Core::FieldFlags::Authored)
            .Add("_sendNavigationEvents", &UiEventSystem::_sendNavigationEvents, Core::FieldFlags::Authored)
            .Add("_dragThreshold", &UiEventSystem::_dragThreshold, Core::FieldFlags::Authored);
    return list;
}

namespace detail
{
void RunEventSystems()
{
    if (UiEventSystem* current = UiEventSystem::Current())
        current->Process();
}
} // namespace detail

} // namespace Engine::UI
