#pragma once

#include "platform/core/Fields.h"
#include "platform/engine/WorldObject.h"

#include <cstddef>
#include <memory>
#include <type_traits>

namespace Engine::World
{

class SceneObject;
class Transform;

namespace detail
{
[[noreturn]] void ThrowDeadRef();
} // namespace detail

// What every Ref<T> shares, so the cloner can read and re-point a reference without knowing T.
class RefBase
{
  public:
    // The engine object pointed to, or null once it is destroyed.
    WorldObject* TargetObject() const { return IsAlive() ? _object : nullptr; }
    bool IsAlive() const { return _life != nullptr && _life->alive; }
    // Points this handle at another engine object; false (and unchanged) when that object is not a T.
    bool Retarget(WorldObject* object);

  protected:
    RefBase() = default;
    RefBase(WorldObject* object, void* ptr, void* (*cast)(WorldObject*));

    WorldObject* _object = nullptr;
    void* _ptr = nullptr;
    std::shared_ptr<const detail::Liveness> _life;
    void* (*_cast)(WorldObject*) = nullptr;
};

// Weak handle to a scene object, transform or component (or an interface one implements). Reads as none once the
// target is destroyed; equality is identity, and a dead handle equals none.
template <class T> class Ref : public RefBase
{
  public:
    Ref() : RefBase(nullptr, nullptr, &CastTo) {}
    Ref(std::nullptr_t) : Ref() {}
    Ref(T* target) : RefBase(ToObject(target), target, &CastTo) {}
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& other)
        : Ref(static_cast<T*>(other.Get()))
    {
    }

    T* Get() const { return IsAlive() ? static_cast<T*>(_ptr) : nullptr; }
    // Throws MissingReferenceError when the target is gone (or was never set).
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }
    explicit operator bool() const { return IsAlive(); }

    // The same target seen as U, or none when it is not one.
    template <class U> Ref<U> As() const { return Ref<U>(dynamic_cast<U*>(Get())); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

  private:
    T& Checked() const
    {
        T* target = Get();
        if (target == nullptr)
            detail::ThrowDeadRef();
        return *target;
    }

    static WorldObject* ToObject(T* target)
    {
        if (target == nullptr)
            return nullptr;
        if constexpr (std::is_base_of_v<WorldObject, T>)
            return static_cast<WorldObject*>(const_cast<std::remove_const_t<T>*>(target));
        else
            return dynamic_cast<WorldObject*>(const_cast<std::remove_const_t<T>*>(target));
    }
    static void* CastTo(WorldObject* object) { return const_cast<std::remove_const_t<T>*>(dynamic_cast<T*>(object)); }
};

} // namespace Engine::World

namespace Engine::Core
{
// References to scene objects and transforms are object references; the rest point to components.
template <class T> struct FieldKindOf<World::Ref<T>>
{
    static constexpr FieldKind value = std::is_same_v<std::remove_const_t<T>, World::SceneObject> ||
                                               std::is_same_v<std::remove_const_t<T>, World::Transform> ||
                                               std::is_base_of_v<World::Transform, T>
                                           ? FieldKind::ObjectRef
                                           : FieldKind::ComponentRef;
    using Target = T;
};
} // namespace Engine::Core
