/*
 * Builds the quads for the particles of the ParticleSystem on the same object at every submit and
 * hands them to the sink as one batch. No geometry is kept between calls: the particles come from
 * the system, the facing from the sink's camera, and the material and sorting values from the
 * Renderer base.
 */
#include "platform/anim/ParticleSystemRenderer.h"

#include "platform/anim/ParticleSystem.h"
#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawSink.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"

#include <vector>

namespace Engine::Anim
{
namespace
{
const std::shared_ptr<Render::Material>& DefaultParticleMaterial()
{
    static const std::shared_ptr<Render::Material> material =
        Render::Material::Create(Render::Shader::Particles(), "Default-Particle");
    return material;
}
} // namespace

Math::Bounds ParticleSystemRenderer::Bounds() const
{
    // The system is looked up on every call; without one the box shrinks to zero size at the
    // object's position.
    if (const ParticleSystem* system = GetComponent<ParticleSystem>())
        return system->ParticleBounds();
    return Math::Bounds(Transform().Position(), Math::Vector3::Zero());
}

void ParticleSystemRenderer::Submit(Render::DrawSink& sink) const
{
    const ParticleSystem* system = GetComponent<ParticleSystem>();
    if (system == nullptr || system->ParticleCount() == 0)
        return;
    const World::Transform& camera = sink.Camera().Transform();
    std::vector<Render::WorldQuadVertex> corners;
    system->BuildQuads(camera.Right(), camera.Up(), corners);
    const std::shared_ptr<Render::Material>& own = Material();
    const Render::Material& material = own ? *own : *DefaultParticleMaterial();
    Render::DrawSortInfo sort;
    sort.sortingLayer = SortingLayer();
    sort.sortingOrder = SortingOrder();
    sort.center = Transform().Position();
    // The sink takes a number of quads, not of vertices: 12 corners are 3 quads.
    sink.AddQuads(material, nullptr, corners.data(), corners.size() / 4, sort);
}

const Core::FieldList& ParticleSystemRenderer::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<ParticleSystemRenderer>().Include<Render::Renderer>();
    return list;
}

} // namespace Engine::Anim
