/*
 * Checks the components that designers place on objects to make sound: triggers, loops, button and
 * dropdown sounds, snapshots and bus controllers. A test usually builds an object, sets the
 * component's fields, enables it or sends it a pointer event, and measures the loudness that comes
 * out. Most tests first register an audio service with the middleware backend, and one uses the
 * engine's own backend to show what falls silent without the middleware. Time matters throughout:
 * waits let a short sound end, so that the next measurement hears just the next one.
 */
#include "AudioTestSupport.h"

#include "framework/audio/AudioService.h"
#include "framework/audio/FmodAudioBackend.h"
#include "framework/audio/SoundComponents.h"
#include "framework/audio/VantorAudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioErrors.h"
#include "platform/audio/Bus.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

namespace DIVovoziDozo::Audio
{
namespace
{

using Engine::Audio::Middleware;
using Engine::Prefs::Preferences;
using Engine::World::SceneObject;
using Testing::AudioWorld;
using Testing::RenderRms;

// Makes an event reference in memory, so no asset file is needed.
Engine::Assets::AssetRef<AudioEventRef> EventRef(const std::string& path)
{
    auto ref = Engine::Assets::Asset::Create<AudioEventRef>();
    ref->eventReference = path;
    return ref;
}

class SoundComponentsTest : public AudioWorld
{
  protected:
    void SetUp() override
    {
        AudioWorld::SetUp();
        StartWithLevelBank();
    }

    // Called by each test that needs this backend, not by the set-up, so that a test can register
    // a different service. It has no catalog, so sounds must come from event references.
    void UseMiddleware()
    {
        service = std::make_shared<AudioService>(Engine::Assets::AssetRef<AudioCatalog>(),
                                                 std::make_shared<FmodAudioBackend>(), nullptr);
        ServicesLocator::Register<IAudioService>(service);
    }

    Engine::UI::PointerEventData Pointer() { return Engine::UI::PointerEventData(nullptr); }

    std::shared_ptr<AudioService> service;
};

TEST_F(SoundComponentsTest, ATriggerWithACooldownPlaysOnceWithinItAndTheMissingTargetStillTakesIt)
{
    UseMiddleware();
    auto* trigger = SceneObject::Create("Trigger").AddComponent<QLFmodAudioTrigger>();
    trigger->eventRef = EventRef("event:/Level/Blip");
    trigger->cooldown = 0.5f;
    // With a cooldown of 0.5 s: the play at 0 s sounds, the one at 0.3 s is refused, and the
    // attached one at 0.55 s is let through but has no target. That attempt starts a new cooldown
    // lasting until 1.05 s, so the play right after it is silent and the one at 1.1 s sounds
    // again.
    trigger->Play();
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3);
    host.Advance(0.3);
    trigger->Play();
    EXPECT_FLOAT_EQ(RenderRms(0.02), 0.0f) << "inside the cooldown";
    host.Advance(0.25);
    trigger->PlayAttached(nullptr);
    EXPECT_FLOAT_EQ(RenderRms(0.02), 0.0f) << "no target, no sound";
    trigger->Play();
    EXPECT_FLOAT_EQ(RenderRms(0.02), 0.0f) << "the missing target took the cooldown";
    host.Advance(0.55);
    trigger->Play();
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3);
}

TEST_F(SoundComponentsTest, OnTheEngineBackendRuntimeComponentsAreSilentButUiTriggersPlayTheirCatalogKey)
{
    auto catalog = AudioCatalog::CreateRuntimeCatalog();
    AudioEntry click;
    click.Key = "ui/click";
    click.Channel = AudioChannel::Sfx;
    // 4800 samples at 48000 Hz last 0.1 s, and a constant value of 0.5 gives a loudness of 0.5.
    click.VantorClip = Engine::Audio::AudioClip::Create("click", 4800, 1, 48000);
    click.VantorClip->SetData(std::vector<float>(4800, 0.5f), 0);
    catalog->entries.push_back(click);
    service = std::make_shared<AudioService>(catalog, std::make_shared<VantorAudioBackend>(), nullptr);
    ServicesLocator::Register<IAudioService>(service);

    auto& object = SceneObject::Create("Button");
    auto* trigger = object.AddComponent<QLFmodAudioTrigger>();
    trigger->eventRef = EventRef("event:/Level/Blip");
    // An event reference needs the middleware backend, so neither the trigger nor the emitter
    // makes a sound here.
    trigger->Play();
    object.AddComponent<AudioEmitter>();
    EXPECT_FLOAT_EQ(RenderRms(), 0.0f);

    auto* ui = object.AddComponent<UI::Audio::UiAudioTrigger>();
    // Lowering the Ui channel shows which channel is used: on Ui the click would measure 0.5 x 0.2
    // = 0.1, while the entry's Sfx channel leaves it at 0.5.
    service->SetVolume(AudioChannel::Ui, 0.2f);
    auto pointer = Pointer();
    ui->OnPointerClick(pointer);
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3) << "ui/click on the entry's Sfx channel at full volume";
    // Twice the clip's length, so the first click cannot be mistaken for the second.
    host.Advance(0.2);
    ui->OnSubmit(pointer);
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3) << "submit plays the click too";
    ui->hoverEvent = EventRef("event:/Level/Blip");
    host.Advance(0.2);
    ui->OnPointerEnter(pointer);
    EXPECT_FLOAT_EQ(RenderRms(), 0.0f) << "an event path without the runtime falls back to the unknown key ui/hover";
}

TEST_F(SoundComponentsTest, ALoopInstanceStopsOnDisableAndMakesANewInstanceOnEnable)
{
    UseMiddleware();
    auto& object = SceneObject::Create("Loop");
    // Inactive while the fields are set, because the loop starts its event on enabling.
    object.SetActive(false);
    auto* loop = object.AddComponent<AudioLoopInstance>();
    loop->eventRef = EventRef("event:/Level/UiHum");
    loop->attachToObject = false;
    object.SetActive(true);
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3);
    // Keeps the first handle to show below that enabling makes a new instance and does not restart
    // the old one.
    const AudioInstanceHandle first = loop->Handle();
    object.SetActive(false);
    EXPECT_FLOAT_EQ(RenderRms(), 0.0f);
    EXPECT_FALSE(loop->Handle().IsValid());
    object.SetActive(true);
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3);
    EXPECT_NE(loop->Handle(), first);

    // Without release, disabling still stops the sound but leaves the handle valid.
    loop->releaseOnDisable = false;
    object.SetActive(false);
    EXPECT_TRUE(loop->Handle().IsValid()) << "kept without release";
    object.SetActive(true);
    // Two hums sounding together would be louder than 0.5, so this level also shows that the kept
    // instance stayed silent.
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3) << "the old one stays stopped, a further one plays";
}

TEST_F(SoundComponentsTest, AButtonPlaysItsOutcomeOnPointerDownOnlyWhenInteractable)
{
    UseMiddleware();
    auto& object = SceneObject::Create("Button");
    auto* button = object.AddComponent<Engine::UI::Button>();
    auto* audio = object.AddComponent<QLFmodUiButtonAudio>();
    audio->positiveEvent = EventRef("event:/Level/Blip");
    audio->negativeEvent = EventRef("event:/Level/Hum");
    auto pointer = Pointer();
    struct Case
    {
        QLFmodUiButtonAudio::ClickOutcome outcome;
        bool interactable;
        float rms;
    };
    // Just the positive outcome on an interactable button sounds. The outcome None is silent
    // although both events are set, and a button that is not interactable is silent whatever its
    // outcome.
    const Case cases[] = {{QLFmodUiButtonAudio::ClickOutcome::Positive, true, 0.5f},
                          {QLFmodUiButtonAudio::ClickOutcome::None, true, 0.0f},
                          {QLFmodUiButtonAudio::ClickOutcome::Positive, false, 0.0f}};
    for (const Case& c : cases)
    {
        audio->clickOutcome = c.outcome;
        button->SetInteractable(c.interactable);
        audio->OnPointerDown(pointer);
        EXPECT_NEAR(RenderRms(), c.rms, 1e-3) << static_cast<int>(c.outcome) << " " << c.interactable;
        // Lets the blip end, or the silent cases would still hear the one before them.
        host.Advance(0.1);
    }
}

TEST_F(SoundComponentsTest, ADropdownSoundsItsListOpeningAndClosingAndStopsLookingAfterSixFrames)
{
    UseMiddleware();
    auto& object = SceneObject::Create("Language");
    // The dropdown has to be on the object and the events set before the audio component becomes
    // active.
    object.SetActive(false);
    object.AddComponent<Engine::UI::Dropdown>();
    auto* audio = object.AddComponent<QLFmodLettraDropdownAudio>();
    audio->openEvent = EventRef("event:/Level/Blip");
    audio->closeEvent = EventRef("event:/Level/Blip");
    audio->itemHoverEvent = EventRef("event:/Level/Blip");
    object.SetActive(true);
    auto pointer = Pointer();

    // A click makes no sound by itself; it starts a search for the opened list that lasts up to
    // six frames.
    audio->OnPointerClick(pointer);
    EXPECT_TRUE(audio->OpenRequested());
    host.Step(6);
    EXPECT_FALSE(audio->OpenRequested()) << "no list after six frames: it stops looking";
    EXPECT_FLOAT_EQ(RenderRms(), 0.0f);

    audio->OnPointerClick(pointer);
    // The test plays the dropdown's part by creating the list as a child of the object, with one
    // toggle as its item. The search then finds it in the next frame.
    auto& list = SceneObject::Create("Dropdown List", object);
    auto& item = SceneObject::Create("Item", list);
    item.AddComponent<Engine::UI::Toggle>();
    host.Step();
    EXPECT_TRUE(audio->IsOpen());
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3) << "the open sound";
    // The test never added this component; the dropdown audio puts it on the item when it finds
    // the list.
    auto* hover = item.GetComponent<QLFmodLettraDropdownAudioItemHover>();
    ASSERT_NE(hover, nullptr) << "each item toggle reports hovering";
    // The open, hover and close sounds are the same blip, so each has to end before the next is
    // measured.
    host.Advance(0.1);
    hover->OnPointerEnter(pointer);
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3);
    host.Advance(0.1);
    // Hiding the list is enough to count as closing; it need not be destroyed.
    list.SetActive(false);
    host.Step();
    EXPECT_FALSE(audio->IsOpen());
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3) << "the close sound";
}

TEST_F(SoundComponentsTest, ASnapshotTriggerDucksWhileEnabledAndABusControllerSetsItsBus)
{
    UseMiddleware();
    // The music goes on although no handle to it is kept, and gives the steady 0.5 that the
    // snapshot and the bus act on.
    Middleware::CreateInstance("event:/Level/MusicA").start();
    auto& object = SceneObject::Create("Duck");
    object.SetActive(false);
    auto* duck = object.AddComponent<AudioSnapshotTrigger>();
    duck->snapshotRef = Engine::Assets::Asset::Create<AudioSnapshotRef>();
    duck->snapshotRef->snapshotReference = "snapshot:/Level/Duck";
    object.SetActive(true);
    // The snapshot halves the level while the object is enabled, and disabling brings the full 0.5
    // back.
    EXPECT_NEAR(RenderRms(), 0.25f, 1e-3);
    object.SetActive(false);
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3);

    auto& busObject = SceneObject::Create("Bus");
    busObject.SetActive(false);
    auto* bus = busObject.AddComponent<AudioBusController>();
    bus->bus = Engine::Assets::Asset::Create<AudioBusRef>();
    bus->bus->busPath = "bus:/Music";
    bus->useDb = true;
    // -6 dB is a factor of 10^(-6/20), about 0.501, so the music falls from 0.5 to about 0.2506.
    // The value is applied on enabling, without a frame in between.
    bus->volumeDb = -6.0f;
    busObject.SetActive(true);
    EXPECT_NEAR(RenderRms(), 0.5f * 0.501f, 2e-3);
}

TEST_F(SoundComponentsTest, ABusControllerKeepsTheToggleAndSliderInThePreferences)
{
    Middleware::CreateInstance("event:/Level/MusicA").start();
    auto& object = SceneObject::Create("Options");
    object.SetActive(false);
    // Toggle and slider come before the controller and the object is still inactive, so the
    // controller finds both when it wakes. The last part of this test shows what happens without
    // them.
    auto* toggle = object.AddComponent<Engine::UI::Toggle>();
    auto* slider = object.AddComponent<Engine::UI::Slider>();
    object.AddComponent<QLFmodBusController>();
    object.SetActive(true);
    host.Step();
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3);
    toggle->SetIsOn(false);
    // The key stores the toggle's state, so 0 stands for off, which is silent. The fallback of -1
    // tells a stored 0 from a key that was never written.
    EXPECT_EQ(Preferences::GetInt("divovozidozo.fmod.bus.mute.music", -1), 0);
    EXPECT_FLOAT_EQ(RenderRms(), 0.0f);
    toggle->SetIsOn(true);
    slider->SetValue(0.5f);
    EXPECT_FLOAT_EQ(Preferences::GetFloat("divovozidozo.fmod.bus.volume.music"), 0.5f);
    // Half the slider gives 0.5 x 0.5 = 0.25, heard at once without a frame.
    EXPECT_NEAR(RenderRms(), 0.25f, 1e-3);

    // Written straight to the preferences, past the slider, to get a value outside its range into
    // the store.
    Preferences::SetFloat("divovozidozo.fmod.bus.volume.music", 1.4f);
    QLFmodBusController::ApplySavedPreferences("bus:/Music", "divovozidozo.fmod.bus.mute.music", true,
                                               "divovozidozo.fmod.bus.volume.music", 1.0f);
    float volume = 0;
    Middleware::GetBus("bus:/Music").getVolume(volume);
    EXPECT_FLOAT_EQ(volume, 1.0f) << "a stored 1.4 is clamped";
    // A bus path the middleware does not know is reported by an exception and not passed over
    // quietly.
    EXPECT_THROW(QLFmodBusController::ApplySavedPreferences("bus:/Nowhere", "", true, "", 1.0f),
                 Engine::Audio::BusNotFoundError);

    Engine::Core::Log::ScopedCapture capture;
    auto& bare = SceneObject::Create("Bare");
    // The object is active, so the check for a toggle and slider runs while the component is being
    // added. The warning is there without a frame, and the controller has switched itself off.
    auto* controller = bare.AddComponent<QLFmodBusController>();
    EXPECT_TRUE(capture.Contains(Engine::Core::LogType::Warning, "QLFmodBusController: missing Toggle or Slider"));
    EXPECT_FALSE(controller->Enabled());
}

} // namespace
} // namespace DIVovoziDozo::Audio
