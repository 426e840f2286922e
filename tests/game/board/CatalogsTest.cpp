/*
 * Pins how the board catalogs look up entries, choose overlay slots and move instances, and how a
 * badge style changes a decal projector. The lookup tests fill a catalog with SetEntries, open a
 * log capture and only then call TryGet, because duplicate warnings are expected from the lookup,
 * not from setting the entries. The registry test works on static state that outlives a catalog
 * variable, so it ends with a reset. Most tests share a fixture that loads an empty scene; the
 * slot test needs none, as it works on plain entry values.
 */
#include "game/board/BadgeStyleConfig.h"
#include "game/board/BoardModule.h"
#include "game/board/BookOverlayCatalog.h"
#include "game/board/BookPrefabCatalog.h"
#include "game/board/LibraryCatalogRegistry.h"
#include "game/board/LibraryPrefabCatalog.h"
#include "platform/assets/Asset.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "tests/game/board/BoardSceneFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace QLX::Runtime;
using Engine::Core::Log;
using Engine::Core::LogType;
using Engine::Math::Quaternion;
using Engine::Math::Vector3;

namespace
{

// An entry built without a width gets 0, which lets a test tell two entries with the same id apart
// by their BookWidth.
LibraryPrefabCatalog::Entry Library(const std::string& id, const std::string& prefab, float bookWidth = 0.0f)
{
    LibraryPrefabCatalog::Entry entry;
    entry.Id = id;
    entry.Prefab = Engine::World::TemplateRef(prefab);
    entry.BookWidth = bookWidth;
    return entry;
}

class CatalogFixture : public BoardSceneTest
{
  protected:
    // The board types are registered before the scene loads, and the load callback adds nothing,
    // so each test creates the objects it needs.
    void SetUp() override
    {
        BoardSceneTest::SetUp();
        BoardModule::RegisterTypes();
        LoadScene([] {});
    }
};

} // namespace

TEST_F(CatalogFixture, LookupsAreExactKeepTheFirstDuplicateAndNeedATemplate)
{
    LibraryPrefabCatalog catalog;
    // Five entries cover the lookup's rules: one id twice with different templates, an empty
    // template name, a name that matches no template, and an empty id with a usable template.
    catalog.SetEntries({Library("LIBRARY_TIER01", "LIBRARY_TIER01", 0.3f), Library("LIBRARY_TIER01", "LIBRARY_TIER02"),
                        Library("NO_TEMPLATE", ""), Library("UNKNOWN_TEMPLATE", "NOT_A_TEMPLATE"),
                        Library("", "LIBRARY_TIER03")});
    Log::ScopedCapture capture;
    LibraryPrefabCatalog::Entry entry;
    // The empty id is refused although an entry carries it, and without the duplicate warning that
    // the first real lookup brings.
    EXPECT_FALSE(catalog.TryGet("", entry));
    EXPECT_EQ(capture.Count(LogType::Warning), 0u);
    ASSERT_TRUE(catalog.TryGet("LIBRARY_TIER01", entry));
    // A width of 0.3 proves the first duplicate won; the second was built with 0.
    EXPECT_FLOAT_EQ(entry.BookWidth, 0.3f);
    EXPECT_EQ(capture.Count(LogType::Warning), 1u);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "[LibraryPrefabCatalog] Duplicate id 'LIBRARY_TIER01' ignored."));
    struct Case
    {
        const char* id;
        bool found;
    };
    // The lower-case id shows that case matters. The last case repeats a successful lookup, which
    // must not log the duplicate again.
    for (const Case& c : {Case{"library_tier01", false}, Case{"NO_TEMPLATE", false}, Case{"UNKNOWN_TEMPLATE", false},
                          Case{"LIBRARY_TIER01", true}})
    {
        EXPECT_EQ(catalog.TryGet(c.id, entry), c.found) << c.id;
    }
    // The lookup is built once; only SetEntries makes it see new entries.
    catalog.entries.push_back(Library("LATE", "LIBRARY_TIER04"));
    // The entry was pushed straight into the public vector, so the lookup built earlier does not
    // know it.
    EXPECT_FALSE(catalog.TryGet("LATE", entry));
    catalog.SetEntries(catalog.entries);
    EXPECT_TRUE(catalog.TryGet("LATE", entry));
    // One warning came from the first build and one from the rebuild after SetEntries, since the
    // duplicate is still in the list: 1 + 1 = 2. A higher count would mean that the lookup is
    // rebuilt on more calls.
    EXPECT_EQ(capture.Count(LogType::Warning), 2u);
}

TEST_F(CatalogFixture, BookCatalogWarnsWithItsOwnTag)
{
    BookPrefabCatalog catalog;
    BookPrefabCatalog::Entry a;
    a.Id = "BOOK_SIZE_S";
    a.Prefab = Engine::World::TemplateRef("BOOK_SIZE_S");
    catalog.SetEntries({a, a});
    Log::ScopedCapture capture;
    BookPrefabCatalog::Entry entry;
    EXPECT_TRUE(catalog.TryGet("BOOK_SIZE_S", entry));
    EXPECT_TRUE(capture.Contains(LogType::Warning, "[BookPrefabCatalog] Duplicate id 'BOOK_SIZE_S' ignored."));
}

// An overlay entry is found without any texture set, whereas a library entry without a template is
// dropped. Text badges depend on this.
TEST_F(CatalogFixture, OverlayCatalogKeepsEntriesWithoutTexture)
{
    BookOverlayCatalog catalog;
    BookOverlayCatalog::Entry text;
    text.Id = "RUNE_ORDINAL_BADGE";
    text.IsText = true;
    catalog.SetEntries({text, text});
    Log::ScopedCapture capture;
    BookOverlayCatalog::Entry entry;
    ASSERT_TRUE(catalog.TryGet("RUNE_ORDINAL_BADGE", entry));
    EXPECT_TRUE(entry.IsText);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "[BookOverlayCatalog] Duplicate id 'RUNE_ORDINAL_BADGE' ignored."));
}

TEST(BookOverlayCatalogEntry, SlotsForUsageFollowTheUsageThenFallBack)
{
    using Slot = SpineOverlaySlot;
    using Usage = SpineOverlayUsage;
    // Only the primary slot is set here, so a decoy request has nothing of its own to return and
    // ends at TopBadge.
    BookOverlayCatalog::Entry badge;
    badge.PrimarySlot = Slot::TopBadge;
    BookOverlayCatalog::Entry band;
    band.PrimarySlot = Slot::Primary;
    band.SecondarySlot = Slot::SideBand;
    band.SecondaryFallbackSlot = Slot::Primary;
    band.DecoySlot = Slot::BottomBadge;
    struct Case
    {
        const char* name;
        const BookOverlayCatalog::Entry* entry;
        Usage usage;
        size_t capacity;
        std::vector<Slot> expected;
    };
    // For the band, Secondary gives SideBand and then its fallback Primary. Primary with Secondary
    // therefore gives Primary, SideBand, Primary, repeat included, while None gives just the
    // primary and secondary slots.
    const Case cases[] = {
        {"decoy without decoy slots falls back", &badge, Usage::Decoy, 4, {Slot::TopBadge}},
        {"secondary with fallback", &band, Usage::Secondary, 4, {Slot::SideBand, Slot::Primary}},
        {"buffer of one", &band, Usage::Secondary, 1, {Slot::SideBand}},
        {"several flags in order", &band, Usage::Primary | Usage::Decoy, 4, {Slot::Primary, Slot::BottomBadge}},
        {"no flag", &band, Usage::None, 4, {Slot::Primary, Slot::SideBand}},
        {"repeats are kept",
         &band,
         Usage::Primary | Usage::Secondary,
         4,
         {Slot::Primary, Slot::SideBand, Slot::Primary}},
    };
    for (const Case& c : cases)
    {
        std::array<Slot, 4> buffer{};
        // The span's length limits how many slots are written, and the returned count says how
        // many are valid. With capacity 1 the secondary request stops after SideBand. Capacities
        // in the table must not exceed the array's 4.
        const int32_t count = c.entry->GetSlotsForUsage(c.usage, std::span<Slot>(buffer.data(), c.capacity));
        EXPECT_EQ(std::vector<Slot>(buffer.begin(), buffer.begin() + count), c.expected) << c.name;
    }
}

TEST_F(CatalogFixture, EntryTransformsOffsetTheInstance)
{
    auto& object = Engine::World::SceneObject::Create("Instance");
    Engine::World::Transform& t = object.Transform();
    t.SetLocalPosition(Vector3(1.0f, 2.0f, 3.0f));
    t.SetLocalScale(Vector3(1.0f, 2.0f, 3.0f));

    LibraryPrefabCatalog::Entry library = Library("L", "LIBRARY_TIER01");
    library.LocalPositionOffset = Vector3(0.5f, 0.0f, -1.0f);
    library.LocalEulerOffset = Vector3(0.0f, 90.0f, 0.0f);
    // Offsets add to what the transform already has: (1, 2, 3) + (0.5, 0, -1) = (1.5, 2, 2). The
    // default scale multiplier leaves the scale alone.
    library.ApplyTransform(t);
    EXPECT_EQ(t.LocalPosition(), Vector3(1.5f, 2.0f, 2.0f));
    EXPECT_EQ(t.LocalScale(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(t.LocalRotation(), Quaternion::Euler(Vector3(0.0f, 90.0f, 0.0f)));
    library.LocalScaleMultiplier = Vector3(2.0f, 1.0f, 1.0f);
    // A second call builds on the first: the x scale goes from 1 to 2 and the yaw from 90 to 180
    // degrees. Callers must apply it once per instance.
    library.ApplyTransform(t);
    EXPECT_EQ(t.LocalScale(), Vector3(2.0f, 2.0f, 3.0f));
    EXPECT_EQ(t.LocalRotation(), Quaternion::Euler(Vector3(0.0f, 180.0f, 0.0f)));

    BookPrefabCatalog::Entry book;
    book.LocalPositionOffset = Vector3(0.0f, 0.1f, 0.0f);
    // Unlike the library's version, this one overwrites: position becomes the offset itself and
    // rotation returns to identity. The scale keeps its earlier value.
    book.ApplyTo(t);
    EXPECT_EQ(t.LocalPosition(), Vector3(0.0f, 0.1f, 0.0f));
    EXPECT_EQ(t.LocalRotation(), Quaternion::Identity());
    EXPECT_EQ(t.LocalScale(), Vector3(2.0f, 2.0f, 3.0f));
}

TEST_F(CatalogFixture, RegistryKeepsTheLastCatalogAndIgnoresNone)
{
    EXPECT_EQ(LibraryCatalogRegistry::Catalog(), nullptr);
    auto first = Engine::Assets::Asset::Create<LibraryPrefabCatalog>();
    LibraryCatalogRegistry::Register(first);
    // Registering null must not clear the catalog set just before; only ResetStatics empties the
    // registry.
    LibraryCatalogRegistry::Register(nullptr);
    EXPECT_EQ(LibraryCatalogRegistry::Catalog(), first.Get());
    BoardModule::ResetStatics();
    EXPECT_EQ(LibraryCatalogRegistry::Catalog(), nullptr);
}

TEST_F(CatalogFixture, BadgeStyleSizesAndTintsTheProjector)
{
    auto& object = Engine::World::SceneObject::Create("Badge");
    auto* projector = object.AddComponent<Engine::Render::DecalProjector>();
    auto projectorMaterial = Engine::Render::Material::Create(Engine::Render::Shader::Decal(), "Badge");
    projector->SetMaterial(projectorMaterial);

    BadgeStyleConfig style;
    EXPECT_EQ(style.Prefix(), "#");
    EXPECT_EQ(style.SeparatorToNext(), "\u2192");
    EXPECT_EQ(style.Style(), BadgeStyleConfig::NumeralStyle::Arabic);
    // A null projector is accepted and does nothing.
    style.ApplyToProjector(nullptr);
    style.ApplyToProjector(projector);
    EXPECT_EQ(projector->Size(), Vector3(0.18f, 0.32f, 0.005f));
    // The projector keeps its own material object, and the tint is written into that object rather
    // than into a copy.
    EXPECT_EQ(projector->Material(), projectorMaterial);
    EXPECT_EQ(projectorMaterial->GetColor("_BaseColor"), style.ProjectorTint());

    // A projector material of the style replaces the projector's and leaves the tint alone.
    auto replacement = Engine::Render::Material::Create(Engine::Render::Shader::Decal(), "Replacement");
    replacement->SetColor("_BaseColor", Engine::Math::Color(0.1f, 0.2f, 0.3f, 1.0f));
    style.SetProjectorMaterial(replacement);
    style.ApplyToProjector(projector);
    EXPECT_EQ(projector->Material(), replacement);
    EXPECT_EQ(replacement->GetColor("_BaseColor"), Engine::Math::Color(0.1f, 0.2f, 0.3f, 1.0f));
}
