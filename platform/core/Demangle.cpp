/*
 * Turns C++ runtime type information into readable names. Each type_info overload wraps its
 * argument in a type_index and forwards; the dotted and short forms then rewrite the demangled
 * name.
 */
#include "platform/core/Demangle.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Engine::Core
{
namespace
{
// Position just past the last "::" that is not inside template arguments.
size_t ShortNameStart(const std::string& name)
{
    // Brackets are tracked so that separators inside them are skipped: "A::B<C::D>" gives
    // "B<C::D>", not "D>". Counting parentheses too keeps "(anonymous namespace)::X" working,
    // which gives "X".
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < name.size(); ++i)
    {
        char c = name[i];
        if (c == '<' || c == '(')
            ++depth;
        else if (c == '>' || c == ')')
            --depth;
        else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':')
        {
            start = i + 2;
            ++i;
        }
    }
    return start;
}
} // namespace

std::string DemangledTypeName(std::type_index type)
{
    int status = 0;
    // The demangler allocates its result with malloc, so it must be released with free, not
    // delete.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    if (status == 0 && demangled)
        return demangled.get();
    // A name that cannot be demangled is returned in its raw form, so callers still get some text.
    return type.name();
}

std::string DemangledTypeName(const std::type_info& type)
{
    return DemangledTypeName(std::type_index(type));
}

std::string DottedTypeName(const std::type_info& type)
{
    return DottedTypeName(std::type_index(type));
}

std::string ShortTypeName(const std::type_info& type)
{
    return ShortTypeName(std::type_index(type));
}

std::string DottedTypeName(std::type_index type)
{
    std::string name = DemangledTypeName(type);
    std::string dotted;
    dotted.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i)
    {
        // Replaces separators at any depth, template arguments included: "A::B<C::D>" becomes
        // "A.B<C.D>". A single colon is copied as it is.
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':')
        {
            dotted += '.';
            ++i;
        }
        else
            dotted += name[i];
    }
    return dotted;
}

std::string ShortTypeName(std::type_index type)
{
    std::string name = DemangledTypeName(type);
    return name.substr(ShortNameStart(name));
}

} // namespace Engine::Core
