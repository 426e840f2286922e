#pragma once

#include <string>
#include <string_view>

namespace QLX::Playground
{

struct PlayerStateSnapshot;

// A per-player copy of the player-state cache in the preferences, so the next run can show wallet, stars and daily
// state before the server answers; and a per-player flag that this device has held state for the player (the boot
// reads it to recognise a first cloud login). Player ids are trimmed; a blank id reads and writes nothing. Errors
// are logged, never passed on. Main thread only.
class PlayerStateLocalMirror
{
  public:
    static constexpr const char* PayloadKeyPrefix = "QLX.PlayerStateCloudMirror.v1.";
    static constexpr const char* InitKeyPrefix = "QLX.PlayerStateCloudMirror.Init.v1.";

    // Reads and checks the player's payload (it must name the same player and hold a wallet); on success marks the
    // player initialised.
    static bool TryLoad(std::string_view playerId, PlayerStateSnapshot& snapshot);
    // Writes the payload, flushes the store and marks the player initialised. Nothing without a wallet.
    static void Save(std::string_view playerId, const PlayerStateSnapshot& snapshot);
    static bool IsInitializedForPlayer(std::string_view playerId);
    static void MarkInitializedForPlayer(std::string_view playerId);
};

} // namespace QLX::Playground
