/*
 * Boots a CoreBootstrap component inside a test host and checks which audio service ends up in
 * ServicesLocator, on which backend and in what state. The fixture tests run over an empty
 * resource folder, so settings come only from the test; the last test boots from the shipped
 * resources and measures the sound the mixer renders. Control runs from a settings object through
 * activation and a few host frames to the service found in the locator. The locator, the event
 * bus, the backend registry and the module statics are shared by the whole process, so they have
 * to be reset between boots that must not affect each other.
 */
#include "framework/audio/AudioBackendRegistry.h"
#include "framework/audio/AudioCatalog.h"
#include "framework/audio/AudioModule.h"
#include "framework/audio/AudioRefs.h"
#include "framework/audio/AudioService.h"
#include "framework/audio/FmodAudioBackend.h"
#include "framework/audio/IAudioRuntime.h"
#include "framework/audio/VantorAudioBackend.h"
#include "framework/boot/BootModule.h"
#include "framework/boot/CoreBootstrap.h"
#include "framework/core/CoreModule.h"
#include "framework/core/DIVovoziDozoSettings.h"
#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "framework/sceneflow/SceneFlowBootstrap.h"
#include "framework/services/save/ISaveService.h"
#include "framework/ui/UIModule.h"
#include "platform/app/TestHost.h"
#include "platform/assets/Resources.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/Middleware.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

namespace DIVovoziDozo
{
namespace
{

using Audio::AudioService;
using Audio::IAudioService;
using SettingsRef = Engine::Assets::AssetRef<DIVovoziDozoSettings>;

// Looks the service up by its interface and casts it to the concrete class. The result is null
// both when nothing is registered and when the registered service is of another class, so callers
// check it before use.
std::shared_ptr<AudioService> RegisteredAudio()
{
    std::shared_ptr<IAudioService> found;
    ServicesLocator::TryGet(found);
    return std::dynamic_pointer_cast<AudioService>(found);
}

// Gives each test clean shared state, a running host with an empty scene, and a counter of boot
// completions. No bootstrap exists until the test calls Boot.
class CoreBootstrapAudioTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The bus, the locator and the modules' static state outlive a single test, so whatever an
        // earlier test left there is dropped before this one registers its types.
        EventBus::ResetForTests();
        ServicesLocator::ResetForTests();
        CoreModule::ResetStatics();
        Audio::AudioModule::ResetStatics();
        CoreModule::RegisterTypes();
        Audio::AudioModule::RegisterTypes();
        BootModule::RegisterTypes();
        // The resource root points at a folder made just for the test, so the shipped settings and
        // catalog cannot slip in when a test passes null settings.
        const std::string empty = host.DataFolder() + "/EmptyResources";
        std::filesystem::create_directories(empty);
        Engine::Assets::Resources::SetRoot(empty);
        Engine::World::Scenes::Register("CoreBootAudioScene", [](Engine::World::Scene&) {});
        host.Start("CoreBootAudioScene");
        host.Step();
        // Subscribed after the bus reset, which comes first in this method, and before any Boot
        // call, so the counter sees the boots of this test.
        EventBus::Subscribe<CoreBootstrap::BootCompleted>([this](const CoreBootstrap::BootCompleted&) { ++completed; });
    }
    void TearDown() override
    {
        ServicesLocator::ResetForTests();
        EventBus::ResetForTests();
        CoreModule::ResetStatics();
        Audio::AudioModule::ResetStatics();
    }

    // Creates the bootstrap and runs it through its start. The object is inactive while the
    // component is added, so _settings is already in place when activation wakes the component;
    // added to an active object, it could wake without them. The three frames let the start-time
    // work finish, including the BootCompleted event.
    void Boot(DIVovoziDozoSettings* settings)
    {
        auto& object = Engine::World::SceneObject::Create("Boot");
        object.SetActive(false);
        object.AddComponent<CoreBootstrap>()->_settings = settings;
        object.SetActive(true);
        host.Step(3);
    }

    // The host is a member, so it is still alive during TearDown and is destroyed only after the
    // shared state has been cleared.
    Engine::App::TestHost host;
    int completed = 0;
};

TEST_F(CoreBootstrapAudioTest, WithoutSettingsTheAudioServiceRunsOnTheEngineBackendWithTheSaveServiceAndIsInitialised)
{
    Boot(nullptr);
    auto audio = RegisteredAudio();
    ASSERT_NE(audio, nullptr);
    EXPECT_NE(dynamic_cast<Audio::VantorAudioBackend*>(&audio->Backend()), nullptr);
    EXPECT_TRUE(audio->IsInitialized());
    EXPECT_EQ(completed, 1);
    // A changed volume is a preference to be stored. The test registers no save service itself, so
    // finding data under SaveKey shows that the boot supplied one and handed it to the audio
    // service.
    audio->SetVolume(Audio::AudioChannel::Music, 0.4f);
    host.Step();
    std::shared_ptr<Services::Save::ISaveService> save;
    ASSERT_TRUE(ServicesLocator::TryGet(save));
    auto task = save->LoadMergedAsync(AudioService::SaveKey);
    // The load gets a frame to finish, and the result is read only after the task is known to have
    // succeeded.
    host.Step();
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    ASSERT_NE(task.Result(), nullptr) << "preferences go through the registered save service";
}

TEST_F(CoreBootstrapAudioTest, TheBackendTypeChoosesTheRegisteredFactoryOrFallsBackToTheEngineBackend)
{
    struct Case
    {
        const char* name;
        AudioBackendType type;
        std::function<void()> registerFactory;
        bool expectMiddleware;
    };
    // The rows separate a missing factory from one that is present but returns null: both must end
    // on the engine backend. The last row shows that a registered Fmod factory is not enough when
    // the settings ask for Vantor.
    const Case cases[] = {
        {"Fmod with its registrar", AudioBackendType::Fmod, [] { Audio::FmodAudioBackendRegistrar::Register(); }, true},
        {"Fmod without a factory", AudioBackendType::Fmod, [] {}, false},
        {"Fmod whose factory gives none", AudioBackendType::Fmod,
         [] { Audio::AudioBackendRegistry::Register(AudioBackendType::Fmod, [] { return nullptr; }); }, false},
        {"Vantor even with a Fmod factory", AudioBackendType::Vantor,
         [] { Audio::FmodAudioBackendRegistrar::Register(); }, false},
    };
    for (const Case& c : cases)
    {
        // An already registered service is kept by the boot, so without this reset the second row
        // would still find the first row's Fmod service. The factories have to go as well, because
        // the second row expects none.
        ServicesLocator::ResetForTests();
        Audio::AudioBackendRegistry::ResetForTests();
        Audio::FmodAudioBackendRegistrar::ResetForTests();
        c.registerFactory();
        SettingsRef settings = Engine::Assets::Asset::Create<DIVovoziDozoSettings>();
        settings->_audioBackend = c.type;
        Boot(settings.Get());
        auto audio = RegisteredAudio();
        ASSERT_NE(audio, nullptr) << c.name;
        // The pointer form of dynamic_cast gives null on a mismatch instead of throwing, so one
        // comparison serves both outcomes: in the second row the cast is null, which yields false
        // and matches expectMiddleware.
        EXPECT_EQ(dynamic_cast<Audio::FmodAudioBackend*>(&audio->Backend()) != nullptr, c.expectMiddleware) << c.name;
        EXPECT_EQ(audio->SupportsRuntimeFeatures(), c.expectMiddleware) << c.name;
    }
}

TEST_F(CoreBootstrapAudioTest, SwitchesLeaveTheServiceOutOrUninitialisedAndAnEarlierServiceStands)
{
    SettingsRef noInit = Engine::Assets::Asset::Create<DIVovoziDozoSettings>();
    noInit->_initializeAudioOnStart = false;
    Boot(noInit.Get());
    ASSERT_NE(RegisteredAudio(), nullptr);
    EXPECT_FALSE(RegisteredAudio()->IsInitialized());
    EXPECT_EQ(completed, 1) << "boot completion is published in every case";

    // Empties the locator so that a service found after the next boot could not come from the
    // previous one.
    ServicesLocator::ResetForTests();
    SettingsRef off = Engine::Assets::Asset::Create<DIVovoziDozoSettings>();
    off->_registerAudioService = false;
    Boot(off.Get());
    EXPECT_EQ(RegisteredAudio(), nullptr);

    ServicesLocator::ResetForTests();
    // The test makes this service and does not initialise it. The same pointer afterwards proves
    // that the boot did not replace it, and IsInitialized proves that the start step works on
    // whatever the locator holds.
    auto earlier = std::make_shared<AudioService>(Engine::Assets::AssetRef<Audio::AudioCatalog>(), nullptr, nullptr);
    ServicesLocator::Register<IAudioService>(earlier);
    SettingsRef catalogSettings = Engine::Assets::Asset::Create<DIVovoziDozoSettings>();
    Boot(catalogSettings.Get());
    EXPECT_EQ(RegisteredAudio(), earlier);
    EXPECT_TRUE(earlier->IsInitialized()) << "whatever is registered at the start is initialised";
}

TEST_F(CoreBootstrapAudioTest, TheBootUsesTheSettingsCatalog)
{
    // The catalog exists only in memory and the resource folder is empty, so finding "ui/click"
    // through the service shows that the catalog came from the settings.
    auto catalog = Audio::AudioCatalog::CreateRuntimeCatalog();
    Audio::AudioEntry entry;
    entry.Key = "ui/click";
    catalog->entries.push_back(entry);
    SettingsRef settings = Engine::Assets::Asset::Create<DIVovoziDozoSettings>();
    settings->_audioCatalog = catalog.Get();
    Boot(settings.Get());
    Audio::AudioEntry found;
    ASSERT_NE(RegisteredAudio(), nullptr);
    EXPECT_TRUE(RegisteredAudio()->TryGetEntry("ui/click", found));
}

} // namespace
} // namespace DIVovoziDozo

namespace DIVovoziDozo
{
namespace
{

// Renders the next stretch of mixer output and returns its root mean square as a loudness figure.
// Samples of 0.3 and -0.3 give a sum of 0.18, a mean of 0.09 and a result of 0.3. Dividing by the
// number of samples returned, not by frames, keeps the figure independent of the channel count,
// and empty output counts as silence.
float RenderedRms(int frames)
{
    const std::vector<float> out = Engine::Audio::AudioMixer::Render(frames);
    double sum = 0.0;
    for (float v : out)
        sum += static_cast<double>(v) * v;
    return out.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(out.size())));
}

// The shipped settings, banks and catalog, booted as the game boots them.
TEST(CoreBootstrapShippedAudio, TheGameBootsTheMiddlewareServiceAndItsCatalogSoundsAreHeard)
{
    // This test has no fixture, so it does the resets itself. The host is declared first and
    // therefore outlives the resets at the end.
    Engine::App::TestHost host;
    EventBus::ResetForTests();
    ServicesLocator::ResetForTests();
    CoreModule::ResetStatics();
    Audio::AudioModule::ResetStatics();
    CoreModule::RegisterTypes();
    UI::UIModule::RegisterTypes();
    Audio::AudioModule::RegisterTypes();
    BootModule::RegisterTypes();
    // The component below gets no settings from the test, so the backend and the catalog come from
    // what lies under this root.
    Engine::Assets::Resources::SetRoot(std::string(QLX_ASSETS_DIR) + "/Resources");
    Engine::World::Scenes::Register("ShippedAudioBoot", [](Engine::World::Scene&)
                                    { Engine::World::SceneObject::Create("Boot").AddComponent<CoreBootstrap>(); });
    host.Start("ShippedAudioBoot");
    host.Step(3);
    // Loudness is measured right after a sound is started, so sample data still loading at that
    // point would be mistaken for silence.
    Engine::Audio::Middleware::FlushSampleLoading();

    auto audio = RegisteredAudio();
    ASSERT_NE(audio, nullptr);
    ASSERT_TRUE(audio->IsInitialized());
    Audio::IAudioRuntime* runtime = nullptr;
    ASSERT_TRUE(Audio::AudioRuntimeUtility::TryGetRuntime(runtime)) << "the middleware backend is on";
    EXPECT_TRUE(audio->PlaySfx("ui/click", Audio::AudioChannel::Ui, {}).IsValid());
    EXPECT_GT(RenderedRms(2400), 0.01f) << "the click is heard";
    // The output is thrown away: this lets the click die out, so the next measurement hears only
    // the coin sound.
    Engine::Audio::AudioMixer::Render(48000);
    runtime->PlayOneShot2D("event:/SFX/Coins/Clink", Audio::AudioPlaybackOptions::Default());
    EXPECT_GT(RenderedRms(4800), 0.01f);
    Engine::Audio::AudioMixer::Render(48000);
    // Muted before the sound starts. The long render above has used up the coin sound, since any
    // remaining tail would break the check for zero.
    audio->SetMuted(Audio::AudioChannel::Sfx, true);
    audio->PlaySfx("sfx/book/pickup", Audio::AudioChannel::Sfx, {});
    EXPECT_FLOAT_EQ(RenderedRms(4800), 0.0f) << "a muted channel stays silent";

    ServicesLocator::ResetForTests();
    EventBus::ResetForTests();
    CoreModule::ResetStatics();
    Audio::AudioModule::ResetStatics();
}

} // namespace
} // namespace DIVovoziDozo
