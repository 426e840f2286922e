/*
 * Looks a type up by its qualified name and falls back to a scan of the registry.
 */
#include "framework/services/detail/TypeLookup.h"

namespace DIVovoziDozo::Services::detail
{

const Engine::Core::TypeInfo* FindTypeByName(const std::string& fullName, const std::string& module)
{
    if (const Engine::Core::TypeInfo* type = Engine::Core::TypeRegistry::FindQualified(fullName + ", " + module))
        return type;
    // The scan ignores the module, so A.B asked for in module M is also found when registered
    // under another one.
    for (const Engine::Core::TypeInfo* type : Engine::Core::TypeRegistry::All())
        if (type != nullptr && type->fullName == fullName)
            return type;
    return nullptr;
}

} // namespace DIVovoziDozo::Services::detail
