/*
 * Resolves colour indices and the default colour name to palette entries, and describes the fields
 * of both types. Both Try lookups overwrite their output even on a miss, so a caller is left with
 * an empty entry rather than old data. Index lookups go through WrapIndex, so they fail only when
 * the palette is empty.
 */
#include "game/board/BookColorPalette.h"

#include "platform/core/Strings.h"

namespace QLX::Runtime
{

const Engine::Core::FieldList& BookColorPalette::Entry::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<Entry>()
                                                    .Add("name", &Entry::name)
                                                    .Add("baseColor", &Entry::baseColor)
                                                    .Add("overlayContrastColor", &Entry::overlayContrastColor);
    return list;
}

const Engine::Core::FieldList& BookColorPalette::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<BookColorPalette>()
                                                    .Add("entries", &BookColorPalette::entries)
                                                    .Add("defaultName", &BookColorPalette::defaultName);
    return list;
}

bool BookColorPalette::TryGetDefault(Entry& entry) const
{
    for (const Entry& candidate : entries)
    {
        if (Engine::Core::Strings::Equals(candidate.name, defaultName,
                                          Engine::Core::StringComparison::OrdinalIgnoreCase))
        {
            entry = candidate;
            return true;
        }
    }
    entry = Entry{};
    return false;
}

BookColorPalette::Entry BookColorPalette::GetEntry(int32_t index) const
{
    if (entries.empty())
    {
        return Entry{};
    }
    // The empty check above must stay first: WrapIndex returns 0 for length 0, and entries[0]
    // would then be out of range.
    return entries[static_cast<size_t>(WrapIndex(index, Count()))];
}

bool BookColorPalette::TryGetEntry(int32_t index, Entry& entry) const
{
    if (entries.empty())
    {
        entry = Entry{};
        return false;
    }
    entry = GetEntry(index);
    return true;
}

int32_t BookColorPalette::WrapIndex(int32_t index, int32_t length)
{
    if (length <= 0)
    {
        return 0;
    }
    // The C++ remainder takes the sign of the dividend. With length 5, -1 % 5 is -1 and becomes 4,
    // -5 gives 0, and 7 gives 2.
    const int32_t remainder = index % length;
    return remainder < 0 ? remainder + length : remainder;
}

} // namespace QLX::Runtime
