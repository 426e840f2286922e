#pragma once

#include "platform/core/TypeRegistry.h"

#include <exception>
#include <memory>
#include <string>

namespace DIVovoziDozo::Services::detail
{

// The type registered under "Full.Name, Module", else the first registered anywhere under the full name.
const Engine::Core::TypeInfo* FindTypeByName(const std::string& fullName, const std::string& module);

// A new instance of the named type through its parameterless factory, taken as I; null when the type is absent,
// is not an I, or its creation fails (the error is swallowed).
template <class I> std::shared_ptr<I> CreateByName(const std::string& fullName, const std::string& module)
{
    try
    {
        const Engine::Core::TypeInfo* type = FindTypeByName(fullName, module);
        if (type == nullptr)
            return nullptr;
        return Engine::Core::TypeRegistry::Create<I>(*type);
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

} // namespace DIVovoziDozo::Services::detail
