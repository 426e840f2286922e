/*
 * Plays events from small JSON banks through the middleware interface and checks levels, states,
 * errors and instance lifetimes. The fixture writes a bank to a temporary folder, loads it and
 * waits for its sounds; each test then creates instances by path and lets AudioMixer::Render both
 * advance time and deliver the samples to compare. Buses, banks and instances are shared global
 * state, so every test starts and ends with a mixer reset. The AudioOutput tests stand outside the
 * fixture and open a real output instead, steering SDL through environment variables.
 */
#include "platform/audio/Middleware.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioErrors.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/detail/SampleLoader.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

using namespace Engine::Audio;

namespace
{

constexpr int kRate = AudioMixer::DefaultSampleRate;

// Buses Music > Music/Ambient and Sfx, a VCA, events of constant level so the output shows the gain exactly.
const char* kTestBank = R"({
  "buses": ["bus:/Music", "bus:/Music/Ambient", {"path": "bus:/Sfx"}],
  "vcas": ["vca:/MusicVca"],
  "events": [
    {"path": "event:/Test/Ambient", "bus": "bus:/Music/Ambient", "vcas": ["vca:/MusicVca"], "loop": true,
     "clips": [{"synth": "constant", "value": 1.0, "seconds": 0.5}]},
    {"path": "event:/Test/Short", "bus": "bus:/Sfx", "clips": [{"synth": "constant", "value": 0.5, "seconds": 0.1}]},
    {"path": "event:/Test/Fading", "bus": "bus:/Sfx", "loop": true, "fadeOut": 0.5,
     "clips": [{"synth": "constant", "value": 1.0, "seconds": 1.0}]},
    {"path": "event:/Test/Half", "volume": 0.5, "clips": [{"synth": "constant", "value": 1.0, "seconds": 2.0}]}
  ],
  "snapshots": [
    {"path": "snapshot:/Duck", "fadeIn": 0.0, "fadeOut": 0.0, "buses": {"bus:/Music": 0.25}},
    {"path": "snapshot:/SlowDuck", "fadeIn": 1.0, "fadeOut": 1.0, "buses": {"bus:/Music": 0.0}}
  ]
})";

class MiddlewareTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Clears whatever an earlier test left in the mixer, so that instance counts and bus
        // volumes start from a known state.
        AudioMixer::ResetForTests();
        char pattern[] = "/tmp/qlx_audio_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _folder = pattern;
        WriteBank("Test", kTestBank);
        Middleware::SetBankFolder(_folder);
        Middleware::LoadBank("Test", true);
        // Sounds render on the loader's threads; these tests read exact levels from the first frame.
        Middleware::FlushSampleLoading();
    }

    void TearDown() override
    {
        AudioMixer::ResetForTests();
        std::filesystem::remove_all(_folder);
    }

    void WriteBank(const std::string& name, const std::string& text)
    {
        // The temporary stream closes at the end of this statement, so the bank is complete on
        // disk before a following LoadBank opens it.
        std::ofstream(_folder + "/" + name + ".json") << text;
    }

    // Renders the given time and answers the left sample of the last frame.
    static float RenderAndSample(double seconds)
    {
        // No clock runs here: playback moves only by the frames rendered, so every call advances
        // the instances as well as reading a level. At 48 kHz, 0.05 s is 2400 frames.
        const auto buffer = AudioMixer::Render(static_cast<int>(seconds * kRate));
        return buffer.empty() ? 0.0f : buffer[buffer.size() - 2];
    }

    // Also checks that the handle is still known, so it is not for instances expected to be gone.
    static PlaybackState StateOf(const EventInstance& instance)
    {
        PlaybackState state = PlaybackState::Stopped;
        EXPECT_EQ(instance.getPlaybackState(state), Result::Ok);
        return state;
    }

    std::string _folder;
};

TEST_F(MiddlewareTest, EffectiveGainIsTheProductOfBusPathVcaEventAndInstanceVolumes)
{
    struct Case
    {
        float master, music, ambient, vca, instance;
        bool muteMusic;
        float expected;
    };
    const Case kCases[] = {
        {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, false, 1.0f},
        {0.5f, 1.0f, 1.0f, 1.0f, 1.0f, false, 0.5f},
        {0.5f, 0.5f, 0.8f, 0.5f, 0.5f, false, 0.5f * 0.5f * 0.8f * 0.5f * 0.5f},
        {1.0f, 0.25f, 1.0f, 1.0f, 1.0f, false, 0.25f},
        {1.0f, 1.0f, 1.0f, 0.0f, 1.0f, false, 0.0f},
        {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, true, 0.0f},
    };
    for (const Case& c : kCases)
    {
        EventInstance instance = Middleware::CreateInstance("event:/Test/Ambient");
        ASSERT_EQ(instance.start(), Result::Ok);
        // Bus and VCA volumes outlast the instance, so each case sets all of them; otherwise
        // values from the previous row would leak into this one.
        Middleware::GetBus("bus:/").setVolume(c.master);
        Middleware::GetBus("bus:/Music").setVolume(c.music);
        Middleware::GetBus("bus:/Music").setMute(c.muteMusic);
        Middleware::GetBus("bus:/Music/Ambient").setVolume(c.ambient);
        Middleware::GetVca("vca:/MusicVca").setVolume(c.vca);
        instance.setVolume(c.instance);
        EXPECT_FLOAT_EQ(RenderAndSample(0.05), c.expected) << "master " << c.master << " music " << c.music;
        // The event loops and would never end by itself. Without this stop it would still be
        // sounding in the next case and add to its level.
        instance.stop(StopMode::Immediate);
        instance.release();
    }
}

TEST_F(MiddlewareTest, EventVolumeAndUnmuteRestoreTheLevel)
{
    EventInstance instance = Middleware::CreateInstance("event:/Test/Half");
    instance.start();
    EXPECT_FLOAT_EQ(RenderAndSample(0.01), 0.5f);
    // The event names no bus in the bank, yet muting the root bus silences it, as everything runs
    // through the root.
    Bus master = Middleware::GetBus("bus:/");
    master.setMute(true);
    EXPECT_FLOAT_EQ(RenderAndSample(0.01), 0.0f);
    master.setMute(false);
    EXPECT_FLOAT_EQ(RenderAndSample(0.01), 0.5f);
    // Starts as true so that the check below proves getMute wrote the value.
    bool muted = true;
    EXPECT_EQ(master.getMute(muted), Result::Ok);
    EXPECT_FALSE(muted);
}

TEST_F(MiddlewareTest, PausedBusHoldsItsEventsWhereTheyAre)
{
    EventInstance instance = Middleware::CreateInstance("event:/Test/Short");
    instance.start();
    // Half of the 0.1 s clip plays before the pause. The paused second does not count, so 0.02 s
    // more reaches 0.07 s, still audible, and another 0.05 s passes the end.
    RenderAndSample(0.05);
    Bus sfx = Middleware::GetBus("bus:/Sfx");
    sfx.setPaused(true);
    EXPECT_FLOAT_EQ(RenderAndSample(1.0), 0.0f);
    // A paused bus does not change the state of its instances; they report Playing while silent.
    EXPECT_EQ(StateOf(instance), PlaybackState::Playing);
    sfx.setPaused(false);
    EXPECT_FLOAT_EQ(RenderAndSample(0.02), 0.5f);
    RenderAndSample(0.05);
    EXPECT_EQ(StateOf(instance), PlaybackState::Stopped);
}

TEST_F(MiddlewareTest, StopWithFadeOutFadesOverTheAuthoredTimeThenStops)
{
    EventInstance instance = Middleware::CreateInstance("event:/Test/Fading");
    instance.start();
    // start() only arms the instance. It stays Starting until a render begins to play it.
    EXPECT_EQ(StateOf(instance), PlaybackState::Starting);
    EXPECT_FLOAT_EQ(RenderAndSample(0.1), 1.0f);
    EXPECT_EQ(StateOf(instance), PlaybackState::Playing);

    instance.stop(StopMode::AllowFadeOut);
    EXPECT_EQ(StateOf(instance), PlaybackState::Stopping);
    // The bank gives this event a 0.5 s fade, so 0.25 s in the gain is about one half. The 0.26 s
    // below brings the total to 0.51 s, just past the end of the fade.
    const float halfway = RenderAndSample(0.25);
    EXPECT_NEAR(halfway, 0.5f, 0.01f);
    EXPECT_EQ(StateOf(instance), PlaybackState::Stopping);
    RenderAndSample(0.26);
    EXPECT_EQ(StateOf(instance), PlaybackState::Stopped);
    EXPECT_FLOAT_EQ(RenderAndSample(0.01), 0.0f);
}

TEST_F(MiddlewareTest, StopImmediateIgnoresTheFadeAndRestartPlaysAgain)
{
    EventInstance instance = Middleware::CreateInstance("event:/Test/Fading");
    instance.start();
    RenderAndSample(0.1);
    instance.stop(StopMode::Immediate);
    EXPECT_EQ(StateOf(instance), PlaybackState::Stopped);
    EXPECT_FLOAT_EQ(RenderAndSample(0.01), 0.0f);
    // A stopped instance that was not released keeps its handle and can be started again, at full
    // level with no trace of the stop.
    instance.start();
    EXPECT_FLOAT_EQ(RenderAndSample(0.01), 1.0f);
}

TEST_F(MiddlewareTest, ReleasedInstancesAreFreedOnceTheyStop)
{
    // These instances hand no handle back, so the middleware has to free them itself. They count
    // towards InstanceCount until they end.
    for (int i = 0; i < 5; ++i)
        Middleware::PlayOneShot("event:/Test/Short");
    EventInstance kept = Middleware::CreateInstance("event:/Test/Short");
    kept.start();
    EXPECT_EQ(Middleware::InstanceCount(), 6);

    // Twice the length of the 0.1 s clip, so all six instances have ended by now.
    RenderAndSample(0.2);
    // The one-shots ended and went; the kept instance stopped but stays until released.
    EXPECT_EQ(Middleware::InstanceCount(), 1);
    EXPECT_TRUE(kept.isValid());
    EXPECT_EQ(StateOf(kept), PlaybackState::Stopped);

    // The instance has already stopped, so release frees it at once. Calls on the old handle then
    // report ErrInvalidHandle and do not throw.
    EXPECT_EQ(kept.release(), Result::Ok);
    EXPECT_EQ(Middleware::InstanceCount(), 0);
    EXPECT_FALSE(kept.isValid());
    PlaybackState state;
    EXPECT_EQ(kept.getPlaybackState(state), Result::ErrInvalidHandle);
    EXPECT_EQ(kept.start(), Result::ErrInvalidHandle);
}

TEST_F(MiddlewareTest, ReleasedLoopingInstanceGoesWhenStopped)
{
    EventInstance loop = Middleware::CreateInstance("event:/Test/Ambient");
    loop.start();
    // Releasing a playing instance only marks it to be freed when it stops. A loop goes on after
    // that: 2 s is four passes of its 0.5 s clip.
    loop.release();
    RenderAndSample(2.0);
    EXPECT_TRUE(loop.isValid());
    // An immediate stop frees the released instance within the call itself; no render is needed in
    // between.
    loop.stop(StopMode::Immediate);
    EXPECT_FALSE(loop.isValid());
    EXPECT_EQ(Middleware::InstanceCount(), 0);
}

TEST_F(MiddlewareTest, UnknownPathsRaiseTheMiddlewareErrors)
{
    EXPECT_THROW(Middleware::CreateInstance("event:/Test/Missing"), EventNotFoundError);
    EXPECT_THROW(Middleware::PlayOneShot("event:/Test/Missing"), EventNotFoundError);
    // An empty reference is treated like an unknown path and raises the same error.
    EXPECT_THROW(Middleware::CreateInstance(EventReference{}), EventNotFoundError);
    EXPECT_THROW(Middleware::GetBus("bus:/Nope"), BusNotFoundError);
    EXPECT_THROW(Middleware::GetVca("vca:/Nope"), VcaNotFoundError);
    // The root bus is found although the bank does not list it.
    EXPECT_NO_THROW(Middleware::GetBus("bus:/"));
    try
    {
        // The throw itself is checked above; this second call is there to look at what the error
        // carries.
        Middleware::CreateInstance("event:/Test/Missing");
    }
    catch (const EventNotFoundError& e)
    {
        EXPECT_EQ(e.TypeName(), "EventNotFoundError");
        EXPECT_EQ(e.Path(), "event:/Test/Missing");
    }
}

TEST_F(MiddlewareTest, BankLoadErrorsCarryTheNameAndResultCode)
{
    // Exists on disk but does not parse, which separates ErrFileBad from the ErrFileNotFound of
    // the other names. A name with a parent folder in it and an empty name are both reported as
    // not found.
    WriteBank("Broken", "{ not json");
    struct Case
    {
        const char* name;
        Result code;
    };
    const Case kCases[] = {{"Absent", Result::ErrFileNotFound},
                           {"Broken", Result::ErrFileBad},
                           {"../Test", Result::ErrFileNotFound},
                           {"", Result::ErrFileNotFound}};
    for (const Case& c : kCases)
    {
        try
        {
            Middleware::LoadBank(c.name, false);
            // Makes a load that quietly succeeds fail the test, since the catch block would then
            // be skipped.
            ADD_FAILURE() << "no error for " << c.name;
        }
        catch (const BankLoadError& e)
        {
            EXPECT_EQ(e.BankName(), c.name);
            EXPECT_EQ(e.Code(), c.code) << c.name;
        }
        // A failed load must leave no entry behind under that name.
        EXPECT_FALSE(Middleware::HasBankLoaded(c.name));
    }
}

TEST_F(MiddlewareTest, BanksAreReferenceCountedAndUnloadingInvalidatesTheirInstances)
{
    // The second load of a bank the fixture already holds, so its count is now 2. Bank names
    // ignore case: "test", "TEST" and "Test" are the same bank.
    Middleware::LoadBank("test", false);
    EventInstance instance = Middleware::CreateInstance("event:/Test/Ambient");
    instance.start();
    Middleware::UnloadBank("TEST");
    EXPECT_TRUE(Middleware::HasBankLoaded("Test"));
    EXPECT_TRUE(instance.isValid());
    // The count reaches 0 here. The bank goes together with its events and buses, and even an
    // instance that is still playing loses its handle.
    Middleware::UnloadBank("Test");
    EXPECT_FALSE(Middleware::HasBankLoaded("Test"));
    EXPECT_FALSE(instance.isValid());
    EXPECT_THROW(Middleware::CreateInstance("event:/Test/Ambient"), EventNotFoundError);
    EXPECT_THROW(Middleware::GetBus("bus:/Music"), BusNotFoundError);
}

TEST_F(MiddlewareTest, SnapshotsApplyTheirBusGainsWhilePlayingAndRestoreWhenStopped)
{
    EventInstance music = Middleware::CreateInstance("event:/Test/Ambient");
    music.start();
    EXPECT_FLOAT_EQ(RenderAndSample(0.01), 1.0f);

    // The snapshot acts on bus:/Music while the event sits one level below on Music/Ambient, so
    // the gain arrives through the parent. Its fades are zero, so it takes hold and lets go
    // without a transition.
    EventInstance duck = Middleware::CreateInstance("snapshot:/Duck");
    duck.start();
    EXPECT_FLOAT_EQ(RenderAndSample(0.01), 0.25f);
    duck.stop(StopMode::AllowFadeOut);
    EXPECT_FLOAT_EQ(RenderAndSample(0.01), 1.0f);

    EventInstance slow = Middleware::CreateInstance("snapshot:/SlowDuck");
    slow.start();
    // The gain moves from 1 to the snapshot's 0 over one second: about 0.5 after half a second,
    // and 0 once 1.1 s have passed. Stopping with a fade takes the same way back, and the snapshot
    // counts as Stopping until it is done.
    EXPECT_NEAR(RenderAndSample(0.5), 0.5f, 0.01f);
    EXPECT_NEAR(RenderAndSample(0.6), 0.0f, 0.001f);
    slow.stop(StopMode::AllowFadeOut);
    EXPECT_EQ(StateOf(slow), PlaybackState::Stopping);
    EXPECT_NEAR(RenderAndSample(0.5), 0.5f, 0.01f);
    RenderAndSample(0.6);
    EXPECT_EQ(StateOf(slow), PlaybackState::Stopped);
    EXPECT_FLOAT_EQ(RenderAndSample(0.01), 1.0f);
}

TEST_F(MiddlewareTest, StopAllEventsStopsOnlyEventsBelowTheBus)
{
    EventInstance ambient = Middleware::CreateInstance("event:/Test/Ambient");
    EventInstance fading = Middleware::CreateInstance("event:/Test/Fading");
    ambient.start();
    fading.start();
    RenderAndSample(0.01);
    // Reaches events on child buses too: the ambient event plays on Music/Ambient and is stopped,
    // while the fading one on Sfx goes on.
    Middleware::GetBus("bus:/Music").stopAllEvents(StopMode::Immediate);
    EXPECT_EQ(StateOf(ambient), PlaybackState::Stopped);
    EXPECT_EQ(StateOf(fading), PlaybackState::Playing);
}

TEST_F(MiddlewareTest, PitchScalesThePlaybackRate)
{
    EventInstance instance = Middleware::CreateInstance("event:/Test/Short");
    instance.setPitch(2.0f);
    instance.start();
    // At double pitch the 0.1 s clip lasts 0.05 s, so 0.06 s is enough to end it. At normal pitch
    // it would still be playing.
    RenderAndSample(0.06);
    EXPECT_EQ(StateOf(instance), PlaybackState::Stopped);
    // Negative pitch and a volume that is not a number are refused with a result code, not an
    // exception.
    EXPECT_EQ(instance.setPitch(-1.0f), Result::ErrInvalidParam);
    EXPECT_EQ(instance.setVolume(std::nanf("")), Result::ErrInvalidParam);
}

TEST_F(MiddlewareTest, EventReferenceFindsTheGuidAndCreatesByIt)
{
    // The test bank gives no GUIDs, so the one found here was supplied on loading. Creating from
    // it with an empty path shows that the GUID alone identifies the event.
    const EventReference ref = EventReference::Find("event:/Test/Half");
    EXPECT_FALSE(ref.Guid.empty());
    EXPECT_FALSE(ref.IsNull());
    EventInstance instance = Middleware::CreateInstance(EventReference{ref.Guid, ""});
    std::string path;
    EXPECT_EQ(instance.getPath(path), Result::Ok);
    EXPECT_EQ(path, "event:/Test/Half");
    EXPECT_TRUE(EventReference{}.IsNull());
}

TEST_F(MiddlewareTest, RecordingListsEveryCall)
{
    // Switched on after SetUp, so the bank loading there is not in the list.
    Middleware::SetRecordCalls(true);
    EventInstance instance = Middleware::CreateInstance("event:/Test/Half");
    instance.start();
    Middleware::GetBus("bus:/Sfx").setMute(true);
    const auto calls = Middleware::RecordedCalls();
    // Getting the bus and muting it are two entries. Reading the handle and the list itself adds
    // none.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "CreateInstance event:/Test/Half -> " + std::to_string(instance.Handle()));
    EXPECT_EQ(calls[1], "Instance " + std::to_string(instance.Handle()) + " start -> Ok");
    EXPECT_EQ(calls[2], "GetBus bus:/Sfx");
    EXPECT_EQ(calls[3], "Bus bus:/Sfx setMute True -> Ok");
}

TEST_F(MiddlewareTest, RenderingIsDeterministic)
{
    // A run must leave nothing behind that the next could hear. At 48 kHz the 30000 frames are
    // 0.625 s, longer than the 0.5 s fade and the 0.1 s one-shot, so both instances have ended
    // when the run returns.
    auto run = []
    {
        Middleware::PlayOneShot("event:/Test/Short");
        EventInstance a = Middleware::CreateInstance("event:/Test/Fading");
        a.start();
        a.setPitch(1.37f);
        auto first = AudioMixer::Render(3000);
        a.stop(StopMode::AllowFadeOut);
        auto second = AudioMixer::Render(30000);
        first.insert(first.end(), second.begin(), second.end());
        a.release();
        return first;
    };
    const auto one = run();
    const auto two = run();
    // Compares the floats exactly, with no tolerance, so the same calls must give the same samples
    // bit for bit.
    EXPECT_EQ(one, two);
}

} // namespace

namespace
{

// SDL's dummy driver pulls from the mixer on its own thread, like a real device: playback keeps working under
// the mixer lock and the output closes cleanly.
TEST(AudioOutput, SdlDeviceRendersTheMixerOnItsThread)
{
    AudioMixer::ResetForTests();
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // SDL picks its driver from the environment when audio is initialised, so the variable has to
    // be set before this call.
    AudioMixer::StartOutput(AudioOutputKind::Sdl);
    // A failed open does not throw; it shows only in the output kind, which is then something
    // other than Sdl.
    if (AudioMixer::OutputKind() != AudioOutputKind::Sdl)
        GTEST_SKIP() << "no SDL audio driver here";
    EXPECT_GT(AudioMixer::SampleRate(), 0);
    AudioMixer::SetPaused(true);
    EXPECT_TRUE(AudioMixer::IsPaused());
    AudioMixer::SetPaused(false);
    AudioMixer::StopOutput();
    // Stopping falls back to the null output, so the kind can no longer tell whether a device had
    // been open.
    EXPECT_EQ(AudioMixer::OutputKind(), AudioOutputKind::Null);
    ::unsetenv("SDL_AUDIODRIVER");
    AudioMixer::ResetForTests();
}

// Without a sound card the sound library has screens of configuration errors to say while it is probed; what the
// player sees is the engine's one line (or nothing, on a machine with a card).
TEST(AudioOutput, AMissingSoundDeviceGivesOneLineAndNoLibraryNoise)
{
    AudioMixer::ResetForTests();
    ::setenv("SDL_AUDIODRIVER", "alsa", 1);
    ::setenv("ALSA_CARD", "qlx-no-such-card", 1);
    // Pushes text that is already buffered to the real stderr, so that it does not end up in the
    // capture.
    std::fflush(stderr);
    char path[] = "/tmp/qlx_alsa_noise_XXXXXX";
    const int capture = ::mkstemp(path);
    ASSERT_GE(capture, 0);
    // Keeps a second descriptor for the real stderr, because redirecting descriptor 2 closes the
    // original. The redirection works on the descriptor and so also catches what a C library
    // prints without going through the engine's log.
    const int saved = ::dup(2);
    ::dup2(capture, 2);
    // Collects the engine's own log lines, which are counted separately from the raw stderr text.
    Engine::Core::Log::ScopedCapture log;
    AudioMixer::StartOutput(AudioOutputKind::Sdl);
    // Has to be read before StopOutput, which sets the kind back to Null.
    const bool opened = AudioMixer::OutputKind() == AudioOutputKind::Sdl;
    AudioMixer::StopOutput();
    // Text still in the buffer belongs to the capture, so it is flushed before stderr is put back.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::string written;
    {
        // Opens the file anew by its path to read from the start; the capture descriptor is
        // positioned after the last text written.
        std::ifstream in(path);
        written.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ::close(capture);
    ::unlink(path);
    ::unsetenv("ALSA_CARD");
    ::unsetenv("SDL_AUDIODRIVER");
    AudioMixer::ResetForTests();

    EXPECT_EQ(written.find("ALSA lib"), std::string::npos) << written;
    // On a machine where the device opens, only the absence of library noise is checked. Otherwise
    // exactly one warning must explain the missing device.
    if (!opened)
    {
        EXPECT_EQ(log.Count(Engine::Core::LogType::Warning), 1u);
        EXPECT_TRUE(log.Contains(Engine::Core::LogType::Warning, "[AUDIO] No audio device ("));
    }
}

} // namespace

namespace
{

TEST_F(MiddlewareTest, AnInstanceStartedBeforeItsSoundIsRenderedWaitsSilentlyThenPlaysFromTheStart)
{
    WriteBank("Late", R"({"events": [{"path": "event:/Late/Tone", "clips": [
        {"synth": "constant", "value": 0.5, "seconds": 0.2}]}]})");
    // The hold must be in place before the bank is loaded, or the loader could finish the sound
    // before the test sees it pending.
    detail::SampleLoader::SetHeld(true);
    Middleware::LoadBank("Late", true);
    EXPECT_GE(Middleware::PendingSampleLoads(), 1) << "loading returns before the sound is rendered";
    EventInstance tone = Middleware::CreateInstance("event:/Late/Tone");
    tone.start();
    EXPECT_EQ(StateOf(tone), PlaybackState::Starting);
    // Rendering goes on while the sound is missing, but the instance only gives silence and does
    // not move through its clip.
    for (float s : AudioMixer::Render(4800))
        ASSERT_EQ(s, 0.0f) << "nothing plays until the sound is there";
    EXPECT_EQ(StateOf(tone), PlaybackState::Starting);
    // Completes the pending load even though the hold was not lifted.
    Middleware::FlushSampleLoading();
    EXPECT_EQ(Middleware::PendingSampleLoads(), 0);
    // Had the wait used up clip time, the 4800 silent frames, 0.1 s at 48 kHz, plus this 0.1 s
    // would have finished the 0.2 s clip, and the state below would not be Playing.
    EXPECT_FLOAT_EQ(RenderAndSample(0.1), 0.5f);
    EXPECT_EQ(StateOf(tone), PlaybackState::Playing);
    RenderAndSample(0.15);
    EXPECT_EQ(StateOf(tone), PlaybackState::Stopped) << "the whole 0.2 s clip played once it began";
}

TEST_F(MiddlewareTest, StoppingAnInstanceThatStillWaitsForItsSoundEndsIt)
{
    WriteBank("Late", R"({"events": [{"path": "event:/Late/Tone", "loop": true, "fadeOut": 0.5, "clips": [
        {"synth": "constant", "value": 0.5, "seconds": 0.2}]}]})");
    detail::SampleLoader::SetHeld(true);
    Middleware::LoadBank("Late", false);
    EventInstance tone = Middleware::CreateInstance("event:/Late/Tone");
    tone.start();
    // There is nothing to fade yet, so the stop must not wait for the authored 0.5 s. The 4800
    // frames below are only 0.1 s at 48 kHz, and the instance has to be gone by then.
    tone.stop(StopMode::AllowFadeOut);
    tone.release();
    // The sound arrives after the stop and must not bring the instance back to life.
    Middleware::FlushSampleLoading();
    for (float s : AudioMixer::Render(4800))
        ASSERT_EQ(s, 0.0f);
    EXPECT_FALSE(tone.isValid()) << "a released instance that never played is freed";
}

TEST_F(MiddlewareTest, CaptureKeepsWhatWasRenderedAndWritesAWav)
{
    EventInstance half = Middleware::CreateInstance("event:/Test/Half");
    half.start();
    // Capture joins several renders into one buffer: 480 + 480 frames give 960, with one float per
    // channel for each frame.
    AudioMixer::StartCapture();
    AudioMixer::Render(480);
    AudioMixer::Render(480);
    const std::vector<float> captured = AudioMixer::StopCapture();
    ASSERT_EQ(captured.size(), 960u * AudioMixer::Channels);
    EXPECT_FLOAT_EQ(captured.back(), 0.5f);
    AudioMixer::Render(480);
    // The render between the two stops took place outside a capture, so the second one hands back
    // an empty buffer.
    EXPECT_TRUE(AudioMixer::StopCapture().empty()) << "nothing is kept once the capture ended";
    std::string error;
    ASSERT_TRUE(AudioMixer::WriteWav(_folder + "/out.wav", captured, kRate, error)) << error;
    std::string clipError;
    // Reads the file back through the clip loader, which shows that frame count, channels and rate
    // survive. Samples() counts frames, so it is 960 and not 1920. The fixture removes the file
    // with its folder.
    auto clip = AudioClip::LoadWav(_folder + "/out.wav", clipError);
    ASSERT_NE(clip, nullptr) << clipError;
    EXPECT_EQ(clip->Samples(), 960);
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->Frequency(), kRate);
}

} // namespace
