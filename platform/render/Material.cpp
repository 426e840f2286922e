/*
 * Stores a material's property values against slots of its current shader. Name overloads turn the
 * name into an id and call the id overloads, which end in Store or StoreTexture for writes and in
 * Read or a texture scan for reads. Numbers, vectors and colours share one four-component list,
 * while textures have their own. Each write that reaches storage raises the version, which is how
 * draw caches notice a change.
 */
#include "platform/render/Material.h"

#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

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

Material::Material() : Material(Shader::Lit()) {}

// Keeps only the shader's address, so the shader must outlive the material.
Material::Material(const Render::Shader& shader, std::string name) : _shader(&shader)
{
    SetName(std::move(name));
}

Material::Material(const Material& source) = default;

Material& Material::operator=(const Material& source)
{
    // Copies the Asset part too, which the compiler would do only in a defaulted operator.
    Asset::operator=(source);
    _shader = source._shader;
    _values = source._values;
    _textures = source._textures;
    // Counts on from this material's own version instead of copying the source's, so a cache that
    // remembers the old number sees a change even when both versions were equal.
    ++_version;
    return *this;
}

Material::~Material() = default;

std::shared_ptr<Material> Material::Create(const Render::Shader& shader, std::string name)
{
    return std::make_shared<Material>(shader, std::move(name));
}

const std::shared_ptr<Material>& Material::DefaultLit()
{
    // Created on the first call and shared by all callers, so a change made through one pointer
    // shows for everyone using it.
    static const std::shared_ptr<Material> material = Create(Shader::Lit(), "Default-Material");
    return material;
}

void Material::SetShader(const Render::Shader& shader)
{
    _shader = &shader;
    ++_version;
}

bool Material::HasProperty(std::string_view name) const
{
    return _shader->HasProperty(name);
}

bool Material::HasProperty(int id) const
{
    return _shader->HasProperty(id);
}

// Replaces the entry with the same slot and kind or appends one. Two names of one slot thus share
// a value, but kinds stay apart: after SetFloat(id, 0.5) the list holds (0.5, 0, 0, 0) as a Float,
// which GetVector(id) does not find.
void Material::Store(int id, Kind kind, const Math::Vector4& value)
{
    const int slot = _shader->SlotOf(id);
    // Raised even when the new value equals the old one.
    ++_version;
    for (Value& v : _values)
        if (v.slot == slot && v.kind == kind)
        {
            v.value = value;
            return;
        }
    _values.push_back({slot, kind, value});
}

// The result points into _values, so it is valid only until the next Store or assignment.
const Material::Value* Material::Find(int id, Kind kind) const
{
    const int slot = _shader->SlotOf(id);
    for (const Value& v : _values)
        if (v.slot == slot && v.kind == kind)
            return &v;
    return nullptr;
}

Math::Vector4 Material::Read(int id, Kind kind) const
{
    if (const Value* v = Find(id, kind))
        return v->value;
    // The default is returned whatever kind was asked for; a float read takes its x.
    if (const ShaderProperty* p = _shader->Property(id))
        return p->defaultValue;
    // All zeros, which reads as transparent black for a colour and 0 for a float.
    return {};
}

void Material::SetColor(std::string_view name, const Math::Color& value)
{
    SetColor(Shader::IdOf(name), value);
}
void Material::SetColor(int id, const Math::Color& value)
{
    Store(id, Kind::Color, FromColor(value));
}
Math::Color Material::GetColor(std::string_view name) const
{
    return GetColor(Shader::IdOf(name));
}
Math::Color Material::GetColor(int id) const
{
    return ToColor(Read(id, Kind::Color));
}
void Material::SetFloat(std::string_view name, float value)
{
    SetFloat(Shader::IdOf(name), value);
}
void Material::SetFloat(int id, float value)
{
    Store(id, Kind::Float, {value, 0, 0, 0});
}
float Material::GetFloat(std::string_view name) const
{
    return GetFloat(Shader::IdOf(name));
}
float Material::GetFloat(int id) const
{
    return Read(id, Kind::Float).x;
}
void Material::SetVector(std::string_view name, const Math::Vector4& value)
{
    SetVector(Shader::IdOf(name), value);
}
void Material::SetVector(int id, const Math::Vector4& value)
{
    Store(id, Kind::Vector, value);
}
Math::Vector4 Material::GetVector(std::string_view name) const
{
    return GetVector(Shader::IdOf(name));
}
Math::Vector4 Material::GetVector(int id) const
{
    return Read(id, Kind::Vector);
}

// Keeps at most one texture per slot; replacing an entry drops the previous holder.
void Material::StoreTexture(int id, detail::TextureHolder texture)
{
    const int slot = _shader->SlotOf(id);
    ++_version;
    for (TextureValue& t : _textures)
        if (t.slot == slot)
        {
            t.texture = std::move(texture);
            return;
        }
    _textures.push_back({slot, std::move(texture)});
}

void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> texture)
{
    SetTexture(Shader::IdOf(name), std::move(texture));
}
void Material::SetTexture(int id, std::shared_ptr<Texture> texture)
{
    StoreTexture(id, detail::TextureHolder(std::move(texture)));
}
void Material::SetTexture(int id, Texture* texture)
{
    StoreTexture(id, detail::TextureHolder(texture));
}
Texture* Material::GetTexture(std::string_view name) const
{
    return GetTexture(Shader::IdOf(name));
}
Texture* Material::GetTexture(int id) const
{
    const int slot = _shader->SlotOf(id);
    for (const TextureValue& t : _textures)
        if (t.slot == slot)
            return t.texture.Get();
    return nullptr;
}
// True for a stored entry even if its texture is none or gone, a case GetTexture alone cannot tell
// from never set.
bool Material::HasTextureValue(int id) const
{
    const int slot = _shader->SlotOf(id);
    for (const TextureValue& t : _textures)
        if (t.slot == slot)
            return true;
    return false;
}
bool Material::HasColorValue(int id) const
{
    return Find(id, Kind::Color) != nullptr;
}

Texture* Material::MainTexture() const
{
    // Id 0 means the shader has no main texture property.
    return _shader->MainTextureId() != 0 ? GetTexture(_shader->MainTextureId()) : nullptr;
}
void Material::SetMainTexture(std::shared_ptr<Texture> texture)
{
    // Without such a property the call stores nothing and leaves the version alone.
    if (_shader->MainTextureId() != 0)
        SetTexture(_shader->MainTextureId(), std::move(texture));
}
Math::Color Material::Color() const
{
    // White is the neutral tint: multiplying by it changes nothing.
    return _shader->MainColorId() != 0 ? GetColor(_shader->MainColorId()) : Math::Color::White();
}
void Material::SetColor(const Math::Color& value)
{
    if (_shader->MainColorId() != 0)
        SetColor(_shader->MainColorId(), value);
}

} // namespace Engine::Render
