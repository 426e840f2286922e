/*
 * Checks how values are stored and looked up by property name or id, from the shader's
 * declarations through a material to the per-renderer block. Shaders say which properties exist
 * and give defaults, materials hold values on top of them, and blocks hold loose overrides that
 * know no shader. None of it needs a scene or a frame, so these are plain tests without a fixture.
 */
#include "RenderTestSupport.h"

#include "platform/render/Material.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

using namespace Engine;
using Render::Material;
using Render::Shader;

// Names have to match exactly: the decal shader declares Base_Map and not _BaseMap, while the lit
// shader is the other way round.
TEST(ShaderTest, BuiltInShadersDeclareTheirProperties)
{
    struct Case
    {
        const Shader* shader;
        const char* property;
        bool declared;
    };
    const Case kCases[] = {
        {&Shader::Lit(), "_BaseColor", true},  {&Shader::Lit(), "_BaseMap", true},
        {&Shader::Lit(), "_MainTex", true},    {&Shader::Lit(), "_EmissionColor", true},
        {&Shader::Lit(), "Base_Map", false},   {&Shader::Unlit(), "_BaseMap", true},
        {&Shader::Unlit(), "_MainTex", true},  {&Shader::Decal(), "_BaseColor", true},
        {&Shader::Decal(), "Base_Map", true},  {&Shader::Decal(), "_BaseMap", false},
        {&Shader::Decal(), "_MainTex", false}, {&Shader::UnlitTransparent(), "_BaseMap", true},
        {&Shader::Text(), "_FaceColor", true}, {&Shader::Particles(), "_BaseColor", true},
        {&Shader::Ui(), "_MainTex", true},     {&Shader::Ui(), "_BaseColor", false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.shader->HasProperty(c.property), c.declared) << c.shader->Name() << " " << c.property;

    EXPECT_EQ(Shader::IdOf("_BaseColor"), Shader::IdOf("_BaseColor"));
    EXPECT_NE(Shader::IdOf("_BaseColor"), Shader::IdOf("_BaseMap"));
    // An id can be had for a name that is not among the properties checked above, and it leads
    // back to the same name.
    EXPECT_EQ(Shader::NameOf(Shader::IdOf("Custom_Thing")), "Custom_Thing");
    EXPECT_EQ(Shader::Find("Engine/Decal"), &Shader::Decal());
    // An unknown shader name gives null, not an exception, so callers have to check.
    EXPECT_EQ(Shader::Find("Nope"), nullptr);
}

// Access by name, by id and through the shorthand Color() and MainTexture() must all reach the
// same slot, so values are set one way and read another.
TEST(MaterialTest, ValuesByNameAndIdWithDefaultsAndAliases)
{
    Material material(Shader::Lit(), "Spine");
    EXPECT_EQ(material.GetColor("_BaseColor"), Math::Color::White()) << "the shader's default";
    EXPECT_EQ(material.GetColor("_EmissionColor"), Math::Color::Black());
    material.SetColor(Shader::IdOf("_BaseColor"), Math::Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(material.Color(), Math::Color(0.2f, 0.4f, 0.6f, 1));

    const auto texture = Render::Texture::Create(2, 2);
    material.SetTexture("_MainTex", texture);
    EXPECT_EQ(material.GetTexture("_BaseMap"), texture.get()) << "_MainTex and _BaseMap are one slot";
    EXPECT_EQ(material.MainTexture(), texture.get());
    // Cleared through the other alias than the one it was set with, which shows that no second
    // copy is left under _MainTex.
    material.SetTexture(Shader::IdOf("_BaseMap"), nullptr);
    EXPECT_EQ(material.MainTexture(), nullptr) << "none is allowed";

    // Undeclared properties are kept and read back, harmlessly.
    EXPECT_FALSE(material.HasProperty("Base_Map"));
    material.SetFloat("_Wobble", 2.5f);
    EXPECT_EQ(material.GetFloat("_Wobble"), 2.5f);
    // A float that was neither declared nor set reads as 0 instead of failing.
    EXPECT_EQ(material.GetFloat("_Unknown"), 0.0f);

    Material decal(Shader::Decal());
    decal.SetMainTexture(texture);
    // Which property counts as the main texture depends on the shader: for decals it is Base_Map.
    EXPECT_EQ(decal.GetTexture("Base_Map"), texture.get());
}

// A copy points at the same shader object but has its own set of values, so recolouring it leaves
// the original red.
TEST(MaterialTest, CopiesHaveTheirOwnValues)
{
    Material original(Shader::Lit(), "Tag");
    original.SetColor("_BaseColor", Math::Color::Red());
    Material copy(original);
    EXPECT_EQ(copy.Name(), "Tag");
    EXPECT_EQ(&copy.Shader(), &Shader::Lit());
    EXPECT_EQ(copy.Color(), Math::Color::Red());
    copy.SetColor("_BaseColor", Math::Color::Blue());
    EXPECT_EQ(original.Color(), Math::Color::Red());
    EXPECT_EQ(copy.Color(), Math::Color::Blue());
    EXPECT_NE(original.Version(), 0u);
}

// How the texture is passed decides ownership. A raw pointer is only watched and reads as null
// once the texture is gone; a shared pointer is held by the material.
TEST(MaterialTest, WatchedTexturesReadAsNoneOnceGone)
{
    Material material;
    auto texture = Render::Texture::Create(1, 1);
    material.SetTexture(Shader::IdOf("_BaseMap"), texture.get());
    EXPECT_EQ(material.MainTexture(), texture.get());
    texture.reset();
    EXPECT_EQ(material.MainTexture(), nullptr);

    auto shared = Render::Texture::Create(1, 1);
    // Remembered before the move, because afterwards the local shared pointer is empty and the
    // material holds the only reference.
    Render::Texture* raw = shared.get();
    material.SetTexture("_BaseMap", std::move(shared));
    EXPECT_EQ(material.MainTexture(), raw) << "a shared texture is kept alive by the material";
}

// Setting a property twice keeps the last value. Colours and floats are kept apart, so a colour
// does not show up as a float of the same name, and a missing colour gives the fallback passed in.
TEST(MaterialPropertyBlockTest, StoresOverridesAndClears)
{
    Render::MaterialPropertyBlock block;
    EXPECT_TRUE(block.IsEmpty());
    block.SetColor("_BaseColor", Math::Color::Green());
    block.SetColor("_BaseColor", Math::Color::Yellow());
    block.SetFloat("_Lift", 0.5f);
    EXPECT_FALSE(block.IsEmpty());
    EXPECT_TRUE(block.HasColor(Shader::IdOf("_BaseColor")));
    EXPECT_FALSE(block.HasFloat(Shader::IdOf("_BaseColor")));
    EXPECT_EQ(block.GetColor("_BaseColor"), Math::Color::Yellow());
    EXPECT_EQ(block.GetColor("_Other", Math::Color::Blue()), Math::Color::Blue());
    EXPECT_EQ(block.GetFloat("_Lift"), 0.5f);
    block.Clear();
    EXPECT_TRUE(block.IsEmpty());
}
