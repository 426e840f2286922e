/*
 * Turns a middleware result code into its enumerator's name as static text, which the recorded
 * call lines end with.
 */
#include "platform/audio/AudioResult.h"

namespace Engine::Audio
{

const char* ResultName(Result result)
{
    switch (result)
    {
    case Result::Ok:
        return "Ok";
    case Result::ErrInvalidHandle:
        return "ErrInvalidHandle";
    case Result::ErrInvalidParam:
        return "ErrInvalidParam";
    case Result::ErrEventNotFound:
        return "ErrEventNotFound";
    case Result::ErrFileNotFound:
        return "ErrFileNotFound";
    case Result::ErrFileBad:
        return "ErrFileBad";
    case Result::ErrNotLoaded:
        return "ErrNotLoaded";
    }
    // Reached by a value outside the enumerators; with no default case, compilers can warn about
    // an enumerator left out above.
    return "Unknown";
}

} // namespace Engine::Audio
