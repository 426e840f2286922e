#pragma once

#include <span>
#include <utility>

namespace Engine::Core
{

// An enum's member names with their values, in declaration order. Each enum keeps one such table beside it, read
// both by its name function and by its TypeRegistry::RegisterEnum registration, so a name is written once.
template <class E> using EnumNames = std::span<const std::pair<const char*, E>>;

// The name of value in names; fallback when the table holds no such value.
template <class E> const char* NameIn(EnumNames<E> names, E value, const char* fallback)
{
    for (const auto& [name, member] : names)
    {
        if (member == value)
            return name;
    }
    return fallback;
}

} // namespace Engine::Core
