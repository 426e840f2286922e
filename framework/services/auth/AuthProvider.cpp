/*
 * Maps each named provider to fixed text, independent of its number.
 */
#include "framework/services/auth/AuthProvider.h"

namespace DIVovoziDozo::Services::Auth
{

std::string AuthProviderName(AuthProvider provider)
{
    switch (provider)
    {
    case AuthProvider::Guest:
        return "Guest";
    case AuthProvider::GooglePlayGames:
        return "GooglePlayGames";
    case AuthProvider::GameCenter:
        return "GameCenter";
    }
    // Reached only for values without a name: 7 gives "7".
    return std::to_string(static_cast<std::int32_t>(provider));
}

} // namespace DIVovoziDozo::Services::Auth
