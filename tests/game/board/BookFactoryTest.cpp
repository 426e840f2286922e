/*
 * Checks how book data and overlay requests become visible objects. BookFactory sorts the requests
 * by priority and gives each one a marker on the spine, as a decal texture or as ordinal text, and
 * colours the body from the palette. The BookParts fixture makes books through one factory and
 * reads the result back from their named child objects. Further tests cover the feedback states of
 * BookView, the ordinal badge with its style, and the shelf tags, which take their colour from an
 * overlay or the palette.
 */
#include "BoardSceneFixture.h"

#include "game/board/BadgeStyleConfig.h"
#include "game/board/BoardModule.h"
#include "game/board/BookDecalMarker.h"
#include "game/board/BookFactory.h"
#include "game/board/BookPrefabCatalog.h"
#include "game/board/BookView.h"
#include "game/board/ShelfTagView.h"
#include "game/board/SpineBadgeStyleReceiver.h"
#include "game/board/TargetOrdinalBadgeView.h"
#include "game/board/content/BoardContent.h"

#include "platform/assets/Asset.h"
#include "platform/assets/Resources.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"
#include "platform/ui/RichTextLabel.h"

#include <gtest/gtest.h>

using namespace QLX::Runtime;
using Engine::Math::Color;
using Engine::Math::Vector3;
using Engine::World::SceneObject;

namespace
{

// Make builds a book, and Shown, TextureOf and BodyColour turn it into values to compare. The
// catalogs come from the resources, while the palette is made by hand so that tests know its order
// and may change it.
class BookParts : public BoardSceneTest
{
  protected:
    void SetUp() override
    {
        BoardSceneTest::SetUp();
        BoardModule::RegisterTypes();
        LoadScene([] {});
        books = Engine::Assets::Resources::Load<BookPrefabCatalog>("Catalogs/BookCatalog");
        overlays = Engine::Assets::Resources::Load<BookOverlayCatalog>(BoardContent::OverlayCatalogPath);
        palette = Engine::Assets::Asset::Create<BookColorPalette>();
        // The order matters: tests expect Blue at 2 and Green at 3, and edit entries 1 and 3 in
        // place. Default sits at 1 so that falling back to it cannot be mistaken for taking the
        // first entry.
        palette->entries = {{"Red", Color(1, 0, 0, 1), Color(1, 1, 1, 1)},
                            {"Default", Color(0.5f, 0.5f, 0.5f, 1), Color(0, 0, 0, 1)},
                            {"Blue", Color(0, 0, 1, 1), Color(0, 0, 0, 0)},
                            {"Green", Color(0, 1, 0, 1), Color(0, 0, 0, 1)}};
    }

    static BookOverlayRequest Request(std::string id, SpineOverlayUsage usage, int32_t priority)
    {
        return BookOverlayRequest(std::move(id), usage, priority, 0, 0, TargetDisplayMode::GlyphOnly,
                                  TargetNumeralStyle::Arabic, false);
    }

    static BookOverlayRequest Ordinal(int32_t ordinal, int32_t count, TargetDisplayMode mode, TargetNumeralStyle style,
                                      bool showNext)
    {
        return BookOverlayRequest("RUNE_ORDINAL_BADGE", SpineOverlayUsage::TargetOrder, 90, ordinal, count, mode, style,
                                  showNext);
    }

    BookView* Make(std::vector<BookOverlayRequest> overlaysOnSpine, int32_t colorIndex = 0,
                   const std::string& prefab = "BOOK_GENERIC")
    {
        // Made on the first call and kept for the rest of the test, so SetForceDefaultColor lasts
        // across later books. It is given the palette by pointer, and a test that edits the
        // palette expects the next book to follow.
        if (!factory)
            factory = std::make_unique<BookFactory>(books.Get(), overlays.Get(), palette.Get());
        BookMeta meta;
        meta.ColorIndex = colorIndex;
        return factory->CreateBookInstance(meta, BookVisualDescriptor(prefab, std::move(overlaysOnSpine)), nullptr);
    }

    // Returns the texture a marker really shows. A missing or inactive marker, or one whose
    // projector is absent or disabled, gives null, so null also comes back for an ordinal badge,
    // which is drawn as text.
    static Engine::Render::Texture* Shown(BookView& book, const char* marker)
    {
        SceneObject* object = book.Object().FindDescendant(marker);
        if (object == nullptr || !object->ActiveSelf())
            return nullptr;
        auto* decal = object->GetComponent<Engine::Render::DecalProjector>();
        return decal != nullptr && decal->Enabled() ? decal->Material()->GetTexture("Base_Map") : nullptr;
    }

    // An unknown id marks the test as failed but does not stop it, since ASSERT_TRUE cannot be
    // used in a function that returns a value.
    Engine::Render::Texture* TextureOf(const std::string& id) const
    {
        BookOverlayCatalog::Entry entry;
        EXPECT_TRUE(overlays->TryGet(id, entry));
        return entry.BaseTexture.Get();
    }

    // Reads the colour from the renderer's property block, the override for this one book, and not
    // from its material.
    static Color BodyColour(BookView& book)
    {
        auto* body = book.Object().FindDescendant("Body");
        return body->GetComponent<Engine::Render::MeshRenderer>()->PropertyBlock().GetColor("_BaseColor");
    }

    Engine::Assets::AssetRef<BookPrefabCatalog> books;
    Engine::Assets::AssetRef<BookOverlayCatalog> overlays;
    Engine::Assets::AssetRef<BookColorPalette> palette;
    // Declared after the catalogs and the palette so that it is destroyed before them; it was
    // built from their raw pointers.
    std::unique_ptr<BookFactory> factory;
};

} // namespace

TEST(BookFactoryText, OrdinalTextsFollowStyleAndSeries)
{
    struct Case
    {
        int32_t ordinal, count;
        TargetDisplayMode mode;
        TargetNumeralStyle style;
        bool showNext;
        const char* expected;
    };
    // The arrow to the next number appears only if there is one: 3 of 5 gives 4 as next, 5 of 5
    // stands alone, and a count of 0 sets no end, so 5 is followed by 6. Roman numerals use the
    // subtractive forms: 1994 is M + CM + XC + IV. GlyphOnly gives no text even with a valid
    // ordinal.
    const Case kCases[] = {
        {3, 5, TargetDisplayMode::OrdinalOnly, TargetNumeralStyle::Arabic, true, "3 \u2192 4"},
        {5, 5, TargetDisplayMode::OrdinalOnly, TargetNumeralStyle::Arabic, true, "5"},
        {5, 0, TargetDisplayMode::GlyphPlusOrdinal, TargetNumeralStyle::Arabic, true, "5 \u2192 6"},
        {14, 0, TargetDisplayMode::OrdinalOnly, TargetNumeralStyle::RomanLower, false, "xiv"},
        {1994, 0, TargetDisplayMode::OrdinalOnly, TargetNumeralStyle::RomanUpper, false, "MCMXCIV"},
        {0, 0, TargetDisplayMode::OrdinalOnly, TargetNumeralStyle::Arabic, true, ""},
        {4, 0, TargetDisplayMode::GlyphOnly, TargetNumeralStyle::Arabic, false, ""},
    };
    for (const Case& c : kCases)
    {
        const BookOverlayRequest request("RUNE_ORDINAL_BADGE", SpineOverlayUsage::TargetOrder, 1, c.ordinal, c.count,
                                         c.mode, c.style, c.showNext);
        EXPECT_EQ(BookFactory::BuildTargetOrdinalText(request), c.expected) << c.ordinal;
    }
    // There is no upper limit at 3999: 4000 is simply four times M. A negative number has no Roman
    // form and comes back in ordinary digits.
    EXPECT_EQ(BookFactory::ToRoman(4000), "MMMM");
    EXPECT_EQ(BookFactory::ToRoman(-2), "-2");
}

// Highest priority first, and the two equal ones come out reversed. A stable sort would give 2, 0,
// 1 and fail here, so replacing the sort changes which of two equal overlays is placed first.
TEST(BookFactoryText, EqualPrioritiesAreNotKeptInInputOrder)
{
    std::vector<BookOverlayRequest> overlays(3);
    overlays[0].Priority = 1;
    overlays[1].Priority = 1;
    overlays[2].Priority = 2;
    std::vector<int32_t> order{0, 1, 2};
    BookFactory::SortOverlayOrder(overlays, order);
    EXPECT_EQ(order, (std::vector<int32_t>{2, 1, 0}));
}

TEST_F(BookParts, AMissingCatalogIsAnArgumentError)
{
    EXPECT_THROW(BookFactory(nullptr, overlays.Get(), nullptr), Engine::Core::ArgumentNullError);
    EXPECT_THROW(BookFactory(books.Get(), nullptr, nullptr), Engine::Core::ArgumentNullError);
}

TEST_F(BookParts, OverlaysTakeTheirSlotsByPriority)
{
    // A language symbol in the middle, a volume low, a letter on the top badge.
    BookView* book = Make({Request("VOLUME_III", SpineOverlayUsage::Secondary, 80),
                           Request("LANGUAGE_07", SpineOverlayUsage::Primary, 100),
                           Request("LETTER_C", SpineOverlayUsage::Secondary, 40)});
    EXPECT_EQ(Shown(*book, "Primary"), TextureOf("LANGUAGE_07"));
    EXPECT_EQ(Shown(*book, "BottomBadge"), TextureOf("VOLUME_III"));
    EXPECT_EQ(Shown(*book, "TopBadge"), TextureOf("LETTER_C"));
    EXPECT_EQ(Shown(*book, "SideBand"), nullptr);
    EXPECT_EQ(Shown(*book, "MosaicPrimary"), nullptr);

    // Two overlays wanting the top badge: the higher priority draws, the other moves on to its fallback.
    BookView* contest = Make({Request("LETTER_A", SpineOverlayUsage::Secondary, 5),
                              Request("LANGUAGE_02", SpineOverlayUsage::Secondary, 10)});
    EXPECT_EQ(Shown(*contest, "TopBadge"), TextureOf("LANGUAGE_02"));
    EXPECT_EQ(Shown(*contest, "BottomBadge"), TextureOf("LETTER_A"));
}

TEST_F(BookParts, MosaicStripsTakeTheWholeSpineAndUnknownMosaicIdsStaySilent)
{
    // Both requests are Primary. The strip takes its own marker, and the volume still goes to the
    // bottom badge.
    BookView* book = Make({Request("MOSAIC_03_05", SpineOverlayUsage::Primary, 100),
                           Request("VOLUME_V", SpineOverlayUsage::Primary, 95)});
    EXPECT_EQ(Shown(*book, "MosaicPrimary"), TextureOf("MOSAIC_03_05"));
    EXPECT_EQ(Shown(*book, "BottomBadge"), TextureOf("VOLUME_V"));
    // Starts after the first book, so it holds only what the second one logs. Neither id is in the
    // catalog, but only the one without the mosaic prefix is reported.
    Engine::Core::Log::ScopedCapture capture;
    Make({Request("MOSAIC_99_99", SpineOverlayUsage::Primary, 100), Request("NOPE", SpineOverlayUsage::Primary, 1)});
    EXPECT_FALSE(capture.Contains("MOSAIC_99_99"));
    EXPECT_TRUE(capture.Contains(Engine::Core::LogType::Warning, "[BookFactory] Overlay id 'NOPE' not found."));
}

TEST_F(BookParts, OrdinalBadgesAreTextsInTheBooksContrastColour)
{
    // Colour index 0 is the Red entry, whose contrast colour is white; the label must take that
    // colour.
    BookView* book = Make({Ordinal(3, 5, TargetDisplayMode::OrdinalOnly, TargetNumeralStyle::Arabic, true)}, 0);
    auto* marker = book->Object().FindDescendant("TopBadge");
    ASSERT_TRUE(marker->ActiveSelf());
    auto* label = marker->GetComponent<TopDecalMarker>()->Text();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text(), "3 \u2192 4");
    EXPECT_EQ(label->Color(), Color(1, 1, 1, 1));
    // The marker is active but its projector is off: the text replaces the decal instead of being
    // drawn over it.
    EXPECT_FALSE(marker->GetComponent<Engine::Render::DecalProjector>()->Enabled());
    // Glyph only: an empty text, still shown.
    BookView* glyph = Make({Ordinal(3, 5, TargetDisplayMode::GlyphOnly, TargetNumeralStyle::Arabic, true)}, 0);
    auto* glyphMarker = glyph->Object().FindDescendant("TopBadge");
    EXPECT_TRUE(glyphMarker->ActiveSelf());
    EXPECT_EQ(glyphMarker->GetComponent<TopDecalMarker>()->Text()->Text(), "");
}

TEST_F(BookParts, BodyColoursComeFromThePaletteOrItsDefault)
{
    EXPECT_EQ(BodyColour(*Make({}, 2)), Color(0, 0, 1, 1));
    // Index 6 wraps to 6 - 4 = 2, Blue again. Index -1 does not wrap to Green as GetEntry would do
    // it; the factory takes a negative index as no colour and uses the default.
    EXPECT_EQ(BodyColour(*Make({}, 6)), Color(0, 0, 1, 1));
    EXPECT_EQ(BodyColour(*Make({}, -1)), Color(0.5f, 0.5f, 0.5f, 1));
    // Index 3 would be Green, so grey here can only come from the forced default.
    factory->SetForceDefaultColor(true);
    EXPECT_EQ(BodyColour(*Make({}, 3)), Color(0.5f, 0.5f, 0.5f, 1));
    // Now no entry carries the default name. With the default still forced there is no colour to
    // apply, and the body must be left without a property block instead of getting some other
    // colour.
    palette->entries[1].name = "Other";
    BookView* plain = Make({}, 3);
    auto* body = plain->Object().FindDescendant("Body");
    EXPECT_FALSE(body->GetComponent<Engine::Render::MeshRenderer>()->HasPropertyBlock());
}

TEST_F(BookParts, AnUnknownTemplateBecomesACubeWithItsView)
{
    Engine::Core::Log::ScopedCapture capture;
    // An unknown template costs a warning, not the book: the caller still gets a BookView, so it
    // need not handle a null for this case.
    BookView* cube = Make({}, 0, "BOOK_NOWHERE");
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(capture.Contains(Engine::Core::LogType::Warning,
                                 "[BookFactory] Prefab id 'BOOK_NOWHERE' not found. Using default cube."));
}

TEST_F(BookParts, FeedbackScalesTheBookAndHalfExtentsFollowTheBox)
{
    BookView* book = Make({});
    const Vector3 base = book->Transform().LocalScale();
    book->SetSelected(true);
    book->SetHovered(true);
    // Dragging drops the hover, and a hover set during the drag does not count either. Only two
    // factors remain, 1.05 x 1.08 = 1.134, whichever order the states were set in.
    book->SetDragging(true);
    EXPECT_FALSE(book->IsHovered());
    EXPECT_NEAR(book->Transform().LocalScale().x, base.x * 1.05f * 1.08f, 1e-5f);
    book->SetHovered(true);
    EXPECT_NEAR(book->Transform().LocalScale().y, base.y * 1.05f * 1.08f, 1e-5f);
    book->SetDragging(false);
    book->SetSelected(false);
    // Back at the starting scale: the hover asked for during the drag is not made up for
    // afterwards, and the factors do not pile up from one change to the next.
    EXPECT_NEAR(book->Transform().LocalScale().x, base.x, 1e-6f);

    auto& holder = SceneObject::Create("Holder");
    auto& child = SceneObject::Create("Box", holder);
    child.Transform().SetLocalScale(Vector3(2, 1, 1));
    // The box sits on a child with its own scale, and the view on the parent has to find it and
    // include that scale: x is 0.1 x 2 / 2 = 0.1, y is 0.3 / 2 = 0.15 and z is 0.05 / 2 = 0.025.
    child.AddComponent<Engine::Physics::BoxCollider>()->SetSize(Vector3(0.1f, 0.3f, 0.05f));
    auto* view = holder.AddComponent<BookView>();
    const Vector3 half = view->GetColliderHalfExtents();
    EXPECT_NEAR(half.x, 0.1f, 1e-6f);
    EXPECT_NEAR(half.y, 0.15f, 1e-6f);
    EXPECT_NEAR(half.z, 0.025f, 1e-6f);
}

TEST_F(BookParts, LockingShowsTheChainAndHighlightShowsTheFrame)
{
    BookView* book = Make({});
    auto* chain = book->Object().FindDescendant("Chain");
    auto* highlight = book->Object().FindDescendant("Highlight");
    EXPECT_FALSE(chain->ActiveSelf());
    EXPECT_FALSE(highlight->ActiveSelf());
    book->SetLocked(true);
    book->SetHighlightActive(true);
    EXPECT_TRUE(chain->ActiveSelf());
    EXPECT_TRUE(highlight->ActiveSelf());
    Engine::World::Transform* anchor = nullptr;
    EXPECT_TRUE(book->TryGetChainAnchor(anchor));
    // Compares addresses: the anchor must be the chain object's own transform, not another one at
    // the same place.
    EXPECT_EQ(anchor, &chain->Transform());
}

TEST(OrdinalBadges, LabelsFollowTheStyle)
{
    BadgeStyleConfig plainPrefix;
    struct Case
    {
        int32_t ordinal, count;
        TargetNumeralStyle style;
        bool showNext;
        const char* expected;
    };
    // The same rule for the next number as in BookFactory, with a "#" in front of the first number
    // only. The style passed below is null, so that prefix does not depend on a BadgeStyleConfig.
    const Case kCases[] = {
        {2, 4, TargetNumeralStyle::Arabic, true, "#2 \u2192 3"},
        {4, 4, TargetNumeralStyle::Arabic, true, "#4"},
        {4, 0, TargetNumeralStyle::Arabic, true, "#4 \u2192 5"},
        {0, 4, TargetNumeralStyle::Arabic, true, ""},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(TargetOrdinalBadgeView::BuildLabel(c.ordinal, c.count, TargetDisplayMode::OrdinalOnly, c.style,
                                                     nullptr, c.showNext),
                  c.expected);
    // Without a config, and with one left at its defaults, the numeral style asked for is kept.
    EXPECT_EQ(TargetOrdinalBadgeView::ResolveNumeralStyle(nullptr, TargetNumeralStyle::RomanUpper),
              TargetNumeralStyle::RomanUpper);
    EXPECT_EQ(TargetOrdinalBadgeView::ResolveNumeralStyle(&plainPrefix, TargetNumeralStyle::Arabic),
              TargetNumeralStyle::Arabic);
}

TEST_F(BookParts, ABadgeTakesItsStyleAndWritesTheOrdinal)
{
    auto style = Engine::Assets::Resources::Load<BadgeStyleConfig>(BoardContent::BadgeStylePath);
    ASSERT_TRUE(style);
    ASSERT_TRUE(style->ProjectorMaterial());
    auto& badge = SceneObject::Create("Badge");
    auto* decal = badge.AddComponent<Engine::Render::DecalProjector>();
    auto& labelObject = SceneObject::Create("Label", badge);
    auto* label = labelObject.AddComponent<Engine::UI::RichTextLabel>();
    auto* receiver = badge.AddComponent<SpineBadgeStyleReceiver>();
    // The parts are linked by hand: the ordinal view knows the receiver, and the receiver knows
    // the label. One call to Configure must then reach both the label and the projector on the
    // badge.
    receiver->label = label;
    auto* ordinal = badge.AddComponent<TargetOrdinalBadgeView>();
    ordinal->styleReceiver = receiver;
    ordinal->Configure(Ordinal(2, 4, TargetDisplayMode::OrdinalOnly, TargetNumeralStyle::Arabic, true), style.Get());
    EXPECT_EQ(label->Text(), "#2 \u2192 3");
    EXPECT_EQ(label->FontSize(), 46.0f);
    EXPECT_EQ(decal->Material(), style->ProjectorMaterial());
    EXPECT_EQ(decal->Size(), Vector3(0.18f, 0.32f, 0.005f));
    // Comes after Configure, and the contrast colour has the last word on the label.
    ordinal->ApplyContrastColor(Color(0, 0, 1, 1));
    EXPECT_EQ(label->Color(), Color(0, 0, 1, 1));
}

TEST_F(BookParts, ShelfTagsShowOverlaysOrPlainColours)
{
    auto& tagObject = SceneObject::Create("Tag");
    auto& symbol = SceneObject::Create("Symbol", tagObject);
    auto* decal = symbol.AddComponent<Engine::Render::DecalProjector>();
    decal->SetMaterial(Engine::Render::Material::Create(Engine::Render::Shader::Decal(), "Tag"));
    auto* tag = tagObject.AddComponent<ShelfTagView>();
    auto catalog = Engine::Assets::Asset::Create<BookOverlayCatalog>();
    BookOverlayCatalog::Entry red;
    red.Id = "RED";
    red.TintColor = Color(1, 0, 0, 1);
    BookOverlayCatalog::Entry clear;
    clear.Id = "CLEAR";
    catalog->SetEntries({red, clear});
    tag->Initialize(catalog.Get(), palette.Get(), nullptr, nullptr);
    struct Case
    {
        const char* overlay;
        int32_t colorIndex;
        bool tint;
        Color expected;
    };
    // A known overlay gives its own tint: RED is red, and CLEAR, which sets none, is white.
    // MISSING is not in the catalog, so palette entry 3 decides. With the last flag set, the
    // palette colour wins even over the tint of RED.
    const Case kCases[] = {
        {"", 2, false, Color(0, 0, 1, 1)},    {"CLEAR", 0, false, Color(1, 1, 1, 1)},
        {"RED", 0, false, Color(1, 0, 0, 1)}, {"MISSING", 3, false, Color(0, 1, 0, 1)},
        {"RED", 3, true, Color(0, 1, 0, 1)},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.overlay);
        tag->Apply(c.overlay, c.colorIndex, c.tint);
        EXPECT_EQ(tag->MaterialInstance()->GetColor("_BaseColor"), c.expected);
        EXPECT_TRUE(decal->Enabled());
    }
    // With entry 3 set to all zeros the palette has no colour to offer. The tag then turns light
    // grey and does not go back to the red of the overlay, although RED is in the catalog.
    palette->entries[3].baseColor = Color(0, 0, 0, 0);
    tag->Apply("RED", 3, true);
    EXPECT_EQ(tag->MaterialInstance()->GetColor("_BaseColor"), Color(0.85f, 0.85f, 0.85f, 1));
    // Each Apply above left the projector enabled, so this shows that Clear is what turns it off.
    tag->Clear();
    EXPECT_FALSE(decal->Enabled());
}
