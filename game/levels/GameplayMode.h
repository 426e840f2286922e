#pragma once

#include <cstdint>

namespace QLX::Runtime
{

// The normal game (Runtime) or the designers' editor mode (Editor), in which the level tools keep their files apart.
enum class GameplayMode : int32_t
{
    Runtime = 0,
    Editor = 1,
};

} // namespace QLX::Runtime
