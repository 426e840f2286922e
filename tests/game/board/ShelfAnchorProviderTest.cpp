/*
 * Tests how ShelfAnchorProvider turns the shelves of a library into an ordered list of book
 * anchors, and how it counts what each shelf can hold. Some tests instantiate an authored library
 * template and pair it with a matching catalog entry; others build bare shelves whose scale gives
 * simple numbers. BuildAnchors works on the fixture's provider and replaces its anchors on each
 * call, while capacities, path lookup and shelf measuring are static and need only a transform.
 * Failures show as empty or zero results plus an exact log message, so a log capture is opened
 * before the call that is expected to report.
 */
#include "game/board/ShelfAnchorProvider.h"

#include "game/board/BoardModule.h"
#include "game/board/LibraryTemplates.h"
#include "game/board/ShelfDescriptorMarker.h"
#include "game/board/ShelfSlotMarker.h"
#include "platform/core/Log.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Templates.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "tests/game/board/BoardSceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace QLX::Runtime;
using Engine::Core::Log;
using Engine::Core::LogType;
using Engine::Math::Vector3;
using Engine::World::SceneObject;
using Engine::World::Transform;

namespace
{

// Gives each test an empty scene with one provider. The provider sits on its own object, apart
// from the library root that is passed to BuildAnchors.
class AnchorFixture : public BoardSceneTest
{
  protected:
    void SetUp() override
    {
        BoardSceneTest::SetUp();
        BoardModule::RegisterTypes();
        LoadScene([] {});
        holder = &SceneObject::Create("AnchorHolder");
        provider = holder->AddComponent<ShelfAnchorProvider>();
    }

    // The catalog entry of an authored design, as the catalog asset lists it.
    static LibraryPrefabCatalog::Entry EntryFor(const LibraryTemplates::Design& design)
    {
        LibraryPrefabCatalog::Entry entry;
        entry.Id = std::string(design.id);
        entry.Prefab = Engine::World::TemplateRef(std::string(design.id));
        entry.BookWidth = LibraryTemplates::kBookWidth;
        entry.BookSpacing = LibraryTemplates::kBookSpacing;
        entry.EdgePadding = LibraryTemplates::kEdgePadding;
        for (int s = 0; s < design.shelves; ++s)
        {
            LibraryPrefabCatalog::ShelfDescriptor shelf;
            // The index is padded to two digits, so shelf 0 is Shelf_00 and its path
            // Shelves/Shelf_00. The path has to match the object names in the template, since the
            // lookup goes by exact name.
            shelf.Id = "Shelf_" + std::string(s < 10 ? "0" : "") + std::to_string(s);
            shelf.ShelfPath = "Shelves/" + shelf.Id;
            shelf.UsableWidth = LibraryTemplates::UsableWidth(design.columns);
            shelf.LocalPositionOffset = Vector3(LibraryTemplates::RowCentringOffset(design.columns), 0.0f, 0.0f);
            shelf.EdgePaddingOverride = -1.0f;
            entry.Shelves.push_back(shelf);
        }
        return entry;
    }

    static Transform& Instance(std::string_view id)
    {
        // The result of Get is dereferenced at once, so the id must name an existing template.
        return Engine::World::Instantiate(*Engine::World::Templates::Get(id)).Transform();
    }

    // A bare shelf of width 1 (its world scale) under a root, for marker-less arithmetic.
    static Transform& Shelf(Transform& parent, const std::string& name, const Vector3& position)
    {
        SceneObject& shelf = SceneObject::Create(name, parent);
        shelf.Transform().SetLocalPosition(position);
        return shelf.Transform();
    }

    std::vector<std::string> AnchorNames() const
    {
        std::vector<std::string> names;
        for (const auto& anchor : provider->Anchors())
        {
            // An anchor reference that is empty becomes a readable entry, so the list keeps its
            // length and a comparison shows which slot is lost.
            names.push_back(anchor ? anchor->Object().Name() : "<none>");
        }
        return names;
    }

    SceneObject* holder = nullptr;
    ShelfAnchorProvider* provider = nullptr;
};

} // namespace

TEST_F(AnchorFixture, CapacitiesOfEveryLibraryTemplateMatchItsDesign)
{
    for (const auto& design : LibraryTemplates::Designs())
    {
        SCOPED_TRACE(std::string(design.id));
        Transform& root = Instance(design.id);
        // One entry per shelf, each the column count of the design: three shelves of seven give
        // {7, 7, 7}.
        const std::vector<int32_t> expected(static_cast<size_t>(design.shelves), design.columns);
        EXPECT_EQ(ShelfAnchorProvider::CalculateShelfCapacities(EntryFor(design), &root), expected);
        // The shelves' own descriptor markers give the same answer when the catalog lists no shelves.
        LibraryPrefabCatalog::Entry markersOnly = EntryFor(design);
        // With no shelves in the entry, the provider has to find them through the markers on the
        // instance itself.
        markersOnly.Shelves.clear();
        EXPECT_EQ(ShelfAnchorProvider::CalculateShelfCapacities(markersOnly, &root), expected);
    }
}

TEST_F(AnchorFixture, TemplateAnchorsStartAtEachShelfsMarkerAndStepByThePitch)
{
    const auto& design = LibraryTemplates::Designs()[2]; // two shelves of six
    Transform& root = Instance(design.id);
    // The 0 forces no column count, so the columns follow from the shelf width; the 1 is the
    // number of rows. Two shelves of six in one row make the 12 anchors.
    provider->BuildAnchors(EntryFor(design), &root, 0, 1);
    ASSERT_EQ(provider->Anchors().size(), 12u);
    const auto names = AnchorNames();
    // The first anchor of a shelf is the marker that belongs to the template and keeps its plain
    // name. Generated anchors carry the shelf id and their slot within that shelf, so numbering
    // restarts at index 6.
    EXPECT_EQ(names[0], "BookAnchor");
    EXPECT_EQ(names[1], "BookAnchor_Shelf_00_01");
    EXPECT_EQ(names[5], "BookAnchor_Shelf_00_05");
    EXPECT_EQ(names[6], "BookAnchor");
    EXPECT_EQ(names[7], "BookAnchor_Shelf_01_01");
    const float pitch = LibraryTemplates::kBookWidth + LibraryTemplates::kBookSpacing;
    for (int c = 1; c < 6; ++c)
    {
        const Vector3 step = provider->Anchors()[static_cast<size_t>(c)]->Position() -
                             provider->Anchors()[static_cast<size_t>(c - 1)]->Position();
        EXPECT_NEAR(step.x, pitch, 1e-5f);
        EXPECT_NEAR(step.y, 0.0f, 1e-5f);
    }
    // Shelf 0 stands above shelf 1, and the row is centred on the shelf.
    EXPECT_GT(provider->Anchors()[0]->Position().y, provider->Anchors()[6]->Position().y);
    const float left = provider->Anchors()[0]->Position().x;
    const float right = provider->Anchors()[5]->Position().x;
    // A row centred on x = 0 has its outer anchors at opposite positions, which add up to zero.
    EXPECT_NEAR(left + right, 0.0f, 1e-4f);
    ASSERT_EQ(provider->ShelfTagMarkers().size(), 2u);
}

TEST_F(AnchorFixture, TwoRowsAreNumberedLowerRowFirst)
{
    Transform& root = SceneObject::Create("Library").Transform();
    Transform& shelf = Shelf(root, "Top", Vector3());
    // This marker alone makes the bare shelf count as a shelf. There is no authored anchor here,
    // so slot 00 is generated too and the name comes from the object.
    shelf.Object().AddComponent<ShelfSlotMarker>();
    LibraryPrefabCatalog::Entry entry;
    entry.Id = "TEST";
    entry.BookWidth = 0.2f;
    entry.BookSpacing = 0.05f;
    provider->BuildAnchors(entry, &root, 0, 2);
    // Width 1 (the shelf's scale): floor((1 + 0.05) / 0.25) = 4 columns, two rows.
    EXPECT_EQ(AnchorNames(), (std::vector<std::string>{"BookAnchor_Top_00", "BookAnchor_Top_01", "BookAnchor_Top_02",
                                                       "BookAnchor_Top_03", "BookAnchor_Top_04", "BookAnchor_Top_05",
                                                       "BookAnchor_Top_06", "BookAnchor_Top_07"}));
    const auto& anchors = provider->Anchors();
    // Indices 0 to 3 are the lower row and 4 to 7 the upper one, so 0 and 4 share a column.
    EXPECT_LT(anchors[0]->Position().y, anchors[4]->Position().y);
    // The first book touches the left edge, so its centre is at -0.5 + 0.2 / 2 = -0.4. Three steps
    // of 0.25 lead to 0.35, and the 0.05 left over stays at the right end.
    EXPECT_NEAR(anchors[0]->Position().x, -0.4f, 1e-5f);
    EXPECT_NEAR(anchors[3]->Position().x, 0.35f, 1e-5f);
    // Rows are centred on the row origin.
    EXPECT_NEAR(anchors[0]->Position().y + anchors[4]->Position().y, 0.0f, 1e-5f);
    // Slot markers alone give anchors but no capacities.
    Log::ScopedCapture capture;
    EXPECT_TRUE(ShelfAnchorProvider::CalculateShelfCapacities(entry, &root).empty());
    EXPECT_TRUE(capture.Contains(LogType::Error,
                                 "[ShelfAnchorProvider] No shelf descriptors available to calculate capacities."));
}

// A forced column count is honoured only up to what fits. The anchors then divide the full shelf
// width evenly instead of stepping by book width plus spacing.
TEST_F(AnchorFixture, ForcedColumnsAreClampedAndShareTheWholeWidth)
{
    Transform& root = SceneObject::Create("Library").Transform();
    Transform& shelf = Shelf(root, "Wide", Vector3());
    shelf.Object().AddComponent<ShelfSlotMarker>();
    shelf.SetLocalScale(Vector3(1.3f, 1.0f, 1.0f));
    LibraryPrefabCatalog::Entry entry;
    entry.Id = "TEST";
    Log::ScopedCapture capture;
    provider->BuildAnchors(entry, &root, 10, 1);
    // Width 1.3 holds floor(1.31 / 0.21) = 6 books of the default geometry.
    EXPECT_TRUE(capture.Contains(LogType::Warning,
                                 "[ShelfAnchorProvider] Requested 10 slots on shelf 'Wide' but only 6 "
                                 "fit with the current catalog settings. Clamping to 6."));
    ASSERT_EQ(provider->Anchors().size(), 6u);
    const float pitch = 1.3f / 6.0f;
    for (size_t c = 0; c < 6; ++c)
    {
        // Each anchor is in the middle of its sixth of the shelf. The pitch is about 0.2167, so
        // the centres run from about -0.5417 to 0.5417, symmetric about the shelf origin.
        EXPECT_NEAR(provider->Anchors()[c]->Position().x, pitch / 2.0f - 0.65f + pitch * static_cast<float>(c), 1e-5f);
    }
}

// One bad shelf path makes BuildAnchors give up on the whole library, because leaving out a single
// shelf would shift the slot indices of those after it. The capacity count carries on past the bad
// shelf.
TEST_F(AnchorFixture, AMissingShelfDropsEveryAnchorButCapacitiesGoOn)
{
    const auto& design = LibraryTemplates::Designs()[3]; // three shelves of seven
    Transform& root = Instance(design.id);
    LibraryPrefabCatalog::Entry entry = EntryFor(design);
    entry.Shelves[1].ShelfPath = "Shelves/Nowhere";
    Log::ScopedCapture capture;
    provider->BuildAnchors(entry, &root, 0, 1);
    EXPECT_TRUE(provider->Anchors().empty());
    EXPECT_TRUE(provider->ShelfTagMarkers().empty());
    EXPECT_TRUE(capture.Contains(LogType::Error, "[ShelfAnchorProvider] Shelf 'Shelf_01' path 'Shelves/Nowhere' not "
                                                 "found in prefab 'LIBRARY_TIER03'."));
    // The unresolved shelf keeps its place with a capacity of 0, so the index in the list still
    // equals the shelf index.
    EXPECT_EQ(ShelfAnchorProvider::CalculateShelfCapacities(entry, &root), (std::vector<int32_t>{7, 0, 7}));
    EXPECT_TRUE(capture.Contains(LogType::Error, "[ShelfAnchorProvider] Shelf 'Shelf_01' path 'Shelves/Nowhere' not "
                                                 "found while calculating capacities."));
}

// Goes through three failures with one entry that lists no shelves: no root, a root without any
// shelf, and a shelf too narrow for a book. One capture collects the messages of all three.
TEST_F(AnchorFixture, FailuresLeaveNoAnchors)
{
    LibraryPrefabCatalog::Entry entry;
    entry.Id = "EMPTY";
    Log::ScopedCapture capture;
    provider->BuildAnchors(entry, nullptr, 0, 1);
    EXPECT_TRUE(
        capture.Contains(LogType::Error, "[ShelfAnchorProvider] Library root missing, cannot generate anchors."));
    EXPECT_TRUE(ShelfAnchorProvider::CalculateShelfCapacities(entry, nullptr).empty());

    Transform& root = SceneObject::Create("Library").Transform();
    provider->BuildAnchors(entry, &root, 0, 1);
    EXPECT_TRUE(capture.Contains(LogType::Error, "[ShelfAnchorProvider] No shelf descriptors found for prefab 'EMPTY' "
                                                 "(expected ShelfDescriptorMarker components or ShelfSlotMarker)."));

    Transform& narrow = Shelf(root, "Narrow", Vector3());
    // At width 0.1 the column count is floor((0.1 + 0.01) / 0.21) = 0, so not even one book fits.
    narrow.SetLocalScale(Vector3(0.1f, 1.0f, 1.0f));
    auto* marker = narrow.Object().AddComponent<ShelfDescriptorMarker>();
    // The error names the shelf by this id and not by its object name, Narrow.
    marker->descriptorId = "N";
    provider->BuildAnchors(entry, &root, 0, 1);
    EXPECT_TRUE(provider->Anchors().empty());
    EXPECT_TRUE(capture.Contains(LogType::Error, "[ShelfAnchorProvider] Shelf 'N' width 0.1 cannot host any book with "
                                                 "bookWidth 0.2 spacing 0.01 padding 0."));
}

TEST_F(AnchorFixture, RebuildingDisposesTheGeneratedAnchors)
{
    const auto& design = LibraryTemplates::Designs()[1];
    Transform& root = Instance(design.id);
    provider->BuildAnchors(EntryFor(design), &root, 0, 1);
    // Slot 1 is an anchor made by the provider, slot 0 the template's own marker. Weak handles to
    // both are taken before the rebuild to see which of them outlives it.
    Engine::World::Ref<Transform> generated = provider->Anchors()[1];
    Engine::World::Ref<Transform> marker = provider->Anchors()[0];
    provider->BuildAnchors(EntryFor(design), &root, 0, 1);
    // A frame runs before the check, so that a disposal put off until the end of the frame has
    // happened too.
    Step();
    EXPECT_FALSE(generated.IsAlive());
    EXPECT_TRUE(marker.IsAlive());
    // Six and not twelve: the second build replaces the first list instead of adding to it.
    EXPECT_EQ(provider->Anchors().size(), 6u);
    Engine::World::Transform* anchor = nullptr;
    EXPECT_TRUE(provider->TryGetAnchor(5, anchor));
    EXPECT_FALSE(provider->TryGetAnchor(6, anchor));
    EXPECT_FALSE(provider->TryGetAnchor(-1, anchor));
    // The lookup of slot 5 succeeded before, so a null here shows that a failed lookup clears the
    // pointer rather than leaving the earlier anchor in it.
    EXPECT_EQ(anchor, nullptr);
}

TEST_F(AnchorFixture, ShelfPathsWalkDirectChildrenByExactName)
{
    Transform& root = SceneObject::Create("Root").Transform();
    Transform& frame = SceneObject::Create("Frame", root.Object()).Transform();
    Transform& shelves = SceneObject::Create("Shelves", frame.Object()).Transform();
    Transform& top = SceneObject::Create("Top", shelves.Object()).Transform();
    // A second child of the same name, placed after the first, shows that the earlier sibling
    // wins.
    SceneObject::Create("Top", shelves.Object());
    struct Case
    {
        const char* path;
        Transform* expected;
    };
    // A blank path means the root. An empty segment ends the walk and returns the transform
    // reached so far, so "Frame//Top" stops at Frame and "/Frame" at the root. A name that differs
    // in case or does not exist gives null.
    const Case cases[] = {
        {"", &root},       {"   ", &root},     {"Frame/Shelves/Top", &top}, {"Frame//Top", &frame},
        {"/Frame", &root}, {"Frame/", &frame}, {"frame", nullptr},          {"Frame/Missing", nullptr}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(ShelfAnchorProvider::ResolveShelfTransform(&root, c.path), c.expected) << "'" << c.path << "'";
    }
}

// Width and height come from the box collider times the world scale, else from an active renderer,
// else the width is the shelf's own scale. Heights never drop below 0.2 in these cases.
TEST_F(AnchorFixture, ShelvesAreMeasuredByTheirBoxColliderInWorldUnits)
{
    struct Case
    {
        const char* name;
        bool collider;
        Vector3 size;
        Vector3 scale;
        float width;
        float height;
    };
    // A mirrored shelf still has a positive width: 2.0 * |-1.5| = 3.0. Without a collider or
    // renderer the height is 0.2 even at a y scale of 3, as only the width falls back to the
    // scale.
    const Case cases[] = {
        {"collider", true, Vector3(2.0f, 0.5f, 0.1f), Vector3(1.0f, 1.0f, 1.0f), 2.0f, 0.5f},
        {"scaled collider", true, Vector3(2.0f, 0.5f, 0.1f), Vector3(-1.5f, 2.0f, 1.0f), 3.0f, 1.0f},
        {"low collider keeps the minimum height", true, Vector3(1.0f, 0.05f, 0.1f), Vector3(1.0f, 1.0f, 1.0f), 1.0f,
         0.2f},
        {"no collider", false, Vector3(), Vector3(1.25f, 3.0f, 1.0f), 1.25f, 0.2f},
    };
    // Without a collider, the first active renderer on or below the shelf.
    SceneObject& drawn = SceneObject::Create("Drawn");
    SceneObject& board = SceneObject::Create("Board", drawn);
    board.Transform().SetLocalScale(Vector3(1.8f, 0.4f, 0.3f));
    auto* renderer = board.AddComponent<Engine::Render::MeshRenderer>();
    renderer->SetMesh(Engine::Render::Mesh::Cube());
    EXPECT_NEAR(ShelfAnchorProvider::MeasureShelfWidth(&drawn.Transform()), 1.8f, 1e-5f);
    EXPECT_NEAR(ShelfAnchorProvider::MeasureShelfHeight(&drawn.Transform()), 0.4f, 1e-5f);
    // An inactive renderer is passed over, so the width goes back to the scale of the parent,
    // which is 1.
    board.SetActive(false);
    EXPECT_NEAR(ShelfAnchorProvider::MeasureShelfWidth(&drawn.Transform()), 1.0f, 1e-5f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SceneObject& shelf = SceneObject::Create(c.name);
        shelf.Transform().SetLocalScale(c.scale);
        if (c.collider)
        {
            shelf.AddComponent<Engine::Physics::BoxCollider>()->SetSize(c.size);
        }
        EXPECT_NEAR(ShelfAnchorProvider::MeasureShelfWidth(&shelf.Transform()), c.width, 1e-5f);
        EXPECT_NEAR(ShelfAnchorProvider::MeasureShelfHeight(&shelf.Transform()), c.height, 1e-5f);
    }
    // A null shelf has no width, yet its height is still the minimum.
    EXPECT_FLOAT_EQ(ShelfAnchorProvider::MeasureShelfWidth(nullptr), 0.0f);
    EXPECT_FLOAT_EQ(ShelfAnchorProvider::MeasureShelfHeight(nullptr), 0.2f);
}

TEST_F(AnchorFixture, TwoRowsOnATemplateShelfShareItsCompartment)
{
    const auto& design = LibraryTemplates::Designs()[1]; // one shelf of six
    Transform& root = Instance(design.id);
    provider->BuildAnchors(EntryFor(design), &root, 0, 2);
    ASSERT_EQ(provider->Anchors().size(), 12u);
    const float rowHeight = LibraryTemplates::kCompartmentHeight / 2.0f;
    // Slots 1 and 7 are the second column of the lower and the upper row, since 7 = 1 + 6. They
    // lie one row height apart, which is half the compartment.
    const float lower = provider->Anchors()[1]->Position().y;
    const float upper = provider->Anchors()[7]->Position().y;
    EXPECT_NEAR(upper - lower, rowHeight, 1e-5f);
    // Slot numbers run on through the rows of a shelf. The upper row therefore starts with
    // generated anchor 06, not with a template marker.
    EXPECT_EQ(provider->Anchors()[6]->Object().Name(), "BookAnchor_Shelf_00_06");
}
