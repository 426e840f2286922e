/*
 * Finds the base, a shelf's book anchor and the ordered shelves inside a library hierarchy. The
 * two single look-ups try a tag component first and fall back to weaker hints. Shelf collection
 * gathers the tags, pairs each with a key from BuildHierarchyKey and sorts the pairs, so equal
 * hierarchies give equal orders. The functions keep no state between calls, and the tag searches
 * include inactive objects.
 */
#include "game/board/LibraryEnvironmentOverrideUtility.h"

#include "game/board/BookAnchorMarker.h"
#include "game/board/LibraryBaseTag.h"
#include "game/board/LibraryBookAnchorTag.h"

#include "platform/core/Strings.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace QLX::Runtime
{

using Engine::World::Inactive;
using WorldTransform = Engine::World::Transform;

WorldTransform* LibraryEnvironmentOverrideUtility::ResolveBaseTransform(WorldTransform* root,
                                                                        std::string_view baseRendererPath)
{
    if (root == nullptr)
    {
        return nullptr;
    }
    if (auto* tag = root->Object().GetInChildren<LibraryBaseTag>(Inactive::Include))
    {
        return &tag->Transform();
    }
    // A path of only spaces counts as no path and ends in null instead of a look-up.
    if (!Engine::Core::Strings::IsNullOrWhiteSpace(baseRendererPath))
    {
        return root->FindByPath(baseRendererPath);
    }
    return nullptr;
}

WorldTransform* LibraryEnvironmentOverrideUtility::ResolveAnchorTransform(WorldTransform* shelf)
{
    if (shelf == nullptr)
    {
        return nullptr;
    }
    // Shelves from LibraryTemplates carry this tag and BookAnchorMarker on the same object, so
    // this first search settles them; the later steps serve shelves without the tag.
    if (auto* tag = shelf->Object().GetInChildren<LibraryBookAnchorTag>(Inactive::Include))
    {
        return &tag->Transform();
    }
    if (auto* marker = shelf->Object().GetInChildren<BookAnchorMarker>(Inactive::Include))
    {
        return &marker->Transform();
    }
    return shelf->FindChild("1");
}

std::string LibraryEnvironmentOverrideUtility::BuildHierarchyKey(const WorldTransform* node, const WorldTransform* root)
{
    std::vector<int> indices;
    // Walks upwards, so the indices come out deepest first and are read in reverse below. If root
    // is not an ancestor, the walk runs to the top of the hierarchy and the key covers that whole
    // chain.
    for (const WorldTransform* current = node; current != nullptr && current != root; current = current->Parent())
    {
        indices.push_back(current->SiblingIndex());
    }
    std::string key;
    for (auto it = indices.rbegin(); it != indices.rend(); ++it)
    {
        if (!key.empty())
        {
            key += '/';
        }
        key += std::to_string(*it);
    }
    return key;
}

bool LibraryEnvironmentOverrideUtility::TryCollectShelfTags(WorldTransform* root, std::vector<LibraryShelfTag*>& buffer)
{
    buffer.clear();
    if (root == nullptr)
    {
        return false;
    }
    buffer = root->Object().GetAllInChildren<LibraryShelfTag>(Inactive::Include);
    if (buffer.empty())
    {
        return false;
    }
    // One indexed tag is enough to switch the whole list to index order: tags with index 2, none
    // and 0 come out as 0, 2, none.
    const bool anyIndex =
        std::any_of(buffer.begin(), buffer.end(), [](const LibraryShelfTag* tag) { return tag->HasIndex(); });
    // Keys are built once per tag here because the sort compares each tag several times.
    std::vector<std::pair<LibraryShelfTag*, std::string>> keyed;
    keyed.reserve(buffer.size());
    for (LibraryShelfTag* tag : buffer)
    {
        keyed.emplace_back(tag, BuildHierarchyKey(&tag->Transform(), root));
    }
    auto order = [anyIndex](const auto& a, const auto& b)
    {
        if (anyIndex)
        {
            const int32_t ia = a.first->HasIndex() ? a.first->Index() : INT32_MAX;
            const int32_t ib = b.first->HasIndex() ? b.first->Index() : INT32_MAX;
            if (ia != ib)
            {
                return ia < ib;
            }
        }
        // Ordinal, digit by digit: a tag under sibling 10 sorts before one under sibling 2.
        return a.second < b.second;
    };
    // Tags on the same object have equal keys; the stable sort keeps those with equal indices in
    // the order they were found.
    std::stable_sort(keyed.begin(), keyed.end(), order);
    for (size_t i = 0; i < keyed.size(); ++i)
    {
        buffer[i] = keyed[i].first;
    }
    return true;
}

} // namespace QLX::Runtime
