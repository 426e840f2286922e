/*
 * Answers which overlay entry an id names and which decal slots that entry may take for a usage.
 * TryGet searches the entry list through a lookup object and hands the caller a copy;
 * GetSlotsForUsage on such an entry then fills a buffer the caller owns with candidate slots. The
 * lookup goes with the current list, so SetEntries replaces the one and drops the other together.
 */
#include "game/board/BookOverlayCatalog.h"

#include <utility>

namespace QLX::Runtime
{

namespace
{

struct SlotWriter
{
    std::span<SpineOverlaySlot> buffer;
    int32_t count = 0;

    // Skips None and whatever no longer fits the buffer without reporting it, so count is both the
    // next write position and the number of slots written. Duplicates are kept.
    void Add(SpineOverlaySlot slot)
    {
        if (slot == SpineOverlaySlot::None || static_cast<size_t>(count) >= buffer.size())
        {
            return;
        }
        buffer[static_cast<size_t>(count)] = slot;
        ++count;
    }
};

} // namespace

// Usage is a set of flags, so several groups can contribute, in the fixed order below. With
// Secondary and Decoy set, no slot None and room for three, the buffer gets SecondarySlot,
// SecondaryFallbackSlot and DecoySlot; DecoyFallbackSlot no longer fits and 3 is returned.
int32_t BookOverlayCatalog::Entry::GetSlotsForUsage(SpineOverlayUsage usage, std::span<SpineOverlaySlot> buffer) const
{
    SlotWriter writer{buffer};
    if (HasFlag(usage, SpineOverlayUsage::Primary))
    {
        writer.Add(PrimarySlot);
    }
    if (HasFlag(usage, SpineOverlayUsage::Secondary))
    {
        writer.Add(SecondarySlot);
        writer.Add(SecondaryFallbackSlot);
    }
    if (HasFlag(usage, SpineOverlayUsage::TargetOrder))
    {
        writer.Add(TargetOrderSlot);
        writer.Add(TargetOrderFallbackSlot);
    }
    if (HasFlag(usage, SpineOverlayUsage::Decoy))
    {
        writer.Add(DecoySlot);
        writer.Add(DecoyFallbackSlot);
    }
    // Reached when no flag matched, but also when the slots of the matching groups are None. An
    // empty buffer comes here too and still returns 0.
    if (writer.count == 0)
    {
        writer.Add(PrimarySlot);
        writer.Add(SecondarySlot);
    }
    return writer.count;
}

const Engine::Core::FieldList& BookOverlayCatalog::Entry::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<Entry>()
                                                    .Add("Id", &Entry::Id)
                                                    .Add("BaseTexture", &Entry::BaseTexture)
                                                    .Add("TintColor", &Entry::TintColor)
                                                    .Add("OverrideTint", &Entry::OverrideTint)
                                                    .Add("UsePaletteContrast", &Entry::UsePaletteContrast)
                                                    .Add("IsText", &Entry::IsText)
                                                    .Add("StaticText", &Entry::StaticText)
                                                    .Add("PrimarySlot", &Entry::PrimarySlot)
                                                    .Add("SecondarySlot", &Entry::SecondarySlot)
                                                    .Add("SecondaryFallbackSlot", &Entry::SecondaryFallbackSlot)
                                                    .Add("TargetOrderSlot", &Entry::TargetOrderSlot)
                                                    .Add("TargetOrderFallbackSlot", &Entry::TargetOrderFallbackSlot)
                                                    .Add("DecoySlot", &Entry::DecoySlot)
                                                    .Add("DecoyFallbackSlot", &Entry::DecoyFallbackSlot);
    return list;
}

const Engine::Core::FieldList& BookOverlayCatalog::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<BookOverlayCatalog>().Add("entries", &BookOverlayCatalog::entries);
    return list;
}

void BookOverlayCatalog::SetEntries(std::vector<Entry> newEntries)
{
    entries = std::move(newEntries);
    // Code that assigns the public entries field directly does not pass through this step.
    _lookup.Drop();
}

bool BookOverlayCatalog::TryGet(std::string_view id, Entry& entry) const
{
    // Resetting first leaves defaults on both failure paths. The id must not be a view of
    // entry.Id, which this overwrites before the search.
    entry = Entry{};
    if (id.empty())
    {
        return false;
    }
    // Overlay entries without a texture are kept: text overlays have none.
    const Entry* found = _lookup.Find(entries, id, "[BookOverlayCatalog]", [](const Entry&) { return true; });
    if (found == nullptr)
    {
        return false;
    }
    entry = *found;
    return true;
}

} // namespace QLX::Runtime
