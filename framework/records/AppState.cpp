/*
 * Turns a scene-flow state into text: 5 gives "Home", 42 gives "42".
 */
#include "framework/records/AppState.h"

namespace DIVovoziDozo::SceneFlow
{

std::string AppStateName(AppState state)
{
    if (const char* name = Engine::Core::NameIn(kAppStateNames, state, nullptr))
        return name;
    return std::to_string(static_cast<std::int32_t>(state));
}

} // namespace DIVovoziDozo::SceneFlow
