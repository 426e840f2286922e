/*
 * Forwards countdown ticks to a single player function shared by the whole process; SetPlayer
 * replaces it, and an empty function unregisters it.
 */
#include "game/board/CountdownTickSound.h"

#include <utility>

namespace QLX::Runtime
{

namespace
{

// Created on first use, so registration works even during static initialization.
CountdownTickSound::Player& RegisteredPlayer()
{
    static CountdownTickSound::Player player;
    return player;
}

} // namespace

void CountdownTickSound::SetPlayer(Player player)
{
    RegisteredPlayer() = std::move(player);
}

bool CountdownTickSound::HasPlayer()
{
    return static_cast<bool>(RegisteredPlayer());
}

bool CountdownTickSound::TryPlayOneShot2D(const std::string& eventPath, const Options& options)
{
    const Player& player = RegisteredPlayer();
    if (!player)
    {
        return false;
    }
    player(eventPath, options);
    return true;
}

} // namespace QLX::Runtime
