/*
 * Keeps the library entries, finds one by id and applies its offsets to a placed instance. The
 * entries vector is the data, and the mutable _lookup serves the const TryGet on top of it, so
 * replacing the vector through SetEntries also drops the look-up. TryGet hands out a copy, whose
 * ApplyTransform then adjusts a transform relative to its current values.
 */
#include "game/board/LibraryPrefabCatalog.h"

#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/math/Quaternion.h"

#include <utility>

namespace QLX::Runtime
{

using Engine::Core::FieldList;

namespace
{

// A set reference is not enough: its name must be registered as well, so for the built-in
// libraries LibraryTemplates::RegisterAll has to run before the look-up.
bool HasTemplate(const Engine::World::TemplateRef& prefab)
{
    return prefab.IsSet() && Engine::World::Templates::IsRegistered(prefab.Name());
}

} // namespace

const FieldList& LibraryPrefabCatalog::ShelfDescriptor::Fields()
{
    static const FieldList list = FieldList::Of<ShelfDescriptor>()
                                      .Add("Id", &ShelfDescriptor::Id)
                                      .Add("ShelfPath", &ShelfDescriptor::ShelfPath)
                                      .Add("LocalPositionOffset", &ShelfDescriptor::LocalPositionOffset)
                                      .Add("UsableWidth", &ShelfDescriptor::UsableWidth)
                                      .Add("SpacingOverride", &ShelfDescriptor::SpacingOverride)
                                      .Add("EdgePaddingOverride", &ShelfDescriptor::EdgePaddingOverride);
    return list;
}

const FieldList& LibraryPrefabCatalog::Entry::Fields()
{
    static const FieldList list = FieldList::Of<Entry>()
                                      .Add("Id", &Entry::Id)
                                      .Add("Prefab", &Entry::Prefab)
                                      .Add("LocalPositionOffset", &Entry::LocalPositionOffset)
                                      .Add("LocalEulerOffset", &Entry::LocalEulerOffset)
                                      .Add("LocalScaleMultiplier", &Entry::LocalScaleMultiplier)
                                      .Add("BookWidth", &Entry::BookWidth)
                                      .Add("BookSpacing", &Entry::BookSpacing)
                                      .Add("EdgePadding", &Entry::EdgePadding)
                                      .Add("Shelves", &Entry::Shelves);
    return list;
}

const FieldList& LibraryPrefabCatalog::Fields()
{
    static const FieldList list = FieldList::Of<LibraryPrefabCatalog>().Add("entries", &LibraryPrefabCatalog::entries);
    return list;
}

void LibraryPrefabCatalog::SetEntries(std::vector<Entry> newEntries)
{
    entries = std::move(newEntries);
    // The look-up was made for the old vector. Code that writes to the public entries directly
    // does not pass through this drop.
    _lookup.Drop();
}

bool LibraryPrefabCatalog::TryGet(std::string_view id, Entry& entry) const
{
    entry = Entry{};
    if (id.empty())
    {
        return false;
    }
    const Entry* found =
        _lookup.Find(entries, id, "[LibraryPrefabCatalog]", [](const Entry& e) { return HasTemplate(e.Prefab); });
    if (found == nullptr)
    {
        return false;
    }
    // Copied, so the caller's entry stays usable after SetEntries replaces the vector.
    entry = *found;
    return true;
}

// Works on the current values, so apply it once per fresh instance. A position of (1, 0, 0) with
// an offset of (0, 0.5, 0) becomes (1, 0.5, 0), and a second call would make it (1, 1, 0).
void LibraryPrefabCatalog::Entry::ApplyTransform(Engine::World::Transform& transform) const
{
    transform.SetLocalPosition(transform.LocalPosition() + LocalPositionOffset);
    transform.SetLocalRotation(transform.LocalRotation() * Engine::Math::Quaternion::Euler(LocalEulerOffset));
    // Tests the whole vector, not each axis: (0, 0, 0) is skipped, but (2, 0, 1) has a squared
    // length of 5 and flattens the y scale to 0.
    if (LocalScaleMultiplier.SqrMagnitude() >= 1e-10f)
    {
        transform.SetLocalScale(Engine::Math::Vector3::Scale(transform.LocalScale(), LocalScaleMultiplier));
    }
}

} // namespace QLX::Runtime
