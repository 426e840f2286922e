#pragma once

#include <memory>
#include <type_traits>
#include <typeindex>

namespace DIVovoziDozo
{

// Process-wide registry of one service instance per type, keyed by exactly the type the caller names: an instance
// registered under an interface is not found under its class, nor the reverse. The registry holds a strong
// reference until the entry is unregistered or replaced. Callers treat absence as normal (TryGet); registering
// code registers only when TryGet finds nothing, so an instance placed earlier (a test double) wins.
class ServicesLocator
{
  public:
    // Replaces silently whatever was stored under T. A null instance is an argument error naming "instance".
    template <class T> static void Register(std::shared_ptr<T> instance)
    {
        if (!instance)
            ThrowNullInstance();
        Store(typeid(T), std::static_pointer_cast<void>(std::const_pointer_cast<std::remove_const_t<T>>(instance)));
    }

    template <class T> static bool TryGet(std::shared_ptr<T>& instance)
    {
        std::shared_ptr<void> found = Find(typeid(T));
        instance = std::static_pointer_cast<T>(found);
        return found != nullptr;
    }

    // Throws ServiceRegistrationException for T when nothing is stored under it.
    template <class T> static std::shared_ptr<T> Get()
    {
        std::shared_ptr<T> instance;
        if (!TryGet(instance))
            ThrowNotRegistered(typeid(T));
        return instance;
    }

    // True when there was an entry for T.
    template <class T> static bool Unregister() { return Remove(typeid(T)); }

    // Forgets every registration (per-test reset).
    static void ResetForTests();

  private:
    [[noreturn]] static void ThrowNullInstance();
    [[noreturn]] static void ThrowNotRegistered(std::type_index type);
    static void Store(std::type_index type, std::shared_ptr<void> instance);
    static std::shared_ptr<void> Find(std::type_index type);
    static bool Remove(std::type_index type);
};

} // namespace DIVovoziDozo
