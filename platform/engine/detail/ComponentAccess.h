/*
 * Opens a component's private state and protected callbacks to the engine through static
 * forwarders that hold no state and check nothing. The lifecycle code writes a flag through the
 * returned reference first and then makes the matching call, so the order of calls is its
 * responsibility.
 */
#pragma once

#include "platform/engine/Component.h"

#include <cstdint>
#include <memory>
#include <typeindex>
#include <utility>

namespace Engine::World::detail
{

// The engine's own access to a component's lifecycle state: its flags, its binding to an object and its callbacks.
// Only the engine's sources include this header.
struct ComponentAccess : ComponentView
{
    static SceneObject* ObjectOf(const Component& c) { return c._object; }
    static void Bind(Component& c, SceneObject* object, std::shared_ptr<SceneObject> hold, const ComponentType* type,
                     int executionOrder)
    {
        c._object = object;
        c._objectHold = std::move(hold);
        c._type = type;
        c._executionOrder = executionOrder;
    }
    // Set before OnCreate runs, so a throwing or re-entrant OnCreate isn't called a second time.
    static bool& Created(Component& c) { return c._created; }
    // True from just before OnEnable until just before OnDisable.
    static bool& Live(Component& c) { return c._live; }
    static bool& Started(Component& c) { return c._started; }
    static bool& EnabledFlag(Component& c) { return c._enabled; }
    static bool& DestroyRequested(Component& c) { return c._destroyRequested; }
    static bool& Destroyed(Component& c) { return c._destroyed; }
    static bool& DestroyCalled(Component& c) { return c._destroyCalled; }
    // Stays true while the component is disabled, and also while its entry waits in the pending
    // list.
    static bool& InUpdateList(Component& c) { return c._inUpdateList; }
    static bool& NoUpdate(Component& c) { return c._noUpdate; }
    static bool& NoLateUpdate(Component& c) { return c._noLateUpdate; }
    static bool& NoGui(Component& c) { return c._noGui; }
    // With the execution order this forms the sort key that RemoveUpdate searches by, so neither
    // may change while the component is listed.
    static std::uint64_t& UpdateKey(Component& c) { return c._updateKey; }
    // Renewed at each enable; a pass compares it with its own starting serial.
    static std::uint64_t& EnableSerial(Component& c) { return c._enableSerial; }
    static int& RoutineCount(Component& c) { return c._routineCount; }
    static void Kill(Component& c) { c.MarkDead(); }

    static void CallCreate(Component& c) { c.OnCreate(); }
    static void CallEnable(Component& c) { c.OnEnable(); }
    static void CallStart(Component& c) { c.OnStart(); }
    static void CallUpdate(Component& c) { c.OnUpdate(); }
    static void CallLateUpdate(Component& c) { c.OnLateUpdate(); }
    static void CallGui(Component& c) { c.OnImmediateGui(); }
    static void CallDisable(Component& c) { c.OnDisable(); }
    static void CallDestroy(Component& c) { c.OnDestroy(); }
    static void CallAppPause(Component& c, bool paused) { c.OnAppPause(paused); }
    static void CallAppFocus(Component& c, bool focused) { c.OnAppFocus(focused); }
    static void CallAppQuit(Component& c) { c.OnAppQuit(); }
    static void CallRectSizeChanged(Component& c) { c.OnRectSizeChanged(); }
    static void CallReset(Component& c) { c.OnReset(); }
    static std::type_index TransformTypeOf(const Component& c) { return c.TransformType(); }
};

} // namespace Engine::World::detail
