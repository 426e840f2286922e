#pragma once

#include "platform/anim/MinMaxValue.h"
#include "platform/engine/Component.h"
#include "platform/math/Bounds.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace Engine::Core
{
class FieldList;
}

namespace Engine::Render
{
struct WorldQuadVertex;
}

namespace Engine::Anim
{

enum class ParticleSystemSimulationSpace
{
    // Particles move with the system's transform.
    Local,
    // Particles stay where they were emitted.
    World,
};

enum class ParticleSystemStopBehavior
{
    // Living particles play out.
    StopEmitting,
    StopEmittingAndClear,
};

// Where particles start, in the system's local space, and which way they fly.
enum class ParticleShapeType
{
    // The origin, in any direction.
    Point,
    // Inside the sphere, outwards.
    Sphere,
    // Inside the half of the sphere on +Z, outwards.
    Hemisphere,
    // On the base disc (XY plane), along +Z spread by the angle towards the rim.
    Cone,
    // Inside the box, along +Z.
    Box,
    // On the disc in the XY plane, outwards in that plane.
    Circle,
};

struct ParticleMainSettings
{
    // Seconds of one emission cycle.
    float duration = 5.0f;
    bool loop = true;
    MinMaxValue startDelay{0.0f};
    MinMaxValue startLifetime{5.0f};
    MinMaxValue startSpeed{5.0f};
    MinMaxValue startSize{1.0f};
    Math::Color startColor = Math::Color::White();
    int32_t maxParticles = 1000;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    // Play (this system only) when it goes live.
    bool playOnEnable = true;
    bool useUnscaledTime = false;

    static const Core::FieldList& Fields();
};

struct ParticleBurst
{
    // Seconds into each cycle.
    float time = 0.0f;
    int32_t count = 30;

    static const Core::FieldList& Fields();
};

struct ParticleEmission
{
    bool enabled = true;
    // Particles per second while emitting.
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;

    static const Core::FieldList& Fields();
};

struct ParticleShape
{
    bool enabled = true;
    ParticleShapeType shapeType = ParticleShapeType::Cone;
    float radius = 1.0f;
    // Cone spread in degrees.
    float angle = 25.0f;
    Math::Vector3 boxSize = Math::Vector3::One();

    static const Core::FieldList& Fields();
};

// Emits camera-facing particles (drawn by a ParticleSystemRenderer on the same object). Playing systems advance in
// the animation step on scaled time (or unscaled, per its settings); paused ones hold; stopped ones let their
// living particles play out. "With children" calls cover every particle system in the subtree, inactive ones
// included (those change state but do not simulate until they are active).
class ParticleSystem : public World::Component
{
  public:
    // Simulate's step.
    static constexpr float kSimulateStep = 0.02f;

    ParticleSystem();
    ~ParticleSystem() override;

    ParticleMainSettings& Main() { return _main; }
    const ParticleMainSettings& Main() const { return _main; }
    ParticleEmission& Emission() { return _emission; }
    const ParticleEmission& Emission() const { return _emission; }
    ParticleShape& Shape() { return _shape; }
    const ParticleShape& Shape() const { return _shape; }

    // A stopped system starts a new cycle (after its start delay); a paused one continues; a playing one goes on.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    // Removes every living particle; the play state stays.
    void Clear(bool withChildren = true);
    // Advances `seconds` at once (in kSimulateStep steps when fixedStep) and leaves the system paused; Play then
    // continues from there. `restart` starts from a fresh cycle without particles. Inactive systems are left alone.
    void Simulate(float seconds, bool withChildren = true, bool restart = true, bool fixedStep = true);

    // From Play until Stop; a system that does not loop stops by itself once its duration has passed and its last
    // particle is gone.
    bool IsPlaying() const { return _state == State::Playing; }
    bool IsPaused() const { return _state == State::Paused; }
    int ParticleCount() const { return static_cast<int>(_particles.size()); }
    // Seconds into the current cycle (the start delay not counted).
    float Time() const { return _time; }

    // Camera-facing quads of the living particles in world space: four corners each (bottom-left, top-left,
    // top-right, bottom-right) spanning `cameraRight` and `cameraUp`, tinted with the particle's colour.
    void BuildQuads(const Math::Vector3& cameraRight, const Math::Vector3& cameraUp,
                    std::vector<Render::WorldQuadVertex>& out) const;
    // World box around the living particles (their size included); an empty box at the system without any.
    Math::Bounds ParticleBounds() const;

    // Advances by `deltaTime`; the animation step calls it with the time its settings ask for.
    void Step(float deltaTime);

    static const Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    enum class State
    {
        Stopped,
        Playing,
        Paused,
    };
    struct Particle
    {
        // In the system's local space or in world space, per the simulation space at emission.
        Math::Vector3 position;
        Math::Vector3 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 1.0f;
        Math::Color color;
        bool world = false;
    };

    std::vector<ParticleSystem*> Targets(bool withChildren);
    void PlaySelf();
    void Restart();
    void Advance(float deltaTime);
    // Emission over cycle times [from, to]; `ageAtFrom` is what a particle emitted at `from` has aged by the end of
    // the step.
    void EmitSpan(float from, float to, float ageAtFrom);
    void Emit(int count, float age);
    void StartParticle(float age);
    void Age(float deltaTime);
    float NextRandom();
    Math::Vector3 RandomInUnitSphere();
    Math::Vector3 RandomOnUnitSphere();
    Math::Vector3 WorldPosition(const Particle& particle) const;

    ParticleMainSettings _main;
    ParticleEmission _emission;
    ParticleShape _shape;

    State _state = State::Stopped;
    bool _emitting = false;
    float _delayLeft = 0.0f;
    float _time = 0.0f;
    float _rateCarry = 0.0f;
    std::vector<bool> _burstDone;
    std::vector<Particle> _particles;
    uint32_t _random = 0;
};

} // namespace Engine::Anim
