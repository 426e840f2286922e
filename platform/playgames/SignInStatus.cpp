/*
 * Maps a sign-in status to a string literal that callers must not free.
 */
#include "platform/playgames/SignInStatus.h"

namespace Engine::PlayGames
{

const char* SignInStatusName(SignInStatus status)
{
    switch (status)
    {
    case SignInStatus::Success:
        return "Success";
    case SignInStatus::InternalError:
        return "InternalError";
    case SignInStatus::Canceled:
        return "Canceled";
    }
    // A value outside the enumerators, such as a cast 7, ends up here.
    return "InternalError";
}

} // namespace Engine::PlayGames
