/*
 * Checks the middleware and the engine backend by measuring rendered loudness, along with the
 * registry that creates backends. Sounds are held at a constant level, mostly 0.5, so an expected
 * loudness is that level times the product of the gains, and sounds playing together simply add
 * up. Rendering moves the mixer on, while stepping or advancing the host runs fades and the
 * clean-up of ended sounds, so the order of these calls is part of each test. The engine half uses
 * clips made in code and also reads the hub's music source and effect counts.
 */
#include "AudioTestSupport.h"

#include "framework/audio/AudioBackendRegistry.h"
#include "framework/audio/AudioCatalog.h"
#include "framework/audio/FmodAudioBackend.h"
#include "framework/audio/VantorAudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioErrors.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Bus.h"
#include "platform/engine/Time.h"

namespace DIVovoziDozo::Audio
{
namespace
{

using Engine::Audio::Middleware;
using Testing::AudioWorld;
using Testing::RenderRms;

// Uses the path as the key too, since these tests hand entries straight to the backend without a
// catalog lookup.
AudioEntry EventEntry(const std::string& path)
{
    AudioEntry e;
    e.Key = path;
    e.FmodEventPath = path;
    return e;
}

// Starts from the defaults, so pitch is already 1 and a call names only what it tests. Note the
// order: fade-out comes before fade-in.
AudioPlaybackOptions Volume(float v, float fadeOut = 0.1f, float fadeIn = 0.0f, bool loop = false)
{
    AudioPlaybackOptions o = AudioPlaybackOptions::Default();
    o.volume = v;
    o.fadeOutSeconds = fadeOut;
    o.fadeInSeconds = fadeIn;
    o.loop = loop;
    return o;
}

class FmodBackendTest : public AudioWorld
{
  protected:
    void SetUp() override
    {
        AudioWorld::SetUp();
        StartWithLevelBank();
    }
    FmodAudioBackend backend;
};

TEST_F(FmodBackendTest, AnEffectPlaysAtChannelTimesBaseVolumeAndMuteSilencesIt)
{
    // Set before the effect starts. PlayEffect is then given a volume of 1, yet the result is 0.2
    // and not 0.4, so this stored channel volume decides.
    backend.SetChannelVolume(AudioChannel::Sfx, 0.5f);
    ASSERT_TRUE(
        backend.PlayEffect(EventEntry("event:/Level/Hum"), AudioChannel::Sfx, Volume(0.8f), 1, false, {}).IsValid());
    EXPECT_NEAR(RenderRms(), 0.5f * 0.4f, 1e-3) << "0.5 x 0.8 = 0.4 of the 0.5 level";
    backend.SetChannelMute(AudioChannel::Sfx, true);
    EXPECT_FLOAT_EQ(RenderRms(), 0.0f);
    backend.SetChannelMute(AudioChannel::Sfx, false);
    EXPECT_NEAR(RenderRms(), 0.2f, 1e-3);
    // The last argument is the mute flag, which gives 0 whatever the two volumes are.
    EXPECT_FLOAT_EQ(backend.ComputeVolume(AudioChannel::Sfx, 0.8f, true), 0.0f);
}

// The levels are constant and of one sign, so loudness adds up: 0.5 x (0.6 + 0.4) = 0.5 at first,
// 0.5 x (0.3 + 0.4) = 0.35 after the Sfx change, and 0.6 with the music at half volume.
TEST_F(FmodBackendTest, AChannelVolumeScalesOnlyTheEffectsOnThatChannel)
{
    for (int i = 0; i < 3; ++i)
        backend.PlayEffect(EventEntry("event:/Level/Hum"), AudioChannel::Sfx, Volume(0.2f), 1, false, {});
    backend.PlayEffect(EventEntry("event:/Level/UiHum"), AudioChannel::Ui, Volume(0.4f), 1, false, {});
    EXPECT_NEAR(RenderRms(), 0.5f * (3 * 0.2f + 0.4f), 1e-3);
    backend.SetChannelVolume(AudioChannel::Sfx, 0.5f);
    EXPECT_NEAR(RenderRms(), 0.5f * (3 * 0.1f + 0.4f), 1e-3) << "the three Sfx effects halve, the Ui one stays";
    backend.PlayMusic(EventEntry("event:/Level/MusicA"), Volume(1.0f), 1, false, {});
    backend.SetChannelVolume(AudioChannel::Music, 0.5f);
    EXPECT_NEAR(RenderRms(), 0.5f * (0.3f + 0.4f + 0.5f), 1e-3) << "the Music volume reaches only the music";
}

TEST_F(FmodBackendTest, ANewTrackStopsThePreviousAtOnceOrLetsItPlayItsAuthoredFadeOut)
{
    backend.PlayMusic(EventEntry("event:/Level/MusicA"), Volume(1.0f), 1, false, {});
    // Keeps its own copy of the instance handle, because the backend's music instance belongs to
    // the next track after the following call.
    Engine::Audio::EventInstance first = backend.MusicInstance().Instance;
    backend.PlayMusic(EventEntry("event:/Level/MusicB"), Volume(1.0f, 0.0f), 1, false, {});
    EXPECT_FALSE(first.isValid()) << "fade-out 0: stopped and freed at once";
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3);
    Engine::Audio::EventInstance second = backend.MusicInstance().Instance;
    // A fade-out above 0 only chooses the soft stop; its 0.1 is not the length. The event's own
    // 0.5 s applies, so the old track is still stopping when the state is read.
    backend.PlayMusic(EventEntry("event:/Level/MusicA"), Volume(1.0f, 0.1f), 1, false, {});
    Engine::Audio::PlaybackState state;
    ASSERT_EQ(second.getPlaybackState(state), Engine::Audio::Result::Ok);
    EXPECT_EQ(state, Engine::Audio::PlaybackState::Stopping) << "the authored 0.5 s fade-out runs";
    EXPECT_GT(RenderRms(), 0.5f) << "both tracks sound during the fade";
    // 48000 frames are one second at 48 kHz, longer than the 0.5 s fade, so only the new track is
    // left.
    Engine::Audio::AudioMixer::Render(48000);
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3);
    EXPECT_FALSE(backend.PlayMusic(EventEntry("event:/Level/Unknown"), Volume(1), 1, false, {}).IsValid());
    EXPECT_FALSE(backend.PlayMusic(EventEntry(""), Volume(1), 1, false, {}).IsValid());
}

// The gain is 10^(dB/20): -6 dB gives 0.501, and +6 dB would give about 1.995 but is held at 1.
TEST_F(FmodBackendTest, BusDecibelsConvertAndClamp)
{
    struct Case
    {
        float db;
        float linear;
    };
    for (const Case c : {Case{-6.0f, 0.501f}, Case{0.0f, 1.0f}, Case{6.0f, 1.0f}})
    {
        backend.SetBusVolumeDb("bus:/Music", c.db);
        float v = 0;
        Middleware::GetBus("bus:/Music").getVolume(v);
        EXPECT_NEAR(v, c.linear, 1e-3) << c.db << " dB";
    }
    // An unknown bus throws, whereas an unknown event path only gives an invalid handle.
    EXPECT_THROW(backend.SetBusVolume("bus:/Nowhere", 1.0f), Engine::Audio::BusNotFoundError);
    // The hum's event lists this VCA, so its level becomes 0.5 x 0.501, about 0.25, with the bus
    // itself left alone.
    backend.SetVcaVolumeDb("vca:/Sfx", -6.0f);
    backend.PlayEffect(EventEntry("event:/Level/Hum"), AudioChannel::Sfx, Volume(1.0f), 1, false, {});
    EXPECT_NEAR(RenderRms(), 0.5f * 0.501f, 2e-3);
    backend.SetBusPaused("bus:/Sfx", true);
    EXPECT_FLOAT_EQ(RenderRms(), 0.0f);
}

TEST_F(FmodBackendTest, OneShotsReturnZeroWhilePlayingAndInstancesRestartUntilReleased)
{
    EXPECT_FALSE(backend.PlayOneShot("event:/Level/Hum", Volume(1.0f), std::nullopt, nullptr).IsValid());
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3) << "the one-shot plays although its handle is 0";
    // The hum loops and its handle is invalid, so it is stopped through its bus. Left running, it
    // would add 0.5 to the readings below.
    Middleware::GetBus("bus:/Sfx").stopAllEvents(Engine::Audio::StopMode::Immediate);
    AudioInstanceHandle loop = backend.CreateInstance("event:/Level/UiHum", Volume(1.0f), std::nullopt, nullptr);
    ASSERT_TRUE(loop.IsValid());
    EXPECT_FLOAT_EQ(RenderRms(), 0.0f) << "created, not started";
    backend.StartInstance(loop);
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3);
    backend.StopInstance(loop, 0.5f, false);
    // The result is dropped on purpose: the call only moves the mixer on between the stop and the
    // restart.
    RenderRms();
    backend.StartInstance(loop);
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3) << "stopped without release: the same instance plays again";
    // The last argument releases the instance. The handle is then unknown to the backend, so the
    // next start is ignored and no runtime instance remains.
    backend.StopInstance(loop, 0.0f, true);
    backend.StartInstance(loop);
    EXPECT_FLOAT_EQ(RenderRms(), 0.0f) << "released: the handle does nothing";
    EXPECT_TRUE(backend.RuntimeInstances().empty());
}

// Ducks multiply: two of 0.5 leave 0.25 of the music, 0.125 in loudness. The first one pushed is
// stopped first and the other keeps working, so each handle ends its own snapshot.
TEST_F(FmodBackendTest, SnapshotsStopIndependentlyOfPushOrder)
{
    backend.PlayMusic(EventEntry("event:/Level/MusicA"), Volume(1.0f), 1, false, {});
    const AudioSnapshotHandle a = backend.PushSnapshot("snapshot:/Level/Duck", 0);
    const AudioSnapshotHandle b = backend.PushSnapshot("snapshot:/Level/Duck", 0);
    EXPECT_NEAR(RenderRms(), 0.5f * 0.25f, 1e-3) << "two ducks of 0.5";
    backend.StopSnapshot(a, 0);
    EXPECT_NEAR(RenderRms(), 0.25f, 1e-3);
    backend.StopSnapshot(b, 0);
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3);
    EXPECT_FALSE(backend.PushSnapshot("", 0).IsValid());
}

// Each blip lasts 0.05 s and ten start per step, so ended instances must be freed along the way
// and not only at the end.
TEST_F(FmodBackendTest, InstancesStayBoundedAfterAThousandEffects)
{
    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_TRUE(backend.PlayEffect(EventEntry("event:/Level/Blip"), AudioChannel::Sfx, Volume(1.0f), 1, false, {})
                        .IsValid());
        if (i % 10 == 9)
            host.Step();
    }
    host.Advance(0.2);
    EXPECT_EQ(Middleware::InstanceCount(), 0) << "every ended effect instance is freed";
    // The tracked count is read after this call, so the check covers the list as a channel change
    // leaves it.
    backend.SetChannelVolume(AudioChannel::Sfx, 0.5f);
    EXPECT_EQ(backend.TrackedEffectCount(), 0u) << "and forgotten by the backend";
    backend.PlayEffect(EventEntry("event:/Level/Hum"), AudioChannel::Sfx, Volume(1.0f), 1, false, {});
    // The new 0.2 replaces the earlier 0.5 and is not multiplied with it: 0.5 x 0.2 = 0.1, not
    // 0.05.
    backend.SetChannelVolume(AudioChannel::Sfx, 0.2f);
    EXPECT_NEAR(RenderRms(), 0.1f, 1e-3) << "a playing effect still follows its channel";
}

TEST_F(FmodBackendTest, TheRegistrarRegistersOneFactoryThatMakesANewBackendEachTime)
{
    // Clears what the fixture's module registration set up, so the factory count below comes from
    // the two Register calls alone.
    AudioModule::ResetStatics();
    FmodAudioBackendRegistrar::Register();
    FmodAudioBackendRegistrar::Register();
    EXPECT_EQ(AudioBackendRegistry::FactoryCount(), 1u);
    std::shared_ptr<IAudioBackend> one, two;
    ASSERT_TRUE(AudioBackendRegistry::TryCreate(AudioBackendType::Fmod, one));
    ASSERT_TRUE(AudioBackendRegistry::TryCreate(AudioBackendType::Fmod, two));
    EXPECT_NE(one, two);
    EXPECT_NE(dynamic_cast<FmodAudioBackend*>(one.get()), nullptr);
    std::shared_ptr<IAudioBackend> none;
    EXPECT_FALSE(AudioBackendRegistry::TryCreate(AudioBackendType::Vantor, none));
    EXPECT_THROW(AudioBackendRegistry::Register(AudioBackendType::Fmod, nullptr), Engine::Core::ArgumentNullError);
    // A registered factory may return null. TryCreate then reports failure, the same answer as for
    // a type without a factory.
    AudioBackendRegistry::Register(AudioBackendType::Vantor, [] { return std::shared_ptr<IAudioBackend>(); });
    EXPECT_FALSE(AudioBackendRegistry::TryCreate(AudioBackendType::Vantor, none)) << "a factory that gives none";
}

// ---- engine backend ----

class VantorBackendTest : public AudioWorld
{
  protected:
    // Builds two mono clips at 48 kHz with each sample at 0.5: "tone" lasts one second and is
    // mostly looped, while "blip" has 2400 frames, or 0.05 s, and ends by itself.
    void SetUp() override
    {
        AudioWorld::SetUp();
        StartWithLevelBank();
        backend = std::make_shared<VantorAudioBackend>();
        entry.Key = "tone";
        entry.VantorClip = Engine::Audio::AudioClip::Create("tone", 48000, 1, 48000);
        std::vector<float> samples(48000, 0.5f);
        entry.VantorClip->SetData(samples, 0);
        shortEntry.Key = "blip";
        shortEntry.VantorClip = Engine::Audio::AudioClip::Create("blip", 2400, 1, 48000);
        std::vector<float> blip(2400, 0.5f);
        shortEntry.VantorClip->SetData(blip, 0);
    }

    // Asks the hub each time, because a new track can play on another source. Keep the pointer to
    // go on watching one particular track.
    Engine::Audio::AudioSource* Music() const { return backend->Hub()->MusicSource(); }

    std::shared_ptr<VantorAudioBackend> backend;
    AudioEntry entry;
    AudioEntry shortEntry;
};

// The target is 0.5 x 0.8 = 0.4 over 2 s, so one second in the source stands at 0.2. Time scale 0
// would hold a fade that ran on game time.
TEST_F(VantorBackendTest, MusicFadesInOnUnscaledTimeToChannelTimesOptionsVolume)
{
    Engine::World::Time::SetTimeScale(0.0f);
    backend->PlayMusic(entry, Volume(0.8f, 0.1f, 2.0f, true), 0.5f, false, {});
    EXPECT_NEAR(Music()->Volume(), 0.0f, 0.005f) << "starts from silence (the first step runs at once)";
    host.Advance(1.0);
    EXPECT_NEAR(Music()->Volume(), 0.2f, 0.02f);
    EXPECT_NEAR(RenderRms(), 0.5f * Music()->Volume(), 0.01f);
    host.Advance(1.1);
    EXPECT_FLOAT_EQ(Music()->Volume(), 0.4f) << "0.5 x 0.8 after 2 s, with the game's time frozen";
    // The time scale is global, so it is put back before the test ends.
    Engine::World::Time::SetTimeScale(1.0f);
}

// The mute comes halfway through a 1 s fade, and the check comes 0.5 s after the fade's end, when
// a final write of the target volume would already show. Unmuting brings back the full level.
TEST_F(VantorBackendTest, AMuteDuringAFadeInStaysSilent)
{
    backend->PlayMusic(entry, Volume(1.0f, 0.1f, 1.0f, true), 1.0f, false, {});
    host.Advance(0.5);
    EXPECT_GT(RenderRms(), 0.1f);
    backend->SetChannelMute(AudioChannel::Music, true);
    host.Advance(1.0);
    EXPECT_FLOAT_EQ(Music()->Volume(), 0.0f) << "the fade's completion keeps the mute";
    EXPECT_FLOAT_EQ(RenderRms(), 0.0f);
    backend->SetChannelMute(AudioChannel::Music, false);
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3);
}

TEST_F(VantorBackendTest, AMutedChannelsEffectStartsAndStaysSilent)
{
    backend->SetChannelMute(AudioChannel::Sfx, true);
    backend->PlayEffect(entry, AudioChannel::Sfx, Volume(1.0f, 0.1f, 0.5f, true), 1.0f, true, {});
    // Runs past the 0.5 s fade-in, so neither the fade nor its end may lift the muted effect.
    host.Advance(1.0);
    EXPECT_FLOAT_EQ(RenderRms(), 0.0f);
}

TEST_F(VantorBackendTest, ANewTrackPlaysAtItsVolumeWhileTheOldOneFadesOut)
{
    backend->PlayMusic(entry, Volume(1.0f, 0.1f, 0.0f, true), 1.0f, false, {});
    host.Step();
    backend->PlayMusic(entry, Volume(0.6f, 0.1f, 0.0f, true), 1.0f, false, {});
    // Holds the new track's source, so the later checks see whether the old track's fade writes to
    // it.
    Engine::Audio::AudioSource* incoming = Music();
    EXPECT_FLOAT_EQ(incoming->Volume(), 0.6f);
    host.Advance(0.05);
    EXPECT_FLOAT_EQ(incoming->Volume(), 0.6f) << "the release of the old track never touches the new one";
    // The new track alone gives 0.5 x 0.6 = 0.3. After 0.05 s the old one is about halfway through
    // its 0.1 s fade and adds to that.
    EXPECT_GT(RenderRms(), 0.3f + 0.01f) << "the old track is still fading";
    host.Advance(0.2);
    EXPECT_FLOAT_EQ(incoming->Volume(), 0.6f);
    EXPECT_NEAR(RenderRms(), 0.3f, 1e-3);
}

TEST_F(VantorBackendTest, StopMusicTakesTheLongerOfItsFadeAndTheTracksOwn)
{
    backend->PlayMusic(entry, Volume(1.0f, 0.5f, 0.0f, true), 1.0f, false, {});
    host.Step();
    // A fade of 0 does not cut the track off, as its own 0.5 s is longer. After 0.25 s half the
    // gain is left: 0.5 x 0.5 = 0.25.
    backend->StopMusic(0.0f);
    host.Advance(0.25);
    EXPECT_NEAR(RenderRms(), 0.25f, 0.03f) << "halfway through the track's own 0.5 s";
    host.Advance(0.3);
    EXPECT_FLOAT_EQ(RenderRms(), 0.0f);
}

TEST_F(VantorBackendTest, ChannelVolumeScalesThePlayingMusic)
{
    backend->PlayMusic(entry, Volume(0.8f, 0.1f, 0.0f, true), 1.0f, false, {});
    // Replaces the 1.0 given when the track started and keeps the track's own 0.8: 0.8 x 0.3 =
    // 0.24.
    backend->SetChannelVolume(AudioChannel::Music, 0.3f);
    EXPECT_FLOAT_EQ(Music()->Volume(), 0.24f);
    EXPECT_NEAR(RenderRms(), 0.5f * 0.24f, 1e-3);
}

TEST_F(VantorBackendTest, EndedEffectsArePooledAndTheirSourceReused)
{
    backend->PlayEffect(shortEntry, AudioChannel::Sfx, Volume(1.0f), 1.0f, false, {});
    EXPECT_EQ(backend->Hub()->ActiveEffectCount(), 1);
    host.Advance(0.1);
    EXPECT_EQ(backend->Hub()->ActiveEffectCount(), 0);
    EXPECT_EQ(backend->Hub()->PooledSourceCount(), 1);
    backend->PlayEffect(shortEntry, AudioChannel::Sfx, Volume(1.0f), 1.0f, false, {});
    EXPECT_EQ(backend->Hub()->PooledSourceCount(), 0) << "the pooled source plays the next effect";
    // Still one child after two effects, so the second reused the first one's object.
    EXPECT_EQ(backend->Hub()->Object().Transform().ChildCount(), 1);
    AudioEntry noClip;
    EXPECT_FALSE(backend->PlayEffect(noClip, AudioChannel::Sfx, Volume(1.0f), 1.0f, false, {}).IsValid());
}

TEST_F(VantorBackendTest, PausingHoldsEffectsInsteadOfEndingThem)
{
    backend->PlayEffect(shortEntry, AudioChannel::Sfx, Volume(1.0f), 1.0f, false, {});
    backend->Hub()->PauseAll(true);
    // 0.2 s is four times the clip's length, so an effect whose end was judged by elapsed time
    // would be gone by now.
    host.Advance(0.2);
    EXPECT_EQ(backend->Hub()->ActiveEffectCount(), 1) << "a paused sound is not a finished one";
    // The render is kept to 5 ms because the clip is only 0.05 s long. With its 128 lead-in
    // frames, the reading after the pause has to fit into what is left of the clip.
    EXPECT_FLOAT_EQ(RenderRms(0.005), 0.0f);
    backend->Hub()->PauseAll(false);
    EXPECT_NEAR(RenderRms(0.005), 0.5f, 1e-3) << "it goes on where it was held";
    host.Advance(0.1);
    EXPECT_EQ(backend->Hub()->ActiveEffectCount(), 0);
}

// The hub hands out the ids, so effects started through two backends get consecutive numbers and
// their handles cannot clash.
TEST_F(VantorBackendTest, TwoBackendsShareOneHubAndOneHandleSequence)
{
    VantorAudioBackend other;
    EXPECT_EQ(other.Hub(), backend->Hub());
    const AudioHandle a = backend->PlayEffect(shortEntry, AudioChannel::Sfx, Volume(1.0f), 1.0f, false, {});
    const AudioHandle b = other.PlayEffect(shortEntry, AudioChannel::Ui, Volume(1.0f), 1.0f, false, {});
    EXPECT_EQ(b.id, a.id + 1);
    EXPECT_TRUE(backend->Hub()->Object().Hidden());
}

} // namespace
} // namespace DIVovoziDozo::Audio
