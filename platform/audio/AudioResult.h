#pragma once

namespace Engine::Audio
{

// Result codes of middleware calls, as the middleware reports them instead of throwing.
enum class Result
{
    Ok,
    ErrInvalidHandle,
    ErrInvalidParam,
    ErrEventNotFound,
    ErrFileNotFound,
    ErrFileBad,
    ErrNotLoaded
};

// Member name, e.g. "ErrInvalidHandle".
const char* ResultName(Result result);

} // namespace Engine::Audio
