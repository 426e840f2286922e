#pragma once

#include "platform/assets/Asset.h"
#include "platform/math/Vector4.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine::Render
{

enum class ShaderPropertyKind
{
    Color,
    Float,
    Vector,
    Texture,
};

// When a material draws: opaque geometry first, then decals on top of it, then blended geometry back to front.
enum class ShaderQueue
{
    Opaque,
    Decal,
    Transparent,
};

// How a built-in program shades: with the scene's directional light and ambient, or with the colour as is.
enum class ShadingModel
{
    Lit,
    Unlit,
};

struct ShaderProperty
{
    std::string name;
    int id = 0;
    ShaderPropertyKind kind = ShaderPropertyKind::Color;
    // Colours and vectors as (r, g, b, a) / (x, y, z, w); floats in x.
    Math::Vector4 defaultValue;
    // Another declared name for the same slot ("_MainTex" for "_BaseMap"): the id values are stored under.
    int slotId = 0;
};

// A built-in program and the properties it declares. Materials store any property by name; only declared ones
// change what is drawn.
class Shader : public Assets::Asset
{
  public:
    // Stable for the run, the same for the same name; resolved once and kept by callers.
    static int IdOf(std::string_view propertyName);
    // The name an id was made from; empty for an unknown id.
    static std::string NameOf(int id);

    // A built-in by name ("Engine/Lit", ...); null when unknown.
    static const Shader* Find(std::string_view name);
    // Declare "_BaseColor", "_BaseMap" (main texture, also reachable as "_MainTex") and "_EmissionColor".
    static const Shader& Lit();
    // "_BaseColor", "_BaseMap" / "_MainTex"; drawn without light.
    static const Shader& Unlit();
    // "_BaseColor", "Base_Map" (main texture); drawn over opaque geometry with a depth bias.
    static const Shader& Decal();
    // "_BaseColor", "_BaseMap" / "_MainTex"; alpha-blended, back to front.
    static const Shader& UnlitTransparent();
    // "_FaceColor", "_MainTex": glyph coverage tinted by the vertex colour; alpha-blended.
    static const Shader& Text();
    // "_BaseColor", "_BaseMap" / "_MainTex"; camera-facing quads, alpha-blended.
    static const Shader& Particles();
    // "_Color", "_MainTex": the UI pass.
    static const Shader& Ui();

    Shader(std::string name, ShaderQueue queue, ShadingModel shading, std::vector<ShaderProperty> properties,
           int mainTextureId, int mainColorId);

    ShaderQueue Queue() const { return _queue; }
    ShadingModel Shading() const { return _shading; }
    bool HasProperty(int id) const { return Property(id) != nullptr; }
    bool HasProperty(std::string_view name) const { return HasProperty(IdOf(name)); }
    // The declaration for this id (or its other name); null when undeclared.
    const ShaderProperty* Property(int id) const;
    const std::vector<ShaderProperty>& Properties() const { return _properties; }
    // Where values for an id live: the declared slot, or the id itself when undeclared.
    int SlotOf(int id) const;
    // 0 when the shader has none.
    int MainTextureId() const { return _mainTextureId; }
    int MainColorId() const { return _mainColorId; }
    // The main texture's scale and offset vector ("<main texture>_ST": scale x, y, offset z, w), when a material
    // or block sets it.
    int MainTextureTransformId() const { return _mainTextureTransformId; }

  private:
    ShaderQueue _queue;
    ShadingModel _shading;
    std::vector<ShaderProperty> _properties;
    int _mainTextureId;
    int _mainColorId;
    int _mainTextureTransformId = 0;
};

} // namespace Engine::Render
