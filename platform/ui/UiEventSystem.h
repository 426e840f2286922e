#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/math/Vector2.h"
#include "platform/ui/RaycastResult.h"

#include <vector>

namespace Engine::UI
{

class PointerModule;
struct RaycastContext;

// Routes pointer and keyboard input to UI handlers. Enabled event systems form an ordered list; Current is its
// first entry and is the only one that dispatches, through the first enabled pointer module on its object.
// Disabling or destroying one removes it from the list.
class UiEventSystem : public World::Component
{
  public:
    // "Mouse or primary touch": the primary touch while one is down (or lifted this frame), else the mouse.
    static constexpr int kPrimaryPointer = -100;

    static UiEventSystem* Current();
    // Moves it to the front of the list (adding it when absent); null does nothing.
    static void SetCurrent(UiEventSystem* eventSystem);
    static std::vector<UiEventSystem*> All();

    World::SceneObject* CurrentSelected() const { return _selected.Get(); }
    // Sends deselect to the old selection and select to the new one; ignored while a selection change is running.
    void SetSelected(World::SceneObject* object);
    World::SceneObject* FirstSelected() const { return _firstSelected.Get(); }
    void SetFirstSelected(World::SceneObject* object) { _firstSelected = object; }
    bool SendNavigationEvents() const { return _sendNavigationEvents; }
    void SetSendNavigationEvents(bool send) { _sendNavigationEvents = send; }
    // Pixels a press must move before it becomes a drag.
    float DragThreshold() const { return _dragThreshold; }
    void SetDragThreshold(float pixels) { _dragThreshold = pixels; }

    // Whether the pointer is over a graphic that takes raycasts (UI raycasters only, never 3D colliders).
    bool IsPointerOverUi(int pointerId = kPrimaryPointer) const;
    // Everything under a screen point, topmost first: UI hits by draw order, then collider hits by distance.
    std::vector<RaycastResult> RaycastAll(const Math::Vector2& screen, bool uiOnly = false) const;
    void RaycastAll(const Math::Vector2& screen, const RaycastContext& context, std::vector<RaycastResult>& out,
                    bool uiOnly = false) const;

    // The first enabled pointer module on this object.
    PointerModule* ActiveModule() const;
    // One event step (the frame loop runs it for Current).
    void Process();

    static const Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

  private:
    World::Ref<World::SceneObject> _selected;
    World::Ref<World::SceneObject> _firstSelected;
    bool _sendNavigationEvents = true;
    float _dragThreshold = 10.0f;
    bool _selecting = false;
};

} // namespace Engine::UI
