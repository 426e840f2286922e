#pragma once

#include "platform/core/Fields.h"
#include "platform/render/Material.h"

#include <memory>
#include <utility>

namespace QLX::Runtime
{

// A material held the way renderers hold theirs (shared). Materials are made by code rather than loaded from asset
// files, so the field lists copy the pointer whole and serialise nothing of it.
struct SharedMaterial
{
    SharedMaterial() = default;
    SharedMaterial(std::shared_ptr<Engine::Render::Material> material) : value(std::move(material)) {}

    std::shared_ptr<Engine::Render::Material> value;

    Engine::Render::Material* Get() const { return value.get(); }
    explicit operator bool() const { return value != nullptr; }

    static const Engine::Core::FieldList& Fields();
};

} // namespace QLX::Runtime
