#include "framework/records/AppState.h"

#include <utility>

namespace DIVovoziDozo::SceneFlow
{

namespace
{
constexpr std::pair<const char*, AppState> kNames[] = {
    {"Bootstrap", AppState::Bootstrap},
    {"MainMenu", AppState::MainMenu},
    {"Gameplay", AppState::Gameplay},
    {"Results", AppState::Results},
    {"Meta", AppState::Meta},
    {"Home", AppState::Home},
    {"Map", AppState::Map},
    {"PreLevel", AppState::PreLevel},
    {"Shop", AppState::Shop},
    {"Collections", AppState::Collections},
    {"Inbox", AppState::Inbox},
    {"Interlude", AppState::Interlude},
};
} // namespace

Engine::Core::EnumNames<AppState> AppStateNames()
{
    return kNames;
}

std::string AppStateName(AppState state)
{
    if (const char* name = Engine::Core::NameIn<AppState>(AppStateNames(), state, nullptr))
        return name;
    return std::to_string(static_cast<std::int32_t>(state));
}

} // namespace DIVovoziDozo::SceneFlow
