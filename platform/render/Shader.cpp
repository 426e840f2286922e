/*
 * Turns property names into small integer ids and describes the built-in shaders with them. One
 * table, guarded by a mutex, gives a new name the next id; Declare and the constructor use it
 * while a shader is being built. The built-ins are function-local statics, made on first use and
 * handed out by reference, so their addresses can be kept. Two declared names may lead to one
 * slot, which is how an alias reaches the same value.
 */
#include "platform/render/Shader.h"

#include <mutex>
#include <unordered_map>

namespace Engine::Render
{

namespace
{

struct PropertyNames
{
    // Guards both containers, which must change together: the id stored for a name is that name's
    // index in the list.
    std::mutex lock;
    std::unordered_map<std::string, int> ids;
    // Index 0 is taken from the start, so the first name gets id 1 and 0 stays free to mean none.
    std::vector<std::string> names{""};
};

PropertyNames& Names()
{
    static PropertyNames names;
    return names;
}

ShaderProperty Declare(std::string_view name, ShaderPropertyKind kind, Math::Vector4 value = {1, 1, 1, 1},
                       std::string_view slotName = {})
{
    ShaderProperty p;
    p.name = std::string(name);
    p.id = Shader::IdOf(name);
    p.kind = kind;
    p.defaultValue = value;
    p.slotId = slotName.empty() ? p.id : Shader::IdOf(slotName);
    return p;
}

std::vector<ShaderProperty> BaseMapProperties()
{
    return {Declare("_BaseColor", ShaderPropertyKind::Color), Declare("_BaseMap", ShaderPropertyKind::Texture),
            Declare("_MainTex", ShaderPropertyKind::Texture, {1, 1, 1, 1}, "_BaseMap")};
}

} // namespace

int Shader::IdOf(std::string_view propertyName)
{
    PropertyNames& names = Names();
    std::lock_guard guard(names.lock);
    // The list size is the next free id: with ids 1 to 3 given out it is 4, so a new name gets 4.
    // A known name keeps its id and the list is left alone.
    auto [it, added] = names.ids.try_emplace(std::string(propertyName), static_cast<int>(names.names.size()));
    if (added)
        names.names.emplace_back(propertyName);
    return it->second;
}

std::string Shader::NameOf(int id)
{
    PropertyNames& names = Names();
    std::lock_guard guard(names.lock);
    if (id <= 0 || id >= static_cast<int>(names.names.size()))
        return {};
    return names.names[static_cast<std::size_t>(id)];
}

Shader::Shader(std::string name, ShaderQueue queue, ShadingModel shading, std::vector<ShaderProperty> properties,
               int mainTextureId, int mainColorId)
    : _queue(queue), _shading(shading), _properties(std::move(properties)), _mainTextureId(mainTextureId),
      _mainColorId(mainColorId)
{
    SetName(std::move(name));
    // "_BaseMap" leads to the id of "_BaseMap_ST". NameOf returns a copy and lets go of the lock
    // before IdOf takes it; the mutex is not recursive, so neither may call the other while
    // holding it.
    if (mainTextureId != 0)
        _mainTextureTransformId = IdOf(NameOf(mainTextureId) + "_ST");
}

const ShaderProperty* Shader::Property(int id) const
{
    for (const ShaderProperty& p : _properties)
        if (p.id == id)
            return &p;
    return nullptr;
}

// For Lit, "_MainTex" and "_BaseMap" have different ids, but both give the id of "_BaseMap" here.
// In Text and Ui "_MainTex" is declared without a second name and is its own slot.
int Shader::SlotOf(int id) const
{
    const ShaderProperty* p = Property(id);
    return p != nullptr ? p->slotId : id;
}

const Shader& Shader::Lit()
{
    static const Shader shader = []
    {
        auto properties = BaseMapProperties();
        // Black replaces the white that Declare gives by default.
        properties.push_back(Declare("_EmissionColor", ShaderPropertyKind::Color, {0, 0, 0, 1}));
        return Shader("Engine/Lit", ShaderQueue::Opaque, ShadingModel::Lit, std::move(properties), IdOf("_BaseMap"),
                      IdOf("_BaseColor"));
    }();
    return shader;
}

const Shader& Shader::Unlit()
{
    static const Shader shader("Engine/Unlit", ShaderQueue::Opaque, ShadingModel::Unlit, BaseMapProperties(),
                               IdOf("_BaseMap"), IdOf("_BaseColor"));
    return shader;
}

const Shader& Shader::Decal()
{
    static const Shader shader(
        "Engine/Decal", ShaderQueue::Decal, ShadingModel::Unlit,
        {Declare("_BaseColor", ShaderPropertyKind::Color), Declare("Base_Map", ShaderPropertyKind::Texture)},
        IdOf("Base_Map"), IdOf("_BaseColor"));
    return shader;
}

const Shader& Shader::UnlitTransparent()
{
    static const Shader shader("Engine/Unlit Transparent", ShaderQueue::Transparent, ShadingModel::Unlit,
                               BaseMapProperties(), IdOf("_BaseMap"), IdOf("_BaseColor"));
    return shader;
}

const Shader& Shader::Text()
{
    static const Shader shader(
        "Engine/Text", ShaderQueue::Transparent, ShadingModel::Unlit,
        {Declare("_FaceColor", ShaderPropertyKind::Color), Declare("_MainTex", ShaderPropertyKind::Texture)},
        IdOf("_MainTex"), IdOf("_FaceColor"));
    return shader;
}

const Shader& Shader::Particles()
{
    static const Shader shader("Engine/Particles", ShaderQueue::Transparent, ShadingModel::Unlit, BaseMapProperties(),
                               IdOf("_BaseMap"), IdOf("_BaseColor"));
    return shader;
}

const Shader& Shader::Ui()
{
    static const Shader shader(
        "Engine/UI", ShaderQueue::Transparent, ShadingModel::Unlit,
        {Declare("_Color", ShaderPropertyKind::Color), Declare("_MainTex", ShaderPropertyKind::Texture)},
        IdOf("_MainTex"), IdOf("_Color"));
    return shader;
}

const Shader* Shader::Find(std::string_view name)
{
    // Taking the addresses builds every shader in the list on the first call. Names must match
    // exactly, case included.
    for (const Shader* shader : {&Lit(), &Unlit(), &Decal(), &UnlitTransparent(), &Text(), &Particles(), &Ui()})
        if (shader->Name() == name)
            return shader;
    return nullptr;
}

} // namespace Engine::Render
