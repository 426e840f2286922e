/*
 * Checks where textures land when many of them share a few texture arrays. Make builds a texture,
 * Resolve or ResolveUi gives back a slot (array index, layer and uv transform), and ArrayOf and
 * RectOf turn that slot into the array's key or into texels of a page. Slots are looked up by raw
 * pointer, so a test keeps the shared pointers alive for as long as a place should stay taken.
 * After a texture is dropped, Sweep must run before its place counts as free.
 */
#include "platform/render/TextureArrays.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiTexture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Engine;
using Render::TextureArrays;
using Render::TextureWrapMode;
using Packing = TextureArrays::Packing;

namespace
{

// Wrap and filter are set before the texture is first resolved, because both decide the placement:
// wrap chooses between tiled, padded and exact layers, and a point filter keeps an interface
// picture out of the shared page.
std::shared_ptr<Render::Texture> Make(int width, int height, TextureWrapMode wrap,
                                      Render::FilterMode filter = Render::FilterMode::Bilinear)
{
    auto texture = Render::Texture::Create(width, height);
    texture->SetWrapMode(wrap);
    texture->SetFilter(filter);
    return texture;
}

// at() checks the range, so a slot with a negative index (huge after the cast) throws instead of
// reading past the list.
const TextureArrays::Array& ArrayOf(const TextureArrays& arrays, const TextureArrays::Slot& slot)
{
    return arrays.Arrays().at(static_cast<std::size_t>(slot.array));
}

// The picture's texels in its page, from its uv transform.
struct PageRect
{
    int layer, x, y, width, height;
};

// Only meaningful for slots in an atlas page, since it scales by the page size; a slot in a 128
// layer would come out far too large. The added 0.5 rounds to the nearest texel where the cast
// alone would cut down. In a 2048 page a scale of 300 / 2048 gives back 300.
PageRect RectOf(const TextureArrays::Slot& slot)
{
    const float page = static_cast<float>(TextureArrays::kPageSize);
    return {slot.layer, static_cast<int>(slot.uv.z * page + 0.5f), static_cast<int>(slot.uv.w * page + 0.5f),
            static_cast<int>(slot.uv.x * page + 0.5f), static_cast<int>(slot.uv.y * page + 0.5f)};
}

// Whether two pictures' rectangles, each grown by the gutter, stay apart.
bool ApartWithGutters(const PageRect& a, const PageRect& b)
{
    // Both rectangles grow, so the free strip between them must be at least two gutters wide on
    // one axis. With a gutter of 2, a picture at x 0 and 10 wide needs its right neighbour at x 14
    // or later. Different layers can't overlap at all.
    const int g = TextureArrays::kGutter;
    if (a.layer != b.layer)
        return true;
    return a.x + a.width + g <= b.x - g || b.x + b.width + g <= a.x - g || a.y + a.height + g <= b.y - g ||
           b.y + b.height + g <= a.y - g;
}

} // namespace

// Covers the placement rules case by case. A repeating power of two tiles its layer evenly, so it
// starts at offset 0: 64 x 32 in a 128 layer scales by 0.5 and 0.25. A small clamped picture
// starts a quarter in, which leaves a margin on every side: 40 of 128 texels span 0.25 to 0.5625.
// At 100 wide it is over half of 128 and moves up to a 256 layer.
TEST(TextureArraysTest, EachTextureGoesWhereItsWrapAndSizeLetItShare)
{
    struct Case
    {
        const char* name;
        int width;
        int height;
        TextureWrapMode wrap;
        bool ui;
        Packing packing;
        // The layer's side (padded and atlas) or the texture's own size (exact).
        int side;
        // The uv transform: scale and offset.
        float su, sv, ou, ov;
    };
    const float page = static_cast<float>(TextureArrays::kPageSize);
    const Case kCases[] = {
        {"small repeating power of two: tiled from the corner", 64, 32, TextureWrapMode::Repeat, false, Packing::Padded,
         128, 0.5f, 0.25f, 0, 0},
        {"128 repeating fills its layer", 128, 128, TextureWrapMode::Repeat, false, Packing::Padded, 128, 1, 1, 0, 0},
        {"256 repeating in the larger layers", 256, 64, TextureWrapMode::Repeat, false, Packing::Padded, 256, 1, 0.25f,
         0, 0},
        {"repeating but not a power of two", 100, 64, TextureWrapMode::Repeat, false, Packing::Exact, 100, 1, 1, 0, 0},
        {"small clamped: a quarter in", 40, 24, TextureWrapMode::Clamp, false, Packing::Padded, 128, 40.0f / 128,
         24.0f / 128, 0.25f, 0.25f},
        {"clamped over half a small layer", 100, 10, TextureWrapMode::Clamp, false, Packing::Padded, 256, 100.0f / 256,
         10.0f / 256, 0.25f, 0.25f},
        {"clamped and large", 512, 512, TextureWrapMode::Clamp, false, Packing::Exact, 512, 1, 1, 0, 0},
        {"mirrored", 64, 64, TextureWrapMode::Mirror, false, Packing::Exact, 64, 1, 1, 0, 0},
        {"an interface picture", 300, 120, TextureWrapMode::Clamp, true, Packing::Atlas, 2048, 300 / page, 120 / page,
         -1, -1},
        {"an interface picture too big for a page", 2046, 10, TextureWrapMode::Clamp, true, Packing::Exact, 2046, 1, 1,
         0, 0},
        {"a repeating interface picture", 64, 64, TextureWrapMode::Repeat, true, Packing::Padded, 128, 0.5f, 0.5f, 0,
         0},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Fresh arrays for each case, so an earlier case's layers can't influence where this
        // texture goes.
        TextureArrays arrays;
        auto texture = Make(c.width, c.height, c.wrap);
        const TextureArrays::Slot slot = c.ui ? arrays.ResolveUi(texture.get()) : arrays.Resolve(texture.get());
        const auto& array = ArrayOf(arrays, slot);
        EXPECT_EQ(array.key.packing, c.packing);
        // An exact array takes the texture's own width and height, so its key needn't be square;
        // the other two kinds have square layers of the listed side.
        EXPECT_EQ(array.key.width, c.packing == Packing::Exact ? c.width : c.side);
        EXPECT_EQ(array.key.height, c.packing == Packing::Exact ? c.height : c.side);
        EXPECT_NEAR(slot.uv.x, c.su, 1e-6f);
        EXPECT_NEAR(slot.uv.y, c.sv, 1e-6f);
        // A negative expected offset marks a place the packer chooses; only its bounds are checked
        // then, not its exact position.
        if (c.ou >= 0.0f)
        {
            EXPECT_NEAR(slot.uv.z, c.ou, 1e-6f);
            EXPECT_NEAR(slot.uv.w, c.ov, 1e-6f);
        }
        else
        {
            // Inside the page, past the gutter.
            EXPECT_GE(slot.uv.z * page, TextureArrays::kGutter - 1e-3f);
            // Offset plus scale is the picture's right edge, which must also stop a gutter short
            // of the page's end.
            EXPECT_LE((slot.uv.z + slot.uv.x) * page, page - TextureArrays::kGutter + 1e-3f);
        }
        EXPECT_EQ(arrays.Resolve(texture.get()).array, arrays.Resolve(texture.get()).array) << "stable";
    }
}

TEST(TextureArraysTest, InterfacePicturesShareAPageWithoutOverlapAndCoverageKeepsItsOwnArray)
{
    TextureArrays arrays;
    std::vector<std::shared_ptr<Render::Texture>> textures;
    std::vector<TextureArrays::Slot> slots;
    // A mix of long strips, squares and a tiny 4 x 4, so the packer has to place uneven shapes
    // beside each other.
    const int sizes[][2] = {{300, 120}, {64, 64}, {37, 19}, {1048, 208}, {190, 190}, {4, 4}, {860, 52}, {96, 96}};
    for (const auto& size : sizes)
    {
        // The vector owns the pictures until the test ends, so none of them gives up its place
        // while the others are packed.
        textures.push_back(Make(size[0], size[1], TextureWrapMode::Clamp));
        slots.push_back(arrays.ResolveUi(textures.back().get()));
    }
    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        EXPECT_EQ(slots[i].array, slots[0].array) << "one page array for all";
        const PageRect r = RectOf(slots[i]);
        EXPECT_EQ(r.width, sizes[i][0]);
        EXPECT_EQ(r.height, sizes[i][1]);
        EXPECT_GE(r.x, TextureArrays::kGutter);
        EXPECT_GE(r.y, TextureArrays::kGutter);
        // Comparing only with earlier pictures checks each pair once: 28 pairs for the 8 sizes.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_TRUE(ApartWithGutters(RectOf(slots[i]), RectOf(slots[j]))) << i << " and " << j;
    }
    // Glyph coverage draws in the same batches through an array of its own.
    UI::UiTexture glyphs(512, 512, UI::UiTextureFormat::Alpha8);
    // The pixel format is part of an array's key, so one-channel coverage can't land in the colour
    // pictures' page.
    const auto coverage = arrays.ResolveUi(&glyphs);
    EXPECT_NE(coverage.array, slots[0].array);
    EXPECT_EQ(ArrayOf(arrays, coverage).key.format, UI::UiTextureFormat::Alpha8);
    // A point-sampled picture would lose its look in a filtered page.
    auto pixelArt = Make(16, 16, TextureWrapMode::Clamp, Render::FilterMode::Point);
    EXPECT_NE(ArrayOf(arrays, arrays.ResolveUi(pixelArt.get())).key.packing, Packing::Atlas);
}

// Follows one page through its life: two pictures in, one out, a smaller one into the hole, then
// all out and a fresh start. The used count tells how many pictures the array holds at each step.
TEST(TextureArraysTest, APictureThatGoesLeavesAHoleTheNextOneFillsAndAnEmptyPageStartsAgain)
{
    TextureArrays arrays;
    auto a = Make(200, 100, TextureWrapMode::Clamp);
    auto b = Make(200, 100, TextureWrapMode::Clamp);
    const PageRect ra = RectOf(arrays.ResolveUi(a.get()));
    const PageRect rb = RectOf(arrays.ResolveUi(b.get()));
    // Resolving the same picture again returns its existing place, so the count below stays at 2.
    const int array = arrays.ResolveUi(a.get()).array;
    EXPECT_EQ(arrays.Arrays()[static_cast<std::size_t>(array)].used, 2);

    // Drops the last owner. The sweep that follows finds the texture gone and gives its rectangle
    // back.
    a.reset();
    arrays.Sweep();
    EXPECT_EQ(arrays.Arrays()[static_cast<std::size_t>(array)].used, 1);
    // At 150 x 80 it fits within the 200 x 100 hole, so it should take the same corner instead of
    // new space.
    auto c = Make(150, 80, TextureWrapMode::Clamp);
    const PageRect rc = RectOf(arrays.ResolveUi(c.get()));
    EXPECT_EQ(rc.x, ra.x) << "the hole a left";
    EXPECT_EQ(rc.y, ra.y);
    EXPECT_TRUE(ApartWithGutters(rc, rb));

    // Both remaining pictures must go before the sweep, since the page starts over only when
    // nothing is left in it.
    b.reset();
    c.reset();
    arrays.Sweep();
    EXPECT_EQ(arrays.Arrays()[static_cast<std::size_t>(array)].used, 0);
    // Larger than any earlier hole, so it can sit at the corner only if the page's old divisions
    // were cleared, not just reused one by one.
    auto d = Make(500, 400, TextureWrapMode::Clamp);
    const PageRect rd = RectOf(arrays.ResolveUi(d.get()));
    EXPECT_EQ(rd.x, TextureArrays::kGutter) << "the empty page packs from its corner again";
    EXPECT_EQ(rd.y, TextureArrays::kGutter);
}

// A 1500 square leaves a strip of 548 texels in a 2048 page, too narrow for another. The first
// picture takes page 0, the second makes the array grow to two layers, and the third finds the
// limit reached and gets an exact array.
TEST(TextureArraysTest, FullPagesGrowTheArrayThenPicturesFallBackToArraysOfTheirOwn)
{
    // At most two pages here; each picture takes most of one.
    TextureArrays arrays(2);
    std::vector<std::shared_ptr<Render::Texture>> textures;
    std::vector<TextureArrays::Slot> slots;
    for (int i = 0; i < 3; ++i)
    {
        textures.push_back(Make(1500, 1500, TextureWrapMode::Clamp));
        slots.push_back(arrays.ResolveUi(textures.back().get()));
    }
    EXPECT_EQ(ArrayOf(arrays, slots[0]).key.packing, Packing::Atlas);
    EXPECT_EQ(slots[1].array, slots[0].array);
    EXPECT_EQ(slots[1].layer, 1) << "a second page";
    EXPECT_EQ(ArrayOf(arrays, slots[1]).capacity, 2);
    EXPECT_EQ(ArrayOf(arrays, slots[2]).key.packing, Packing::Exact) << "no third page";
    EXPECT_EQ(arrays.ResolveUi(textures[2].get()).array, slots[2].array) << "and it stays there";
}

// A slot is tied to the texture's size as well as to its identity, so new pixels of another size
// must lead to a new place.
TEST(TextureArraysTest, ATextureThatChangesSizeMovesAndFreesItsOldPlace)
{
    TextureArrays arrays;
    auto texture = Make(64, 64, TextureWrapMode::Repeat);
    // A copy of the slot, so it still names the old array after the texture has moved.
    const auto first = arrays.Resolve(texture.get());
    // Same object, new size: placed again (a 256 layer), the old layer freed.
    texture->SetPixels(200, 200, UI::UiTextureFormat::Rgba8, std::vector<std::uint8_t>(200 * 200 * 4));
    // This call both places the texture anew and releases its old layer; the used count drops to 0
    // without a sweep.
    const auto resized = arrays.Resolve(texture.get());
    EXPECT_NE(resized.array, first.array);
    EXPECT_EQ(ArrayOf(arrays, first).used, 0);
    EXPECT_EQ(ArrayOf(arrays, resized).key.packing, Packing::Exact) << "200 repeating is no power of two";
}
