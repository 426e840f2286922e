#pragma once

#include "platform/core/EnumNames.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

namespace DIVovoziDozo::SceneFlow
{

// The app's scene-flow states. Bootstrap is where the flow stands before its first transition (and, in requests,
// "nothing pending"); Interlude is the transitional scene shown between two states.
enum class AppState : std::int32_t
{
    Bootstrap = 0,
    MainMenu = 1,
    Gameplay = 2,
    Results = 3,
    Meta = 4,
    Home = 5,
    Map = 6,
    PreLevel = 7,
    Shop = 8,
    Collections = 9,
    Inbox = 10,
    Interlude = 11,
};

// Member names indexed by value, for AppStateName and the type registry.
inline constexpr const char* kAppStateNames[] = {"Bootstrap", "MainMenu",    "Gameplay", "Results",
                                                 "Meta",      "Home",        "Map",      "PreLevel",
                                                 "Shop",      "Collections", "Inbox",    "Interlude"};
static_assert(std::size(kAppStateNames) == static_cast<std::size_t>(AppState::Interlude) + 1);
// The member name ("Home"); the number as text for a value outside the enumeration.
std::string AppStateName(AppState state);

} // namespace DIVovoziDozo::SceneFlow
