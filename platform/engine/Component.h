#pragma once

#include "platform/engine/Inactive.h"
#include "platform/engine/WorldObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace Engine::Core
{
class FieldList;
}

namespace Engine::World
{

class Component;
class Routine;
class RoutineHandle;
class SceneObject;
class Transform;

namespace detail
{
// How to make another instance of a component type and where its field list is: enough to clone it.
struct ComponentType
{
    std::shared_ptr<Component> (*make)() = nullptr;
    const Core::FieldList& (*fields)() = nullptr;
};
template <class T> const ComponentType* ComponentTypeOf();
// The engine's own access to a component's lifecycle state (detail/ComponentAccess.h).
struct ComponentAccess;
// What templates of the engine's public headers read of a component; it changes nothing.
struct ComponentView;
} // namespace detail

// Behaviour attached to a scene object. The engine calls the lifecycle callbacks: OnCreate once when the object is
// first active in the hierarchy, OnEnable/OnDisable as it goes live and stops, OnStart once before the first
// OnUpdate, then OnUpdate/OnLateUpdate every frame, OnDestroy at the end. Errors thrown by a callback are logged
// with the component as context and the engine carries on.
class Component : public WorldObject, public std::enable_shared_from_this<Component>
{
  public:
    Component();
    ~Component() override;

    // The object's name.
    std::string Name() const override;
    // Throw MissingReferenceError once the component is destroyed.
    World::SceneObject& Object() const;
    World::Transform& Transform() const;

    bool Enabled() const { return _enabled; }
    // On an active object this fires OnEnable/OnDisable; routines keep running either way.
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    // Destroy was called on it or its object; it goes away at the end of the frame.
    bool IsPendingDestroy() const;
    int ExecutionOrder() const { return _executionOrder; }

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> bool TryGetComponent(T*& out) const;
    template <class T> T* GetInChildren(Inactive inactive = Inactive::Exclude, bool includeSelf = true) const;
    template <class T> T* GetInParent(Inactive inactive = Inactive::Exclude) const;

    // Routines owned by this component (see Routines.h).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Keeps this component's memory alive (not its life) while a coroutine runs on it.
    std::shared_ptr<const void> PinForAsync() const;

  protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    // Leave these three alone unless you need them: the engine skips components that do not override them.
    virtual void OnUpdate();
    virtual void OnLateUpdate();
    virtual void OnImmediateGui();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnAppPause(bool paused) {}
    virtual void OnAppFocus(bool focused) {}
    virtual void OnAppQuit() {}
    virtual void OnRectSizeChanged() {}
    // Builders call it when they add the component, before its authored values; run-time adds do not.
    virtual void OnReset() {}
    // The transform type this component needs on its object; a UI component asks for the rect transform, and the
    // object's transform is replaced by one of that type (registered with Transform::RegisterType) when it is added.
    virtual std::type_index TransformType() const;

  private:
    friend struct detail::ComponentAccess;
    friend struct detail::ComponentView;

    SceneObject* _object = nullptr;
    // Keeps the object's memory while a pinned component outlives it; released with the component.
    std::shared_ptr<SceneObject> _objectHold;
    const detail::ComponentType* _type = nullptr;
    std::uint64_t _updateKey = 0;
    std::uint64_t _enableSerial = 0;
    int _executionOrder = 0;
    int _routineCount = 0;
    bool _enabled = true;
    bool _created = false;
    bool _live = false;
    bool _started = false;
    bool _destroyRequested = false;
    bool _destroyed = false;
    bool _destroyCalled = false;
    bool _inUpdateList = false;
    bool _noUpdate = false;
    bool _noLateUpdate = false;
    bool _noGui = false;
};

namespace detail
{
struct ComponentView
{
    // Still on its object for searches (not destroyed, not being destroyed by itself).
    static bool Listed(const Component& c) { return !c._destroyRequested && !c._destroyed; }
    static const ComponentType* TypeOf(const Component& c) { return c._type; }
};
} // namespace detail

} // namespace Engine::World

#include "platform/engine/SceneObject.h"
