/*
 * Checks textures whose pixels come from a painter function, run when the pixels are first needed
 * and run again after the held copy was dropped. Reading a texture marks it as used in the current
 * round, and each ReleasePaintedPixels call ends a round, dropping painted pixels that were not
 * read in it. Editing or replacing the pixels takes a texture out of this scheme. The set of held
 * pictures is shared by the whole process, so the fixture empties it around each test.
 */
#include "platform/app/TestHost.h"
#include "platform/core/Errors.h"
#include "platform/ui/UiTexture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Engine;
using UI::UiTexture;
using UI::UiTextureFormat;

namespace
{

// A 4 x 2 picture: the left half red, the right half green; counts how often it is painted.
struct TwoColours
{
    // Shared rather than a plain int, so painters stored in a texture, or copied along with it,
    // all raise the number the test reads.
    std::shared_ptr<int> calls = std::make_shared<int>(0);

    UiTexture::Painter Painter() const
    {
        // Captures the pointer and not this, so the painter stays valid even if it outlives the
        // TwoColours that made it.
        auto counter = calls;
        return [counter]
        {
            ++*counter;
            std::vector<std::uint8_t> px;
            // Row by row, four bytes for each pixel: 2 * 4 * 4 = 32 bytes, the size an Rgba8
            // texture of 4 x 2 needs.
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 4; ++x)
                    for (std::uint8_t b :
                         x < 2 ? std::vector<std::uint8_t>{255, 0, 0, 255} : std::vector<std::uint8_t>{0, 255, 0, 255})
                        px.push_back(b);
            return px;
        };
    }
};

// Two rounds with no reads between: whatever was read before is let go.
void LetGoOfEverything()
{
    // One call is not enough: a picture read just before survives the first round and goes in the
    // second.
    UiTexture::ReleasePaintedPixels();
    UiTexture::ReleasePaintedPixels();
}

class PaintedTextureTest : public testing::Test
{
  protected:
    // PaintedPicturesHeld is a static count, so pictures left over from another test would upset
    // the exact numbers expected here.
    void SetUp() override { LetGoOfEverything(); }
    void TearDown() override { LetGoOfEverything(); }
};

TEST_F(PaintedTextureTest, APictureIsPaintedWhenFirstReadAndAgainAfterItsCopyIsLetGo)
{
    TwoColours picture;
    UiTexture texture;
    texture.SetPainter(4, 2, UiTextureFormat::Rgba8, picture.Painter());
    EXPECT_EQ(texture.Width(), 4);
    EXPECT_EQ(texture.Height(), 2);
    EXPECT_FALSE(texture.HoldsPixels());
    EXPECT_EQ(*picture.calls, 0) << "nothing read yet, nothing painted";

    // Taken before the first paint, so the comparison at the end covers both paintings.
    const std::uint64_t version = texture.Version();
    // This first read runs the painter; the reads after it use the held pixels, which is why calls
    // stays at 1.
    EXPECT_EQ(texture.GetPixel(0, 1), (Math::Color32{255, 0, 0, 255}));
    EXPECT_EQ(texture.GetPixel(3, 0), (Math::Color32{0, 255, 0, 255}));
    // A copy by value, so it can still be compared once the texture has dropped its own pixels.
    const std::vector<std::uint8_t> first = texture.Pixels();
    EXPECT_EQ(first.size(), 4u * 2u * 4u);
    EXPECT_EQ(*picture.calls, 1);
    EXPECT_EQ(UiTexture::PaintedPicturesHeld(), 1u);

    UiTexture::ReleasePaintedPixels();
    EXPECT_TRUE(texture.HoldsPixels()) << "read in this round: kept, so a reader every frame does not repaint";
    UiTexture::ReleasePaintedPixels();
    EXPECT_FALSE(texture.HoldsPixels()) << "not read in the next round: let go";
    EXPECT_EQ(UiTexture::PaintedPicturesHeld(), 0u);
    EXPECT_EQ(texture.Pixels(), first) << "painted again, the same pixels";
    EXPECT_EQ(*picture.calls, 2);
    EXPECT_EQ(texture.Version(), version) << "letting go and painting again is no change the renderer must upload";
}

TEST_F(PaintedTextureTest, AnEditedPictureKeepsItsPixels)
{
    struct Case
    {
        const char* name;
        void (*edit)(UiTexture&);
    };
    const Case cases[] = {
        {"SetPixel",
         [](UiTexture& t) {
             t.SetPixel(1, 1, {0, 0, 255, 255});
         }},
        {"MutablePixels",
         [](UiTexture& t)
         {
             auto& px = t.MutablePixels();
             // Index of the pixel in column 1 of row 1: (1 * 4 + 1) * 4 = 20 is its red byte and
             // 22 its blue. Green is already 0 and alpha 255, so red turns to blue, as in the
             // SetPixel row.
             px[(1 * 4 + 1) * 4 + 0] = 0;
             px[(1 * 4 + 1) * 4 + 2] = 255;
             // The texture cannot notice writes made through the reference, so the change is
             // reported by hand.
             t.MarkChanged();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TwoColours picture;
        UiTexture texture;
        texture.SetPainter(4, 2, UiTextureFormat::Rgba8, picture.Painter());
        c.edit(texture);
        // No longer counted as painted: running the painter again would lose the edit, so these
        // pixels must outlast the rounds.
        EXPECT_FALSE(texture.IsPainted());
        LetGoOfEverything();
        ASSERT_TRUE(texture.HoldsPixels());
        EXPECT_EQ(texture.GetPixel(1, 1), (Math::Color32{0, 0, 255, 255})) << "the edit stays";
        EXPECT_EQ(texture.GetPixel(0, 0), (Math::Color32{255, 0, 0, 255})) << "the painted rest stays too";
        // The painter ran once, to supply the pixels around the edit.
        EXPECT_EQ(*picture.calls, 1);
    }
}

TEST_F(PaintedTextureTest, SetPixelsReplacesThePainterAndBadPaintersAreRefused)
{
    TwoColours picture;
    UiTexture texture;
    texture.SetPainter(4, 2, UiTextureFormat::Rgba8, picture.Painter());
    // Set before any read, so the painter is dropped without ever having run and calls stays at 0.
    texture.SetPixels(1, 1, UiTextureFormat::Rgba8, {9, 8, 7, 6});
    LetGoOfEverything();
    EXPECT_EQ(texture.GetPixel(0, 0), (Math::Color32{9, 8, 7, 6}));
    EXPECT_EQ(*picture.calls, 0);

    EXPECT_THROW(texture.SetPainter(-1, 2, UiTextureFormat::Rgba8, picture.Painter()), Core::ArgumentError);
    EXPECT_THROW(texture.SetPainter(4, 2, UiTextureFormat::Rgba8, nullptr), Core::ArgumentError);

    // A painter that gives the wrong number of bytes paints transparent black at the texture's size.
    texture.SetPainter(3, 3, UiTextureFormat::Alpha8, [] { return std::vector<std::uint8_t>(5, 255); });
    // 3 * 3 pixels at one byte each make 9, although the painter returned 5.
    EXPECT_EQ(texture.Pixels().size(), 9u);
    EXPECT_EQ(texture.GetPixel(2, 2).a, 0);
}

TEST_F(PaintedTextureTest, ACopyAndADestroyedPictureLeaveNothingHeldBehind)
{
    TwoColours picture;
    auto texture = std::make_unique<UiTexture>();
    texture->SetPainter(4, 2, UiTextureFormat::Rgba8, picture.Painter());
    // Reads the picture so that it is held, and counted, before the copy is made.
    texture->Pixels();
    // The copy takes over the painter and is counted as a holder of its own, so the total becomes
    // 2.
    UiTexture copy(*texture);
    EXPECT_TRUE(copy.IsPainted());
    EXPECT_EQ(UiTexture::PaintedPicturesHeld(), 2u);
    // Destroying a texture must also take it off the shared count.
    texture.reset();
    EXPECT_EQ(UiTexture::PaintedPicturesHeld(), 1u);
    LetGoOfEverything();
    EXPECT_FALSE(copy.HoldsPixels());
    // The original is gone, so the copy has to paint again with its own painter.
    EXPECT_EQ(copy.GetPixel(3, 1), (Math::Color32{0, 255, 0, 255}));
}

TEST_F(PaintedTextureTest, TheFrameLoopLetsGoOfWhatWasReadDuringTheFrame)
{
    App::TestHost host;
    TwoColours picture;
    UiTexture texture;
    texture.SetPainter(4, 2, UiTextureFormat::Rgba8, picture.Painter());
    host.Step();
    EXPECT_EQ(*picture.calls, 0) << "a frame that reads nothing paints nothing";
    texture.Pixels();
    // A frame acts as one release round: the first keeps what was just read, the second lets it
    // go.
    host.Step();
    EXPECT_TRUE(texture.HoldsPixels()) << "read during this frame";
    host.Step();
    EXPECT_FALSE(texture.HoldsPixels()) << "not read during the next";
    EXPECT_EQ(*picture.calls, 1);
}

} // namespace
