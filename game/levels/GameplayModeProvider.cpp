/*
 * Keeps the process-wide gameplay mode in one atomic, so threads can read and set it without a
 * lock.
 */
#include "game/levels/GameplayModeProvider.h"

#include <atomic>

namespace QLX::Runtime
{

namespace
{

std::atomic<GameplayMode> s_mode{GameplayMode::Runtime};

} // namespace

GameplayMode GameplayModeProvider::Mode()
{
    return s_mode.load();
}

void GameplayModeProvider::SetMode(GameplayMode mode)
{
    s_mode.store(mode);
}

} // namespace QLX::Runtime
