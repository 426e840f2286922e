/*
 * Simulates particles on the CPU and turns them into camera-facing quads. Step is the entry for
 * time: a playing system ages its living particles and then emits new ones along the cycle, a
 * stopped one only ages what is left, and a paused one does nothing. Emission works with exact
 * times inside the step, so each new particle is given the age it would have by the step's end and
 * is moved ahead accordingly. Random values come from a generator held by each system, so systems
 * do not disturb one another's sequences.
 */
#include "platform/anim/ParticleSystem.h"

#include "platform/anim/detail/LiveList.h"
#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/math/Random.h"
#include "platform/math/Scalar.h"
#include "platform/render/DrawSink.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Engine::Anim
{
namespace
{
// Cycles shorter than this would spin the emission loop; the same floor as authored durations get.
constexpr float kMinDuration = 0.05f;
} // namespace

const Core::FieldList& ParticleMainSettings::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<ParticleMainSettings>()
                                            .Add("duration", &ParticleMainSettings::duration)
                                            .Add("loop", &ParticleMainSettings::loop)
                                            .Add("startDelay", &ParticleMainSettings::startDelay)
                                            .Add("startLifetime", &ParticleMainSettings::startLifetime)
                                            .Add("startSpeed", &ParticleMainSettings::startSpeed)
                                            .Add("startSize", &ParticleMainSettings::startSize)
                                            .Add("startColor", &ParticleMainSettings::startColor)
                                            .Add("maxParticles", &ParticleMainSettings::maxParticles)
                                            .Add("simulationSpace", &ParticleMainSettings::simulationSpace)
                                            .Add("playOnEnable", &ParticleMainSettings::playOnEnable)
                                            .Add("useUnscaledTime", &ParticleMainSettings::useUnscaledTime);
    return list;
}

const Core::FieldList& ParticleBurst::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<ParticleBurst>().Add("time", &ParticleBurst::time).Add("count", &ParticleBurst::count);
    return list;
}

const Core::FieldList& ParticleEmission::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<ParticleEmission>()
                                            .Add("enabled", &ParticleEmission::enabled)
                                            .Add("rateOverTime", &ParticleEmission::rateOverTime)
                                            .Add("bursts", &ParticleEmission::bursts);
    return list;
}

const Core::FieldList& ParticleShape::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<ParticleShape>()
                                            .Add("enabled", &ParticleShape::enabled)
                                            .Add("shapeType", &ParticleShape::shapeType)
                                            .Add("radius", &ParticleShape::radius)
                                            .Add("angle", &ParticleShape::angle)
                                            .Add("boxSize", &ParticleShape::boxSize);
    return list;
}

// The lower bound of 1 keeps the seed away from zero, a state xorshift cannot leave.
ParticleSystem::ParticleSystem() : _random(static_cast<uint32_t>(Math::Random::Range(1, INT_MAX))) {}

ParticleSystem::~ParticleSystem()
{
    detail::LiveList<ParticleSystem>::Remove(this);
}

void ParticleSystem::OnEnable()
{
    detail::LiveList<ParticleSystem>::Add(this);
    if (_main.playOnEnable)
        PlaySelf();
}

void ParticleSystem::OnDisable()
{
    // Going inactive discards the whole run. With the state back at Stopped, PlaySelf in the next
    // OnEnable begins a fresh cycle instead of returning early.
    detail::LiveList<ParticleSystem>::Remove(this);
    _state = State::Stopped;
    _emitting = false;
    _particles.clear();
}

std::vector<ParticleSystem*> ParticleSystem::Targets(bool withChildren)
{
    // This system comes first, so the result holds at least one entry, even without children.
    std::vector<ParticleSystem*> targets{this};
    if (withChildren)
    {
        for (ParticleSystem* child : Object().GetAllInChildren<ParticleSystem>(World::Inactive::Include, false))
            targets.push_back(child);
    }
    return targets;
}

void ParticleSystem::Play(bool withChildren)
{
    for (ParticleSystem* system : Targets(withChildren))
        system->PlaySelf();
}

void ParticleSystem::PlaySelf()
{
    if (_state == State::Playing)
        return;
    // Only a stopped system is reset. A paused one keeps its cycle time, remaining delay and fired
    // bursts, so it resumes where it was held.
    if (_state == State::Stopped)
        Restart();
    _state = State::Playing;
}

// Resets the emission cycle but leaves living particles alone, so playing again after a plain stop
// lets the old ones finish among the new. Simulate clears them itself before calling this.
void ParticleSystem::Restart()
{
    _time = 0.0f;
    _delayLeft = std::max(0.0f, _main.startDelay.Evaluate(NextRandom()));
    _rateCarry = 0.0f;
    _burstDone.assign(_emission.bursts.size(), false);
    _emitting = true;
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior)
{
    for (ParticleSystem* system : Targets(withChildren))
    {
        // Stopping a paused system also releases its particles: Step skips paused systems but ages
        // the particles of stopped ones.
        system->_state = State::Stopped;
        system->_emitting = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear)
            system->_particles.clear();
    }
}

void ParticleSystem::Clear(bool withChildren)
{
    for (ParticleSystem* system : Targets(withChildren))
        system->_particles.clear();
}

void ParticleSystem::Simulate(float seconds, bool withChildren, bool restart, bool fixedStep)
{
    for (ParticleSystem* system : Targets(withChildren))
    {
        if (!system->IsActiveAndEnabled())
            continue;
        if (restart)
        {
            system->_particles.clear();
            system->Restart();
        }
        // Step ignores a paused system, so it has to count as playing while the time is run
        // through. A stopped one that is not restarted stays stopped and only ages its particles.
        if (restart || system->_state != State::Stopped)
            system->_state = State::Playing;
        float left = std::max(0.0f, seconds);
        // The small threshold ignores rounding left over from the subtractions. In fixed steps,
        // 0.05 s runs as 0.02, 0.02 and 0.01.
        while (left > 1e-6f)
        {
            const float step = fixedStep ? std::min(kSimulateStep, left) : left;
            system->Step(step);
            left -= step;
        }
        system->_state = State::Paused;
    }
}

void ParticleSystem::Step(float deltaTime)
{
    if (deltaTime <= 0.0f)
        return;
    if (_state == State::Playing)
        Advance(deltaTime);
    else if (_state == State::Stopped && !_particles.empty())
        Age(deltaTime);
}

void ParticleSystem::Advance(float deltaTime)
{
    // Ages the existing particles before emitting, because new ones already receive their age
    // within this step and would otherwise be aged twice.
    Age(deltaTime);
    float used = 0.0f;
    if (_delayLeft > 0.0f)
    {
        // Only the part of the step after the delay goes to emission. With 0.01 s of delay left
        // and a 0.02 s step, used becomes 0.01 and the cycle starts with the other 0.01 s.
        const float wait = std::min(_delayLeft, deltaTime);
        _delayLeft -= wait;
        used += wait;
        if (_delayLeft > 0.0f)
            return;
    }
    const float duration = std::max(_main.duration, kMinDuration);
    // A cycle that ends inside the step wraps and goes on; one that ends exactly at the step's end still fires the
    // next cycle's bursts at time 0 (a zero-length span).
    while (_emitting)
    {
        // The lower limit of zero matters when the duration is shortened during play to less than
        // the current cycle time. For a 5 s loop at 4.99 s and a 0.02 s step, the first pass
        // covers 4.99 to 5 and the second 0 to 0.01.
        const float span = std::max(0.0f, std::min(deltaTime - used, duration - _time));
        EmitSpan(_time, _time + span, deltaTime - used);
        _time += span;
        used += span;
        if (_time < duration - 1e-6f)
            break;
        if (_main.loop)
        {
            _time = 0.0f;
            // Each new cycle may fire its bursts again. The fractional rate carry is kept, so the
            // steady rate runs on evenly across the wrap.
            _burstDone.assign(_emission.bursts.size(), false);
        }
        else
        {
            _time = duration;
            _emitting = false;
        }
    }
    // A system that does not loop remains playing after its last emission until its particles have
    // died, which is what keeps IsPlaying true meanwhile.
    if (!_main.loop && !_emitting && _delayLeft <= 0.0f && _particles.empty())
        _state = State::Stopped;
}

void ParticleSystem::EmitSpan(float from, float to, float ageAtFrom)
{
    if (!_emission.enabled)
        return;
    // The burst list can be edited through Emission() during play, so the flags are resized to
    // match before they are indexed.
    if (_burstDone.size() != _emission.bursts.size())
        _burstDone.assign(_emission.bursts.size(), false);
    for (size_t i = 0; i < _emission.bursts.size(); ++i)
    {
        const ParticleBurst& burst = _emission.bursts[i];
        if (_burstDone[i] || burst.time > to)
            continue;
        _burstDone[i] = true;
        // A burst at 0.5 s in a span starting at 0.49 s, with ageAtFrom 0.02, gives particles aged
        // 0.01. A burst whose time lies before the span gets the full ageAtFrom.
        Emit(burst.count, ageAtFrom - std::max(0.0f, burst.time - from));
    }
    const float rate = std::max(0.0f, _emission.rateOverTime);
    if (rate <= 0.0f || to <= from)
        return;
    // The carry is the fraction of a particle owed from earlier spans. At 10 per second with 0.5
    // carried, a 0.1 s span gives 1.5: one particle is emitted 0.05 s into the span and 0.5 is
    // carried on.
    const float carry = _rateCarry + rate * (to - from);
    // A hair of tolerance so a step that lands exactly on an emission (50 per second in 0.02 s steps) emits it.
    const int count = static_cast<int>(std::floor(carry + 1e-4f));
    for (int i = 1; i <= count; ++i)
    {
        const float at = (static_cast<float>(i) - _rateCarry) / rate;
        Emit(1, ageAtFrom - at);
    }
    // Can end slightly below zero when the tolerance rounded up, which delays the next emission by
    // the same hair and keeps the average rate.
    _rateCarry = carry - static_cast<float>(count);
}

void ParticleSystem::Emit(int count, float age)
{
    // The age is clamped because the rounding tolerance in EmitSpan can place an emission just
    // past the end of the step.
    for (int i = 0; i < count; ++i)
        StartParticle(std::max(0.0f, age));
}

void ParticleSystem::StartParticle(float age)
{
    // At the limit new particles are dropped, not queued, and no living one is replaced. A
    // negative limit counts as zero.
    if (static_cast<int>(_particles.size()) >= std::max(0, _main.maxParticles))
        return;
    Particle p;
    p.lifetime = _main.startLifetime.Evaluate(NextRandom());
    p.size = _main.startSize.Evaluate(NextRandom());
    const float speed = _main.startSpeed.Evaluate(NextRandom());
    p.color = _main.startColor;
    Math::Vector3 position;
    Math::Vector3 direction = Math::Vector3::Forward();
    if (_shape.enabled)
    {
        switch (_shape.shapeType)
        {
        case ParticleShapeType::Point:
            direction = RandomOnUnitSphere();
            break;
        case ParticleShapeType::Sphere:
        case ParticleShapeType::Hemisphere:
        {
            position = RandomInUnitSphere() * _shape.radius;
            if (_shape.shapeType == ParticleShapeType::Hemisphere)
                position.z = std::fabs(position.z);
            // At the centre, or with a zero radius, there is no outward direction to normalize, so
            // a random one is used.
            direction = position.SqrMagnitude() > 1e-12f ? position.Normalized() : RandomOnUnitSphere();
            break;
        }
        case ParticleShapeType::Cone:
        case ParticleShapeType::Circle:
        {
            Math::Vector3 disc = RandomInUnitSphere();
            // Flattening a point of the ball keeps it within the unit disc, though points gather
            // more densely towards the middle than an even spread would.
            disc.z = 0.0f;
            position = disc * _shape.radius;
            if (_shape.shapeType == ParticleShapeType::Cone)
            {
                // The disc is still at unit size here, so the tilt does not depend on the radius:
                // the centre flies straight along +Z and the rim tilts by the full angle. At 25
                // degrees the spread is about 0.466. The clamp stops short of 90 degrees, where
                // the tangent has no finite value.
                const float spread = std::tan(Math::Clamp(_shape.angle, 0.0f, 89.0f) * Math::Deg2Rad);
                direction = Math::Vector3(disc.x * spread, disc.y * spread, 1.0f).Normalized();
            }
            else
            {
                direction = disc.SqrMagnitude() > 1e-12f ? disc.Normalized() : Math::Vector3::Right();
            }
            break;
        }
        case ParticleShapeType::Box:
            position = Math::Vector3((NextRandom() - 0.5f) * _shape.boxSize.x, (NextRandom() - 0.5f) * _shape.boxSize.y,
                                     (NextRandom() - 0.5f) * _shape.boxSize.z);
            break;
        }
    }
    // A particle that would already be dead by the end of the step is not added. This can happen
    // when a long step covers more time than the lifetime.
    if (age >= p.lifetime)
        return;
    p.velocity = direction * speed;
    if (_main.simulationSpace == ParticleSystemSimulationSpace::World)
    {
        // The space is recorded per particle, so changing the setting later does not reinterpret
        // particles that are already flying.
        p.world = true;
        p.position = Transform().LocalToWorldPoint(position);
        p.velocity = Transform().LocalToWorldDirection(direction) * speed;
    }
    else
    {
        p.position = position;
    }
    p.age = age;
    // Catches up on the movement since the emission moment, so particles emitted within one step
    // are spread along their paths instead of starting in clumps.
    p.position += p.velocity * age;
    _particles.push_back(p);
}

void ParticleSystem::Age(float deltaTime)
{
    for (Particle& p : _particles)
    {
        p.age += deltaTime;
        p.position += p.velocity * deltaTime;
    }
    // Removal keeps the order of the survivors, which is also the order BuildQuads writes them in.
    _particles.erase(
        std::remove_if(_particles.begin(), _particles.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
        _particles.end());
}

float ParticleSystem::NextRandom()
{
    // xorshift32: the same sequence on every machine for a given seed.
    uint32_t x = _random;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    _random = x != 0 ? x : 0x9E3779B9u;
    // The upper 24 bits fit a float exactly, so the result runs from 0 up to but not including 1.
    return static_cast<float>(_random >> 8) / static_cast<float>(1u << 24);
}

// Draws points in the surrounding cube until one falls inside the ball, which gives an even
// spread. About 52% of draws succeed, so the attempt limit is hardly ever reached; it only
// guarantees that the loop ends.
Math::Vector3 ParticleSystem::RandomInUnitSphere()
{
    for (int attempt = 0; attempt < 32; ++attempt)
    {
        const Math::Vector3 v(NextRandom() * 2.0f - 1.0f, NextRandom() * 2.0f - 1.0f, NextRandom() * 2.0f - 1.0f);
        if (v.SqrMagnitude() <= 1.0f)
            return v;
    }
    return Math::Vector3::Zero();
}

Math::Vector3 ParticleSystem::RandomOnUnitSphere()
{
    const Math::Vector3 v = RandomInUnitSphere();
    // A point too close to the centre has no reliable direction, and neither does the zero
    // fallback, so forward stands in.
    return v.SqrMagnitude() > 1e-12f ? v.Normalized() : Math::Vector3::Forward();
}

Math::Vector3 ParticleSystem::WorldPosition(const Particle& particle) const
{
    // Local particles are converted with the current transform at each call, which is how they
    // follow a moving system.
    return particle.world ? particle.position : Transform().LocalToWorldPoint(particle.position);
}

void ParticleSystem::BuildQuads(const Math::Vector3& cameraRight, const Math::Vector3& cameraUp,
                                std::vector<Render::WorldQuadVertex>& out) const
{
    // Quads are appended, so the caller can collect several systems in one buffer and must empty
    // it when starting over.
    out.reserve(out.size() + _particles.size() * 4);
    for (const Particle& p : _particles)
    {
        const Math::Vector3 center = WorldPosition(p);
        // Half the size to each side of the centre makes the quad as wide and high as the
        // particle's size, provided the camera axes have unit length.
        const Math::Vector3 right = cameraRight * (p.size * 0.5f);
        const Math::Vector3 up = cameraUp * (p.size * 0.5f);
        out.push_back({center - right - up, {0.0f, 0.0f}, p.color});
        out.push_back({center - right + up, {0.0f, 1.0f}, p.color});
        out.push_back({center + right + up, {1.0f, 1.0f}, p.color});
        out.push_back({center + right - up, {1.0f, 0.0f}, p.color});
    }
}

Math::Bounds ParticleSystem::ParticleBounds() const
{
    if (_particles.empty())
        return Math::Bounds(Transform().Position(), Math::Vector3::Zero());
    // Starts at a real particle, not at the origin, which would otherwise be included in the box.
    Math::Bounds bounds(WorldPosition(_particles.front()), Math::Vector3::Zero());
    float largest = 0.0f;
    for (const Particle& p : _particles)
    {
        bounds.Encapsulate(WorldPosition(p));
        largest = std::max(largest, p.size);
    }
    // Only centres were enclosed so far. Growing by the largest size makes room for the quads
    // without measuring each one.
    bounds.Expand(largest);
    return bounds;
}

const Core::FieldList& ParticleSystem::Fields()
{
    // Only the settings are listed. Play state, cycle time and living particles are left out.
    static const Core::FieldList list = Core::FieldList::Of<ParticleSystem>()
                                            .Add("_main", &ParticleSystem::_main)
                                            .Add("_emission", &ParticleSystem::_emission)
                                            .Add("_shape", &ParticleSystem::_shape);
    return list;
}

} // namespace Engine::Anim
