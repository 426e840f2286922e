#pragma once

#include "platform/assets/Asset.h"
#include "platform/math/Color.h"
#include "platform/math/Vector4.h"
#include "platform/render/detail/TextureHolder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Render
{

class Shader;
class Texture;

// A shader and the values of its properties by name (or id from Shader::IdOf). Renderers share a material; a
// copy (Material(source)) has the same name and shader and its own values. Properties the shader does not declare
// are stored and read back but change nothing on screen.
class Material : public Assets::Asset
{
  public:
    // Lit.
    Material();
    explicit Material(const Shader& shader, std::string name = {});
    Material(const Material& source);
    Material& operator=(const Material& source);
    ~Material() override;

    static std::shared_ptr<Material> Create(const Shader& shader, std::string name = {});
    // Lit and white, shared by primitives and renderers made without a material.
    static const std::shared_ptr<Material>& DefaultLit();

    const Render::Shader& Shader() const { return *_shader; }
    void SetShader(const Render::Shader& shader);

    // The shader declares it (under this name or another name of the same slot).
    bool HasProperty(std::string_view name) const;
    bool HasProperty(int id) const;

    void SetColor(std::string_view name, const Math::Color& value);
    void SetColor(int id, const Math::Color& value);
    // The stored value, else the shader's default, else transparent black.
    Math::Color GetColor(std::string_view name) const;
    Math::Color GetColor(int id) const;
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);
    float GetFloat(std::string_view name) const;
    float GetFloat(int id) const;
    void SetVector(std::string_view name, const Math::Vector4& value);
    void SetVector(int id, const Math::Vector4& value);
    Math::Vector4 GetVector(std::string_view name) const;
    Math::Vector4 GetVector(int id) const;
    // None is allowed (the shader then samples white).
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
    void SetTexture(int id, std::shared_ptr<Texture> texture);
    // Watches a texture owned elsewhere (Resources): reads as none once it is gone.
    void SetTexture(int id, Texture* texture);
    void SetTexture(int id, std::nullptr_t) { SetTexture(id, std::shared_ptr<Texture>()); }
    Texture* GetTexture(std::string_view name) const;
    Texture* GetTexture(int id) const;
    bool HasTextureValue(int id) const;
    bool HasColorValue(int id) const;

    // The shader's main texture and colour properties ("_BaseMap", "Base_Map", "_MainTex"; "_BaseColor", ...).
    Texture* MainTexture() const;
    void SetMainTexture(std::shared_ptr<Texture> texture);
    Math::Color Color() const;
    void SetColor(const Math::Color& value);

    // Grows with every change (draw caches compare it).
    std::uint64_t Version() const { return _version; }

  private:
    enum class Kind
    {
        Color,
        Float,
        Vector,
    };
    struct Value
    {
        int slot;
        Kind kind;
        Math::Vector4 value;
    };
    struct TextureValue
    {
        int slot;
        detail::TextureHolder texture;
    };
    void Store(int id, Kind kind, const Math::Vector4& value);
    const Value* Find(int id, Kind kind) const;
    Math::Vector4 Read(int id, Kind kind) const;
    void StoreTexture(int id, detail::TextureHolder texture);

    const Render::Shader* _shader;
    std::vector<Value> _values;
    std::vector<TextureValue> _textures;
    std::uint64_t _version = 1;
};

} // namespace Engine::Render
