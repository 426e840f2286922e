/*
 * Checks that one effect component starts and stops the particle systems below its object, and
 * that it keeps a list of the calls made on it. The calls run in sequence on the same effect, each
 * from the state the last one left, and the recorded list is compared once at the end.
 */
#include "platform/anim/VisualEffect.h"
#include "platform/anim/ParticleSystem.h"
#include "tests/platform/anim/AnimFixture.h"

#include <functional>
#include <vector>

using namespace Engine::Anim;
using Engine::World::SceneObject;

namespace
{

using Kind = VisualEffectCall::Kind;

TEST_F(AnimTest, VisualEffectDrivesItsSubtreeParticlesAndRecordsEveryCall)
{
    SceneObject& root = SceneObject::Create("Effect");
    auto* effect = root.AddComponent<VisualEffect>();
    SceneObject& sparks = SceneObject::Create("Sparks", root);
    SceneObject& smoke = SceneObject::Create("Smoke", sparks);
    std::vector<ParticleSystem*> systems{sparks.AddComponent<ParticleSystem>(), smoke.AddComponent<ParticleSystem>()};
    // Puts both systems into a known stopped and empty state, so the first Play row has something
    // to change.
    for (ParticleSystem* s : systems)
        s->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    // The deeper system is inactive from here on, yet the loop below expects it to follow each
    // call like the active one.
    smoke.SetActive(false);

    struct Case
    {
        std::function<void(VisualEffect&)> call;
        bool playing;
    };
    // Order matters, as each row starts where the one before ended. The event OnStop stops the
    // systems and PlayBurst starts them again; Recolor leaves them playing.
    const Case kCases[] = {
        {[](VisualEffect& e) { e.Play(); }, true},
        {[](VisualEffect& e) { e.SendEvent("OnStop"); }, false},
        {[](VisualEffect& e) { e.SendEvent("PlayBurst"); }, true},
        {[](VisualEffect& e) { e.SendEvent("Recolor"); }, true},
        {[](VisualEffect& e) { e.Stop(); }, false},
    };
    for (const Case& c : kCases)
    {
        c.call(*effect);
        for (ParticleSystem* s : systems)
            EXPECT_EQ(s->IsPlaying(), c.playing) << s->Object().Name();
    }
    // An event is recorded as an Event under its own name, even when it starts or stops the
    // systems: OnStop adds no separate Stop entry.
    const std::vector<VisualEffectCall> expected = {{Kind::Play, ""},
                                                    {Kind::Event, "OnStop"},
                                                    {Kind::Event, "PlayBurst"},
                                                    {Kind::Event, "Recolor"},
                                                    {Kind::Stop, ""}};
    EXPECT_EQ(effect->Calls(), expected);
}

} // namespace
