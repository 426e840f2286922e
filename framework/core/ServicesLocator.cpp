/*
 * Holds the untyped storage behind the locator's templates, which convert to and from
 * shared_ptr<void>. Every operation takes the one mutex briefly, and instances that leave the map
 * are released after it is unlocked. A service destructor may therefore call the locator itself
 * without blocking on a lock its own thread holds.
 */
#include "framework/core/ServicesLocator.h"

#include "framework/core/ServiceRegistrationException.h"
#include "platform/core/Errors.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace DIVovoziDozo
{

namespace
{

struct Registry
{
    // Held for one operation at a time, never while a service is built or used.
    std::mutex syncRoot;
    // The void pointer still runs the right destructor, and the key tells the templates which type
    // to cast back to.
    std::unordered_map<std::type_index, std::shared_ptr<void>> services;
};

Registry& Shared()
{
    // Created on first use, so services can be registered during static initialisation in other
    // files.
    static Registry registry;
    return registry;
}

} // namespace

void ServicesLocator::ThrowNullInstance()
{
    throw Engine::Core::ArgumentNullError("instance");
}

void ServicesLocator::ThrowNotRegistered(std::type_index type)
{
    throw ServiceRegistrationException(type);
}

void ServicesLocator::Store(std::type_index type, std::shared_ptr<void> instance)
{
    Registry& registry = Shared();
    std::shared_ptr<void> previous;
    {
        std::lock_guard lock(registry.syncRoot);
        // For a new type, operator[] first inserts a null entry, so `previous` stays null.
        previous = std::exchange(registry.services[type], std::move(instance));
    }
    // `previous` may be the last reference: its destructor runs here, outside the lock.
}

std::shared_ptr<void> ServicesLocator::Find(std::type_index type)
{
    Registry& registry = Shared();
    std::lock_guard lock(registry.syncRoot);
    auto found = registry.services.find(type);
    // The pointer is copied under the lock, so the caller's instance survives a later removal or
    // replacement.
    return found == registry.services.end() ? nullptr : found->second;
}

bool ServicesLocator::Remove(std::type_index type)
{
    Registry& registry = Shared();
    // Declared outside the locked block so that it outlives the lock.
    std::shared_ptr<void> removed;
    {
        std::lock_guard lock(registry.syncRoot);
        auto found = registry.services.find(type);
        if (found == registry.services.end())
            return false;
        removed = std::move(found->second);
        registry.services.erase(found);
    }
    return true;
}

void ServicesLocator::ResetForTests()
{
    Registry& registry = Shared();
    std::unordered_map<std::type_index, std::shared_ptr<void>> dropped;
    {
        std::lock_guard lock(registry.syncRoot);
        // Swapping empties the registry in one step; the old services are destroyed when `dropped`
        // goes out of scope, after the unlock.
        dropped.swap(registry.services);
    }
}

} // namespace DIVovoziDozo
