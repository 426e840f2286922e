#pragma once

#include "platform/assets/InstantiateHandle.h"

#include <exception>
#include <string>
#include <string_view>

namespace Engine::World
{
class Transform;
}

namespace Engine::Assets
{

// Addressable templates: an authored table maps addresses to template names. InstantiateAsync never completes
// inside the call; the instance is made at the next main-thread drain (later with an injected delay), under
// `parent` with its local pose (or its world pose when inWorldSpace), or at the root of the active scene.
class Addresses
{
  public:
    // `trackHandle` is accepted for the call's shape; instances are always released through their handle.
    static InstantiateHandle InstantiateAsync(std::string_view address, World::Transform* parent = nullptr,
                                              bool inWorldSpace = false, bool trackHandle = true);
    // Destroys the instance (deferred) and invalidates the handle; a pending operation is dropped. Releasing an
    // invalid handle logs a warning.
    static void Release(InstantiateHandle& handle);

    // The authored table (registering an address again replaces its template name).
    static void Register(std::string address, std::string templateName);
    static bool IsRegistered(std::string_view address);

    // Fault injection: the next operations for the address fail with the error (null clears it), and every
    // operation waits this many extra frames before it completes.
    static void InjectFailure(std::string address, std::exception_ptr error);
    static void SetDelayFrames(int frames);
    // Clears the table, the injections and the delay.
    static void ResetForTests();
};

} // namespace Engine::Assets
