#pragma once

namespace Engine::PlayGames
{

enum class SignInStatus
{
    Success,
    InternalError,
    Canceled
};

// Member name, e.g. "InternalError".
const char* SignInStatusName(SignInStatus status);

} // namespace Engine::PlayGames
