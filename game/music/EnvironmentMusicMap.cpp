/*
 * Describes the music map's fields to the engine and finds the row for an environment. The field
 * lists pair names with members, while TryGetEntry scans the rows in stored order. A found row may
 * still have blank track ids, and choosing a track or a fallback is left to the caller.
 */
#include "game/music/EnvironmentMusicMap.h"

#include "platform/core/Fields.h"
#include "platform/core/Strings.h"

namespace QLX::Audio
{

const Engine::Core::FieldList& EnvironmentMusicMap::Entry::Fields()
{
    using E = Entry;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<E>()
                                                    .Add("EnvId", &E::EnvId)
                                                    .Add("MainTrackId", &E::MainTrackId)
                                                    .Add("GameplayTrackId", &E::GameplayTrackId);
    return list;
}

const Engine::Core::FieldList& EnvironmentMusicMap::Fields()
{
    using M = EnvironmentMusicMap;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<M>()
                                                    .Add("applyMain", &M::applyMain)
                                                    .Add("applyGameplay", &M::applyGameplay)
                                                    .Add("mainCatalog", &M::mainCatalog)
                                                    .Add("gameplayCatalog", &M::gameplayCatalog)
                                                    .Add("mainFallbackTrackId", &M::mainFallbackTrackId)
                                                    .Add("gameplayFallbackTrackId", &M::gameplayFallbackTrackId)
                                                    .Add("entries", &M::entries);
    return list;
}

bool EnvironmentMusicMap::TryGetEntry(const std::string& envId, Entry& entry) const
{
    // The reset comes before the blank check, so a reused entry keeps nothing of an older row. For
    // the same reason envId must not refer to a string inside entry, which would be cleared before
    // the search.
    entry = Entry();
    if (Engine::Core::Strings::IsNullOrWhiteSpace(envId))
        return false;
    for (const Entry& row : entries)
    {
        // With rows "Cave" and "cave", the second is unreachable, since the first match ends the
        // scan.
        if (Engine::Core::Strings::Equals(row.EnvId, envId, Engine::Core::StringComparison::OrdinalIgnoreCase))
        {
            entry = row;
            return true;
        }
    }
    return false;
}

} // namespace QLX::Audio
