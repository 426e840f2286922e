/*
 * Resolves a visual id to a book template entry and poses a transform by that entry. TryGet
 * returns a copy, and ApplyTo on it writes the offsets to the transform. SetEntries swaps the list
 * and drops the lookup used to search it.
 */
#include "game/board/BookPrefabCatalog.h"

#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/math/Quaternion.h"

#include <utility>

namespace QLX::Runtime
{

using Engine::Core::FieldList;

const FieldList& BookPrefabCatalog::Entry::Fields()
{
    static const FieldList list = FieldList::Of<Entry>()
                                      .Add("Id", &Entry::Id)
                                      .Add("Prefab", &Entry::Prefab)
                                      .Add("LocalPositionOffset", &Entry::LocalPositionOffset)
                                      .Add("LocalEulerOffset", &Entry::LocalEulerOffset)
                                      .Add("LocalScaleMultiplier", &Entry::LocalScaleMultiplier);
    return list;
}

const FieldList& BookPrefabCatalog::Fields()
{
    static const FieldList list = FieldList::Of<BookPrefabCatalog>().Add("entries", &BookPrefabCatalog::entries);
    return list;
}

void BookPrefabCatalog::SetEntries(std::vector<Entry> newEntries)
{
    entries = std::move(newEntries);
    _lookup.Drop();
}

bool BookPrefabCatalog::TryGet(std::string_view id, Entry& entry) const
{
    entry = Entry{};
    if (id.empty())
    {
        return false;
    }
    // An entry passes the filter only when its template reference is set and that name is
    // registered, so templates must be registered before their ids can be found.
    const Entry* found = _lookup.Find(
        entries, id, "[BookPrefabCatalog]",
        [](const Entry& e) { return e.Prefab.IsSet() && Engine::World::Templates::IsRegistered(e.Prefab.Name()); });
    if (found == nullptr)
    {
        return false;
    }
    entry = *found;
    return true;
}

// Position and rotation are overwritten, but the scale builds on what is there, so a second call
// scales again: 0.5 with a multiplier of 2 becomes 1, then 2.
void BookPrefabCatalog::Entry::ApplyTo(Engine::World::Transform& transform) const
{
    transform.SetLocalPosition(LocalPositionOffset);
    transform.SetLocalRotation(Engine::Math::Quaternion::Euler(LocalEulerOffset));
    // Only a multiplier close to zero on all axes counts as unset; (2, 0, 0) would flatten y and
    // z.
    if (LocalScaleMultiplier.SqrMagnitude() >= 1e-10f)
    {
        transform.SetLocalScale(Engine::Math::Vector3::Scale(transform.LocalScale(), LocalScaleMultiplier));
    }
}

} // namespace QLX::Runtime
