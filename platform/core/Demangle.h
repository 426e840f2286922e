#pragma once

#include <string>
#include <typeindex>
#include <typeinfo>

namespace Engine::Core
{

// Readable C++ type names for diagnostics: "Engine::Core::Error" (Demangled), "Engine.Core.Error" (Dotted), "Error"
// (Short). Used where no registered name exists.
std::string DemangledTypeName(const std::type_info& type);
std::string DottedTypeName(const std::type_info& type);
std::string ShortTypeName(const std::type_info& type);
std::string DemangledTypeName(std::type_index type);
std::string DottedTypeName(std::type_index type);
std::string ShortTypeName(std::type_index type);

} // namespace Engine::Core
