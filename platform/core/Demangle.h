#pragma once

#include <string>
#include <typeinfo>

namespace Engine::Core
{

// Readable C++ type names for diagnostics: "Engine::Core::Error" (Demangled), "Engine.Core.Error" (Dotted), "Error"
// (Short). Used where no registered name exists.
std::string DemangledTypeName(const std::type_info& type);
std::string DottedTypeName(const std::type_info& type);
std::string ShortTypeName(const std::type_info& type);

} // namespace Engine::Core
