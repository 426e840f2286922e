/*
 * Collects override values by property id, with no shader involved. Name overloads resolve the id
 * and forward; numeric kinds go through Store and Find, textures through a list of their own.
 * Getters report what the block holds or a fallback, and never look at a material.
 */
#include "platform/render/MaterialPropertyBlock.h"

#include "platform/render/Shader.h"

namespace Engine::Render
{

namespace
{
Math::Vector4 FromColor(const Math::Color& c)
{
    return {c.r, c.g, c.b, c.a};
}
Math::Color ToColor(const Math::Vector4& v)
{
    return {v.x, v.y, v.z, v.w};
}
} // namespace

// Matches on the id itself, unlike Material, which matches on the shader's slot: two ids that a
// shader maps to one slot stay separate entries here. The kind must match as well, so a Color and
// a Vector under one id coexist.
void MaterialPropertyBlock::Store(int id, Kind kind, const Math::Vector4& value)
{
    for (Value& v : _values)
        if (v.id == id && v.kind == kind)
        {
            v.value = value;
            return;
        }
    _values.push_back({id, kind, value});
}

// The pointer is into _values and lasts only until the next Store or Clear.
const MaterialPropertyBlock::Value* MaterialPropertyBlock::Find(int id, Kind kind) const
{
    for (const Value& v : _values)
        if (v.id == id && v.kind == kind)
            return &v;
    return nullptr;
}

void MaterialPropertyBlock::SetColor(std::string_view name, const Math::Color& value)
{
    SetColor(Shader::IdOf(name), value);
}
void MaterialPropertyBlock::SetColor(int id, const Math::Color& value)
{
    Store(id, Kind::Color, FromColor(value));
}
void MaterialPropertyBlock::SetFloat(std::string_view name, float value)
{
    SetFloat(Shader::IdOf(name), value);
}
void MaterialPropertyBlock::SetFloat(int id, float value)
{
    // Only x carries the value; GetFloat reads it back from there.
    Store(id, Kind::Float, {value, 0, 0, 0});
}
void MaterialPropertyBlock::SetVector(std::string_view name, const Math::Vector4& value)
{
    SetVector(Shader::IdOf(name), value);
}
void MaterialPropertyBlock::SetVector(int id, const Math::Vector4& value)
{
    Store(id, Kind::Vector, value);
}
void MaterialPropertyBlock::SetTexture(std::string_view name, std::shared_ptr<Texture> value)
{
    SetTexture(Shader::IdOf(name), std::move(value));
}
void MaterialPropertyBlock::SetTexture(int id, std::shared_ptr<Texture> value)
{
    StoreTexture(id, detail::TextureHolder(std::move(value)));
}
void MaterialPropertyBlock::SetTexture(int id, Texture* value)
{
    StoreTexture(id, detail::TextureHolder(value));
}
// Setting an id again replaces its holder, so a block refilled for each renderer does not grow.
void MaterialPropertyBlock::StoreTexture(int id, detail::TextureHolder texture)
{
    for (TextureValue& t : _textures)
        if (t.id == id)
        {
            t.texture = std::move(texture);
            return;
        }
    _textures.push_back({id, std::move(texture)});
}

bool MaterialPropertyBlock::HasColor(int id) const
{
    return Find(id, Kind::Color) != nullptr;
}
bool MaterialPropertyBlock::HasFloat(int id) const
{
    return Find(id, Kind::Float) != nullptr;
}
bool MaterialPropertyBlock::HasVector(int id) const
{
    return Find(id, Kind::Vector) != nullptr;
}
// Tells whether an entry exists, not whether it has a texture: after SetTexture(id, nullptr) this
// is true while GetTexture(id) returns null.
bool MaterialPropertyBlock::HasTexture(int id) const
{
    for (const TextureValue& t : _textures)
        if (t.id == id)
            return true;
    return false;
}

Math::Color MaterialPropertyBlock::GetColor(int id, const Math::Color& fallback) const
{
    const Value* v = Find(id, Kind::Color);
    // A stored value wins even if it equals the fallback; use HasColor to tell the two cases
    // apart.
    return v != nullptr ? ToColor(v->value) : fallback;
}
Math::Color MaterialPropertyBlock::GetColor(std::string_view name, const Math::Color& fallback) const
{
    return GetColor(Shader::IdOf(name), fallback);
}
float MaterialPropertyBlock::GetFloat(int id, float fallback) const
{
    const Value* v = Find(id, Kind::Float);
    return v != nullptr ? v->value.x : fallback;
}
float MaterialPropertyBlock::GetFloat(std::string_view name, float fallback) const
{
    return GetFloat(Shader::IdOf(name), fallback);
}
Math::Vector4 MaterialPropertyBlock::GetVector(int id, const Math::Vector4& fallback) const
{
    const Value* v = Find(id, Kind::Vector);
    return v != nullptr ? v->value : fallback;
}
Texture* MaterialPropertyBlock::GetTexture(int id) const
{
    for (const TextureValue& t : _textures)
        if (t.id == id)
            return t.texture.Get();
    return nullptr;
}
Texture* MaterialPropertyBlock::GetTexture(std::string_view name) const
{
    return GetTexture(Shader::IdOf(name));
}

void MaterialPropertyBlock::Clear()
{
    // Clearing a vector keeps its capacity, so refilling the block with as many values needs no
    // new list storage.
    _values.clear();
    // Destroys the holders, ending any share in a texture that they had.
    _textures.clear();
}

} // namespace Engine::Render
