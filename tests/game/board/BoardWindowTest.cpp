// The board as a player first sees it, drawn by OpenGL in a real window under Xvfb and checked pixel by pixel.
#include "BoardViewFixture.h"
#include "tests/platform/render/WindowTestSupport.h"
#include "tests/platform/render/XvfbDisplay.h"

#include "game/board/BookView.h"
#include "game/board/ShelfTagView.h"
#include "game/board/content/BoardArt.h"
#include "game/board/content/BoardStage.h"

#include "platform/core/Format.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/Light.h"
#include "platform/render/Render.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderWindow.h"
#include "platform/render/Texture.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

using namespace QLX::Runtime;
using Engine::Math::Color;
using Engine::Math::Color32;
using Engine::Math::Vector3;

namespace
{

// A test hands a level to Shoot, gets the window's picture back as a texture, then asks At for the
// pixel under a world point, usually one from Spine. Colours are compared in three ways:
// HueDistance ignores brightness, LitDistance predicts the colour under the stage's light, and
// Difference compares two raw pixels.
class BoardWindowTest : public BoardViewTest
{
  protected:
    void SetUp() override
    {
        BoardViewTest::SetUp();
        display = std::make_unique<XvfbDisplay>();
        // GTEST_SKIP returns from SetUp and the test body does not run, but TearDown still does,
        // so it has to cope with a window that was never opened.
        if (!display->Ready())
            GTEST_SKIP() << "No X server for the windowed test: " << display->Error();
        Engine::Render::RenderModule::Install();
        std::string error;
        QLX_LEAKS_IGNORED_HERE;
        window = OpenTestWindow(error);
        if (window == nullptr)
            GTEST_SKIP() << "No OpenGL 3.3 window under Xvfb: " << error;
        KeepGraphicsDriverLoaded();
        stage = BoardStage::Build();
    }

    // The window is a client of the X server, so it closes first and the display goes last. After
    // a skip the window pointer can be null, which reset accepts.
    void TearDown() override
    {
        {
            QLX_LEAKS_IGNORED_HERE;
            window.reset();
        }
        BoardViewTest::TearDown();
        display.reset();
    }

    // Shows the level, draws two frames and reads the window back.
    std::shared_ptr<Engine::Render::Texture> Shoot(const std::shared_ptr<const LevelRuntimeConfig>& level,
                                                   const char* name)
    {
        Show(level);
        Step(2, 1.0 / 60.0);
        // The process id keeps two test runs at the same time from writing the same file; within
        // one run each test passes its own name.
        const std::string path = (std::filesystem::temp_directory_path() /
                                  (std::string("qlx-board-") + name + "-" + std::to_string(getpid()) + ".png"))
                                     .string();
        // The picture is requested first and loaded only after one more frame and a Present, so
        // keep this order. The checks are EXPECT ones because ASSERT macros need a void function;
        // a picture that cannot be loaded comes back as null and callers must stop on it.
        EXPECT_TRUE(Engine::Render::Screenshot(path));
        Step(1, 1.0 / 60.0);
        window->Present();
        std::string error;
        auto shot = Engine::Render::Texture::Load(path, true, &error);
        EXPECT_NE(shot, nullptr) << error;
        // QLX_KEEP_SHOTS=1 leaves the pictures in the temporary folder for a look.
        if (std::getenv("QLX_KEEP_SHOTS") == nullptr)
            std::remove(path.c_str());
        return shot;
    }

    // Drops the fraction of the screen position. The camera must still stand where it stood for
    // the shot, or the point lands on another pixel.
    Color32 At(const Engine::Render::Texture& shot, const Vector3& world) const
    {
        const Vector3 screen = stage.Camera->WorldToScreen(world);
        return shot.GetPixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }

    // A point on the front of a book's spine at a fraction of its height.
    static Vector3 Spine(const BookView& book, float heightFraction)
    {
        // Fraction 0 is the bottom of the bounds and 1 the top: a book from y = 1 to y = 3 gives
        // 1.56 for 0.28. The small step in z puts the point just in front of the face turned to
        // the camera.
        const Engine::Math::Bounds bounds = book.GetWorldBounds();
        return Vector3(bounds.center.x, bounds.Min().y + bounds.Size().y * heightFraction, bounds.Min().z - 0.001f);
    }

    // Chromaticity: lighting scales a colour, its proportions stay.
    static std::array<float, 3> Hue(float r, float g, float b)
    {
        // (0.8, 0.4, 0.4) and the half as bright (0.4, 0.2, 0.2) both give (0.5, 0.25, 0.25). The
        // lower limit on the sum keeps black from dividing by zero.
        const float sum = std::max(r + g + b, 1e-3f);
        return {r / sum, g / sum, b / sum};
    }
    // Runs from 0 for equal proportions to 2 for, say, pure red against pure blue. Two greys of
    // different brightness count as equal.
    static float HueDistance(const Color32& pixel, const Color& colour)
    {
        const auto a = Hue(pixel.r / 255.0f, pixel.g / 255.0f, pixel.b / 255.0f);
        const auto b = Hue(colour.r, colour.g, colour.b);
        return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
    }
    // How far a pixel of a spine (facing the camera, cloth about 0.93 white) is from `colour` lit by the stage.
    static float LitDistance(const Color32& pixel, const Color& colour)
    {
        // Needs a main light in the scene, since the pointer is used unchecked.
        const Engine::Render::Light* light = Engine::Render::Light::Main();
        const Vector3 towardsLight = light->Transform().Forward() * -1.0f;
        // The spine's normal is (0, 0, -1), so its dot product with the direction to the light is
        // just -z. A light shining straight along +z gives 1; one from behind the spine would go
        // negative and is held at 0.
        const float diffuse = std::max(0.0f, -towardsLight.z);
        const Color ambient = Engine::Render::RenderSettings::AmbientColor();
        const Color lit = light->Color() * light->Intensity();
        // Predicts a channel on the 0 to 255 scale: base 0.5 with ambient 0.4, light 0.6 and
        // diffuse 1 gives 0.5 x 0.93 x 1.0 x 255, about 118.6.
        auto channel = [&](float base, float a, float l) { return base * 0.93f * (a + l * diffuse) * 255.0f; };
        const float dr = pixel.r - channel(colour.r, ambient.r, lit.r);
        const float dg = pixel.g - channel(colour.g, ambient.g, lit.g);
        const float db = pixel.b - channel(colour.b, ambient.b, lit.b);
        return std::sqrt(dr * dr + dg * dg + db * db);
    }
    // The sum over three channels, so 0 to 765; the thresholds in the tests are on that scale.
    static int Difference(const Color32& a, const Color32& b)
    {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }

    // Declared before the window: members are destroyed in reverse order, so the server outlives
    // the window there too.
    std::unique_ptr<XvfbDisplay> display;
    std::unique_ptr<Engine::Render::RenderWindow> window;
    BoardStage::Result stage;
};

} // namespace

TEST_F(BoardWindowTest, AColourLevelShowsEachSpineInItsPaletteColour)
{
    auto palette = Engine::Assets::Resources::Load<BookColorPalette>("Catalogs/BookColorPalette");
    // Two shelves of six, four colours.
    auto level = Level(BoardDimensions(2, 1, 6), RuleId::ColorPalette, RuleId::None, "LIBRARY_TIER02",
                       Books(12, [](int i) { return (i * 5) % 4; }));
    auto shot = Shoot(level, "colour");
    ASSERT_NE(shot, nullptr);
    for (int32_t slot = 0; slot < 12; ++slot)
    {
        SCOPED_TRACE(slot);
        BookView* book = stage.View->GetOccupant(slot);
        ASSERT_NE(book, nullptr);
        const Color32 pixel = At(*shot, Spine(*book, 0.5f));
        // Looked up through the book's id, not its slot, so the check holds wherever the level
        // places each book.
        const int32_t own = level->Catalog()[static_cast<size_t>(book->BookId())].ColorIndex;
        // Nearer its own palette colour than any other of the level's.
        for (int32_t other = 0; other < 4; ++other)
            if (other != own)
                EXPECT_LT(HueDistance(pixel, palette->GetEntry(own).BaseColor()),
                          HueDistance(pixel, palette->GetEntry(other).BaseColor()))
                    << "pixel " << int(pixel.r) << "," << int(pixel.g) << "," << int(pixel.b);
    }
}

TEST_F(BoardWindowTest, ASymbolLevelShowsDefaultBodiesWithDifferentSymbols)
{
    auto palette = Engine::Assets::Resources::Load<BookColorPalette>("Catalogs/BookColorPalette");
    BookColorPalette::Entry fallback;
    ASSERT_TRUE(palette->TryGetDefault(fallback));
    auto books = Books(12, [](int i) { return i / 6; });
    std::vector<BookVisualDescriptor> visuals;
    for (int i = 0; i < 12; ++i)
    {
        books[static_cast<size_t>(i)].LanguageIcon = i;
        // Ids count from 01 while LanguageIcon counts from 0: book 0 asks for LANGUAGE_01 and book
        // 11 for LANGUAGE_12.
        visuals.emplace_back("BOOK_GENERIC",
                             std::vector<BookOverlayRequest>{BookOverlayRequest(
                                 Engine::Core::Format("LANGUAGE_{0:00}", i + 1), SpineOverlayUsage::Primary, 100, 0, 0,
                                 TargetDisplayMode::GlyphOnly, TargetNumeralStyle::Arabic, false)});
    }
    auto shot = Shoot(
        Level(BoardDimensions(2, 1, 6), RuleId::Language, RuleId::None, "LIBRARY_TIER02", books, 1, visuals), "symbol");
    ASSERT_NE(shot, nullptr);
    std::vector<std::vector<Color32>> symbols;
    // Taken at 0.28 of the height, away from the symbol around the middle, and used as the
    // reference for all twelve bodies.
    const Color32 firstBody = At(*shot, Spine(*stage.View->GetOccupant(0), 0.28f));
    for (int32_t slot = 0; slot < 12; ++slot)
    {
        SCOPED_TRACE(slot);
        BookView* book = stage.View->GetOccupant(slot);
        // Every body in the one default colour (the lighting warms them all alike), nearest the default entry.
        const Color32 body = At(*shot, Spine(*book, 0.28f));
        EXPECT_LT(Difference(body, firstBody), 12);
        // LitDistance keeps brightness in the comparison, which HueDistance would lose between a
        // grey and a white entry.
        const float own = LitDistance(body, fallback.BaseColor());
        EXPECT_LT(own, 40.0f);
        for (int32_t other = 0; other < palette->Count(); ++other)
            if (palette->GetEntry(other).Name() != fallback.Name())
                EXPECT_LT(own, LitDistance(body, palette->GetEntry(other).BaseColor()))
                    << palette->GetEntry(other).Name();
        // The symbol's ink stands out from the body somewhere in its square.
        int strongest = 0;
        std::vector<Color32> samples;
        // Fifteen steps each way, 225 samples. The limit is 0.071 so that rounding in the repeated
        // additions cannot drop the last step at 0.07. Each book is sampled in the same order, so
        // equal indexes can be compared later.
        for (float dy = -0.07f; dy <= 0.071f; dy += 0.01f)
            for (float dx = -0.07f; dx <= 0.071f; dx += 0.01f)
            {
                const Color32 p = At(*shot, Spine(*book, 0.5f) + Vector3(dx, dy, 0.0f));
                samples.push_back(p);
                strongest = std::max(strongest, Difference(p, body));
            }
        EXPECT_GT(strongest, 150);
        symbols.push_back(samples);
    }
    // Twelve different symbols: no two books show the same ink pattern.
    for (size_t a = 0; a < symbols.size(); ++a)
        for (size_t b = a + 1; b < symbols.size(); ++b)
        {
            // One sample that differs by more than 120 is enough to tell a pair apart; that is far
            // above the 12 allowed between bodies.
            int differing = 0;
            for (size_t k = 0; k < symbols[a].size(); ++k)
                differing += Difference(symbols[a][k], symbols[b][k]) > 120 ? 1 : 0;
            EXPECT_GT(differing, 0) << a << " and " << b;
        }
}

TEST_F(BoardWindowTest, ASolvedMosaicRowShowsThePictureStripByStrip)
{
    std::vector<BookMeta> books;
    std::vector<BookVisualDescriptor> visuals;
    for (int i = 0; i < 12; ++i)
    {
        // The book's picture and strip count from 0, the overlay id from 1: book 7 is Mosaic(5, 1)
        // and asks for MOSAIC_06_02.
        books.push_back(BoardTestBooks::Mosaic(i / 6 + 4, i % 6));
        visuals.emplace_back("BOOK_GENERIC", std::vector<BookOverlayRequest>{BookOverlayRequest(
                                                 Engine::Core::Format("MOSAIC_{0:00}_{1:00}", i / 6 + 5, i % 6 + 1),
                                                 SpineOverlayUsage::Primary, 100, 0, 0, TargetDisplayMode::GlyphOnly,
                                                 TargetNumeralStyle::Arabic, false)});
    }
    auto shot =
        Shoot(Level(BoardDimensions(2, 1, 6), RuleId::ImageMosaic, RuleId::None, "LIBRARY_TIER02", books, 1, visuals),
              "mosaic");
    ASSERT_NE(shot, nullptr);
    for (int32_t slot = 0; slot < 12; ++slot)
    {
        SCOPED_TRACE(slot);
        BookView* book = stage.View->GetOccupant(slot);
        // Worked out from the slot, not the book, so the test also fails if the strips stand in
        // the wrong order.
        const auto strip = BoardArt::MosaicStrip(slot / 6 + 4, slot % 6);
        for (float v : {0.3f, 0.5f, 0.7f})
        {
            // The strip covers the middle 95 % of the spine with 2.5 % left at each end, so height
            // 0.5 samples 0.5 and height 0.3 samples about 0.289.
            const Color expected = strip->SampleBilinear(0.5f, (v - 0.025f) / 0.95f);
            const Color32 pixel = At(*shot, Spine(*book, v));
            EXPECT_NEAR(pixel.r, expected.r * 255.0f, 40.0f) << v;
            EXPECT_NEAR(pixel.g, expected.g * 255.0f, 40.0f) << v;
            EXPECT_NEAR(pixel.b, expected.b * 255.0f, 40.0f) << v;
        }
    }
}

// The books get 1, 2, 3 and 4 in runs of three, and tag i is expected to show palette entry i + 1.
// The two shelves must therefore carry exactly four tags.
TEST_F(BoardWindowTest, ShelfTagsShowTheColourEachRowWants)
{
    auto palette = Engine::Assets::Resources::Load<BookColorPalette>("Catalogs/BookColorPalette");
    auto shot = Shoot(Level(BoardDimensions(2, 1, 6), RuleId::ColorPalette, RuleId::None, "LIBRARY_TIER02",
                            Books(12, [](int i) { return i / 3 + 1; }), 2),
                      "tags");
    ASSERT_NE(shot, nullptr);
    const auto& tags = stage.View->ShelfTagViews();
    ASSERT_EQ(tags.size(), 4u);
    for (size_t i = 0; i < tags.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Color want = palette->GetEntry(static_cast<int32_t>(i) + 1).BaseColor();
        // The projector's position is the middle of the tag. The colour is compared without any
        // lighting term, within 24 of 255.
        const Vector3 centre = tags[i]->projector->Transform().Position();
        const Color32 pixel = At(*shot, centre);
        EXPECT_NEAR(pixel.r, want.r * 255.0f, 24.0f);
        EXPECT_NEAR(pixel.g, want.g * 255.0f, 24.0f);
        EXPECT_NEAR(pixel.b, want.b * 255.0f, 24.0f);
    }
}
