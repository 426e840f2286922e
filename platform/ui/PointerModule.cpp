/*
 * Turns one frame of pointer and key input into handler calls on scene objects. Process reads the
 * input, updates the selected object, collects the draw items once, and takes the pointers one by
 * one through raycast, press, release, hover, drag and scroll before it turns to the keys. What a
 * pointer remembers between frames lives in its PointerEventData in the _pointers map, which the
 * steps read and change in turn, so their order matters. Handlers may call back into ReleaseAll,
 * and the _processing flag keeps the map intact until the dispatch ends.
 */
#include "platform/ui/PointerModule.h"

#include "platform/engine/Time.h"
#include "platform/input/Touchscreen.h"
#include "platform/ui/EventDispatch.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>

namespace Engine::UI
{

namespace
{
constexpr float kDoubleClickTime = 0.3f;
// Shared by all modules, because it is set through a static method. Only the key step checks it;
// pointers are processed either way.
bool g_keysCaptured = false;

World::SceneObject* ParentOf(World::SceneObject* object)
{
    World::Transform* parent = object->Transform().Parent();
    return parent != nullptr ? &parent->Object() : nullptr;
}

// Climbs from a until it meets an object that also holds b. For a button and its sibling this is
// their parent, for b inside a it is a itself, and for separate trees it is null.
World::SceneObject* CommonRoot(World::SceneObject* a, World::SceneObject* b)
{
    if (a == nullptr || b == nullptr)
        return nullptr;
    for (World::SceneObject* t = a; t != nullptr; t = ParentOf(t))
        if (b->Transform().IsSelfOrDescendantOf(t->Transform()))
            return t;
    return nullptr;
}
} // namespace

void PointerModule::SetKeysCaptured(bool captured)
{
    g_keysCaptured = captured;
}

const PointerEventData* PointerModule::Pointer(int id, bool touch) const
{
    auto found = _pointers.find({touch, id});
    return found != _pointers.end() ? found->second.get() : nullptr;
}

PointerEventData& PointerModule::DataFor(UiEventSystem& eventSystem, const PointerInput& input)
{
    // The touch flag is part of the key, so a finger and a mouse button with the same id keep
    // separate state.
    auto& slot = _pointers[{input.touch, input.id}];
    if (!slot)
    {
        slot = std::make_unique<PointerEventData>(&eventSystem);
        slot->pointerId = input.id;
        slot->isTouch = input.touch;
        // Starting at the input position makes the first delta zero instead of a jump from the
        // origin.
        slot->position = input.position;
    }
    return *slot;
}

void PointerModule::Process(UiEventSystem& eventSystem)
{
    std::vector<PointerInput> pointers;
    KeyInput keys;
    ReadInput(pointers, keys);

    if (World::SceneObject* selected = eventSystem.CurrentSelected())
    {
        UiEventData data(&eventSystem);
        EventDispatch::Execute<IUpdateSelectedHandler>(selected, data, &IUpdateSelectedHandler::OnUpdateSelected);
    }

    const std::vector<UiDrawItem> items = UiSystem::CollectDrawItems();
    RaycastContext context{&items};
    struct Dispatching
    {
        PointerModule& module;
        explicit Dispatching(PointerModule& m) : module(m) { module._processing = true; }
        ~Dispatching()
        {
            module._processing = false;
            if (module._forgetAfterProcessing)
                module.ForgetPointers();
        }
    };
    {
        // The guard's destructor also runs on the early return below, so a postponed
        // ForgetPointers happens at that moment, and the keys of that frame are skipped.
        Dispatching dispatching(*this);
        for (const PointerInput& input : pointers)
        {
            PointerEventData& data = DataFor(eventSystem, input);
            ProcessPointer(eventSystem, data, input, context);
            // Input was switched off by a handler: the rest of this frame's input goes nowhere.
            if (_forgetAfterProcessing)
                return;
            // Erased only after its release went out. If the id comes back, the finger starts from
            // fresh state, click count included.
            if (input.touch && input.released)
                _pointers.erase({true, input.id});
        }
    }
    if (!g_keysCaptured)
        ProcessKeys(eventSystem, keys);
}

void PointerModule::ProcessPointer(UiEventSystem& eventSystem, PointerEventData& data, const PointerInput& input,
                                   const RaycastContext& context)
{
    data.Reset();
    data.delta = input.position - data.position;
    data.position = input.position;
    data.button = input.button;
    data.scrollDelta = input.scroll;
    std::vector<RaycastResult> results;
    eventSystem.RaycastAll(input.position, context, results);
    data.pointerCurrentRaycast = results.empty() ? RaycastResult{} : results.front();

    // Press comes before release, so a pointer that does both in one frame still goes through both
    // steps.
    if (input.pressed)
        ProcessPress(eventSystem, data, input);
    if (input.released && data.isPressed)
    {
        ProcessRelease(data, input);
        return;
    }
    if (input.released && input.touch)
    {
        HandleEnterExit(data, nullptr);
        return;
    }
    if (!input.hoverAndDrag)
        return;
    World::SceneObject* current = data.pointerCurrentRaycast.object.Get();
    if (!input.touch || data.isPressed)
        HandleEnterExit(data, current);
    if (data.isPressed)
        ProcessDrag(eventSystem, data);
    if (data.IsScrolling())
    {
        World::SceneObject* handler = EventDispatch::HandlerFor<IScrollHandler>(current);
        EventDispatch::ExecuteHierarchy<IScrollHandler>(handler, data, &IScrollHandler::OnScroll);
    }
}

void PointerModule::ProcessPress(UiEventSystem& eventSystem, PointerEventData& data, const PointerInput& input)
{
    World::SceneObject* current = data.pointerCurrentRaycast.object.Get();
    data.eligibleForClick = true;
    // With a zero delta ProcessDrag returns at once, so a drag cannot begin in the frame of the
    // press.
    data.delta = {0.0f, 0.0f};
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    data.isPressed = true;

    // A press on something that cannot take the selection clears it.
    if (EventDispatch::HandlerFor<ISelectHandler>(current) != eventSystem.CurrentSelected())
        eventSystem.SetSelected(nullptr);
    // Enter handlers run before the down handler, which matters for a touch, as it does not hover
    // before its press.
    if (input.hoverAndDrag && data.pointerEnter.Get() != current)
        HandleEnterExit(data, current);

    World::SceneObject* pressed =
        EventDispatch::ExecuteHierarchy<IPointerDownHandler>(current, data, &IPointerDownHandler::OnPointerDown);
    // Without a down handler the click handler takes the press, so ProcessRelease can match it and
    // send the click.
    if (pressed == nullptr)
        pressed = EventDispatch::HandlerFor<IPointerClickHandler>(current);
    const float now = World::Time::UnscaledGameTime();
    // Presses on one object at 1.0, 1.2 and 1.4 count 1, 2 and 3, as clickTime moves along with
    // each press; one at 1.9 comes 0.5 later and starts again at 1.
    if (pressed != nullptr && pressed == data.lastPress.Get() && now - data.clickTime < kDoubleClickTime)
        ++data.clickCount;
    else
        data.clickCount = 1;
    data.clickTime = now;
    data.pointerPress = pressed;
    data.rawPointerPress = current;
    data.lastPress = pressed;
    data.pointerDrag = nullptr;
    if (input.hoverAndDrag)
    {
        World::SceneObject* drag = EventDispatch::HandlerFor<IDragHandler>(current);
        data.pointerDrag = drag;
        if (drag != nullptr)
            EventDispatch::Execute<IInitializePotentialDragHandler>(
                drag, data, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
    }
}

void PointerModule::ProcessRelease(PointerEventData& data, const PointerInput& input)
{
    World::SceneObject* current = data.pointerCurrentRaycast.object.Get();
    World::SceneObject* pressed = data.pointerPress.Get();
    EventDispatch::Execute<IPointerUpHandler>(pressed, data, &IPointerUpHandler::OnPointerUp);
    World::SceneObject* clickHandler = EventDispatch::HandlerFor<IPointerClickHandler>(current);
    // The click needs the release to resolve to the same handler as the press: moving from a
    // button's label to its icon still clicks, moving off the button does not. A drop is
    // considered only when there was no click.
    if (pressed != nullptr && pressed == clickHandler && data.eligibleForClick)
        EventDispatch::Execute<IPointerClickHandler>(pressed, data, &IPointerClickHandler::OnPointerClick);
    else if (data.pointerDrag.Get() != nullptr && data.dragging)
        EventDispatch::ExecuteHierarchy<IDropHandler>(current, data, &IDropHandler::OnDrop);
    // Cleared after up, click and drop, so those handlers still see the press; dragging stays set
    // until the end-drag call is out.
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
    data.isPressed = false;
    if (World::SceneObject* drag = data.pointerDrag.Get(); drag != nullptr && data.dragging)
        EventDispatch::Execute<IEndDragHandler>(drag, data, &IEndDragHandler::OnEndDrag);
    data.dragging = false;
    data.pointerDrag = nullptr;
    if (!input.hoverAndDrag)
        return;
    // A finger leaves everything it touched; the mouse hovers on.
    HandleEnterExit(data, input.touch ? nullptr : data.pointerCurrentRaycast.object.Get());
}

void PointerModule::ProcessDrag(UiEventSystem& eventSystem, PointerEventData& data)
{
    World::SceneObject* drag = data.pointerDrag.Get();
    if (drag == nullptr || !data.IsPointerMoving())
        return;
    if (!data.dragging)
    {
        const float threshold = eventSystem.DragThreshold();
        // Squared lengths avoid a root: with a threshold of 10, a move of (6, 8) gives 36 + 64 =
        // 100 and starts the drag, while (6, 7) gives 85 and does not.
        const bool far = (data.position - data.pressPosition).SqrMagnitude() >= threshold * threshold;
        if (!data.useDragThreshold || far)
        {
            EventDispatch::Execute<IBeginDragHandler>(drag, data, &IBeginDragHandler::OnBeginDrag);
            data.dragging = true;
        }
    }
    if (!data.dragging)
        return;
    // The drag takes the press over: the pressed object gets its up and no click.
    if (data.pointerPress.Get() != drag)
    {
        EventDispatch::Execute<IPointerUpHandler>(data.pointerPress.Get(), data, &IPointerUpHandler::OnPointerUp);
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
    }
    EventDispatch::Execute<IDragHandler>(drag, data, &IDragHandler::OnDrag);
}

void PointerModule::HandleEnterExit(PointerEventData& data, World::SceneObject* target)
{
    World::SceneObject* entered = data.pointerEnter.Get();
    // A null entered object can also mean that it was destroyed while hovered, so what is still in
    // the list gets its exit before the new chain is entered.
    if (target == nullptr || entered == nullptr)
    {
        // Works on a copy, because an exit handler can reach ReleaseAll, which clears this same
        // list through a nested call.
        const auto hovered = data.hovered;
        for (const auto& object : hovered)
            EventDispatch::Execute<IPointerExitHandler>(object.Get(), data, &IPointerExitHandler::OnPointerExit);
        data.hovered.clear();
        if (target == nullptr)
        {
            data.pointerEnter = nullptr;
            return;
        }
    }
    if (entered == target)
        return;
    // Moving between two buttons of one panel exits the first and enters the second; the panel, as
    // common root, gets neither call and stays hovered.
    World::SceneObject* common = CommonRoot(entered, target);
    for (World::SceneObject* t = entered; t != nullptr && t != common; t = ParentOf(t))
    {
        EventDispatch::Execute<IPointerExitHandler>(t, data, &IPointerExitHandler::OnPointerExit);
        std::erase_if(data.hovered, [t](const World::Ref<World::SceneObject>& h) { return h.Get() == t || !h; });
    }
    data.pointerEnter = target;
    for (World::SceneObject* t = target; t != nullptr && t != common; t = ParentOf(t))
    {
        EventDispatch::Execute<IPointerEnterHandler>(t, data, &IPointerEnterHandler::OnPointerEnter);
        data.hovered.emplace_back(t);
    }
}

void PointerModule::ProcessKeys(UiEventSystem& eventSystem, const KeyInput& keys)
{
    World::SceneObject* selected = eventSystem.CurrentSelected();
    if (keys.move != MoveDirection::None && eventSystem.SendNavigationEvents())
    {
        // With nothing selected, the first move only selects the starting object and is not passed
        // on as a move.
        if (selected == nullptr && eventSystem.FirstSelected() != nullptr)
        {
            eventSystem.SetSelected(eventSystem.FirstSelected());
        }
        else if (selected != nullptr)
        {
            UiEventData data(&eventSystem);
            data.moveDirection = keys.move;
            EventDispatch::ExecuteHierarchy<IMoveHandler>(selected, data, &IMoveHandler::OnMove);
        }
    }
    // Read again because the move may have changed the selection; a submit in the same frame goes
    // to the new object.
    selected = eventSystem.CurrentSelected();
    if (selected == nullptr || !eventSystem.SendNavigationEvents())
        return;
    if (keys.submit)
    {
        UiEventData data(&eventSystem);
        EventDispatch::ExecuteHierarchy<ISubmitHandler>(selected, data, &ISubmitHandler::OnSubmit);
    }
    if (keys.cancel)
    {
        UiEventData data(&eventSystem);
        EventDispatch::ExecuteHierarchy<ICancelHandler>(eventSystem.CurrentSelected(), data, &ICancelHandler::OnCancel);
    }
}

void PointerModule::ReadTouches(std::vector<PointerInput>& pointers)
{
    std::map<long long, Math::Vector2> now;
    if (Input::Touchscreen* touchscreen = Input::Touchscreen::Current())
        for (const auto& finger : touchscreen->Fingers())
            now[static_cast<long long>(finger.id)] = {finger.x, finger.y};
    for (const auto& [id, position] : now)
    {
        PointerInput input;
        input.id = static_cast<int>(id);
        input.touch = true;
        input.position = position;
        input.pressed = _fingers.find(id) == _fingers.end();
        pointers.push_back(input);
    }
    // Fingers known from the last frame but absent now are reported as released at their last
    // position. If there is no current touchscreen, that is all of them.
    for (const auto& [id, position] : _fingers)
    {
        if (now.find(id) != now.end())
            continue;
        PointerInput input;
        input.id = static_cast<int>(id);
        input.touch = true;
        input.position = position;
        input.released = true;
        pointers.push_back(input);
    }
    _fingers = std::move(now);
}

void PointerModule::ReleaseAll()
{
    for (auto& [key, data] : _pointers)
        HandleEnterExit(*data, nullptr);
    // Process still holds a reference into the map here, so clearing waits for its guard.
    if (_processing)
    {
        _forgetAfterProcessing = true;
        return;
    }
    ForgetPointers();
}

void PointerModule::ForgetPointers()
{
    _forgetAfterProcessing = false;
    _pointers.clear();
    _fingers.clear();
}

void PointerModule::OnDisable()
{
    ReleaseAll();
}

} // namespace Engine::UI
