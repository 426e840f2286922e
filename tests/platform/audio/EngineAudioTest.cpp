/*
 * Drives scene audio sources, listeners, clips and attached middleware events through whole engine
 * frames, and checks the samples that the mixer produces. Time has two independent drivers here:
 * Step advances a manual clock and runs frames, while RenderLast pulls samples from the mixer
 * directly. Clips hold one constant value, so the last rendered frame equals the product of the
 * gains applied to it. Position changes need a Step before the next render, because the frame
 * carries them to the mixer.
 */
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Middleware.h"
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/core/ManualClock.h"
#include "platform/engine/EngineReset.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Engine::Audio;
using Engine::Math::Vector3;
using Engine::World::SceneObject;

namespace
{

constexpr int kRate = AudioMixer::DefaultSampleRate;

std::shared_ptr<AudioClip> ConstantClip(float value, double seconds, int channels = 1)
{
    const int frames = static_cast<int>(seconds * kRate);
    auto clip = AudioClip::Create("constant", frames, channels, kRate);
    // Samples are interleaved, so the buffer needs frames * channels floats. The cast comes first
    // to make the product a size_t.
    std::vector<float> data(static_cast<size_t>(frames) * channels, value);
    clip->SetData(data, 0);
    return clip;
}

class EngineAudioTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The manual clock goes in before the resets and the first frame, so frame time moves only
        // when Step says so.
        _clock = std::make_shared<Engine::Core::ManualClock>();
        Engine::Core::Clock::SetProvider(_clock);
        Engine::World::ResetEngineForTests();
        AudioSystem::ResetForTests();
        Engine::World::Scenes::Register("AudioTestScene", [](Engine::World::Scene&) {});
        Engine::World::Scenes::LoadAsync("AudioTestScene");
        // The load is asynchronous; this frame lets it finish before a test body creates objects
        // in the scene.
        Step();
    }
    void TearDown() override
    {
        AudioSystem::ResetForTests();
        Engine::World::ResetEngineForTests();
        // Dropped last, after the engine state that was running on this fixture's clock is gone.
        Engine::Core::Clock::SetProvider(nullptr);
    }

    void Step(int frames = 1, double dt = 1.0 / 60.0)
    {
        for (int i = 0; i < frames; ++i)
        {
            // The clock moves before the frame runs, so the frame sees dt as its elapsed time.
            _clock->AdvanceSeconds(dt);
            Engine::World::FrameLoop::RunFrame();
        }
    }

    // Answers the left and right samples of the last stereo frame. The render also advances
    // playback by that many frames, so repeated calls move through the clip. At least one frame
    // must be asked for.
    static std::pair<float, float> RenderLast(int frames = 256)
    {
        const auto buffer = AudioMixer::Render(frames);
        return {buffer[buffer.size() - 2], buffer[buffer.size() - 1]};
    }

    // The component belongs to its scene object, so the reference is good only while that object
    // lives. A null clip is accepted, for sources that play one-shots alone.
    AudioSource& MakeSource(const char* name, std::shared_ptr<AudioClip> clip)
    {
        auto* source = SceneObject::Create(name).AddComponent<AudioSource>();
        source->SetClip(std::move(clip));
        return *source;
    }

    std::shared_ptr<Engine::Core::ManualClock> _clock;
};

TEST_F(EngineAudioTest, SourceVolumeMuteAndListenerVolumeScaleTheOutput)
{
    AudioSource& source = MakeSource("Music", ConstantClip(0.5f, 2.0));
    source.SetLoop(true);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_FLOAT_EQ(RenderLast().first, 0.5f);
    source.SetVolume(0.5f);
    EXPECT_FLOAT_EQ(RenderLast().first, 0.25f);
    AudioListener::SetVolume(0.5f);
    EXPECT_FLOAT_EQ(RenderLast().first, 0.125f);
    source.SetMute(true);
    EXPECT_FLOAT_EQ(RenderLast().first, 0.0f);
    EXPECT_TRUE(source.IsPlaying()) << "a muted source still plays";
}

TEST_F(EngineAudioTest, PauseHoldsThePositionAndStopEnds)
{
    AudioSource& source = MakeSource("Sfx", ConstantClip(0.5f, 0.1));
    source.Play();
    // At a 48 kHz mixer rate the clip is 4800 frames. Playing 2400, then 1200 after the pause,
    // reaches 3600, still inside the clip; the last 2400 run past its end. Had the 48000 paused
    // frames counted, nothing would be left to resume.
    RenderLast(2400);
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FLOAT_EQ(RenderLast(48000).first, 0.0f);
    source.UnPause();
    EXPECT_FLOAT_EQ(RenderLast(1200).first, 0.5f) << "resumes where it paused";
    RenderLast(2400);
    EXPECT_FALSE(source.IsPlaying()) << "finished";
    source.Play();
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FLOAT_EQ(RenderLast().first, 0.0f);
}

TEST_F(EngineAudioTest, WithoutADeviceClipsEndOnFrameTime)
{
    AudioSystem::Install(AudioOutputKind::Null);
    AudioSource& once = MakeSource("Once", ConstantClip(0.2f, 0.1));
    AudioSource& loop = MakeSource("Loop", ConstantClip(0.2f, 0.1));
    loop.SetLoop(true);
    once.Play();
    loop.Play();
    // Nothing is rendered in this test, so frame time alone ends the clip. Five frames are 0.083
    // s, short of the 0.1 s clip; seven are 0.117 s, past it. The looping source outlives the same
    // span.
    Step(5);
    EXPECT_TRUE(once.IsPlaying());
    Step(2);
    EXPECT_FALSE(once.IsPlaying());
    EXPECT_TRUE(loop.IsPlaying());
}

TEST_F(EngineAudioTest, OneShotsAndSeveralSourcesMix)
{
    AudioSource& a = MakeSource("A", ConstantClip(0.25f, 1.0));
    // This source has no clip of its own; its one-shots bring theirs and are enough to make it
    // count as playing.
    AudioSource& b = MakeSource("B", nullptr);
    a.Play();
    b.PlayOneShot(ConstantClip(0.125f, 1.0));
    b.PlayOneShot(ConstantClip(0.125f, 1.0), 0.5f);
    EXPECT_TRUE(b.IsPlaying());
    EXPECT_FLOAT_EQ(RenderLast().first, 0.25f + 0.125f + 0.0625f);
}

TEST_F(EngineAudioTest, DisablingASourceStopsItAndPlayOnEnableStartsIt)
{
    AudioSource& source = MakeSource("S", ConstantClip(0.5f, 1.0));
    source.SetPlayOnEnable(true);
    // Play-on-enable acts on the change to enabled, so the source is switched off first to produce
    // that change.
    source.SetEnabled(false);
    source.SetEnabled(true);
    EXPECT_TRUE(source.IsPlaying());
    source.SetEnabled(false);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(EngineAudioTest, ThreeDSourcesRollOffWithDistanceAndPanToTheirSide)
{
    AudioSystem::Install(AudioOutputKind::Null);
    SceneObject::Create("Camera").AddComponent<AudioListener>();
    AudioSource& source = MakeSource("Emitter", ConstantClip(1.0f, 5.0));
    source.SetSpatialBlend(1.0f);
    source.SetMinDistance(1.0f);
    source.Transform().SetPosition(Vector3(0.0f, 0.0f, 4.0f));
    source.Play();
    // Gain falls as minimum distance over distance: 1 / 4 = 0.25 straight ahead, with the full
    // amount in both channels, and 1 / 2 = 0.5 at the side, all of it in the right channel.
    Step();
    auto [l, r] = RenderLast();
    EXPECT_FLOAT_EQ(l, 0.25f);
    EXPECT_FLOAT_EQ(r, 0.25f);
    source.Transform().SetPosition(Vector3(2.0f, 0.0f, 0.0f));
    Step();
    std::tie(l, r) = RenderLast();
    EXPECT_FLOAT_EQ(l, 0.0f) << "fully to the right";
    EXPECT_FLOAT_EQ(r, 0.5f);
}

TEST_F(EngineAudioTest, ClipsAreMadeFromFloatSamples)
{
    auto clip = AudioClip::Create("tone", 4, 2, 44100);
    EXPECT_EQ(clip->Samples(), 4);
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_FLOAT_EQ(clip->Length(), 4.0f / 44100.0f);
    const std::vector<float> data = {0.1f, 0.2f, 0.3f, 0.4f};
    // The offset counts frames, not floats. Four floats are two stereo frames, which fill frames 2
    // and 3 of the 4; from offset 3 the second would fall outside, so the call answers false.
    EXPECT_TRUE(clip->SetData(data, 2));
    EXPECT_FALSE(clip->SetData(data, 3)) << "does not fit";
    std::vector<float> back(4);
    EXPECT_TRUE(clip->GetData(back, 2));
    EXPECT_EQ(back, data);
    EXPECT_THROW(AudioClip::Create("bad", 0, 1, 44100), Engine::Core::ArgumentOutOfRangeError);
    EXPECT_THROW(AudioClip::Create("bad", 1, 9, 44100), Engine::Core::ArgumentOutOfRangeError);
}

TEST_F(EngineAudioTest, ADestroyedClipFallsSilent)
{
    auto clip = ConstantClip(0.5f, 1.0);
    AudioSource& source = MakeSource("S", clip);
    source.Play();
    EXPECT_FLOAT_EQ(RenderLast().first, 0.5f);
    // The test still holds its shared pointer, so the silence comes from Destroy itself and not
    // from the last reference going away.
    clip->Destroy();
    EXPECT_FLOAT_EQ(RenderLast().first, 0.0f);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(EngineAudioTest, ResampledClipsPlayForTheirOwnLength)
{
    AudioSystem::Install(AudioOutputKind::Null);
    // 2205 samples at 22050 Hz last 0.1 s. Counted at a 48 kHz mixer rate they would last only
    // 0.046 s and the source would already have ended at the five-frame check.
    auto clip = AudioClip::Create("slow", 2205, 1, 22050);
    AudioSource& source = MakeSource("S", clip);
    source.Play();
    Step(5);
    EXPECT_TRUE(source.IsPlaying());
    Step(2);
    EXPECT_FALSE(source.IsPlaying()) << "0.1 s at 22.05 kHz";
}

TEST_F(EngineAudioTest, AttachedEventInstancesFollowTheirTransform)
{
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/qlx_audio3d_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    std::ofstream(folder + "/World.json") << R"({"events": [{"path": "event:/World/Hum", "loop": true,
        "minDistance": 1, "maxDistance": 11, "clips": [{"synth": "constant", "value": 1.0, "seconds": 1}]}]})";
    Middleware::SetBankFolder(folder);
    Middleware::LoadBank("World", true);
    // The hum has to be rendered before its level is read, since loading alone does not wait for
    // it.
    Middleware::FlushSampleLoading();
    AudioSystem::Install(AudioOutputKind::Null);
    SceneObject::Create("Camera").AddComponent<AudioListener>();
    auto& emitter = SceneObject::Create("Emitter");
    emitter.Transform().SetPosition(Vector3(0.0f, 0.0f, 6.0f));
    EventInstance hum = Middleware::CreateInstance("event:/World/Hum");
    Middleware::AttachInstance(hum, emitter.Transform());
    hum.start();
    Step();
    // Events with a maximum distance fade linearly, unlike the sources above: (11 - 6) / (11 - 1)
    // = 0.5, and zero from 11 onwards.
    EXPECT_FLOAT_EQ(RenderLast().first, 0.5f) << "halfway between the minimum and maximum distance";
    emitter.Transform().SetPosition(Vector3(0.0f, 0.0f, 20.0f));
    Step();
    EXPECT_FLOAT_EQ(RenderLast().first, 0.0f) << "beyond the maximum distance";
    // Once detached, the instance keeps the position set by hand: at distance 1 it has full level,
    // although the old transform moves away to 30.
    Middleware::DetachInstance(hum);
    hum.set3DAttributes(Vector3(0.0f, 0.0f, 1.0f));
    emitter.Transform().SetPosition(Vector3(0.0f, 0.0f, 30.0f));
    Step();
    EXPECT_FLOAT_EQ(RenderLast().first, 1.0f);
    std::filesystem::remove_all(folder);
}

} // namespace
