/*
 * Holds a process-wide list of draw callbacks, each under an id handed out by Add and taken back
 * by Remove.
 */
#include "platform/render/DrawSources.h"

#include <utility>
#include <vector>

namespace Engine::Render
{

namespace
{
struct Entry
{
    DrawSourceId id;
    std::function<void(DrawSink&)> source;
};
std::vector<Entry>& Entries()
{
    static std::vector<Entry> entries;
    return entries;
}
// Ids only count up, and Clear does not reset them, so an id from an erased source cannot remove a
// later one.
DrawSourceId g_next = 1;
} // namespace

DrawSourceId DrawSources::Add(std::function<void(DrawSink&)> source)
{
    const DrawSourceId id = g_next++;
    Entries().push_back({id, std::move(source)});
    return id;
}

void DrawSources::Remove(DrawSourceId id)
{
    auto& entries = Entries();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->id == id)
        {
            entries.erase(it);
            return;
        }
}

void DrawSources::ForEach(const std::function<void(const std::function<void(DrawSink&)>&)>& fn)
{
    // A source may add or remove sources; the walk uses a snapshot.
    const std::vector<Entry> snapshot = Entries();
    // A source removed during the walk is still called in it; one added waits for the next walk.
    for (const Entry& e : snapshot)
        fn(e.source);
}

void DrawSources::Clear()
{
    Entries().clear();
}

} // namespace Engine::Render
