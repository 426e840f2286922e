/*
 * Drives particle systems with chosen time steps and compares particle counts and play state after
 * each step with numbers worked out by hand. Most tests build a system through the fixture's Make,
 * start it with Play and advance it with the system's own Step(seconds), so no frame runs in
 * between. The fixture's Step(frames) is used where the frame loop itself matters: paused systems,
 * child systems and time scale. The last test puts a recording sink in place of real drawing and
 * reads back the quads that the renderer submits.
 */
#include "platform/anim/ParticleSystem.h"
#include "platform/anim/ParticleSystemRenderer.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawSink.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "tests/platform/anim/AnimFixture.h"

#include <functional>
#include <vector>

using namespace Engine::Anim;
using Engine::Math::Vector3;
using Engine::World::SceneObject;

namespace
{

class ParticleSystemTest : public AnimTest
{
  protected:
    // Configured before the object goes live, so play-on-enable sees the settings.
    ParticleSystem& Make(const std::function<void(ParticleSystem&)>& configure, SceneObject* parent = nullptr)
    {
        // The object is switched off before the component is added, so nothing starts until
        // SetActive(true) below. With a parent given, the new system lands in that parent's
        // subtree, which the with-children test relies on.
        SceneObject& object = parent ? SceneObject::Create("Child", *parent) : SceneObject::Create("Effect");
        object.SetActive(false);
        ParticleSystem* system = object.AddComponent<ParticleSystem>();
        // Quiet defaults: no automatic start and no steady emission. They are set before configure
        // runs, so a test can still override them, as the play-on-enable test does.
        system->Main().playOnEnable = false;
        system->Emission().rateOverTime = 0.0f;
        configure(*system);
        object.SetActive(true);
        return *system;
    }

    // One burst at time 0 of the cycle. With loop set, the cycle starts over after duration
    // seconds and the burst fires again; without it the burst fires once.
    static void Burst(ParticleSystem& s, int count, float lifetime, float duration, bool loop)
    {
        s.Main().duration = duration;
        s.Main().loop = loop;
        s.Main().startLifetime = lifetime;
        s.Emission().bursts = {{0.0f, count}};
    }
};

TEST_F(ParticleSystemTest, NonLoopingSystemPlaysUntilItsDurationPassedAndItsLastParticleDied)
{
    struct Case
    {
        const char* what;
        float lifetime;
        // Has to be as long as playing, since one loop indexes both by the same step.
        std::vector<int> counts;   // after each 0.25 s step
        std::vector<bool> playing; // after each 0.25 s step
    };
    // Playing ends at the later of two moments: the end of the duration and the death of the last
    // particle. With lifetime 0.5 the particles are gone after step 2, yet the system plays on
    // until 1.0 s, which is step 4. With lifetime 1.5 the duration passes at step 4, but the
    // particles keep it playing until 1.5 s, which is step 6. A particle whose age equals its
    // lifetime already counts as dead.
    const Case kCases[] = {
        {"particles die before the end", 0.5f, {4, 0, 0, 0, 0}, {true, true, true, false, false}},
        {"particles outlive the duration", 1.5f, {4, 4, 4, 4, 4, 0}, {true, true, true, true, true, false}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        ParticleSystem& s = Make([&](ParticleSystem& p) { Burst(p, 4, c.lifetime, 1.0f, false); });
        s.Play();
        EXPECT_TRUE(s.IsPlaying());
        for (size_t i = 0; i < c.counts.size(); ++i)
        {
            s.Step(0.25f);
            EXPECT_EQ(s.ParticleCount(), c.counts[i]) << "step " << i;
            EXPECT_EQ(s.IsPlaying(), c.playing[i]) << "step " << i;
        }
    }
}

TEST_F(ParticleSystemTest, LoopingSystemsEmitEveryCycleUntilStopped)
{
    ParticleSystem& s = Make([](ParticleSystem& p) { Burst(p, 3, 0.75f, 0.5f, true); });
    s.Play();
    // Bursts of 3 come at 0, 0.5 and 1.0 s and live 0.75 s. At 0.5 s two bursts overlap, giving 6;
    // at 0.75 s the first one dies, giving 3; at 1.0 s the third arrives, giving 6; at 1.25 s the
    // second dies, giving 3.
    const int kCounts[] = {3, 6, 3, 6, 3};
    for (int expected : kCounts)
    {
        s.Step(0.25f);
        EXPECT_EQ(s.ParticleCount(), expected);
        EXPECT_TRUE(s.IsPlaying());
    }
}

TEST_F(ParticleSystemTest, StopEndsPlayingAtOnceAndClearsOnlyWhenAsked)
{
    struct Case
    {
        const char* what;
        std::function<void(ParticleSystem&)> act;
        bool playing;
        int countAfter;
        int countLater; // after another 0.25 s
    };
    // All three rows begin with the same 5 particles at 0.625 s. A plain Stop leaves them to age:
    // 0.25 s later the two oldest have passed their 0.6 s lifetime and 3 remain. Clear alone does
    // not stop emission, so 0.25 s at 8 a second brings 2 new ones.
    const Case kCases[] = {
        {"stop emitting", [](ParticleSystem& s) { s.Stop(); }, false, 5, 3},
        {"stop and clear", [](ParticleSystem& s) { s.Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear); },
         false, 0, 0},
        {"clear only", [](ParticleSystem& s) { s.Clear(); }, true, 0, 2},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        ParticleSystem& s = Make(
            [](ParticleSystem& p)
            {
                p.Main().startLifetime = 0.6f;
                p.Emission().rateOverTime = 8.0f;
            });
        s.Play();
        s.Step(0.25f);
        s.Step(0.25f);
        // The half-length step brings the total to 0.625 s, and 8 a second times 0.625 is exactly
        // 5. No particle has reached 0.6 s of age yet, so the count is pure emission.
        s.Step(0.125f);
        ASSERT_EQ(s.ParticleCount(), 5);
        c.act(s);
        EXPECT_EQ(s.IsPlaying(), c.playing);
        EXPECT_EQ(s.ParticleCount(), c.countAfter);
        s.Step(0.25f);
        EXPECT_EQ(s.ParticleCount(), c.countLater) << "stopped particles still age and die";
        // One second is longer than the 0.6 s lifetime, so whatever existed before this step is
        // dead after it. Particles found now must have been emitted during the step, which tells a
        // playing system from a stopped one.
        s.Step(1.0f);
        EXPECT_EQ(s.ParticleCount() == 0, !c.playing);
    }
}

TEST_F(ParticleSystemTest, EmissionRateStartDelayAndMaxParticles)
{
    struct Case
    {
        const char* what;
        float rate;
        float delay;
        int maxParticles;
        int burst;
        std::vector<int> counts; // after each 0.25 s step
    };
    // Fractions carry over between steps: 10 a second is 2.5 a step, so the totals 2.5, 5, 7.5 and
    // 10 show as 2, 5, 7 and 10. A delay of 0.5 s uses up two whole steps; the rate then yields 2
    // a step, while a burst due at cycle time 0 appears in the very step that reaches 0.5 s. In
    // the capped row the burst of 4 plus 2 from the rate already fills the limit of 6.
    const Case kCases[] = {
        {"ten a second", 10.0f, 0.0f, 1000, 0, {2, 5, 7, 10}},
        {"delayed half a second", 8.0f, 0.5f, 1000, 0, {0, 0, 2, 4}},
        {"burst when the delay ends", 0.0f, 0.5f, 1000, 3, {0, 3, 3, 3}},
        {"capped", 10.0f, 0.0f, 6, 4, {6, 6, 6, 6}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        ParticleSystem& s = Make(
            [&](ParticleSystem& p)
            {
                // Far longer than the one second simulated, so no death disturbs the counts.
                p.Main().startLifetime = 10.0f;
                p.Main().startDelay = c.delay;
                p.Main().maxParticles = c.maxParticles;
                p.Emission().rateOverTime = c.rate;
                if (c.burst > 0)
                    p.Emission().bursts = {{0.0f, c.burst}};
            });
        s.Play();
        for (size_t i = 0; i < c.counts.size(); ++i)
        {
            s.Step(0.25f);
            EXPECT_EQ(s.ParticleCount(), c.counts[i]) << "step " << i;
        }
    }
}

TEST_F(ParticleSystemTest, SimulateAdvancesAtOnceInFixedStepsAndLeavesItPaused)
{
    ParticleSystem& s = Make(
        [](ParticleSystem& p)
        {
            p.Main().startLifetime = 10.0f;
            p.Emission().rateOverTime = 50.0f; // one particle per simulate step
        });
    // At 50 a second one particle stands for 0.02 s of simulated time, so 0.1 s gives 5. The call
    // does its work before returning, with no frame in between.
    s.Simulate(0.1f);
    EXPECT_EQ(s.ParticleCount(), 5);
    EXPECT_TRUE(s.IsPaused());
    EXPECT_FALSE(s.IsPlaying());
    // Three frames of the fixture's loop, not a step of the system: the loop must leave a paused
    // system alone.
    Step(3);
    EXPECT_EQ(s.ParticleCount(), 5) << "paused systems hold";
    // The last argument turns the restart off, so 5 more particles join the 5 already there. The
    // next call leaves it at its default, and the count drops to the 2 that 0.04 s can emit.
    s.Simulate(0.1f, true, false);
    EXPECT_EQ(s.ParticleCount(), 10) << "without restart it goes on";
    s.Simulate(0.04f);
    EXPECT_EQ(s.ParticleCount(), 2) << "restart starts from no particles";
    s.Play();
    EXPECT_TRUE(s.IsPlaying());
    s.Step(0.1f);
    EXPECT_EQ(s.ParticleCount(), 7) << "play continues the simulated cycle";
    // The clock carries on as well: 0.04 s simulated plus 0.1 s played.
    EXPECT_NEAR(s.Time(), 0.14f, 1e-5f);
}

TEST_F(ParticleSystemTest, WithChildrenCoversInactiveSystemsWhichDoNotSimulate)
{
    ParticleSystem& parent = Make([](ParticleSystem& p) { Burst(p, 2, 5.0f, 5.0f, false); });
    ParticleSystem& active = Make([](ParticleSystem& p) { Burst(p, 3, 5.0f, 5.0f, false); }, &parent.Object());
    // A chain of three, parent to active to inactive, so calls on the parent must reach a
    // grandchild too. The different burst sizes 2, 3 and 4 show whose particles are being counted.
    ParticleSystem& inactive = Make([](ParticleSystem& p) { Burst(p, 4, 5.0f, 5.0f, false); }, &active.Object());
    inactive.Object().SetActive(false);

    parent.Play(false);
    EXPECT_FALSE(active.IsPlaying());
    parent.Play();
    EXPECT_TRUE(active.IsPlaying());
    // Play marks the inactive system as playing although its object is off. The frames that follow
    // do not advance it, so its burst of 4 does not come out.
    EXPECT_TRUE(inactive.IsPlaying());
    Step(2);
    EXPECT_EQ(parent.ParticleCount(), 2);
    EXPECT_EQ(active.ParticleCount(), 3);
    EXPECT_EQ(inactive.ParticleCount(), 0);

    // Simulate also covers children but passes over the inactive one, which keeps its playing
    // state and is not paused. Stop, below, does reach it.
    parent.Simulate(0.2f);
    EXPECT_TRUE(active.IsPaused());
    EXPECT_FALSE(inactive.IsPaused()) << "inactive systems are not simulated";

    parent.Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(parent.IsPlaying() || active.IsPlaying() || inactive.IsPlaying());
    EXPECT_EQ(active.ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, PlayOnEnableAndTimeSettingsFollowTheFrameLoop)
{
    ParticleSystem& automatic = Make(
        [](ParticleSystem& p)
        {
            p.Main().playOnEnable = true;
            p.Main().startLifetime = 10.0f;
            p.Emission().rateOverTime = 10.0f;
        });
    ParticleSystem& unscaled = Make(
        [](ParticleSystem& p)
        {
            p.Main().playOnEnable = true;
            p.Main().useUnscaledTime = true;
            p.Main().startLifetime = 10.0f;
            p.Emission().rateOverTime = 10.0f;
        });
    ParticleSystem& manual = Make([](ParticleSystem&) {});
    EXPECT_TRUE(automatic.IsPlaying());
    EXPECT_FALSE(manual.IsPlaying());
    Step(5, 0.1);
    const int scaledCount = automatic.ParticleCount();
    // Five frames of 0.1 s at 10 a second make about 5 particles. The bound of 4 leaves room for
    // one particle more or less at a frame edge.
    EXPECT_GE(scaledCount, 4);
    // A time scale of 0 freezes the scaled system while the unscaled one goes on emitting. The
    // scale is put back to 1 below, before the enable checks.
    Engine::World::Time::SetTimeScale(0.0f);
    Step(5, 0.1);
    EXPECT_EQ(automatic.ParticleCount(), scaledCount);
    EXPECT_GE(unscaled.ParticleCount(), scaledCount + 4);
    Engine::World::Time::SetTimeScale(1.0f);

    // Switching the object off stops the system and drops its particles; switching it on again
    // starts it through playOnEnable, with no call to Play.
    automatic.Object().SetActive(false);
    EXPECT_FALSE(automatic.IsPlaying());
    EXPECT_EQ(automatic.ParticleCount(), 0);
    automatic.Object().SetActive(true);
    EXPECT_TRUE(automatic.IsPlaying());
}

TEST_F(ParticleSystemTest, LocalParticlesFollowTheSystemAndWorldOnesStayBehind)
{
    for (auto space : {ParticleSystemSimulationSpace::Local, ParticleSystemSimulationSpace::World})
    {
        ParticleSystem& s = Make(
            [space](ParticleSystem& p)
            {
                Burst(p, 1, 5.0f, 5.0f, false);
                p.Main().startSpeed = 0.0f;
                p.Main().simulationSpace = space;
                // Without a shape and with zero speed the particle sits exactly at the system's
                // origin, so the centre of the bounds is the particle's position.
                p.Shape().enabled = false;
            });
        s.Play();
        s.Step(0.1f);
        // The system moves after the particle was born. Local space carries the particle along to
        // x = 3; world space leaves it at 0.
        s.Transform().SetPosition({3.0f, 0.0f, 0.0f});
        const float expected = space == ParticleSystemSimulationSpace::Local ? 3.0f : 0.0f;
        EXPECT_NEAR(s.ParticleBounds().center.x, expected, 1e-5f);
    }
}

// Records what a renderer hands over for one camera.
class RecordingSink : public Engine::Render::DrawSink
{
  public:
    explicit RecordingSink(const Engine::Render::Camera& camera) : _camera(camera) {}
    const Engine::Render::Camera& Camera() const override { return _camera; }
    void AddMesh(const Engine::Render::Mesh&, int, const Engine::Render::Material&,
                 const Engine::Render::MaterialPropertyBlock*, const Engine::Math::Matrix4x4&,
                 const Engine::Render::DrawSortInfo&) override
    {
    }
    void AddQuads(const Engine::Render::Material& material, const Engine::UI::UiTexture*,
                  const Engine::Render::WorldQuadVertex* corners, std::size_t quadCount,
                  const Engine::Render::DrawSortInfo& sort) override
    {
        shader = &material.Shader();
        // The corners are copied, four to a quad, so the test can read them after Submit has
        // returned. A further call would replace them, so the sink holds the last batch it was
        // given.
        quads.assign(corners, corners + quadCount * 4);
        sortingOrder = sort.sortingOrder;
    }

    const Engine::Render::Shader* shader = nullptr;
    std::vector<Engine::Render::WorldQuadVertex> quads;
    int sortingOrder = 0;

  private:
    // Held by reference: the camera has to outlive the sink.
    const Engine::Render::Camera& _camera;
};

TEST_F(ParticleSystemTest, RendererDrawsCameraFacingQuads)
{
    ParticleSystem& s = Make(
        [](ParticleSystem& p)
        {
            Burst(p, 1, 5.0f, 5.0f, false);
            p.Main().startSpeed = 0.0f;
            p.Main().startSize = 2.0f;
            p.Main().startColor = Engine::Math::Color(1.0f, 0.5f, 0.25f, 1.0f);
            p.Shape().enabled = false;
        });
    auto* renderer = s.Object().AddComponent<ParticleSystemRenderer>();
    renderer->SetSortingOrder(7);
    s.Play();
    s.Step(0.1f);

    SceneObject& cameraObject = SceneObject::Create("Camera");
    auto* camera = cameraObject.AddComponent<Engine::Render::Camera>();
    struct Case
    {
        Vector3 euler;
        Vector3 right;
        Vector3 up;
    };
    // The expected axes are the camera's own right and up after the turn. A yaw of 90 swings right
    // from +X to -Z; a pitch of 90 looks down and swings up from +Y to +Z.
    const Case kCases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 90, 0}, {0, 0, -1}, {0, 1, 0}}, {{90, 0, 0}, {1, 0, 0}, {0, 0, 1}}};
    for (const Case& c : kCases)
    {
        cameraObject.Transform().SetEulerAngles(c.euler);
        // A fresh sink for each turn, so quads from the previous one cannot satisfy the checks.
        RecordingSink sink(*camera);
        renderer->Submit(sink);
        ASSERT_EQ(sink.quads.size(), 4u);
        EXPECT_EQ(sink.shader, &Engine::Render::Shader::Particles());
        EXPECT_EQ(sink.sortingOrder, 7);
        // The corners run bottom left, top left, top right: from 0 to 1 is the up edge and from 1
        // to 2 the right edge. Each must be 2 long, the start size.
        const Vector3 spanRight = sink.quads[2].position - sink.quads[1].position;
        const Vector3 spanUp = sink.quads[1].position - sink.quads[0].position;
        EXPECT_NEAR(Vector3::Distance(spanRight, c.right * 2.0f), 0.0f, 1e-4f);
        EXPECT_NEAR(Vector3::Distance(spanUp, c.up * 2.0f), 0.0f, 1e-4f);
        EXPECT_FLOAT_EQ(sink.quads[0].color.g, 0.5f);
    }
    // Extents are half sizes, so a particle of size 2 gives 1.
    EXPECT_NEAR(renderer->Bounds().extents.x, 1.0f, 1e-5f);
}

} // namespace
