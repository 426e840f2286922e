#include "framework/records/AppState.h"

#include <array>

namespace DIVovoziDozo::SceneFlow
{

namespace
{
constexpr std::array<const char*, 12> kNames = {"Bootstrap", "MainMenu",    "Gameplay", "Results",
                                                "Meta",      "Home",        "Map",      "PreLevel",
                                                "Shop",      "Collections", "Inbox",    "Interlude"};
} // namespace

std::string AppStateName(AppState state)
{
    const auto index = static_cast<std::int32_t>(state);
    if (index >= 0 && index < static_cast<std::int32_t>(kNames.size()))
        return kNames[static_cast<std::size_t>(index)];
    return std::to_string(index);
}

} // namespace DIVovoziDozo::SceneFlow
