#pragma once

#include <cstdint>
#include <string>

namespace Engine::Core
{

// Polymorphic base of every engine object (scene objects, components, assets). The instance id is unique for the
// whole run and never reused, so it can key tables that outlive the object.
class Object
{
  public:
    Object();
    // A copy is a new object: it gets its own id.
    Object(const Object& other);
    Object& operator=(const Object& other);
    virtual ~Object();

    virtual std::string Name() const;
    int64_t InstanceId() const { return _instanceId; }

  private:
    int64_t _instanceId;
};

} // namespace Engine::Core
