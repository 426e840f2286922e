#pragma once

#include <cstdint>
#include <string>

namespace DIVovoziDozo::Services::Auth
{

// Who vouches for a signed-in player. The value names are also the text form (avatar cache keys).
enum class AuthProvider : std::int32_t
{
    Guest = 0,
    GooglePlayGames = 1,
    GameCenter = 2,
};

// "Guest", "GooglePlayGames", "GameCenter"; an unnamed value prints as its number.
std::string AuthProviderName(AuthProvider provider);

} // namespace DIVovoziDozo::Services::Auth
