#pragma once

#include "platform/math/Color.h"
#include "platform/math/Vector4.h"
#include "platform/render/detail/TextureHolder.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace Engine::Render
{

class Texture;

// Values that override a material's for one renderer. Renderers copy a block when it is applied, so one block
// object can be filled and applied to many renderers in turn.
class MaterialPropertyBlock
{
  public:
    void SetColor(std::string_view name, const Math::Color& value);
    void SetColor(int id, const Math::Color& value);
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);
    void SetVector(std::string_view name, const Math::Vector4& value);
    void SetVector(int id, const Math::Vector4& value);
    void SetTexture(std::string_view name, std::shared_ptr<Texture> value);
    void SetTexture(int id, std::shared_ptr<Texture> value);
    void SetTexture(int id, Texture* value);
    void SetTexture(int id, std::nullptr_t) { SetTexture(id, std::shared_ptr<Texture>()); }

    bool HasColor(int id) const;
    bool HasFloat(int id) const;
    bool HasVector(int id) const;
    bool HasTexture(int id) const;
    // The stored value, or the fallback when the block has none for this id.
    Math::Color GetColor(int id, const Math::Color& fallback = Math::Color::Clear()) const;
    Math::Color GetColor(std::string_view name, const Math::Color& fallback = Math::Color::Clear()) const;
    float GetFloat(int id, float fallback = 0.0f) const;
    float GetFloat(std::string_view name, float fallback = 0.0f) const;
    Math::Vector4 GetVector(int id, const Math::Vector4& fallback = {}) const;
    // Null when the block has none (or the texture is gone).
    Texture* GetTexture(int id) const;
    Texture* GetTexture(std::string_view name) const;

    bool IsEmpty() const { return _values.empty() && _textures.empty(); }
    void Clear();

  private:
    enum class Kind
    {
        Color,
        Float,
        Vector,
    };
    struct Value
    {
        int id;
        Kind kind;
        Math::Vector4 value;
    };
    struct TextureValue
    {
        int id;
        detail::TextureHolder texture;
    };
    void Store(int id, Kind kind, const Math::Vector4& value);
    void StoreTexture(int id, detail::TextureHolder texture);
    const Value* Find(int id, Kind kind) const;

    std::vector<Value> _values;
    std::vector<TextureValue> _textures;
};

} // namespace Engine::Render
