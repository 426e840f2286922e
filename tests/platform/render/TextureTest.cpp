/*
 * Checks what a texture does on the CPU: reading and blending texels under each wrap mode,
 * refusing reads when it isn't readable, and going through PNG and back. Most tests use the 2 x 2
 * picture from Checker, whose four colours all differ, so a swapped row or column shows up as a
 * wrong colour. Decoding reports failure by a null result and a message, while misuse of the API
 * throws.
 */
#include "platform/render/Texture.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

using namespace Engine;
using Math::Color;
using Math::Color32;
using Render::Texture;
using Render::TextureWrapMode;

namespace
{
// 2 x 2: bottom row black, white; top row red, blue.
std::shared_ptr<Texture> Checker()
{
    // Texels are listed row by row from the bottom, so (x, y) is entry y * 2 + x: red, at (0, 1),
    // is entry 2.
    return Texture::FromPixels(2, 2, {{0, 0, 0, 255}, {255, 255, 255, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}});
}

void ExpectColor(const Color& actual, const Color& expected, const std::string& what)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-4f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-4f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-4f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-4f) << what;
}
} // namespace

// Coordinates outside the picture are folded back by the wrap mode. Repeat takes x 2 to 0 and -1
// to 1; Clamp takes 5 to 1 and -3 to 0. Mirror shows the edge texel twice before turning back, so
// 2 gives 1, 3 gives 0 and -1 gives 0.
TEST(TextureTest, PixelsAreReadFromTheBottomLeftWithTheWrapMode)
{
    auto t = Checker();
    struct Case
    {
        TextureWrapMode wrap;
        int x;
        int y;
        Color expected;
    };
    const Case kCases[] = {
        {TextureWrapMode::Repeat, 0, 0, {0, 0, 0, 1}},  {TextureWrapMode::Repeat, 1, 1, {0, 0, 1, 1}},
        {TextureWrapMode::Repeat, 2, 1, {1, 0, 0, 1}},  {TextureWrapMode::Repeat, -1, 0, {1, 1, 1, 1}},
        {TextureWrapMode::Clamp, 5, -3, {1, 1, 1, 1}},  {TextureWrapMode::Clamp, -9, 9, {1, 0, 0, 1}},
        {TextureWrapMode::Mirror, 2, 0, {1, 1, 1, 1}},  {TextureWrapMode::Mirror, 3, 0, {0, 0, 0, 1}},
        {TextureWrapMode::Mirror, -1, 0, {0, 0, 0, 1}},
    };
    for (const Case& c : kCases)
    {
        t->SetWrapMode(c.wrap);
        ExpectColor(t->Pixel(c.x, c.y), c.expected,
                    "wrap " + std::to_string(static_cast<int>(c.wrap)) + " at " + std::to_string(c.x) + "," +
                        std::to_string(c.y));
    }
}

// Texel centres of a 2 wide picture lie at 0.25 and 0.75, where a sample is one pure texel. The
// point (0.5, 0.5) averages all four: red (0 + 1 + 1 + 0) / 4 = 0.5, green 1 / 4 = 0.25, blue 0.5.
// With Repeat, u 0 lies midway between white on the far side and black, hence grey.
TEST(TextureTest, BilinearSamplesBlendTheTexelCentres)
{
    auto t = Checker();
    struct Case
    {
        TextureWrapMode wrap;
        float u;
        float v;
        Color expected;
    };
    const Case kCases[] = {
        {TextureWrapMode::Clamp, 0.25f, 0.25f, {0, 0, 0, 1}},
        {TextureWrapMode::Clamp, 0.5f, 0.25f, {0.5f, 0.5f, 0.5f, 1}},
        {TextureWrapMode::Clamp, 0.5f, 0.5f, {0.5f, 0.25f, 0.5f, 1}},
        {TextureWrapMode::Clamp, 0.0f, 0.0f, {0, 0, 0, 1}},
        {TextureWrapMode::Clamp, 0.25f, 0.75f, {1, 0, 0, 1}},
        // Repeat blends across the edge with the opposite side.
        {TextureWrapMode::Repeat, 0.0f, 0.25f, {0.5f, 0.5f, 0.5f, 1}},
        {TextureWrapMode::Repeat, 1.25f, 0.25f, {0, 0, 0, 1}},
    };
    for (const Case& c : kCases)
    {
        t->SetWrapMode(c.wrap);
        ExpectColor(t->SampleBilinear(c.u, c.v), c.expected, "u " + std::to_string(c.u) + " v " + std::to_string(c.v));
    }
}

TEST(TextureTest, TexturesThatAreNotReadableRefuseCpuReads)
{
    auto t = Texture::Create(4, 4, false);
    EXPECT_FALSE(t->IsReadable());
    EXPECT_THROW(t->Pixel(0, 0), Core::InvalidOperationError);
    EXPECT_THROW(t->SampleBilinear(0.5f, 0.5f), Core::InvalidOperationError);
    EXPECT_TRUE(Checker()->IsReadable());
    // One colour for a 2 x 2 picture: the list must hold width times height entries.
    EXPECT_THROW(Texture::FromPixels(2, 2, {{0, 0, 0, 0}}), Core::ArgumentError);
}

// PNG stores its top row first while texels count from the bottom, so a flip made only when
// encoding or only when decoding would swap the rows here. The format is lossless, so pixels are
// compared exactly.
TEST(TextureTest, PngRoundTripKeepsPixelsAndRowOrder)
{
    auto t = Checker();
    const std::vector<std::uint8_t> png = t->EncodePng();
    // Stops the test when nothing was encoded, as the next line reads the second byte.
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(png[1], 'P');
    auto decoded = Texture::Decode(png, true);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->Width(), 2);
    EXPECT_EQ(decoded->Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(decoded->GetPixel(x, y), t->GetPixel(x, y)) << x << "," << y;
    auto hidden = Texture::Decode(png);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->IsReadable()) << "decoded textures are GPU-only unless asked";
}

TEST(TextureTest, BadImageBytesGiveNoneAndAReason)
{
    std::string error;
    EXPECT_EQ(Texture::Decode({}, false, &error), nullptr);
    EXPECT_FALSE(error.empty());
    // Emptied so that the second failure has to write its own reason; the first one's text would
    // otherwise pass the check.
    error.clear();
    // Begins with the first four bytes of a PNG signature but goes wrong after them, so a glance
    // at the start isn't enough to accept it.
    std::vector<std::uint8_t> junk = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(Texture::Decode(junk, false, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Texture::Load("/nonexistent/file.png", false, &error), nullptr);
}

TEST(TextureTest, WhiteIsSharedAndOpaque)
{
    const auto& white = Texture::White();
    EXPECT_EQ(white, Texture::White());
    EXPECT_EQ(white->Width(), 4);
    // A point off the texel centres blends neighbours, which changes nothing when all of them are
    // white.
    ExpectColor(white->SampleBilinear(0.3f, 0.9f), {1, 1, 1, 1}, "white");
}
