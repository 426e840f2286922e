#pragma once

#include "game/board/LibraryShelfTag.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine::World
{
class Transform;
}

namespace QLX::Runtime
{

// Look-ups inside a library instance shared by the environment skinning, the board view and the preview tool.
class LibraryEnvironmentOverrideUtility
{
  public:
    // The first LibraryBaseTag on the root or below (inactive included); else the object at the path; else none.
    static Engine::World::Transform* ResolveBaseTransform(Engine::World::Transform* root,
                                                          std::string_view baseRendererPath);
    // The shelf's LibraryBookAnchorTag, else its BookAnchorMarker, else its child named "1".
    static Engine::World::Transform* ResolveAnchorTransform(Engine::World::Transform* shelf);
    // Every LibraryShelfTag on the root or below, sorted by index (tags without one last) and then by hierarchy
    // key, or by hierarchy key alone when none has an index. False without a root or without tags.
    static bool TryCollectShelfTags(Engine::World::Transform* root, std::vector<LibraryShelfTag*>& buffer);
    // Sibling indices of the node and its ancestors below the root, from the top down, joined by "/" ("0/3/1");
    // "" for no node or the root itself.
    static std::string BuildHierarchyKey(const Engine::World::Transform* node, const Engine::World::Transform* root);
};

} // namespace QLX::Runtime
