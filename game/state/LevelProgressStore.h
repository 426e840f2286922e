#pragma once

#include "game/state/LevelProgressData.h"
#include "platform/engine/CancellationToken.h"
#include "platform/engine/Task.h"

#include <cstdint>
#include <vector>

namespace QLX::Runtime
{

// The player's progress on the device: one JSON payload in the preferences, the only writer of it. The server owns
// wallet, booster counts, star totals and level results; LoadAsync lays the player-state cache's copy over the
// local record. Everything else (selected level, name, avatar, volumes, locale, remove-ads flag, environment stars)
// lives only here. Keeps no state: every call reads the store afresh. Main thread only.
class LevelProgressStore
{
  public:
    static constexpr const char* PayloadKey = "QLX.LevelProgress.PayloadV1";

    // The local payload, cleaned; the totals are the larger of stored and recomputed. Never calls the server.
    static LevelProgressData LoadLocalOnly();
    // The local payload with the cached server state laid over it, after a cache refresh; saved when the refresh
    // reported true. With level ids the levels are the cache's results for those ids only.
    static Engine::World::Task<LevelProgressData> LoadAsync(Engine::World::CancellationToken cancellationToken = {});
    static Engine::World::Task<LevelProgressData> LoadAsync(std::vector<int32_t> levelIds,
                                                            Engine::World::CancellationToken cancellationToken);
    static Engine::World::Task<LevelProgressData> LoadAsync(std::vector<int32_t> levelIds, bool includeProgressSummary,
                                                            Engine::World::CancellationToken cancellationToken);
    // Merges the record into the stored payload (level results only go up, unless replaceStoredLevels) and writes
    // it when the text changed. Done before it returns. An already cancelled token throws OperationCanceledError
    // before anything is read; a failed write is logged and the stored text stays.
    static Engine::World::Task<> SaveAsync(const LevelProgressData& data,
                                           Engine::World::CancellationToken cancellationToken = {},
                                           bool replaceStoredLevels = false);
};

} // namespace QLX::Runtime
