/*
 * Logs each public call, then passes it on to the particle systems found under the object at that
 * moment, so a system added later takes part from the next call on.
 */
#include "platform/anim/VisualEffect.h"

#include "platform/anim/ParticleSystem.h"
#include "platform/core/Strings.h"
#include "platform/engine/SceneObject.h"

namespace Engine::Anim
{

void VisualEffect::Play()
{
    _calls.push_back({VisualEffectCall::Kind::Play, {}});
    PlayParticles();
}

void VisualEffect::Stop()
{
    _calls.push_back({VisualEffectCall::Kind::Stop, {}});
    StopParticles();
}

void VisualEffect::SendEvent(std::string_view name)
{
    _calls.push_back({VisualEffectCall::Kind::Event, std::string(name)});
    using Core::Strings::Contains;
    // "play" is tested first, so a name holding both words, such as "StopPlayback", starts the
    // systems.
    if (Contains(name, "play", Core::StringComparison::OrdinalIgnoreCase))
        PlayParticles();
    else if (Contains(name, "stop", Core::StringComparison::OrdinalIgnoreCase))
        StopParticles();
}

void VisualEffect::PlayParticles()
{
    // Each system plays on its own: a nested system is reached once, through this list.
    for (ParticleSystem* system : Object().GetAllInChildren<ParticleSystem>(World::Inactive::Include))
        system->Play(false);
}

void VisualEffect::StopParticles()
{
    // As in PlayParticles, the list already holds the nested systems.
    for (ParticleSystem* system : Object().GetAllInChildren<ParticleSystem>(World::Inactive::Include))
        system->Stop(false);
}

} // namespace Engine::Anim
