/*
 * Keeps the registry's light list in step with which lights are enabled, and picks the one light
 * that shades the scene.
 */
#include "platform/render/Light.h"

#include "platform/core/Fields.h"
#include "platform/engine/Find.h"
#include "platform/render/detail/DrawRegistry.h"

namespace Engine::Render
{

Light::~Light()
{
    // Main dereferences the list's entries, so a destroyed light must not stay in it, whether or
    // not OnDisable ran first.
    detail::RemoveLive(detail::DrawRegistry::Get().lights, this);
}

void Light::OnEnable()
{
    detail::AddLive(detail::DrawRegistry::Get().lights, this);
}

void Light::OnDisable()
{
    detail::RemoveLive(detail::DrawRegistry::Get().lights, this);
}

Light* Light::Main()
{
    const auto& live = detail::DrawRegistry::Get().lights;
    if (live.empty())
        return nullptr;
    // A lone light is decided without searching the world.
    if (live.size() == 1)
        return live.front()->_type == LightType::Directional ? live.front() : nullptr;
    // With two or more, the order of FindAll picks the winner, not the order of the registry's
    // list.
    for (Light* light : World::FindAll<Light>())
        if (light->IsActiveAndEnabled() && light->_type == LightType::Directional)
            return light;
    return nullptr;
}

const Core::FieldList& Light::Fields()
{
    using F = Core::FieldFlags;
    static const Core::FieldList list = Core::FieldList::Of<Light>()
                                            .Add("_type", &Light::_type, F::Authored | F::Named)
                                            .Add("_color", &Light::_color, F::Authored | F::Named)
                                            .Add("_intensity", &Light::_intensity, F::Authored | F::Named);
    return list;
}

} // namespace Engine::Render
