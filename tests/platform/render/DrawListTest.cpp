/*
 * Builds small scenes and checks what a frame makes of them: which draws merge, in what order they
 * come and what their instances, vertices and texture layers hold. A test sets up its objects,
 * steps the engine through the fixture and reads back the current RenderFrame. World draws are
 * collected per camera and picked out by pass, while interface draws are read from the frame's own
 * uiBatches. A batch holds offsets and array indices rather than data, so checks follow
 * firstInstance or firstIndex into the frame's shared buffers and textureArray or coverageArray
 * into the global texture arrays. Scene changes therefore have to come before the step whose
 * result is read.
 */
#include "RenderTestSupport.h"

#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/DrawSink.h"
#include "platform/render/DrawSources.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"
#include "platform/render/TextureArrays.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/TextureImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

using namespace Engine;
using Math::Color;
using Math::Vector3;
using Render::BatchPass;

namespace
{

// Starts each test with an otherwise empty scene and one unrotated camera at z = -10, so a larger
// z means farther away and objects near the origin are in view.
class DrawListTest : public RenderTest
{
  protected:
    // The base set-up runs first, and the scene is loaded before the camera is created so that the
    // camera belongs to the scene under test.
    void SetUp() override
    {
        RenderTest::SetUp();
        LoadEmptyScene();
        auto& cam = World::SceneObject::Create("Main Camera");
        cam.SetTag("MainCamera");
        cam.Transform().SetPosition({0, 0, -10});
        camera = cam.AddComponent<Render::Camera>();
    }

    // Boxes take the same cube mesh, so whether two of them can merge is decided by material,
    // texture, order and depth. The material may be null, which one test uses for a renderer that
    // has nothing to draw with.
    Render::MeshRenderer* Box(const Vector3& position, const std::shared_ptr<Render::Material>& material,
                              const char* name = "Box")
    {
        auto& o = World::SceneObject::Create(name);
        o.Transform().SetPosition(position);
        auto* r = o.AddComponent<Render::MeshRenderer>();
        r->SetMesh(Render::Mesh::Cube());
        r->SetMaterial(material);
        return r;
    }

    // Makes a new material on every call, so decals that merge do so although their materials are
    // different objects; only the texture passed in can be shared. The material keeps a shared
    // reference to that texture.
    Render::DecalProjector* Decal(const Vector3& position, const std::shared_ptr<Render::Texture>& texture,
                                  const char* name = "Decal")
    {
        auto& o = World::SceneObject::Create(name);
        o.Transform().SetPosition(position);
        auto* d = o.AddComponent<Render::DecalProjector>();
        auto material = Render::Material::Create(Render::Shader::Decal());
        material->SetTexture("Base_Map", texture);
        d->SetMaterial(material);
        d->SetSize({0.5f, 0.8f, 0.2f});
        return d;
    }

    // Steps first, so that the frame returned reflects all changes made to the scene up to this
    // call. It is a reference to the current frame, not a copy, so values needed across a later
    // step have to be copied out.
    const Render::RenderFrame& Frame()
    {
        Step();
        return Render::CurrentFrame();
    }

    // Keeps the frame's own order, camera by camera, which lets tests check draw order by position
    // in the result. The pointers lead into the frame's batch lists and are good only as long as
    // those lists are left alone.
    static std::vector<const Render::DrawBatch*> Batches(const Render::RenderFrame& frame, BatchPass pass)
    {
        std::vector<const Render::DrawBatch*> found;
        for (const auto& camera : frame.cameras)
            for (const auto& batch : camera.batches)
                if (batch.pass == pass)
                    found.push_back(&batch);
        return found;
    }

    // Not owned here: the component belongs to its scene object. Tests use it to move the view,
    // change the culling mask or switch the camera off.
    Render::Camera* camera = nullptr;
};

} // namespace

// Overrides per renderer must travel with the instance and not split the batch: 300 books with
// different colours still have to give a single draw call.
TEST_F(DrawListTest, BooksSharingMeshAndMaterialDrawInOneCallWithTheirOwnColours)
{
    // Far enough back that the whole 6 x 3 wall of books is in view.
    camera->Transform().SetPosition({3, 1.5f, -30});
    auto material = Render::Material::Create(Render::Shader::Lit(), "Spine");
    material->SetColor("_BaseColor", Color(0.5f, 0.5f, 0.5f, 1));
    Render::MaterialPropertyBlock block;
    std::vector<Render::MeshRenderer*> books;
    for (int i = 0; i < 300; ++i)
    {
        // Thirty books to a row, ten rows: book 31 has 31 % 30 = 1 and 31 / 30 = 1, so it stands
        // at x = 0.2, y = 0.3.
        auto* r = Box({static_cast<float>(i % 30) * 0.2f, static_cast<float>(i / 30) * 0.3f, 0}, material);
        // One block object reused for every renderer: each keeps the values it was given.
        block.SetColor("_BaseColor", Color(static_cast<float>(i) / 300.0f, 0, 0, 1));
        // Book 7 goes without a block to show that a renderer with no override falls back to the
        // material's colour, even in the middle of a batch of overridden ones.
        if (i != 7)
            r->ApplyPropertyBlock(block);
        books.push_back(r);
    }
    const auto& frame = Frame();
    ASSERT_EQ(frame.cameras.size(), 1u);
    const auto opaque = Batches(frame, BatchPass::Opaque);
    ASSERT_EQ(opaque.size(), 1u);
    EXPECT_EQ(opaque[0]->instanceCount, 300u);
    EXPECT_TRUE(opaque[0]->lit);
    EXPECT_EQ(frame.DrawCalls(), 1);
    const auto& instances = frame.instances;
    EXPECT_NEAR(instances[opaque[0]->firstInstance + 150].color.r, 0.5f, 1e-6f);
    EXPECT_NEAR(instances[opaque[0]->firstInstance + 7].color.r, 0.5f, 1e-6f) << "no block: the material's colour";
    // Instances lie in creation order here, so offset 8 from the batch's first instance is book 8,
    // whose red is 8 / 300, about 0.027.
    EXPECT_NEAR(instances[opaque[0]->firstInstance + 8].color.r, 8.0f / 300.0f, 1e-6f);

    // An empty block clears the override; the shared material itself was never touched.
    books[8]->ApplyPropertyBlock(Render::MaterialPropertyBlock());
    // Indexing with a plain 8 relies on the single batch starting at instance 0. Clearing the
    // block brings red back from 0.027 to the material's 0.5.
    EXPECT_NEAR(Frame().instances[8].color.r, 0.5f, 1e-6f);
    EXPECT_EQ(material->Color(), Color(0.5f, 0.5f, 0.5f, 1));
}

// Decals can share a draw when their textures are layers of one array; the instance then carries
// the layer number. Textures of another size need another array and so another draw.
TEST_F(DrawListTest, DecalTexturesOfOneSizeShareATextureArrayAndADraw)
{
    camera->Transform().SetPosition({2, 0, -20});
    auto a = Render::Texture::Create(64, 64);
    auto b = Render::Texture::Create(64, 64);
    auto c = Render::Texture::Create(64, 64);
    // Differs from the others in width alone, which is enough to keep it out of their array.
    auto big = Render::Texture::Create(128, 64);
    Decal({0, 0, 0}, a);
    Decal({1, 0, 0}, b, "Decal B");
    Decal({2, 0, 0}, c);
    Decal({3, 0, 0}, a);
    Decal({4, 0, 0}, big);
    const auto& frame = Frame();
    const auto decals = Batches(frame, BatchPass::Decal);
    // Five decals give two batches: the four using a, b, c and a again, then the one with the 128
    // x 64 texture.
    ASSERT_EQ(decals.size(), 2u);
    EXPECT_EQ(decals[0]->instanceCount, 4u);
    EXPECT_EQ(decals[1]->instanceCount, 1u);
    EXPECT_NE(decals[0]->textureArray, decals[1]->textureArray);
    // Instances 0 to 3 belong to the decals with a, b, c and a, in the order they were created.
    const auto* first = &frame.instances[decals[0]->firstInstance];
    EXPECT_NE(first[0].layer, first[1].layer);
    EXPECT_NE(first[1].layer, first[2].layer);
    EXPECT_EQ(first[0].layer, first[3].layer) << "the same texture keeps its layer";
    // The decal quad is width x height on the projector's plane.
    ExpectNear(first[0].model.MultiplyPoint3x4({0.5f, 0.5f, 0}), {0.25f, 0.4f, 0}, 1e-6f);

    // A texture that goes frees its layer for the next one.
    const int arrayIndex = decals[0]->textureArray;
    // Four decals but three textures: the layer count goes by distinct texture, not by use.
    EXPECT_EQ(Render::Textures().Arrays()[static_cast<std::size_t>(arrayIndex)].used, 3);
    // Texture b has two owners, the destroyed decal's material and the local pointer. Both have to
    // let go before its layer can be freed, and the step after the reset gives the arrays a chance
    // to notice.
    World::DestroyNow(*World::FindObject("Decal B"));
    Step();
    b.reset();
    Step();
    EXPECT_EQ(Render::Textures().Arrays()[static_cast<std::size_t>(arrayIndex)].used, 2);
}

// Sorting compares the sorting order first and the depth second, and merging joins only draws that
// are next to each other afterwards. The boxes are created out of depth order so that creation
// order cannot produce the expected result.
TEST_F(DrawListTest, BlendedDrawsGoBackToFrontAfterSortingOrderAndNeighboursMerge)
{
    auto glass = Render::Material::Create(Render::Shader::UnlitTransparent(), "Glass");
    auto near = Box({0, 0, 1}, glass, "Near");
    auto far = Box({0, 0, 9}, glass, "Far");
    auto middle = Box({0, 0, 5}, glass, "Middle");
    auto tinted = Render::Material::Create(Render::Shader::UnlitTransparent(), "Tinted");
    // Mirrored: a texture that keeps an array of its own, so its draw cannot join the white ones.
    auto mirrored = Render::Texture::Create(8, 8);
    mirrored->SetWrapMode(Render::TextureWrapMode::Mirror);
    tinted->SetMainTexture(mirrored);
    auto other = Box({0, 0, 3}, tinted, "Other");
    auto first = Box({0, 0, 20}, glass, "Overlay");
    first->SetSortingOrder(1);
    (void)near;
    (void)far;
    (void)middle;
    (void)other;

    const auto& frame = Frame();
    const auto blended = Batches(frame, BatchPass::Transparent);
    // Far + middle merge (same state), then the other texture, then near and, for its higher sorting order and
    // although it is the farthest, the overlay (merged with near again).
    ASSERT_EQ(blended.size(), 3u);
    // Row 2, column 3 of the model matrix is the z translation, which for these parentless boxes
    // is the z they were placed at and so tells which box an instance is.
    auto depthAt = [&frame](const Render::DrawBatch* batch, std::uint32_t i)
    { return frame.instances[batch->firstInstance + i].model(2, 3); };
    // All four glass boxes share one state, yet they end up in two batches: moving near into this
    // one would draw it before the tinted box at z = 3, which lies behind it.
    EXPECT_EQ(blended[0]->instanceCount, 2u);
    EXPECT_NEAR(depthAt(blended[0], 0), 9.0f, 1e-6f);
    EXPECT_NEAR(depthAt(blended[0], 1), 5.0f, 1e-6f);
    EXPECT_NE(blended[1]->textureArray, blended[0]->textureArray);
    EXPECT_NEAR(depthAt(blended[1], 0), 3.0f, 1e-6f);
    EXPECT_EQ(blended[2]->instanceCount, 2u);
    EXPECT_NEAR(depthAt(blended[2], 0), 1.0f, 1e-6f);
    EXPECT_NEAR(depthAt(blended[2], 1), 20.0f, 1e-6f);
}

// Covers the separate reasons a renderer is left out: its own enabled flag, its object's active
// flag, a layer the camera masks, and no material. Each box differs from the shown one in one of
// these.
TEST_F(DrawListTest, OnlyLiveRenderersOnVisibleLayersDraw)
{
    auto material = Render::Material::Create(Render::Shader::Lit());
    auto* shown = Box({0, 0, 0}, material);
    auto* disabled = Box({1, 0, 0}, material);
    disabled->SetEnabled(false);
    auto* inactive = Box({2, 0, 0}, material);
    inactive->Object().SetActive(false);
    auto* hidden = Box({3, 0, 0}, material);
    hidden->Object().SetLayer(5);
    auto* noMaterial = Box({4, 0, 0}, nullptr);
    // Clears bit 5 and leaves the other 31 bits set, so only the hidden box's layer is masked out.
    camera->SetCullingMask(World::LayerMask(~(1u << 5)));
    (void)noMaterial;

    auto opaque = Batches(Frame(), BatchPass::Opaque);
    ASSERT_EQ(opaque.size(), 1u);
    EXPECT_EQ(opaque[0]->instanceCount, 1u);

    disabled->SetEnabled(true);
    camera->SetCullingMask(World::LayerMask::Everything());
    opaque = Batches(Frame(), BatchPass::Opaque);
    ASSERT_EQ(opaque.size(), 1u);
    // The shown box, the one enabled again and the one on layer 5. The inactive object and the
    // renderer without a material remain left out.
    EXPECT_EQ(opaque[0]->instanceCount, 3u);

    camera->SetEnabled(false);
    // A disabled camera has no entry in the frame at all, rather than an entry with no batches.
    EXPECT_TRUE(Frame().cameras.empty());
    (void)shown;
}

// One light at most shades a camera's view. Switching off the component or deactivating its object
// both pass the role on to the next light, until none is left.
TEST_F(DrawListTest, TheFirstEnabledLightInFindOrderAndTheAmbientShade)
{
    auto& a = World::SceneObject::Create("Sun");
    a.Transform().SetEulerAngles({90, 0, 0});
    auto* sun = a.AddComponent<Render::Light>();
    sun->SetColor(Color(1, 0.5f, 0.25f, 1));
    sun->SetIntensity(2);
    auto& b = World::SceneObject::Create("Lamp");
    b.AddComponent<Render::Light>();
    Render::RenderSettings::SetAmbientColor(Color(0.1f, 0.2f, 0.3f, 1));

    // Held by value, so the checks below do not depend on the frame staying as it is. Using at(0)
    // makes a missing camera throw instead of reading past the end.
    auto lighting = Frame().cameras.at(0).lighting;
    EXPECT_TRUE(lighting.hasLight);
    ExpectNear(lighting.direction, {0, -1, 0}, 1e-5f, "shines along its forward");
    // Colour is multiplied by intensity: green 0.5 x 2 = 1. The ambient colour is kept apart from
    // that, so its blue stays 0.3.
    EXPECT_NEAR(lighting.color.g, 1.0f, 1e-6f);
    EXPECT_NEAR(lighting.ambient.b, 0.3f, 1e-6f);

    sun->SetEnabled(false);
    lighting = Frame().cameras.at(0).lighting;
    // The lamp was never turned, so its forward is plain +z, which tells it apart from the sun
    // pointing down.
    ExpectNear(lighting.direction, {0, 0, 1}, 1e-5f, "the next light in find order");
    b.SetActive(false);
    EXPECT_FALSE(Frame().cameras.at(0).lighting.hasLight);
}

// A registered callback is asked for geometry while the frame is built, and what it adds takes
// part in the blended pass like a renderer's draw. Once removed, it adds nothing to the next
// frame.
TEST_F(DrawListTest, DrawSourcesAddQuadsToEveryCamera)
{
    auto material = Render::Material::Create(Render::Shader::Particles());
    material->SetColor("_BaseColor", Color(1, 1, 1, 0.5f));
    const auto id = Render::DrawSources::Add(
        [&material](Render::DrawSink& sink)
        {
            const Render::WorldQuadVertex corners[4] = {{{0, 0, 0}, {0, 0}, Color::Red()},
                                                        {{0, 1, 0}, {0, 1}, Color::Red()},
                                                        {{1, 1, 0}, {1, 1}, Color::Red()},
                                                        {{1, 0, 0}, {1, 0}, Color::Red()}};
            // The count is in quads, not corners: one quad takes the four corners above and comes
            // out as two triangles, hence the six indices expected below.
            sink.AddQuads(*material, nullptr, corners, 1, {});
        });
    const auto& frame = Frame();
    const auto blended = Batches(frame, BatchPass::Transparent);
    ASSERT_EQ(blended.size(), 1u);
    EXPECT_EQ(blended[0]->geometry, Render::BatchGeometry::Quads);
    EXPECT_EQ(blended[0]->indexCount, 6u);
    // Indices address the frame's whole vertex buffer directly, with no per-batch base to add.
    const auto& v = frame.vertices[frame.indices[blended[0]->firstIndex]];
    // Alpha is 1 x 0.5, and 0.5 x 255 = 127.5 rounds up to 128. Red stays full because the
    // material's red is 1.
    EXPECT_EQ(v.color, Math::Color32(255, 0, 0, 128)) << "vertex colour times the material's";
    Render::DrawSources::Remove(id);
    EXPECT_TRUE(Batches(Frame(), BatchPass::Transparent).empty());
}

// A label with no canvas above it is placed by its transform in the world and sorted with the
// blended draws instead of going to the interface batches.
TEST_F(DrawListTest, WorldSpaceLabelsDrawAsGlyphQuadsInTheBlendedPass)
{
    // Without font faces there are no glyphs to count, so the test skips instead of failing on
    // machines that lack the font.
    if (!UI::Font::Default().HasFaces())
        GTEST_SKIP() << "DejaVu Sans is not installed; world-space text cannot be laid out";
    UI::UiSystem::Install();
    auto& o = World::SceneObject::Create("Spine Label");
    o.Transform().SetPosition({0, 0, 0});
    auto* label = o.AddComponent<UI::RichTextLabel>();
    label->SetText("IV");
    label->SetFontSize(10);
    const auto& frame = Frame();
    const auto blended = Batches(frame, BatchPass::Transparent);
    ASSERT_EQ(blended.size(), 1u);
    EXPECT_EQ(blended[0]->geometry, Render::BatchGeometry::Quads);
    EXPECT_EQ(blended[0]->indexCount, 12u) << "two glyphs";
    // A batch without a coverage array holds -1, which the cast turns into a huge index, so at()
    // throws rather than reading stray memory.
    const auto& array = Render::Textures().Arrays().at(static_cast<std::size_t>(blended[0]->coverageArray));
    EXPECT_EQ(array.key.format, UI::UiTextureFormat::Alpha8) << "glyph coverage from the atlas";
    EXPECT_EQ(blended[0]->textureArray, -1) << "no colour texture";
    // The sign of a vertex's layer tells which array it samples: negative for coverage, zero or
    // more for colour. That is what lets text and pictures share a draw.
    EXPECT_LT(frame.vertices[frame.indices[blended[0]->firstIndex]].layer, 0.0f) << "a coverage layer";
    // 10 points at 0.1 units per point: glyphs about one unit tall.
    float top = -1e9f;
    float bottom = 1e9f;
    for (std::uint32_t i = 0; i < blended[0]->indexCount; ++i)
    {
        const float y = frame.vertices[frame.indices[blended[0]->firstIndex + i]].position.y;
        top = std::max(top, y);
        bottom = std::min(bottom, y);
    }
    // The limits are loose because capital letters fill only part of the font's height; they catch
    // a wrong scale, not small differences between fonts.
    EXPECT_GT(top - bottom, 0.5f);
    EXPECT_LT(top - bottom, 1.5f);
}

// Runs each position with a mesh and a decal, since both have to be culled by the view, and
// expects one batch of each kind or none.
TEST_F(DrawListTest, WhatTheCameraCannotSeeIsNotDrawn)
{
    auto material = Render::Material::Create(Render::Shader::Lit(), "Spine");
    auto texture = Render::Texture::Create(64, 64);
    struct Case
    {
        const char* name;
        Vector3 position;
        bool drawn;
    };
    // The camera looks along +z from z = -10 with a 60 degree vertical field on a portrait screen.
    const Case kCases[] = {
        {"in front", {0, 0, 0}, true},
        {"at the top edge, half in view", {0, 5.9f, 0}, true},
        {"above the view", {0, 20, 0}, false},
        {"far to the left", {-30, 0, 0}, false},
        {"behind the camera", {0, 0, -20}, false},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        auto* box = Box(c.position, material, c.name);
        // The cube's front face is at 0.5 towards the camera, so 0.6 puts the decal just in front
        // of it.
        auto* decal = Decal(c.position + Vector3(0, 0, -0.6f), texture, c.name);
        const auto& frame = Frame();
        EXPECT_EQ(Batches(frame, BatchPass::Opaque).size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(Batches(frame, BatchPass::Decal).size(), c.drawn ? 1u : 0u);
        // Both objects go at the end of each round; left alive, they would add to the counts of
        // the next case.
        World::DestroyNow(box->Object());
        World::DestroyNow(decal->Object());
    }
}

// Quad meshes in the blended pass are written out as world-space corners like glyphs, so meshes,
// text and textures of different sizes can follow each other by depth within one batch.
TEST_F(DrawListTest, BlendedQuadMeshesJoinTheTextBetweenThemAndOnesSeenFromBehindAreCulled)
{
    if (!UI::Font::Default().HasFaces())
        GTEST_SKIP() << "DejaVu Sans is not installed; world-space text cannot be laid out";
    UI::UiSystem::Install();
    // Badge backs, their stars and level numbers, alternating back to front, each with its own texture.
    auto badge = [](const char* name, const Vector3& position, const std::shared_ptr<Render::Texture>& texture,
                    const Vector3& euler = {})
    {
        auto& o = World::SceneObject::Create(name);
        o.Transform().SetPosition(position);
        o.Transform().SetEulerAngles(euler);
        auto* r = o.AddComponent<Render::MeshRenderer>();
        r->SetMesh(Render::Mesh::Quad());
        // A material for each badge, so the single batch expected below cannot be down to a shared
        // material.
        auto material = Render::Material::Create(Render::Shader::UnlitTransparent());
        material->SetMainTexture(texture);
        r->SetMaterial(material);
        return r;
    };
    auto back = Render::Texture::Create(128, 128);
    auto star = Render::Texture::Create(64, 64);
    badge("Far Back", {0, 0, 6}, back);
    badge("Far Star", {0, 0, 5}, star);
    auto& labelObject = World::SceneObject::Create("Number");
    labelObject.Transform().SetPosition({0, 0, 4});
    auto* label = labelObject.AddComponent<UI::RichTextLabel>();
    label->SetText("7");
    label->SetFontSize(10);
    badge("Near Back", {0, 0, 3}, back);
    // Half a turn about Y points the quad's front, which faces -z by default, away from the
    // camera.
    auto* turned = badge("Seen From Behind", {0, 0, 2}, star, {0, 180, 0});

    const auto& frame = Frame();
    const auto blended = Batches(frame, BatchPass::Transparent);
    ASSERT_EQ(blended.size(), 1u) << "quads, glyphs and textures of two sizes in one draw";
    EXPECT_EQ(blended[0]->geometry, Render::BatchGeometry::Quads);
    EXPECT_EQ(blended[0]->indexCount, 4u * 6u) << "three quads and one glyph; the one turned away is culled";
    EXPECT_GE(blended[0]->textureArray, 0);
    EXPECT_GE(blended[0]->coverageArray, 0);
    // Back to front: the far back's corners come first, in world space, with uvs inside its part of the layer.
    const auto& firstCorner = frame.vertices[frame.indices[blended[0]->firstIndex]];
    EXPECT_NEAR(firstCorner.position.z, 6.0f, 1e-5f);
    EXPECT_GE(firstCorner.layer, 0.0f);
    // Starts at 0 so that the check after the loop fails if no vertex at the label's depth is
    // found.
    float glyphLayer = 0.0f;
    for (std::uint32_t i = 0; i < blended[0]->indexCount; ++i)
    {
        const auto& v = frame.vertices[frame.indices[blended[0]->firstIndex + i]];
        EXPECT_GE(v.uv.x, 0.0f);
        EXPECT_LE(v.uv.x, 1.0f);
        // Only the label lies at z = 4, so depth alone picks out the glyph's vertices among the
        // quads'.
        if (std::abs(v.position.z - 4.0f) < 1e-4f)
            glyphLayer = v.layer;
    }
    EXPECT_LT(glyphLayer, 0.0f) << "the glyph reads the coverage array";

    // Turned to face the camera again, it draws.
    turned->Object().Transform().SetEulerAngles({0, 0, 0});
    // Four badges and one glyph make five quads, or 30 indices, against 24 while one was turned
    // away.
    EXPECT_EQ(Batches(Frame(), BatchPass::Transparent).at(0)->indexCount, 5u * 6u);
}

namespace
{

// The wrap mode matters to the tests beyond sampling: with the default clamp a texture may be
// packed into a shared page, with repeat it may not.
std::shared_ptr<Render::Texture> Solid(int width, int height, Math::Color32 colour,
                                       Render::TextureWrapMode wrap = Render::TextureWrapMode::Clamp)
{
    auto texture = Render::Texture::FromPixels(
        width, height, std::vector<Math::Color32>(static_cast<std::size_t>(width * height), colour));
    texture->SetWrapMode(wrap);
    return texture;
}

// Sizes the picture to its texture's pixels and uses the whole texture as sprite, so the uv span
// of its quad can be checked against the texture's width. The texture must not be null, and
// callers hold on to the owning pointer while their frames are built.
UI::Image& Picture(World::SceneObject& parent, const char* name, UI::UiTexture* texture, Math::Vector2 centre)
{
    auto& o = World::SceneObject::Create(name, parent);
    auto* image = o.AddComponent<UI::Image>();
    image->SetSprite(UI::Sprite::Create(
        texture, Math::Rect(0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height()))));
    auto& rect = UI::UiRect::Ensure(o);
    // Both anchors sit on the same corner, so the parent's size adds nothing and the size offset
    // is the picture's full size.
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetSizeOffset({static_cast<float>(texture->Width()), static_cast<float>(texture->Height())});
    rect.SetAnchorOffset(centre);
    return *image;
}

} // namespace

// Atlas pages let clamped pictures of unrelated sizes, with text between them, become one batch
// while still being drawn in hierarchy order. Only a change in clipping should split it.
TEST_F(DrawListTest, InterfacePicturesOfManySizesAndTextShareOneBatchInDrawOrder)
{
    UI::UiSystem::Install();
    auto& canvas = World::SceneObject::Create("Canvas");
    canvas.AddComponent<UI::Canvas>();
    auto panel = Solid(300, 120, {250, 240, 220, 255});
    auto icon = Solid(64, 64, {255, 200, 0, 255});
    auto odd = Solid(37, 19, {0, 160, 0, 255});
    Picture(canvas, "Panel", panel.get(), {200, 200});
    Picture(canvas, "Icon", icon.get(), {120, 200});
    const bool hasFont = UI::Font::Default().HasFaces();
    if (hasFont)
    {
        auto& labelObject = World::SceneObject::Create("Label", canvas);
        UI::UiRect::Ensure(labelObject).SetSizeOffset({200, 60});
        auto* label = labelObject.AddComponent<UI::TextLabel>();
        label->SetText("100");
        label->SetFontSize(40);
    }
    Picture(canvas, "Odd", odd.get(), {300, 200});

    const auto& frame = Frame();
    ASSERT_EQ(frame.uiBatches.size(), 1u);
    const auto& batch = frame.uiBatches[0];
    const auto& arrays = Render::Textures().Arrays();
    // Stops the test at -1, before the value is used as an index on the next line.
    ASSERT_GE(batch.textureArray, 0);
    EXPECT_EQ(arrays.at(static_cast<std::size_t>(batch.textureArray)).key.packing,
              Render::TextureArrays::Packing::Atlas);
    if (hasFont)
    {
        ASSERT_GE(batch.coverageArray, 0);
        EXPECT_EQ(arrays.at(static_cast<std::size_t>(batch.coverageArray)).key.format, UI::UiTextureFormat::Alpha8);
    }
    // Painter's order: the panel's quad first, the odd picture's last; each quad's uvs span exactly its picture's
    // texels in the page.
    const float page = static_cast<float>(Render::TextureArrays::kPageSize);
    // Takes the smallest and largest u over a quad's six indices and scales the difference to
    // texels: a 300 wide picture spans 300 / page, which comes back as 300.
    auto quadUvSpan = [&](std::uint32_t quad)
    {
        float lo = 1e9f;
        float hi = -1e9f;
        for (std::uint32_t i = 0; i < 6; ++i)
        {
            const float u = frame.vertices[frame.indices[batch.firstIndex + quad * 6 + i]].uv.x;
            lo = std::min(lo, u);
            hi = std::max(hi, u);
        }
        return (hi - lo) * page;
    };
    const std::uint32_t quads = batch.indexCount / 6;
    ASSERT_GE(quads, 3u);
    EXPECT_NEAR(quadUvSpan(0), 300.0f, 1e-2f) << "panel";
    EXPECT_NEAR(quadUvSpan(1), 64.0f, 1e-2f) << "icon";
    // Counted from the end because the label's glyph quads lie between the icon and this picture,
    // and only when a font is present.
    EXPECT_NEAR(quadUvSpan(quads - 1), 37.0f, 1e-2f) << "odd size";
    EXPECT_GE(frame.vertices[frame.indices[batch.firstIndex]].layer, 0.0f);

    // A clipped part of the canvas breaks the batch where it starts and ends, keeping the order.
    auto& masked = World::SceneObject::Create("Masked", canvas);
    masked.AddComponent<UI::Image>();
    masked.AddComponent<UI::Mask>()->SetShowMaskImage(false);
    UI::UiRect::Ensure(masked).SetSizeOffset({100, 100});
    Picture(masked, "Clipped", icon.get(), {0, 0});
    // Moves the masked part between the panel and the icon. The batches become the panel, the
    // clipped icon, and then everything after it, which makes three.
    masked.Transform().SetSiblingIndex(1);
    const auto& clipped = Frame();
    ASSERT_EQ(clipped.uiBatches.size(), 3u);
    EXPECT_FALSE(clipped.uiBatches[0].clipEnabled);
    EXPECT_TRUE(clipped.uiBatches[1].clipEnabled);
    EXPECT_FALSE(clipped.uiBatches[2].clipEnabled);
    // Both use the same atlas array, so the split comes from the clipping and not from the
    // textures.
    EXPECT_EQ(clipped.uiBatches[0].textureArray, clipped.uiBatches[1].textureArray);
}

// Sampling outside a picture's own area would hit its neighbours on a shared page, so a texture
// that repeats, or uvs that run past the edge, rule out the atlas for that draw.
TEST_F(DrawListTest, InterfaceTexturesThatRepeatOrTileKeepAnArrayOfTheirOwn)
{
    UI::UiSystem::Install();
    auto& canvas = World::SceneObject::Create("Canvas");
    canvas.AddComponent<UI::Canvas>();
    auto clamped = Solid(50, 50, {255, 0, 0, 255});
    // Same size as the clamped texture, so the wrap mode is what makes the difference.
    auto repeating = Solid(50, 50, {0, 0, 255, 255}, Render::TextureWrapMode::Repeat);
    Picture(canvas, "Clamped", clamped.get(), {100, 100});
    Picture(canvas, "Repeating", repeating.get(), {200, 100});
    auto& tiled = World::SceneObject::Create("Tiled", canvas);
    auto* raw = tiled.AddComponent<UI::TextureImage>();
    raw->SetTexture(clamped.get());
    // Three units wide, so u runs from 0 to 3. The texture is the one already packed for the first
    // picture, which shows that the choice is made per use and not once per texture.
    raw->SetUvRect(Math::Rect(0, 0, 3, 1));
    UI::UiRect::Ensure(tiled).SetSizeOffset({150, 50});
    auto another = Solid(30, 30, {0, 255, 0, 255});
    Picture(canvas, "Another", another.get(), {300, 100});

    const auto& frame = Frame();
    ASSERT_EQ(frame.uiBatches.size(), 4u);
    const auto& arrays = Render::Textures().Arrays();
    const auto packing = [&](const Render::DrawBatch& b)
    { return arrays.at(static_cast<std::size_t>(b.textureArray)).key.packing; };
    EXPECT_EQ(packing(frame.uiBatches[0]), Render::TextureArrays::Packing::Atlas);
    EXPECT_NE(packing(frame.uiBatches[1]), Render::TextureArrays::Packing::Atlas) << "repeats at its edges";
    EXPECT_NE(packing(frame.uiBatches[2]), Render::TextureArrays::Packing::Atlas) << "uvs beyond its square";
    // Back in the first batch's atlas array but still a batch of its own, as joining it would draw
    // this picture before the two in between.
    EXPECT_EQ(frame.uiBatches[3].textureArray, frame.uiBatches[0].textureArray);
}
