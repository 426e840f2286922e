#pragma once

#include "platform/core/Object.h"

#include <memory>

namespace Engine::World
{

namespace detail
{
// Shared by an engine object and every Ref to it; outlives the object so a Ref can tell it is gone.
struct Liveness
{
    bool alive = true;
};
} // namespace detail

// Base of scene objects, components and transforms: the objects a Ref<T> can point to. Once destroyed, IsAlive()
// is false and every Ref to it reads as none, even while a routine still pins its memory.
class WorldObject : public Core::Object
{
  public:
    WorldObject();
    WorldObject(const WorldObject&) = delete;
    WorldObject& operator=(const WorldObject&) = delete;
    ~WorldObject() override;

    bool IsAlive() const { return _life->alive; }
    const std::shared_ptr<detail::Liveness>& Liveness() const { return _life; }

  protected:
    // Throws MissingReferenceError naming this object's type when it has been destroyed.
    void CheckAlive() const;
    void MarkDead() { _life->alive = false; }

  private:
    std::shared_ptr<detail::Liveness> _life;
};

} // namespace Engine::World
