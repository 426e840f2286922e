#pragma once

#include "platform/engine/Component.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/PointerRaycaster.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Engine::UI
{

class UiEventSystem;

// The pointer and keyboard processing both pointer modules share; subclasses only read their input. Per pointer:
// hover enter/exit (mouse hover, touch press), down, up, click (the handler found at the press is under the
// release and no drag took the press over), begin-drag/drag/end-drag past the drag threshold, drop and scroll.
// Keys: submit, cancel and moves to the selected object. Each event bubbles to the first object with a handler.
class PointerModule : public World::Component
{
  public:
    // One frame of input for one pointer.
    struct PointerInput
    {
        int id = PointerEventData::kMouseLeftId;
        bool touch = false;
        PointerButton button = PointerButton::Left;
        Math::Vector2 position;
        bool pressed = false;
        bool released = false;
        Math::Vector2 scroll;
        // Mouse buttons other than the left one share the left pointer's hover and do not drag.
        bool hoverAndDrag = true;
    };
    struct KeyInput
    {
        bool submit = false;
        bool cancel = false;
        MoveDirection move = MoveDirection::None;
    };

    // Reads this frame's input and dispatches it.
    void Process(UiEventSystem& eventSystem);
    // The state of a pointer this module tracks, or null.
    const PointerEventData* Pointer(int id, bool touch) const;
    // Exits every hovered object and forgets all pointers (module or event system going away).
    void ReleaseAll();
    // Text input in focus takes the keys: no submit, cancel or move meanwhile.
    static void SetKeysCaptured(bool captured);

  protected:
    virtual void ReadInput(std::vector<PointerInput>& pointers, KeyInput& keys) = 0;
    void OnDisable() override;
    // Touches from the touchscreen device: fingers that appeared or went away since the last frame.
    void ReadTouches(std::vector<PointerInput>& pointers);

  private:
    using Key = std::pair<bool, int>;
    PointerEventData& DataFor(UiEventSystem& eventSystem, const PointerInput& input);
    void ProcessPointer(UiEventSystem& eventSystem, PointerEventData& data, const PointerInput& input,
                        const RaycastContext& context);
    void ProcessPress(UiEventSystem& eventSystem, PointerEventData& data, const PointerInput& input);
    void ProcessRelease(PointerEventData& data, const PointerInput& input);
    void ProcessDrag(UiEventSystem& eventSystem, PointerEventData& data);
    void ProcessKeys(UiEventSystem& eventSystem, const KeyInput& keys);
    static void HandleEnterExit(PointerEventData& data, World::SceneObject* target);

    void ForgetPointers();

    std::map<Key, std::unique_ptr<PointerEventData>> _pointers;
    std::map<long long, Math::Vector2> _fingers;
    // A handler may switch input off while this module dispatches (a click that opens a full-screen ad): the pointer
    // being dispatched must outlive the handler, so forgetting waits until the dispatch is over.
    bool _processing = false;
    bool _forgetAfterProcessing = false;
};

} // namespace Engine::UI
