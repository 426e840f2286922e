/*
 * Turns the stored bytes into clean text anew at each call, leaving the bytes untouched.
 */
#include "platform/assets/TextAsset.h"

#include "platform/core/Strings.h"

namespace Engine::Assets
{

std::string TextAsset::Text() const
{
    // The view borrows the bytes without copying them.
    const std::string_view raw(reinterpret_cast<const char*>(_bytes.data()), _bytes.size());
    return Core::Strings::SanitizeUtf8(Core::Strings::StripUtf8Bom(raw));
}

} // namespace Engine::Assets
