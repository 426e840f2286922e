#pragma once

#include "platform/math/Vector2.h"

namespace Engine::World
{
class SceneObject;
}

namespace Engine::UI
{

class UiEventSystem;

enum class MoveDirection
{
    None,
    Left,
    Up,
    Right,
    Down,
};

// What select, deselect, submit, cancel, move and update-selected handlers receive.
class UiEventData
{
  public:
    explicit UiEventData(UiEventSystem* eventSystem) : _eventSystem(eventSystem) {}
    virtual ~UiEventData() = default;

    UiEventSystem* EventSystem() const { return _eventSystem; }
    World::SceneObject* SelectedObject() const;
    // A handler marks the event used (text input consumes keys).
    void Use() { _used = true; }
    bool Used() const { return _used; }
    void Reset() { _used = false; }

    // Move events only.
    MoveDirection moveDirection = MoveDirection::None;
    Math::Vector2 moveVector;

  private:
    UiEventSystem* _eventSystem;
    bool _used = false;
};

} // namespace Engine::UI
