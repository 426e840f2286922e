#pragma once

#include "platform/engine/Task.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace QLX::Runtime
{

// What survives scene loads about the level being played: the level, its environment and the current room's
// range and level files; and the pending match: every change of coins, booster counts and level results the device
// makes, applied at once to the player-state cache and sent later in one "ApplyMatchDeltas" call under one match
// id. At most one call is in flight; a failed send keeps the match and its id for the next. The match lives in
// memory only: one never sent is lost when the app ends, and the server's state stands. Main thread only.
class LevelProgressRuntime
{
  public:
    struct PendingProgressState
    {
        int32_t stars = 0;
        int32_t bestCoins = 0;
        bool operator==(const PendingProgressState&) const = default;
    };

    // ---- level context ----
    static int32_t PendingLevelId();
    static void SetPendingLevel(int32_t levelId);
    static const std::string& CurrentEnvironmentId();
    static void SetEnvironmentId(std::string_view envId);
    // Scene ids below 1 count as 1; level files with keys below 1 or blank names are dropped.
    static void SetRoomContext(int32_t sceneId, int32_t startId, int32_t endId,
                               const std::map<int32_t, std::string>* levelFiles);
    static bool TryGetRoomBounds(int32_t& startId, int32_t& endId);
    static std::string ResolveRoomLevelFileName(int32_t levelId);
    static const std::map<int32_t, std::string>& RoomLevelFiles();

    // ---- pending match ----
    // Records a finished level of PendingLevelId (a result never lowers what the match holds) and its coins; shows
    // them in the cache at once. Sends nothing.
    static Engine::World::Task<> ReportResultAsync(int32_t stars, int32_t coinsDelta, int32_t bestCoins);
    // Records a coin change and flushes at once; yields the cached coins afterwards.
    static Engine::World::Task<int32_t> AddCoinsAsync(int32_t coinsDelta);
    // Records a booster change (nothing for 0 or a blank id); ids are compared exactly.
    static void AddItemDelta(std::string_view itemId, int32_t delta);
    // Sends the pending match. False while another flush runs, and when the server took nothing (the match and its
    // id stay); true when nothing was pending or the answer came.
    static Engine::World::Task<bool> FlushPendingMatchAsync();

    // What is pending and not yet in flight.
    static const std::map<std::string, int32_t>& PendingItemDeltas();
    static const std::map<int32_t, PendingProgressState>& PendingProgressDeltas();
    static int32_t PendingCoinsDelta();
    // The id the pending match travels under (empty when no match is open).
    static const std::string& PendingMatchId();
    static bool IsFlushInProgress();
    static bool HasPendingChanges();

    // The state of a process that has just started.
    static void ResetForTests();
};

} // namespace QLX::Runtime
