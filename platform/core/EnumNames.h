#pragma once

#include <cstddef>
#include <span>

namespace Engine::Core
{

// The member names of an enum numbered 0, 1, 2… in declaration order, indexed by value. Each such enum keeps one
// list beside it, read both by its name function and by its TypeRegistry::RegisterEnum registration, so a name is
// written once.
using EnumNames = std::span<const char* const>;

// The name of value in names; fallback for a value outside the list.
template <class E> const char* NameIn(EnumNames names, E value, const char* fallback)
{
    const auto index = static_cast<long long>(value);
    return index >= 0 && static_cast<std::size_t>(index) < names.size() ? names[static_cast<std::size_t>(index)]
                                                                        : fallback;
}

} // namespace Engine::Core
