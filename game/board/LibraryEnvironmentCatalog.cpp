#include "game/board/LibraryEnvironmentCatalog.h"

#include "platform/core/Parse.h"
#include "platform/core/Strings.h"

namespace QLX::Runtime
{

namespace Strings = Engine::Core::Strings;
using Engine::Core::StringComparison;

std::string LibraryEnvironmentCatalog::NormalizeEnvId(std::string_view envId)
{
    if (Strings::IsNullOrWhiteSpace(envId))
    {
        return {};
    }
    std::string trimmed = Strings::Trim(envId);
    if (Strings::StartsWith(trimmed, "Env_", StringComparison::OrdinalIgnoreCase))
    {
        return trimmed;
    }
    int32_t index = -1;
    if (Engine::Core::TryParseInt32(trimmed, index) && index >= 0 && index < static_cast<int32_t>(EnvIdByIndex.size()))
    {
        return std::string(EnvIdByIndex[static_cast<size_t>(index)]);
    }
    return trimmed;
}

} // namespace QLX::Runtime
