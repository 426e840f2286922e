#pragma once

#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

#include <functional>
#include <typeindex>

namespace Engine::World
{

class Transform;

// Clones an object tree (a template or a live scene object). The clone's root is named original + "(Clone)";
// authored fields are copied through the field lists, references into the original's subtree are re-pointed to
// the clone's counterparts and the rest kept; run-time state starts from defaults; active and enabled flags are
// copied. Without a parent the clone goes to the root of the active scene with the original's world pose; with one,
// under it with the original's local pose (keepWorld = false) or world pose. A clone active in the hierarchy has
// run its OnCreate/OnEnable when this returns.
SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr, bool keepWorld = false);
SceneObject& Instantiate(const Template& original, Transform* parent = nullptr, bool keepWorld = false);
// Sets the world pose after parenting.
SceneObject& Instantiate(const SceneObject& original, const Math::Vector3& position, const Math::Quaternion& rotation,
                         Transform* parent = nullptr);
SceneObject& Instantiate(const Template& original, const Math::Vector3& position, const Math::Quaternion& rotation,
                         Transform* parent = nullptr);

namespace detail
{
Component& InstantiateComponent(const Component& original, Transform* parent, bool keepWorld);
}

// Clones the component's object and returns the clone's counterpart.
template <class T>
requires std::is_base_of_v<Component, T> T& Instantiate(const T& original, Transform* parent = nullptr,
                                                        bool keepWorld = false)
{
    return static_cast<T&>(detail::InstantiateComponent(original, parent, keepWorld));
}

// A field type holding references the cloner cannot see (the UI's listener events) re-points them in a clone:
// counterpart(original) gives the clone's object for an object of the original subtree, else null.
using CloneRemapper = void (*)(void* value, const std::function<WorldObject*(WorldObject*)>& counterpart);
void RegisterCloneRemapper(std::type_index fieldType, CloneRemapper remapper);

} // namespace Engine::World
