/*
 * Drives the audio service from outside, mostly through a backend that writes each call down as
 * text, and once each through the engine and middleware backends. The fixture fills a small
 * catalog and subscribes to the volume and music events, and the tests compare those events with
 * the call log and with what lands in Preferences or the save service. Loading is asynchronous, so
 * a test that needs stored settings steps the host until the task ends before it reads a value.
 * Services made in one test share the same Preferences key, which lets a second service stand for
 * the next run.
 */
#include "AudioTestSupport.h"
#include "tests/framework/services/SaveFakes.h"

#include "framework/audio/AudioEvents.h"
#include "framework/audio/AudioService.h"
#include "framework/audio/FmodAudioBackend.h"
#include "framework/audio/VantorAudioBackend.h"
#include "framework/services/save/SaveBlobFactory.h"
#include "framework/services/save/SaveService.h"
#include "platform/io/Json.h"
#include "platform/prefs/Preferences.h"

namespace DIVovoziDozo::Audio
{
namespace
{

using Engine::Prefs::Preferences;
using Testing::AudioWorld;
using Testing::RenderRms;

// Records every call the service makes, so initialisation and resolution can be read back.
class RecordingBackend : public IAudioBackend
{
  public:
    // The log line ends in a fixed "Music" and leaves out volume and mute, so it proves which
    // method was called and with which key, but says nothing of the entry's own channel.
    AudioHandle PlayMusic(const AudioEntry& entry, const AudioPlaybackOptions& options, float volume, bool muted,
                          Engine::World::CancellationToken) override
    {
        calls.push_back("PlayMusic " + entry.Key + " Music");
        lastOptions = options;
        return AudioHandle::Create(musicId, AudioChannel::Music);
    }
    // The channel written down is the argument the service passed after its own resolution, not
    // entry.Channel. That difference is what the channel tests read.
    AudioHandle PlayEffect(const AudioEntry& entry, AudioChannel channel, const AudioPlaybackOptions& options, float,
                           bool, Engine::World::CancellationToken) override
    {
        calls.push_back("PlayEffect " + entry.Key + " " + AudioChannelName(channel));
        lastOptions = options;
        return AudioHandle::Create(7, channel);
    }
    void StopMusic(float) override { calls.push_back("StopMusic"); }
    void SetChannelVolume(AudioChannel channel, float v) override
    {
        // std::to_string prints six decimals, so four characters keep two of them: 1.000000
        // becomes "1.00". The text is cut, not rounded, and the width suits only values from 0 up
        // to below 10.
        calls.push_back("SetChannelVolume " + AudioChannelName(channel) + " " + std::to_string(v).substr(0, 4));
    }
    void SetChannelMute(AudioChannel channel, bool m) override
    {
        calls.push_back("SetChannelMute " + AudioChannelName(channel) + (m ? " True" : " False"));
    }
    // Calls in the order they arrived. Tests read the last one, or clear the list to see only what
    // a later step adds.
    std::vector<std::string> calls;
    AudioPlaybackOptions lastOptions;
    // Id handed out for music. A test sets it to 0 to make the backend answer with an invalid
    // handle.
    int musicId = 3;
};

// Options left out stay default-constructed, so their zero fields count as not set and are filled
// in later by the service.
AudioEntry Entry(const std::string& key, AudioChannel channel, const std::string& path = {},
                 AudioPlaybackOptions options = {})
{
    AudioEntry e;
    e.Key = key;
    e.Channel = channel;
    e.FmodEventPath = path;
    e.options = options;
    return e;
}

class AudioServiceTest : public AudioWorld
{
  protected:
    void SetUp() override
    {
        AudioWorld::SetUp();
        // Must follow AudioWorld::SetUp, which writes the bank files and points the middleware at
        // their folder.
        StartWithLevelBank();
        catalog = AudioCatalog::CreateRuntimeCatalog();
        catalog->entries.push_back(Entry("ui/click", AudioChannel::Sfx, "event:/Level/Hum"));
        // Listed under Sfx although the tests play it with PlayMusic, which accepts it all the
        // same.
        catalog->entries.push_back(Entry("music/a", AudioChannel::Sfx, "event:/Level/MusicA"));
        AudioPlaybackOptions loud;
        loud.volume = 0.6f;
        loud.pitch = 1.5f;
        catalog->entries.push_back(Entry("tuned", AudioChannel::Ambient, "event:/Level/Hum", loud));
        // The handlers capture the fixture and write to its vectors. TearDown resets the bus while
        // those members still exist.
        EventBus::Subscribe<AudioChannelVolumeChangedEvent>([this](const AudioChannelVolumeChangedEvent& e)
                                                            { volumeEvents.push_back(e.Volume); });
        // Packs an event into one string: the key, then "+" for playing or "-" for stopped. A bare
        // "-" is therefore a stop event with an empty key.
        EventBus::Subscribe<AudioMusicChangedEvent>([this](const AudioMusicChangedEvent& e)
                                                    { musicEvents.push_back(e.Key + (e.Playing ? "+" : "-")); });
    }

    // Each call replaces the recorder, so it belongs to the newest service only. Without a save
    // service the settings go through Preferences.
    std::shared_ptr<AudioService> MakeWithRecorder(std::shared_ptr<Services::Save::ISaveService> save = nullptr)
    {
        recorder = std::make_shared<RecordingBackend>();
        return std::make_shared<AudioService>(catalog, recorder, save);
    }

    // Steps the host so the task can move on, at most ten times, so a task that hangs fails the
    // assertion instead of blocking the run. A fatal assertion here leaves only this helper; the
    // calling test goes on.
    static void Finish(const Engine::World::Task<>& task, Engine::App::TestHost& host)
    {
        for (int i = 0; i < 10 && !task.IsCompleted(); ++i)
            host.Step();
        ASSERT_TRUE(task.IsCompletedSuccessfully());
    }

    // Parses with the service's own settings type, so a test can compare fields and not depend on
    // the text layout.
    static AudioService::AudioPreferences Stored(const std::string& json)
    {
        return Engine::IO::Json::FromJson<AudioService::AudioPreferences>(json);
    }

    Engine::Assets::AssetRef<AudioCatalog> catalog;
    std::shared_ptr<RecordingBackend> recorder;
    std::vector<float> volumeEvents;
    std::vector<std::string> musicEvents;
};

// Comparing the whole list fixes number and order at once: volume before mute for each channel, in
// the order Music, Sfx, Ui, Ambient. One extra backend call during initialisation would fail it.
TEST_F(AudioServiceTest, AFreshInstallReadsFullVolumeUnmutedAndBringsTheBackendInLineInChannelOrder)
{
    auto service = MakeWithRecorder();
    Finish(service->InitializeAsync(), host);
    for (AudioChannel c : AllAudioChannels())
    {
        EXPECT_FLOAT_EQ(service->GetVolume(c), 1.0f);
        EXPECT_FALSE(service->IsMuted(c));
    }
    EXPECT_EQ(recorder->calls,
              (std::vector<std::string>{"SetChannelVolume Music 1.00", "SetChannelMute Music False",
                                        "SetChannelVolume Sfx 1.00", "SetChannelMute Sfx False",
                                        "SetChannelVolume Ui 1.00", "SetChannelMute Ui False",
                                        "SetChannelVolume Ambient 1.00", "SetChannelMute Ambient False"}));
    EXPECT_TRUE(volumeEvents.empty()) << "initialisation publishes nothing";
    // The eight calls of the first run must go, or an empty list could not show that the second
    // run was idle.
    recorder->calls.clear();
    Finish(service->InitializeAsync(), host);
    EXPECT_TRUE(recorder->calls.empty()) << "a second initialisation does nothing";
}

// Follows 1.7 through each place it reaches: the getter, the backend, the event and the stored
// text all show 1. The service is not initialised first, so SetVolume has to work without that.
TEST_F(AudioServiceTest, AVolumeAboveOneIsStoredToldPublishedAndSavedAsOne)
{
    auto service = MakeWithRecorder();
    service->SetVolume(AudioChannel::Sfx, 1.7f);
    EXPECT_FLOAT_EQ(service->GetVolume(AudioChannel::Sfx), 1.0f);
    EXPECT_EQ(recorder->calls.back(), "SetChannelVolume Sfx 1.00");
    EXPECT_EQ(volumeEvents, std::vector<float>{1.0f});
    const auto stored = Stored(Preferences::GetString(AudioService::PreferencesKey));
    // Fatal because the next lines index the list. All four channels are written although one was
    // set, and index 1 holds Sfx.
    ASSERT_EQ(stored.channels.size(), 4u);
    EXPECT_EQ(stored.channels[1].channel, 1);
    EXPECT_FLOAT_EQ(stored.channels[1].volume, 1.0f);
    service->SetVolume(AudioChannel::Sfx, 1.0f);
    EXPECT_EQ(volumeEvents.size(), 2u) << "an unchanged value is published again";
}

TEST_F(AudioServiceTest, WithoutASaveServiceAMuteIsWrittenToThePreferencesKeyAndReadBackNextRun)
{
    {
        // The block drops the first service before the second is made, so the values can reach it
        // only through Preferences.
        auto first = MakeWithRecorder();
        first->SetMuted(AudioChannel::Music, true);
        first->SetVolume(AudioChannel::Ui, 0.25f);
    }
    // Pins the stored text itself, including field order and number format. A change to either
    // shows up here even if the new code could still read its own output.
    EXPECT_EQ(Preferences::GetString(AudioService::PreferencesKey),
              R"({"channels":[{"channel":0,"volume":1,"muted":true},{"channel":1,"volume":1,"muted":false},)"
              R"({"channel":2,"volume":0.25,"muted":false},{"channel":3,"volume":1,"muted":false}]})");
    auto next = MakeWithRecorder();
    Finish(next->InitializeAsync(), host);
    EXPECT_TRUE(next->IsMuted(AudioChannel::Music));
    EXPECT_FLOAT_EQ(next->GetVolume(AudioChannel::Ui), 0.25f);
}

// Channel 9 lands behind the four known ones, at index 4, which makes five elements. The element
// for channel 1 has no mute field and a volume of 3, which reads as 1.
TEST_F(AudioServiceTest, AStoredElementForAnUnknownChannelJoinsTheTableAndLaterSavesCarryIt)
{
    Preferences::SetString(AudioService::PreferencesKey,
                           R"({"channels":[{"channel":9,"volume":0.4,"muted":true},{"channel":1,"volume":3}]})");
    auto service = MakeWithRecorder();
    Finish(service->InitializeAsync(), host);
    EXPECT_FLOAT_EQ(service->GetVolume(static_cast<AudioChannel>(9)), 0.4f);
    EXPECT_FLOAT_EQ(service->GetVolume(AudioChannel::Sfx), 1.0f) << "clamped on the way in";
    // Changing Music alone triggers the save, so finding channel 9 afterwards shows that the whole
    // table is written.
    service->SetVolume(AudioChannel::Music, 0.5f);
    const auto stored = Stored(Preferences::GetString(AudioService::PreferencesKey));
    ASSERT_EQ(stored.channels.size(), 5u);
    EXPECT_EQ(stored.channels[4].channel, 9);
    EXPECT_TRUE(stored.channels[4].muted);
}

TEST_F(AudioServiceTest, ABlobWithAnEmptyOrUnreadablePayloadFallsBackToThePreferencesKey)
{
    // Channel 3 is Ambient. Its 0.3 differs from the default of 1, so reading it proves that the
    // fallback was used.
    Preferences::SetString(AudioService::PreferencesKey, R"({"channels":[{"channel":3,"volume":0.3}]})");
    for (const char* payload : {"", "{not json"})
    {
        auto local = std::make_shared<DIVovoziDozo::Testing::MemoryLocalProvider>();
        if (*payload)
            local->store[AudioService::SaveKey] = Services::Save::SaveBlobFactory::Create(payload, 0);
        else
            local->store[AudioService::SaveKey] = std::make_shared<Services::Save::SaveBlob>(1, 0, "", "x");
        auto save = std::make_shared<Services::Save::SaveService>(local, nullptr, false);
        auto service = MakeWithRecorder(save);
        Finish(service->InitializeAsync(), host);
        EXPECT_FLOAT_EQ(service->GetVolume(AudioChannel::Ambient), 0.3f) << "payload '" << payload << "'";
    }
    EXPECT_EQ(Preferences::GetString("no.such.key"), "");
    // With no save service and text that does not parse, no source is left, so the channel keeps
    // its default of 1 and initialisation still succeeds.
    Preferences::SetString(AudioService::PreferencesKey, "garbage");
    auto service = MakeWithRecorder();
    Finish(service->InitializeAsync(), host);
    EXPECT_FLOAT_EQ(service->GetVolume(AudioChannel::Ambient), 1.0f) << "a bad preferences text is ignored";
}

// Makes five saves overlap by holding back the cloud's answers, then lets them through and checks
// that device, cloud and service agree on the last volume.
TEST_F(AudioServiceTest, VolumeSavesLandInCallOrderWhileTheSaveServiceIsBusy)
{
    auto local = std::make_shared<DIVovoziDozo::Testing::MemoryLocalProvider>();
    auto cloud = std::make_shared<DIVovoziDozo::Testing::CountingCloudProvider>();
    cloud->holdAnswers = true;
    auto save = std::make_shared<Services::Save::SaveService>(local, cloud, true);
    auto service = MakeWithRecorder(save);
    // A slider drag while the cloud has not answered the first push yet.
    for (float v : {0.9f, 0.7f, 0.5f, 0.3f, 0.1f})
        service->SetVolume(AudioChannel::Music, v);
    // Answering and then stepping lets waiting work start the next push, which may be held in
    // turn. The limit of 20 rounds is well above the five saves.
    for (int round = 0; round < 20 && !cloud->held.empty(); ++round)
    {
        cloud->Release();
        host.Step();
    }
    const auto last = Stored(local->store.at(AudioService::SaveKey)->PayloadJson());
    EXPECT_FLOAT_EQ(last.channels[0].volume, 0.1f) << "the last call's volume is what stays on the device";
    // Five SetVolume calls end at version 5, so none was merged or skipped.
    EXPECT_EQ(local->store.at(AudioService::SaveKey)->Version(), 5) << "each save follows the one before it";
    ASSERT_EQ(cloud->store.size(), 1u);
    const auto cloudLast = Stored(cloud->store.begin()->second->PayloadJson());
    EXPECT_FLOAT_EQ(cloudLast.channels[0].volume, 0.1f) << "and in the cloud";
    EXPECT_EQ(service->PreferencesBlob()->Version(), 5);
}

// The entry for ui/click is on Sfx. Asked for on Ui it plays on Sfx, but asked for on Music it
// plays on Music. Options are filled in order: the caller's non-zero value, then the entry's, then
// the default, as with the fade-out of 0.1.
TEST_F(AudioServiceTest, ChannelsAndOptionsResolveFromTheCatalogEntry)
{
    auto service = MakeWithRecorder();
    service->PlaySfx("ui/click", AudioChannel::Ui, {});
    EXPECT_EQ(recorder->calls.back(), "PlayEffect ui/click Sfx") << "the entry's own channel wins";
    service->PlaySfx("ui/click", AudioChannel::Music, {});
    EXPECT_EQ(recorder->calls.back(), "PlayEffect ui/click Music") << "Music as the fallback channel always wins";
    service->PlayMusic("ui/click", {});
    EXPECT_EQ(recorder->calls.back(), "PlayMusic ui/click Music");
    service->PlaySfx("tuned", AudioChannel::Sfx, {});
    EXPECT_FLOAT_EQ(recorder->lastOptions.Volume(), 0.6f) << "caller's 0 takes the entry's volume";
    EXPECT_FLOAT_EQ(recorder->lastOptions.Pitch(), 1.5f);
    EXPECT_FLOAT_EQ(recorder->lastOptions.FadeOutSeconds(), 0.1f) << "both at 0: the default";
    // Unknown and empty keys are answered with an invalid handle, not an exception.
    EXPECT_FALSE(service->PlaySfx("missing", AudioChannel::Sfx, {}).IsValid());
    EXPECT_FALSE(service->PlaySfx("", AudioChannel::Sfx, {}).IsValid());
}

TEST_F(AudioServiceTest, StopMusicWithoutAPlayingTrackPublishesNothing)
{
    auto service = MakeWithRecorder();
    service->StopMusic(0.5f);
    EXPECT_TRUE(musicEvents.empty());
    service->PlayMusic("missing", {});
    EXPECT_TRUE(musicEvents.empty()) << "an unknown key does nothing at all";
    service->PlayMusic("music/a", {});
    service->StopMusic(0.5f);
    EXPECT_EQ(musicEvents, (std::vector<std::string>{"music/a+", "-"}));
    // Id 0 makes the next music handle invalid. The start event still goes out, but StopMusic then
    // finds no playing track, so the list ends in "music/a+".
    recorder->musicId = 0;
    service->PlayMusic("music/a", {});
    service->StopMusic(0.5f);
    EXPECT_EQ(musicEvents.back(), "music/a+") << "an invalid handle still publishes the start, and no stop";
}

// Four refused calls leave a single warning in the history. The bus call returns nothing, so
// silence and the warning count are the evidence for it.
TEST_F(AudioServiceTest, OnTheEngineBackendEventPathOperationsAreSilentNoOpsWithOneWarning)
{
    auto service = std::make_shared<AudioService>(catalog, std::make_shared<VantorAudioBackend>(), nullptr);
    EXPECT_FALSE(service->SupportsRuntimeFeatures());
    EXPECT_FALSE(service->PlayOneShot2D("event:/Level/Hum", {}).IsValid());
    EXPECT_FALSE(service->CreateInstance("event:/Level/Hum", {}).IsValid());
    EXPECT_FALSE(service->PushSnapshot("snapshot:/Level/Duck", 0).IsValid());
    service->SetBusVolume("bus:/Sfx", 0.0f);
    EXPECT_FLOAT_EQ(RenderRms(), 0.0f);
    ASSERT_EQ(service->History().Warnings().size(), 1u);
    EXPECT_EQ(service->History().Warnings()[0], AudioService::RuntimeWarning);
    EXPECT_EQ(Engine::Audio::Middleware::InstanceCount(), 0);
}

TEST_F(AudioServiceTest, OnTheMiddlewareBackendTheServicePlaysCatalogEffectsAtTheirChannelVolume)
{
    auto service = std::make_shared<AudioService>(catalog, std::make_shared<FmodAudioBackend>(), nullptr);
    Finish(service->InitializeAsync(), host);
    // The hum sits at 0.5, its entry sets no volume and so plays at 1, and the channel gives 0.5:
    // 0.5 x 1 x 0.5 = 0.25. The event loops, so the same sound is still there for the mute checks.
    service->SetVolume(AudioChannel::Sfx, 0.5f);
    ASSERT_TRUE(service->PlaySfx("ui/click", AudioChannel::Sfx, {}).IsValid());
    EXPECT_NEAR(RenderRms(), 0.25f, 1e-3) << "0.5 level x Sfx 0.5";
    service->SetMuted(AudioChannel::Sfx, true);
    EXPECT_NEAR(RenderRms(), 0.0f, 1e-4) << "mute gives silence";
    service->SetMuted(AudioChannel::Sfx, false);
    EXPECT_NEAR(RenderRms(), 0.25f, 1e-3);
    // A null target is refused with an invalid handle and a warning, even on a backend that can
    // play the event.
    EXPECT_FALSE(service->PlayAttached("event:/Level/Hum", nullptr, {}).IsValid());
    EXPECT_EQ(service->History().Warnings().back(), "PlayAttached ignored: target is null.");
}

} // namespace
} // namespace DIVovoziDozo::Audio
