#pragma once

#include <string>
#include <string_view>

namespace Engine::IO::detail
{

// Invalid UTF-8 sequences become U+FFFD (EF BF BD), one per maximal invalid subpart.
std::string SanitizeUtf8(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);
std::string_view StripBom(std::string_view bytes);

} // namespace Engine::IO::detail
