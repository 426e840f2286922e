/*
 * Answers which materials and placements an environment gives to a library, and which environment
 * an id stands for. Requested ids are normalised and then searched in an index that is built on
 * the first query and dropped in OnEnable. The environment entry found then resolves its base and
 * shelf materials as copies with the caller's fallback filled in, so the stored data stays as
 * authored. Layout overrides are handed out as pointers or references into the entry instead, and
 * can be edited in place.
 */
#include "game/board/LibraryEnvironmentCatalog.h"

#include "platform/core/Parse.h"

#include <algorithm>

namespace QLX::Runtime
{

namespace Strings = Engine::Core::Strings;
using Engine::Core::FieldList;
using Engine::Core::StringComparison;

namespace
{

// Clamping comes before the cast because a negative count would turn into a huge unsigned size: -1
// would ask resize for the largest size_t value.
size_t ClampedSize(int32_t count)
{
    return static_cast<size_t>(std::max(count, 0));
}

} // namespace

const FieldList& LibraryEnvironmentCatalog::BaseMaterialEntry::Fields()
{
    static const FieldList list = FieldList::Of<BaseMaterialEntry>()
                                      .Add("libraryId", &BaseMaterialEntry::libraryId)
                                      .Add("material", &BaseMaterialEntry::material)
                                      .Add("overrideTransform", &BaseMaterialEntry::overrideTransform)
                                      .Add("localPosition", &BaseMaterialEntry::localPosition)
                                      .Add("localScale", &BaseMaterialEntry::localScale);
    return list;
}

const FieldList& LibraryEnvironmentCatalog::ShelfMaterialEntry::Fields()
{
    static const FieldList list = FieldList::Of<ShelfMaterialEntry>()
                                      .Add("material", &ShelfMaterialEntry::material)
                                      .Add("overrideTransform", &ShelfMaterialEntry::overrideTransform)
                                      .Add("localPosition", &ShelfMaterialEntry::localPosition)
                                      .Add("localScale", &ShelfMaterialEntry::localScale);
    return list;
}

const FieldList& LibraryEnvironmentCatalog::LibraryRootOverride::Fields()
{
    static const FieldList list = FieldList::Of<LibraryRootOverride>()
                                      .Add("overridePosition", &LibraryRootOverride::overridePosition)
                                      .Add("localPosition", &LibraryRootOverride::localPosition);
    return list;
}

const FieldList& LibraryEnvironmentCatalog::ShelfTransformOverride::Fields()
{
    static const FieldList list = FieldList::Of<ShelfTransformOverride>()
                                      .Add("overrideTransform", &ShelfTransformOverride::overrideTransform)
                                      .Add("localPosition", &ShelfTransformOverride::localPosition)
                                      .Add("localScale", &ShelfTransformOverride::localScale);
    return list;
}

const FieldList& LibraryEnvironmentCatalog::AnchorTransformOverride::Fields()
{
    static const FieldList list = FieldList::Of<AnchorTransformOverride>()
                                      .Add("overridePosition", &AnchorTransformOverride::overridePosition)
                                      .Add("localPosition", &AnchorTransformOverride::localPosition);
    return list;
}

const FieldList& LibraryEnvironmentCatalog::LayoutOverrideSet::Fields()
{
    static const FieldList list = FieldList::Of<LayoutOverrideSet>()
                                      .Add("shelfCount", &LayoutOverrideSet::shelfCount)
                                      .Add("libraryRoot", &LayoutOverrideSet::libraryRoot)
                                      .Add("shelfOverrides", &LayoutOverrideSet::shelfOverrides)
                                      .Add("anchorOverrides", &LayoutOverrideSet::anchorOverrides);
    return list;
}

const FieldList& LibraryEnvironmentCatalog::EnvironmentEntry::Fields()
{
    static const FieldList list = FieldList::Of<EnvironmentEntry>()
                                      .Add("envId", &EnvironmentEntry::envId)
                                      .Add("displayName", &EnvironmentEntry::displayName)
                                      .Add("baseMaterials", &EnvironmentEntry::baseMaterials)
                                      .Add("shelfMaterials", &EnvironmentEntry::shelfMaterials)
                                      .Add("layoutOverrides", &EnvironmentEntry::layoutOverrides);
    return list;
}

// The lookup and its built flag are left out because they are derived from the environments list
// and can be rebuilt from it.
const FieldList& LibraryEnvironmentCatalog::Fields()
{
    static const FieldList list = FieldList::Of<LibraryEnvironmentCatalog>()
                                      .Add("libraryCatalog", &LibraryEnvironmentCatalog::libraryCatalog)
                                      .Add("defaultEnvId", &LibraryEnvironmentCatalog::defaultEnvId)
                                      .Add("fallbackShelfMaterial", &LibraryEnvironmentCatalog::fallbackShelfMaterial)
                                      .Add("fallbackBaseMaterial", &LibraryEnvironmentCatalog::fallbackBaseMaterial)
                                      .Add("baseRendererPath", &LibraryEnvironmentCatalog::baseRendererPath)
                                      .Add("environments", &LibraryEnvironmentCatalog::environments);
    return list;
}

// For example, " Lib_A " matches "lib_a". Two blank ids would match as well, which is why
// ResolveBaseEntry turns away a blank id before it compares.
bool LibraryEnvironmentCatalog::BaseMaterialEntry::Matches(std::string_view otherLibraryId) const
{
    return Strings::Equals(Strings::Trim(libraryId), Strings::Trim(otherLibraryId),
                           StringComparison::OrdinalIgnoreCase);
}

// Shrinking from 6 to 4 drops the overrides of shelves 4 and 5 for good. Growing from 4 to 6 adds
// two entries whose flags are off, so they override nothing until they are filled in.
void LibraryEnvironmentCatalog::LayoutOverrideSet::EnsureSizes(int32_t shelfSlots, int32_t anchorSlots)
{
    shelfOverrides.resize(ClampedSize(shelfSlots));
    anchorOverrides.resize(ClampedSize(anchorSlots));
}

// A new entry starts with ten shelf slots without materials, each of which resolves to the
// fallback until it is assigned.
LibraryEnvironmentCatalog::EnvironmentEntry::EnvironmentEntry() : shelfMaterials(static_cast<size_t>(MaxShelves)) {}

// The first matching entry decides, even when it has no material: later duplicates are not tried,
// and its transform override is kept next to the fallback material.
LibraryEnvironmentCatalog::BaseMaterialEntry
LibraryEnvironmentCatalog::EnvironmentEntry::ResolveBaseEntry(std::string_view libraryId,
                                                              const MaterialRef& fallback) const
{
    if (!Strings::IsNullOrWhiteSpace(libraryId))
    {
        for (const BaseMaterialEntry& entry : baseMaterials)
        {
            if (entry.Matches(libraryId))
            {
                // The fallback goes into a copy, so a later change of the catalog's fallback still
                // reaches entries that have no material of their own.
                BaseMaterialEntry resolved = entry;
                if (!resolved.material)
                {
                    resolved.material = fallback;
                }
                return resolved;
            }
        }
    }
    // The transform flag is off by default, so an unlisted library takes the fallback material and
    // keeps its placement.
    BaseMaterialEntry onlyFallback;
    onlyFallback.material = fallback;
    return onlyFallback;
}

// Returns a copy, like ResolveBaseEntry, with the slot's transform override kept when only the
// material is missing.
LibraryEnvironmentCatalog::ShelfMaterialEntry
LibraryEnvironmentCatalog::EnvironmentEntry::ResolveShelfEntry(int32_t shelfIndex, const MaterialRef& fallback) const
{
    // Tested against the real size and not MaxShelves, because the list is public and can have
    // another length. With ten slots, index 9 reads the last one and index 10 gets just the
    // fallback.
    if (shelfIndex >= 0 && static_cast<size_t>(shelfIndex) < shelfMaterials.size())
    {
        ShelfMaterialEntry resolved = shelfMaterials[static_cast<size_t>(shelfIndex)];
        if (!resolved.material)
        {
            resolved.material = fallback;
        }
        return resolved;
    }
    ShelfMaterialEntry onlyFallback;
    onlyFallback.material = fallback;
    return onlyFallback;
}

// The count must match exactly; a set for 4 shelves is not used for 5. The pointer refers into
// layoutOverrides and is no longer valid once a set is appended, which EnsureLayoutOverride may
// do.
const LibraryEnvironmentCatalog::LayoutOverrideSet*
LibraryEnvironmentCatalog::EnvironmentEntry::ResolveLayoutOverride(int32_t shelfCount) const
{
    for (const LayoutOverrideSet& set : layoutOverrides)
    {
        if (set.shelfCount == shelfCount)
        {
            return &set;
        }
    }
    return nullptr;
}

// The shelf count is only the key, and the two slot counts set the array sizes. Calling it for an
// existing set with smaller slot counts therefore cuts off its last overrides. Finish using the
// returned reference before asking for another count, since an append can move all sets.
LibraryEnvironmentCatalog::LayoutOverrideSet&
LibraryEnvironmentCatalog::EnvironmentEntry::EnsureLayoutOverride(int32_t shelfCount, int32_t shelfSlots,
                                                                  int32_t anchorSlots)
{
    for (LayoutOverrideSet& set : layoutOverrides)
    {
        if (set.shelfCount == shelfCount)
        {
            set.EnsureSizes(shelfSlots, anchorSlots);
            return set;
        }
    }
    LayoutOverrideSet& added = layoutOverrides.emplace_back();
    added.shelfCount = shelfCount;
    added.EnsureSizes(shelfSlots, anchorSlots);
    return added;
}

// For example, " 3 " becomes "Env_Ghiaccio", while "25" lies past the table and stays "25". An id
// such as "env_pizza" keeps its casing, which does no harm because the lookup ignores case. The
// position in EnvIdByIndex is the number itself, so reordering that table changes what stored
// numbers mean.
std::string LibraryEnvironmentCatalog::NormalizeEnvId(std::string_view envId)
{
    if (Strings::IsNullOrWhiteSpace(envId))
    {
        return {};
    }
    std::string trimmed = Strings::Trim(envId);
    if (Strings::StartsWith(trimmed, "Env_", StringComparison::OrdinalIgnoreCase))
    {
        return trimmed;
    }
    int32_t index = -1;
    // The parse must come first, as it fills the index; the range tests then keep the array access
    // inside the table.
    if (Engine::Core::TryParseInt32(trimmed, index) && index >= 0 && index < static_cast<int32_t>(EnvIdByIndex.size()))
    {
        return std::string(EnvIdByIndex[static_cast<size_t>(index)]);
    }
    return trimmed;
}

// Only drops the old index, whose positions may not fit newly loaded environments; the next
// TryGetEnvironment call builds the new one.
void LibraryEnvironmentCatalog::OnEnable()
{
    _lookup.clear();
    _lookupBuilt = false;
}

// The result points into the environments list, so it holds only as long as that list is not
// changed.
const LibraryEnvironmentCatalog::EnvironmentEntry*
LibraryEnvironmentCatalog::TryGetEnvironment(std::string_view envId) const
{
    if (Strings::IsNullOrWhiteSpace(envId))
    {
        return nullptr;
    }
    // Built on demand inside a const method, which is why the lookup and its flag are mutable.
    if (!_lookupBuilt)
    {
        _lookup.clear();
        for (size_t i = 0; i < environments.size(); ++i)
        {
            // Stored ids are trimmed but not normalised, so entries need full ids. An entry stored
            // as "3" is not found by a request for "3", because that request is searched as
            // "Env_Ghiaccio". Entries with blank ids are left out of the index, though
            // ResolveEnvironment can still return one as the first environment.
            const std::string id = Strings::Trim(environments[i].envId);
            if (!id.empty())
            {
                // emplace keeps the first of ids that differ only in case.
                _lookup.emplace(id, i);
            }
        }
        _lookupBuilt = true;
    }
    auto it = _lookup.find(NormalizeEnvId(envId));
    // The size test covers a list that became shorter after the index was built. Entries added,
    // renamed or reordered since then are not noticed until OnEnable clears the index.
    if (it == _lookup.end() || it->second >= environments.size())
    {
        return nullptr;
    }
    return &environments[it->second];
}

// A request for "99" misses, so "Env_Base" is tried by default and then the first entry. The
// default id takes the same route as a request, so it may also be given as a number, with "0"
// meaning "Env_Base".
const LibraryEnvironmentCatalog::EnvironmentEntry*
LibraryEnvironmentCatalog::ResolveEnvironment(std::string_view envId) const
{
    if (const EnvironmentEntry* requested = TryGetEnvironment(envId))
    {
        return requested;
    }
    if (const EnvironmentEntry* fallback = TryGetEnvironment(defaultEnvId))
    {
        return fallback;
    }
    return environments.empty() ? nullptr : &environments.front();
}

bool LibraryEnvironmentCatalog::TryGetLibraryEntry(std::string_view libraryId, LibraryPrefabCatalog::Entry& entry) const
{
    // Cleared first, so that the early failure below leaves an empty entry and not the caller's
    // previous data.
    entry = LibraryPrefabCatalog::Entry{};
    const LibraryPrefabCatalog* catalog = libraryCatalog.Get();
    if (catalog == nullptr || Strings::IsNullOrWhiteSpace(libraryId))
    {
        return false;
    }
    return catalog->TryGet(Strings::Trim(libraryId), entry);
}

} // namespace QLX::Runtime
