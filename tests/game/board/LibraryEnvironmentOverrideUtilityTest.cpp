/*
 * Checks how LibraryEnvironmentOverrideUtility finds the shelves, base and book anchor of a
 * library hierarchy. The tests build small object trees under one root, with or without tag
 * components, and compare the transforms or keys that come back. Sibling order matters here,
 * because hierarchy keys are made from it.
 */
#include "game/board/LibraryEnvironmentOverrideUtility.h"

#include "game/board/BookAnchorMarker.h"
#include "game/board/LibraryBaseTag.h"
#include "game/board/LibraryBookAnchorTag.h"
#include "game/board/LibraryShelfTag.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "tests/game/board/BoardSceneFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QLX::Runtime;
using Engine::World::SceneObject;
using Utility = LibraryEnvironmentOverrideUtility;

namespace
{

// Starts each test with an empty scene holding just the root, so sibling indices below it depend
// only on the order of the Add calls.
class OverrideUtilityFixture : public BoardSceneTest
{
  protected:
    void SetUp() override
    {
        BoardSceneTest::SetUp();
        LoadScene([] {});
        root = &SceneObject::Create("Library");
    }

    SceneObject& Add(SceneObject& parent, const std::string& name) { return SceneObject::Create(name, parent); }

    // Names of the tagged shelves in the order that the utility returns them. Collecting must
    // succeed, so it cannot be used for a tree without tags.
    std::vector<std::string> TagNames()
    {
        std::vector<LibraryShelfTag*> tags;
        EXPECT_TRUE(Utility::TryCollectShelfTags(&root->Transform(), tags));
        std::vector<std::string> names;
        for (auto* tag : tags)
        {
            names.push_back(tag->Object().Name());
        }
        return names;
    }

    SceneObject* root = nullptr;
};

} // namespace

TEST_F(OverrideUtilityFixture, ShelfTagsSortByIndexWithUntaggedLast)
{
    struct Spec
    {
        const char* name;
        int index;
    };
    // Created in neither the expected order nor its reverse, so the result must come from sorting.
    // The negative index counts as not set and goes last rather than before 0.
    for (const Spec& spec : {Spec{"Two", 2}, Spec{"None", -1}, Spec{"Zero", 0}})
    {
        Add(*root, spec.name).AddComponent<LibraryShelfTag>()->index = spec.index;
    }
    EXPECT_EQ(TagNames(), (std::vector<std::string>{"Zero", "Two", "None"}));
}

TEST_F(OverrideUtilityFixture, WithoutIndicesTagsSortByHierarchyKeyAsText)
{
    // Eleven children are needed to reach sibling index 10, the first whose text order differs
    // from its number order.
    for (int i = 0; i < 11; ++i)
    {
        SceneObject& child = Add(*root, "Child" + std::to_string(i));
        if (i == 2 || i == 10)
        {
            child.AddComponent<LibraryShelfTag>();
        }
    }
    // Keys "10" and "2": compared as text, sibling 10 comes first.
    EXPECT_EQ(TagNames(), (std::vector<std::string>{"Child10", "Child2"}));
    std::vector<LibraryShelfTag*> tags;
    EXPECT_FALSE(Utility::TryCollectShelfTags(nullptr, tags));
    SceneObject& empty = Add(*root, "Empty");
    // Root does have tags, but none lie below this object: the search covers only the given
    // subtree and reports false when it finds nothing.
    EXPECT_FALSE(Utility::TryCollectShelfTags(&empty.Transform(), tags));
}

TEST_F(OverrideUtilityFixture, HierarchyKeysListSiblingIndicesBelowTheRoot)
{
    Add(*root, "A");
    SceneObject& b = Add(*root, "B");
    Add(b, "B0");
    SceneObject& b1 = Add(b, "B1");
    // B is the root's second child and B1 is B's second, hence "1/1". The root's own position is
    // not part of the key.
    EXPECT_EQ(Utility::BuildHierarchyKey(&b1.Transform(), &root->Transform()), "1/1");
    EXPECT_EQ(Utility::BuildHierarchyKey(&root->Transform(), &root->Transform()), "");
    EXPECT_EQ(Utility::BuildHierarchyKey(nullptr, &root->Transform()), "");
}

TEST_F(OverrideUtilityFixture, BaseAndAnchorLookupsPreferTheirTags)
{
    SceneObject& visual = Add(*root, "VisualRoot");
    SceneObject& base = Add(visual, "Base");
    EXPECT_EQ(Utility::ResolveBaseTransform(&root->Transform(), "VisualRoot/Base"), &base.Transform());
    // Asked while no tag exists, so the answer depends on the path alone, and a blank path finds
    // nothing.
    EXPECT_EQ(Utility::ResolveBaseTransform(&root->Transform(), "  "), nullptr);
    SceneObject& tagged = Add(*root, "Plinth");
    tagged.SetActive(false);
    tagged.AddComponent<LibraryBaseTag>();
    // The tag wins although the path still leads to an existing object, and it is found even on an
    // inactive one.
    EXPECT_EQ(Utility::ResolveBaseTransform(&root->Transform(), "VisualRoot/Base"), &tagged.Transform());
    EXPECT_EQ(Utility::ResolveBaseTransform(nullptr, "VisualRoot/Base"), nullptr);

    SceneObject& shelf = Add(*root, "Shelf");
    SceneObject& one = Add(shelf, "1");
    // With neither a marker nor a tag on the shelf, the plain child is used.
    EXPECT_EQ(Utility::ResolveAnchorTransform(&shelf.Transform()), &one.Transform());
    SceneObject& marker = Add(shelf, "Marker");
    marker.AddComponent<BookAnchorMarker>();
    // Earlier candidates stay in place as better ones are added, so each step proves a preference:
    // marker over plain child, then anchor tag over marker.
    EXPECT_EQ(Utility::ResolveAnchorTransform(&shelf.Transform()), &marker.Transform());
    SceneObject& anchorTag = Add(shelf, "Anchor");
    anchorTag.AddComponent<LibraryBookAnchorTag>();
    EXPECT_EQ(Utility::ResolveAnchorTransform(&shelf.Transform()), &anchorTag.Transform());
    EXPECT_EQ(Utility::ResolveAnchorTransform(nullptr), nullptr);
}
