// The sample's audio demo: the generated tones, and the controls through the audio service and its bus events,
// judged by what the mixer renders.
#include "tests/framework/sample/SampleTestSupport.h"

#include "framework/audio/AudioCatalog.h"
#include "framework/audio/AudioEvents.h"
#include "framework/audio/IAudioService.h"
#include "platform/audio/AudioClip.h"

#include <algorithm>

namespace DIVovoziDozo::Samples::Testing
{
namespace
{

using Audio::AudioChannel;

TEST(SandboxTone, LengthsAndLevelsFollowTheSingleCountRule)
{
    auto music = CoreSandboxDriver::SynthesizeTone("SandboxBgm", 220.0f, 4.0f);
    ASSERT_NE(music, nullptr);
    // 4 x 44100 is exactly 176400, so rounding up adds no sample here, unlike the click below.
    EXPECT_EQ(music->Samples(), 176400);
    EXPECT_EQ(music->Channels(), 1);
    EXPECT_EQ(music->Frequency(), 44100);
    std::vector<float> data(static_cast<std::size_t>(music->Samples()));
    ASSERT_TRUE(music->GetData(data, 0));
    // The wave starts at phase zero, so it begins without a jump.
    EXPECT_EQ(data[0], 0.0f);
    float peak = 0.0f;
    for (float v : data)
        peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 0.25f);
    // At 220 Hz about 200 samples fall in one cycle (44100 / 220), so one lands close enough to
    // the crest for this tight limit.
    EXPECT_GT(peak, 0.2499f) << "no envelope: full amplitude";

    auto click = CoreSandboxDriver::SynthesizeTone("SandboxSfx", 660.0f, 0.3f);
    EXPECT_EQ(click->Samples(), 13231) << "0.3 x 44100 in single precision is a little above 13230";
    // A length of zero and one that is not a number both end at the minimum of one sample, never
    // at an empty clip.
    EXPECT_EQ(CoreSandboxDriver::SynthesizeTone("x", 440.0f, 0.0f)->Samples(), 1);
    EXPECT_EQ(CoreSandboxDriver::SynthesizeTone("x", 440.0f, std::nanf(""))->Samples(), 1);
}

class AudioDemoTest : public SampleWorld
{
  protected:
    // Brings the driver through its first frame before lending it the controls, and fetches the
    // audio service last, once the driver has started. Each test has to call this itself or do its
    // own set-up.
    void StartDriver()
    {
        StartEmptyScene();
        auto& canvas = Engine::World::SceneObject::Create("Canvas");
        canvas.AddComponent<Engine::UI::Canvas>();
        controls = std::make_unique<Controls>(canvas);
        driver = Engine::World::SceneObject::Create("Driver").AddComponent<CoreSandboxDriver>();
        Settle(2);
        RunUntilDone(driver->FirstFrameTask());
        controls->LendTo(*driver);
        audio = ServicesLocator::Get<Audio::IAudioService>();
    }

    // Raises the button's event directly, without pointer input, then runs some frames so that the
    // sound and the status text can follow.
    void Click(Engine::UI::Button* button, int frames = 3)
    {
        button->OnClick().Invoke();
        Settle(frames);
    }

    std::unique_ptr<Controls> controls;
    CoreSandboxDriver* driver = nullptr;
    std::shared_ptr<Audio::IAudioService> audio;
};

TEST_F(AudioDemoTest, PlayMuteAndStopAreHeardAndTheStatusFollowsTheMusicEvents)
{
    StartDriver();
    Controls& c = *controls;
    Audio::AudioEntry entry;
    ASSERT_TRUE(audio->TryGetEntry("sandbox/bgm", entry));
    EXPECT_EQ(entry.Channel, AudioChannel::Music);
    ASSERT_TRUE(audio->TryGetEntry("sandbox/click", entry));
    EXPECT_EQ(entry.Channel, AudioChannel::Sfx);
    EXPECT_LT(RenderRms(), 0.001f) << "silence before anything plays";
    EXPECT_EQ(c.musicStatus->Text(), "Music: <stopped>");

    Click(c.playMusic);
    const float playing = RenderRms();
    // A 0.25 sine is 0.177 RMS; the mixer may spread it over two channels at equal power or level.
    EXPECT_GT(playing, 0.08f);
    EXPECT_LT(playing, 0.26f);
    EXPECT_EQ(c.musicStatus->Text(), "Music: sandbox/bgm");

    // Uses the toggle rather than the service, so the path from control to service to mixer is
    // covered.
    c.musicMute->SetIsOn(true);
    Settle(2);
    EXPECT_TRUE(audio->IsMuted(AudioChannel::Music));
    EXPECT_LT(RenderRms(), 0.002f) << "muted music is silent";
    c.musicMute->SetIsOn(false);
    Settle(2);
    EXPECT_GT(RenderRms(), 0.08f);

    // The volume slider scales what is heard.
    c.musicVolume->SetValue(0.5f);
    Settle(2);
    EXPECT_FLOAT_EQ(audio->GetVolume(AudioChannel::Music), 0.5f);
    const float half = RenderRms();
    // A ratio to the earlier level cancels out however the mixer spreads the tone over its
    // channels. Anything between 0.4 and 0.6 passes.
    EXPECT_NEAR(half / playing, 0.5f, 0.1f);

    // Waits 30 frames instead of the usual 3, because the music fades out before it is silent.
    Click(c.stopMusic, 30);
    EXPECT_EQ(c.musicStatus->Text(), "Music: <stopped>");
    EXPECT_LT(RenderRms(), 0.002f) << "stopped after its 0.2 s fade";

    // Just two frames, so that the short click is measured while it still sounds.
    Click(c.playSfx, 2);
    EXPECT_GT(RenderRms(), 0.05f) << "the click is heard";
}

TEST_F(AudioDemoTest, ControlsFollowChangesMadeElsewhereWithoutSettingTheVolumeAgain)
{
    StartDriver();
    Controls& c = *controls;
    int volumeEvents = 0;
    auto token = EventBus::Subscribe<Audio::AudioChannelVolumeChangedEvent>(
        [&](const Audio::AudioChannelVolumeChangedEvent&) { ++volumeEvents; });
    // Moving the slider sets the volume, whose event updates the slider again. A second event
    // would mean that this update was taken for a new change.
    c.musicVolume->SetValue(0.3f);
    Settle(1);
    EXPECT_EQ(volumeEvents, 1) << "one change sets the volume once; the event does not loop back";
    // 1.7 lies above the range, so both the service and the slider end at 1.0. The new value comes
    // from outside the controls and must still count as a single change.
    audio->SetVolume(AudioChannel::Sfx, 1.7f);
    Settle(1);
    EXPECT_FLOAT_EQ(c.sfxVolume->Value(), 1.0f) << "the slider takes the clamped volume";
    EXPECT_EQ(volumeEvents, 2);
    audio->SetMuted(AudioChannel::Sfx, true);
    Settle(1);
    EXPECT_TRUE(c.sfxMute->IsOn());
    audio->SetVolume(AudioChannel::Ui, 0.1f);
    EXPECT_FLOAT_EQ(c.musicVolume->Value(), 0.3f) << "other channels move no slider";
    // The handler refers to the local counter, so it has to go before the test returns.
    EventBus::Unsubscribe<Audio::AudioChannelVolumeChangedEvent>(token);

    // After a refresh of the controls the status says stopped even while music plays.
    Click(c.playMusic);
    EXPECT_EQ(c.musicStatus->Text(), "Music: sandbox/bgm");
    driver->RefreshUiBindings();
    EXPECT_EQ(c.musicStatus->Text(), "Music: <stopped>");
}

// Registers an entry of its own before the driver's first-frame work, then checks that only the
// missing key gets a generated tone.
TEST_F(AudioDemoTest, AnAuthoredEntryKeepsItsSoundAndGetsNoTone)
{
    StartEmptyScene();
    // The audio service is there before the driver, with "sandbox/bgm" already in its catalog.
    driver = nullptr;
    auto& object = Engine::World::SceneObject::Create("Driver");
    // Adding the component to an inactive object and activating it afterwards sets the moment when
    // the driver starts. The audio service can then be fetched before any frame has run.
    object.SetActive(false);
    driver = object.AddComponent<CoreSandboxDriver>();
    object.SetActive(true);
    audio = ServicesLocator::Get<Audio::IAudioService>();
    Audio::AudioEntry authored;
    authored.Key = "sandbox/bgm";
    authored.Channel = AudioChannel::Music;
    // The clip's name is what later tells this sound from the driver's own tone for the same key.
    authored.VantorClip = CoreSandboxDriver::SynthesizeTone("Authored", 330.0f, 1.0f);
    ASSERT_TRUE(audio->RegisterRuntimeEntry(authored, false));
    // Only now do frames run, so the driver meets a catalog that already holds the authored entry.
    Settle(2);
    RunUntilDone(driver->FirstFrameTask());
    Audio::AudioEntry entry;
    ASSERT_TRUE(audio->TryGetEntry("sandbox/bgm", entry));
    ASSERT_NE(entry.VantorClip, nullptr);
    EXPECT_EQ(entry.VantorClip->Name(), "Authored");
    ASSERT_TRUE(audio->TryGetEntry("sandbox/click", entry));
    // The click had no authored entry, so it still receives the generated sound.
    EXPECT_EQ(entry.VantorClip->Name(), "SandboxSfx");
}

} // namespace
} // namespace DIVovoziDozo::Samples::Testing
