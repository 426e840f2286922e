/*
 * Builds in code the spark burst and the coin for the locked-book unlock, and gives the
 * interaction controller its sound triggers. Everything is created under the holder the caller
 * passes in. The two visual pieces come back switched off, and the caller has to pass them on. The
 * sound objects are not switched off, and their triggers go straight into the controller's fields.
 */
#include "game/board/content/LockedBookEffects.h"

#include "game/board/BoardInteractionController.h"
#include "game/board/content/BoardArt.h"

#include "framework/audio/AudioRefs.h"
#include "framework/audio/SoundComponents.h"
#include "platform/assets/Resources.h"

#include "platform/anim/ParticleSystem.h"
#include "platform/anim/ParticleSystemRenderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/math/Color.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"

namespace QLX::Runtime
{

using Engine::World::SceneObject;

SceneObject& LockedBookEffects::BuildChainBreakBurst(SceneObject& holder)
{
    SceneObject& burst = SceneObject::Create("ChainBreakBurst", holder);
    // Switched off before the particle system is added: with playOnEnable set below, an active
    // template would play its own burst.
    burst.SetActive(false);
    auto* system = burst.AddComponent<Engine::Anim::ParticleSystem>();
    auto& main = system->Main();
    main.loop = false;
    main.duration = 0.5f;
    main.playOnEnable = true;
    main.startLifetime = Engine::Anim::MinMaxValue(0.35f, 0.6f);
    main.startSpeed = Engine::Anim::MinMaxValue(0.5f, 1.1f);
    main.startSize = Engine::Anim::MinMaxValue(0.07f, 0.13f);
    // Bright steel with a warm glint, like the chain links.
    main.startColor = Engine::Math::Color(0.92f, 0.9f, 0.82f, 1.0f);
    main.maxParticles = 60;
    system->Emission().rateOverTime = 0.0f;
    // With the steady rate at zero, all sparks come from this one burst of 28 at time 0, well
    // under the cap of 60. The longest-lived are gone after 0.6 seconds.
    system->Emission().bursts = {Engine::Anim::ParticleBurst{0.0f, 28}};
    system->Shape().shapeType = Engine::Anim::ParticleShapeType::Circle;
    system->Shape().radius = 0.12f;
    auto* renderer = burst.AddComponent<Engine::Anim::ParticleSystemRenderer>();
    auto material = Engine::Render::Material::Create(Engine::Render::Shader::Particles(), "ChainSparks");
    material->SetTexture("_MainTex", BoardArt::SoftDot());
    renderer->SetMaterial(material);
    return burst;
}

SceneObject& LockedBookEffects::BuildCoin(SceneObject& holder)
{
    SceneObject& coin = SceneObject::Create("FlyingCoin", holder);
    coin.SetActive(false);
    // A thin gold disc seen face on: a flat box reads as one at this size.
    coin.Transform().SetLocalScale(Engine::Math::Vector3(1.0f, 1.0f, 1.0f));
    auto* renderer = coin.AddComponent<Engine::Render::MeshRenderer>();
    // The coin's size is in the mesh, which leaves the object's scale at 1.
    renderer->SetMesh(Engine::Render::Mesh::CreateBox(Engine::Math::Vector3(0.22f, 0.22f, 0.04f)));
    auto material = Engine::Render::Material::Create(Engine::Render::Shader::Lit(), "Coin");
    material->SetColor(Engine::Math::Color(1.0f, 0.78f, 0.22f, 1.0f));
    // A faint glow of its own keeps the coin gold where the room's light is dim.
    material->SetColor("_EmissionColor", Engine::Math::Color(0.35f, 0.25f, 0.05f, 1.0f));
    renderer->SetMaterial(material);
    return coin;
}

namespace
{
DIVovoziDozo::Audio::QLFmodAudioTrigger* AddSound(SceneObject& holder, const char* name, const char* eventPath)
{
    auto* trigger = SceneObject::Create(name, holder).AddComponent<DIVovoziDozo::Audio::QLFmodAudioTrigger>();
    // The event is loaded while the trigger is being built, not when the sound is first played.
    trigger->eventRef = Engine::Assets::Resources::Load<DIVovoziDozo::Audio::AudioEventRef>(eventPath);
    return trigger;
}
} // namespace

void LockedBookEffects::AddSounds(SceneObject& holder, BoardInteractionController& interaction)
{
    // A second call would add three more sound objects under the holder and point the controller
    // at those.
    interaction.chain = AddSound(holder, "ChainSound", ChainRattleEvent);
    interaction.coin = AddSound(holder, "CoinSound", CoinEvent);
    interaction.chainBroken = AddSound(holder, "ChainBrokenSound", ChainBreakEvent);
}

} // namespace QLX::Runtime
