/*
 * Opens the options popup over an empty "Main" scene and works its controls and handlers, then
 * checks the audio service, the selected locale, the device's progress record and the calls that
 * reached the cloud. Settings take two separate paths: a slider or language change acts at once,
 * while the record changes when Save runs. Cancel goes back to a snapshot taken by the load, so
 * several tests act before that load has ended. The developer handlers start tasks, which the
 * tests await through LastActionTask before they look at results. Locale, gameplay mode, debug
 * override and clipboard are static state shared by the tests, so tests set them first or put them
 * back.
 */
#include "game/home/OptionsScreenController.h"
#include "game/home/HomeScene.h"
#include "game/home/HomeScreenController.h"
#include "tests/game/home/HomeTestWorld.h"

#include "framework/services/tutorial/ITutorialService.h"
#include "game/levels/GameplayModeProvider.h"
#include "platform/cloud/CloudFaults.h"
#include "platform/engine/Find.h"
#include "platform/engine/Templates.h"
#include "platform/ui/Button.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/Slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QLX::Playground::Testing
{
namespace
{

using DIVovoziDozo::Audio::AudioChannel;
using Engine::World::Inactive;

// Gives each test its own world and a fake audio service whose volumes can be set directly and
// whose change counter shows whether the popup wrote to it.
class OptionsTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The fake is registered before the scene loads, so whatever asks the locator while the
        // scene or the popup comes up already gets it. The templates must also be registered
        // before Show can fetch the popup's one by name.
        audio = std::make_shared<FakeAudioService>();
        DIVovoziDozo::ServicesLocator::Register<DIVovoziDozo::Audio::IAudioService>(audio);
        HomeScene::RegisterTemplates();
        world.LoadScene("Main", [] {});
    }

    // The popup as the home shows it: through the popup manager, a fresh instance of the template.
    OptionsScreenController* Show(bool waitForLoad = true)
    {
        // The cast gives null when the current popup is of another type, and the load is then not
        // awaited. With waitForLoad false the popup is returned while its load may still be
        // running, which is the state the early Cancel and Save tests need.
        world.Popups().ShowPopup(Engine::World::Templates::Get(HomeScene::OptionsPopupTemplate));
        auto* options = dynamic_cast<OptionsScreenController*>(world.Popups().CurrentPopup());
        if (options != nullptr && waitForLoad)
            world.Await(options->LoadTask());
        return options;
    }

    // Dereferences the selected locale, so one must be selected before this is called.
    static std::string SelectedLocale() { return Engine::L10n::Localization::SelectedLocale()->Code(); }

    void SelectLocale(const std::string& code)
    {
        // Initialization is awaited first, so that the lookup by code runs once localization is
        // ready.
        world.Await(Engine::L10n::Localization::InitializationOp().Task());
        Engine::L10n::Localization::SetSelectedLocale(Engine::L10n::Localization::GetLocale(code));
    }

    HomeTestWorld world;
    std::shared_ptr<FakeAudioService> audio;
};

// The record and the live sources are given different values on purpose: music 0.2 against 0.7,
// effects 0.3 against 0.4, "it" against "en". Sliders at 0.7 and 0.4 and dropdown index 1
// therefore prove that the load reads the service and the localization package, not the record.
TEST_F(OptionsTest, TheLoadShowsTheServicesVolumesAndThePackagesLocale)
{
    Runtime::LevelProgressData local = Runtime::LevelProgressStore::LoadLocalOnly();
    local.musicVolume = 0.2f;
    local.sfxVolume = 0.3f;
    local.localeCode = "it";
    HomeTestWorld::SaveLocal(local);
    audio->volumes[AudioChannel::Music] = 0.7f;
    audio->volumes[AudioChannel::Sfx] = 0.4f;
    SelectLocale("en");

    OptionsScreenController* options = Show();
    ASSERT_NE(options, nullptr);
    EXPECT_FLOAT_EQ(options->musicSlider->Value(), 0.7f);
    EXPECT_FLOAT_EQ(options->sfxSlider->Value(), 0.4f);
    EXPECT_EQ(options->legacyLanguageDropdown->Value(), 1);
    EXPECT_EQ(options->InitialLocaleCode(), "en");
    EXPECT_EQ(audio->changes, 0) << "writing the controls is not a player's change";
}

// Starts in "it" so that choosing index 1, "en", is a real change. The volumes are checked before
// any step, while the locale gets two steps to settle. Save closes the popup and writes what is
// live at that moment.
TEST_F(OptionsTest, SliderAndLanguageChangesTakeEffectAtOnceAndSaveWritesThemIntoTheRecord)
{
    SelectLocale("it");
    OptionsScreenController* options = Show();
    options->musicSlider->SetValue(0.25f);
    options->sfxSlider->SetValue(0.5f);
    EXPECT_FLOAT_EQ(audio->GetVolume(AudioChannel::Music), 0.25f);
    EXPECT_FLOAT_EQ(audio->GetVolume(AudioChannel::Sfx), 0.5f);
    options->legacyLanguageDropdown->SetValue(1);
    world.Step(2);
    EXPECT_EQ(SelectedLocale(), "en");

    options->saveButton->OnClick().Invoke();
    world.Step(3);
    EXPECT_FALSE(world.Popups().HasOpenPopup());
    const Runtime::LevelProgressData stored = Runtime::LevelProgressStore::LoadLocalOnly();
    EXPECT_FLOAT_EQ(stored.musicVolume, 0.25f);
    EXPECT_FLOAT_EQ(stored.sfxVolume, 0.5f);
    EXPECT_EQ(stored.localeCode, "en");
}

// Covers both ways out without saving. Cancel undoes 0.1 back to the loaded 0.8 and "en" back to
// "it". Close keeps the live 0.3 but does not store it: the record still holds 1.0, which also
// shows that the earlier Cancel wrote no volume there.
TEST_F(OptionsTest, CancelPutsBackTheLoadedValuesAndCloseLeavesThemAndTheRecord)
{
    audio->volumes[AudioChannel::Music] = 0.8f;
    SelectLocale("it");
    OptionsScreenController* options = Show();
    options->musicSlider->SetValue(0.1f);
    options->legacyLanguageDropdown->SetValue(1);
    world.Step(2);
    options->cancelButton->OnClick().Invoke();
    world.Step(3);
    EXPECT_FLOAT_EQ(audio->GetVolume(AudioChannel::Music), 0.8f);
    EXPECT_EQ(SelectedLocale(), "it");
    EXPECT_FALSE(world.Popups().HasOpenPopup());

    options = Show();
    options->musicSlider->SetValue(0.3f);
    options->closeButton->OnClick().Invoke();
    world.Step(2);
    EXPECT_FALSE(world.Popups().HasOpenPopup());
    EXPECT_FLOAT_EQ(audio->GetVolume(AudioChannel::Music), 0.3f);
    EXPECT_FLOAT_EQ(Runtime::LevelProgressStore::LoadLocalOnly().musicVolume, 1.0f);
}

// Cancel restores from the snapshot, and here none exists yet. HasSnapshot is asserted first,
// because the test would prove nothing if the load had already ended. Cancel must skip the restore
// and still close the popup.
TEST_F(OptionsTest, CancelBeforeTheFirstLoadHasFinishedKeepsTheVolumes)
{
    audio->volumes[AudioChannel::Music] = 0.6f;
    audio->volumes[AudioChannel::Sfx] = 0.9f;
    OptionsScreenController* options = Show(false);
    ASSERT_NE(options, nullptr);
    ASSERT_FALSE(options->HasSnapshot());
    options->cancelButton->OnClick().Invoke();
    world.Step(3);
    EXPECT_FLOAT_EQ(audio->GetVolume(AudioChannel::Music), 0.6f) << "never the unset snapshot's 0";
    EXPECT_FLOAT_EQ(audio->GetVolume(AudioChannel::Sfx), 0.9f);
    EXPECT_FALSE(world.Popups().HasOpenPopup());
}

// Saving replaces the whole record, so a Save that comes before the load has to read the record
// first or it would wipe the name and the stars. The volume is set on the service after the popup
// opens, and Save must pick up that live 0.45.
TEST_F(OptionsTest, SaveBeforeAnyLoadLoadsFirstAndKeepsTheOtherFields)
{
    Runtime::LevelProgressData local = Runtime::LevelProgressStore::LoadLocalOnly();
    local.displayName = "Reader";
    local.SetStars(2, 3);
    HomeTestWorld::SaveLocal(local);
    OptionsScreenController* options = Show(false);
    audio->volumes[AudioChannel::Music] = 0.45f;
    options->saveButton->OnClick().Invoke();
    // More steps than in the plain Save test, since the load and the write both have to finish
    // within them.
    world.Step(10);
    const Runtime::LevelProgressData stored = Runtime::LevelProgressStore::LoadLocalOnly();
    EXPECT_FLOAT_EQ(stored.musicVolume, 0.45f);
    EXPECT_EQ(stored.displayName, "Reader");
    EXPECT_EQ(stored.GetStars(2), 3);
}

// The mapping is searched first, trimmed and ignoring case, so " EN " matches "en" at 0. When it
// has no match the available locales decide: {"fr", "de"} still gives 1 for "en", the same as an
// empty mapping. A code found in neither, such as "xx", falls back to 0.
TEST_F(OptionsTest, LocaleIndexesComeFromTheMappingElseFromTheAvailableLocales)
{
    OptionsScreenController* options = Show();
    struct Case
    {
        std::vector<std::string> mapping;
        std::string code;
        int index;
    };
    const Case cases[] = {
        {{"it", "en"}, "en", 1}, {{" EN ", "it"}, "en", 0}, {{"it", "en"}, "fr", 0}, {{}, "en", 1}, {{}, "it", 0},
        {{}, "xx", 0},           {{"fr", "de"}, "en", 1},
    };
    for (const Case& c : cases)
    {
        options->languageDropdownLocaleCodes = c.mapping;
        EXPECT_EQ(options->ResolveLocaleIndex(c.code), c.index) << c.code;
    }
    // A blank entry keeps its place, so the positions still line up with the dropdown's options.
    // An index past the end, here 5 of 3 entries, gives an empty code instead of failing.
    options->languageDropdownLocaleCodes = {" en ", "", "it"};
    EXPECT_EQ(options->GetConfiguredLocaleCode(0), "en");
    EXPECT_EQ(options->GetConfiguredLocaleCode(1), "");
    EXPECT_EQ(options->GetConfiguredLocaleCode(5), "");
}

// Builds the controller by hand, without the template, so that most of its references stay unset.
// The missing slider is only warned about, and the language handler must still work.
TEST_F(OptionsTest, AMappingShorterThanTheOptionsWarnsAndAnUnmappedOptionPicksTheLocaleAtItsPlace)
{
    Engine::Core::Log::ScopedCapture log;
    auto& object = Engine::World::SceneObject::Create("BareOptions");
    // The object stays inactive until its dropdown and mapping are set, because the checks that
    // log the warnings run on activation. Activated earlier, the component would see neither the
    // four options nor the three mappings.
    object.SetActive(false);
    auto* options = object.AddComponent<OptionsScreenController>();
    auto& dropdownObject = Engine::World::SceneObject::Create("Dropdown", object);
    auto* dropdown = dropdownObject.AddComponent<Engine::UI::Dropdown>();
    dropdown->AddOptions(std::vector<std::string>{"A", "B", "C", "D"});
    options->legacyLanguageDropdown = dropdown;
    options->languageDropdownLocaleCodes = {"it", "en", "it"};
    object.SetActive(true);
    EXPECT_TRUE(log.Contains("[OptionsScreen] Language dropdown locale mapping count mismatch. options=4 mappings=3"));
    EXPECT_TRUE(log.Contains("[OptionsScreen] Music slider not assigned in Inspector."));
    SelectLocale("it");
    // Index 3 has no entry in the three mappings, so it is taken as a position among the available
    // locales and clamped to the last one, "en". Starting from "it" makes the change visible.
    options->HandleLanguageChanged(3);
    world.Step(2);
    EXPECT_EQ(SelectedLocale(), "en") << "the fourth option, clamped to the last available locale";
}

// The developer buttons exist in both kinds of build and differ only in being active, hence the
// null check before the visibility check. The override is read when a popup comes up, so each pass
// sets it first, opens a new popup and closes it again.
TEST_F(OptionsTest, DeveloperButtonsShowOnlyInDebugBuildsAndDevRuns)
{
    for (bool debug : {true, false})
    {
        Engine::App::App::SetDebugBuildOverride(debug);
        OptionsScreenController* options = Show();
        for (auto* button :
             {options->testCoinsButton.Get(), options->resetProgressButton.Get(), options->resetTutorialButton.Get(),
              options->unlockAllLevelsButton.Get(), options->dailyNextButton.Get(), options->editorModeButton.Get()})
        {
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->Object().ActiveInHierarchy(), debug) << button->Object().Name();
        }
        options->closeButton->OnClick().Invoke();
        world.Step(2);
    }
    // The override is static, so it is cleared here for the tests that follow.
    Engine::App::App::SetDebugBuildOverride(std::nullopt);
}

// Shows the same label and button for a signed-in and a signed-out player. The clipboard is reset
// first, so that text left by an earlier test cannot satisfy the comparison.
TEST_F(OptionsTest, ThePlayerIdIsShownAndCopiedAndAMissingOneReadsNA)
{
    Engine::UI::Clipboard::ResetForTests();
    OptionsScreenController* options = Show();
    const std::string id = Engine::Cloud::Auth::PlayerId();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(options->playerIdLabel->Text(), "Player ID: " + id);
    EXPECT_TRUE(options->copyPlayerIdButton->Interactable());
    options->copyPlayerIdButton->OnClick().Invoke();
    EXPECT_EQ(Engine::UI::Clipboard::GetText(), id);
    options->closeButton->OnClick().Invoke();
    world.Step(2);

    // The popup is opened again after signing out, because the label and the button's state are
    // set up for the new instance.
    Engine::Cloud::Auth::SignOut(false);
    options = Show();
    EXPECT_EQ(options->playerIdLabel->Text(), "Player ID: N/A");
    EXPECT_FALSE(options->copyPlayerIdButton->Interactable());
    Engine::Core::Log::ScopedCapture log;
    // The handler is called directly, since the button is not interactable now. With no id it must
    // return without reporting a copy.
    options->HandleCopyPlayerId();
    EXPECT_FALSE(log.Contains("Copied player id"));
}

// The login handler has to end by itself when there is no bootstrap: it logs a warning and leaves
// the in-progress flag down, as a flag left up would make a later login look as if it were still
// running.
TEST_F(OptionsTest, WithTheGuestServiceTheButtonNeverOffersGoogleAndWithoutTheBootstrapItOnlyWarns)
{
    OptionsScreenController* options = Show();
    EXPECT_FALSE(options->ShouldOfferGoogleLoginFromCopyButton());
    Engine::Core::Log::ScopedCapture log;
    world.Await(options->HandleGoogleLoginFromOptionsAsync());
    EXPECT_TRUE(log.Contains("[OptionsScreen] Google login unavailable: NimboBootstrap not found."));
    EXPECT_FALSE(options->GoogleLoginInProgress());
}

// ---- developer tools against the development server ----

TEST_F(OptionsTest, UnlockAllCollectsRoomAndShelfIdsAndSendsThemInOneMatch)
{
    FakeRoom room;
    room.variants = {HomeRoomVariant{"Env_Base", 1, 7, 0}, HomeRoomVariant{"Env_Flower", 8, 14, 0}};
    room.nodeIds = {3, 20, 0};
    room.Install(false);
    OptionsScreenController* options = Show();
    const auto ids = world.Await(options->ResolveAllLevelIdsAsync());
    // The two variants cover 1 to 7 and 8 to 14. Of the node ids, 3 is already in that range and
    // must not appear twice, 0 is not a level and is dropped, and 20 is added at the end, which
    // makes 15 ids.
    std::vector<int32_t> expected;
    for (int32_t i = 1; i <= 14; ++i)
        expected.push_back(i);
    expected.push_back(20);
    EXPECT_EQ(ids, expected);

    Engine::Core::Log::ScopedCapture log;
    options->HandleUnlockAllLevels();
    world.Await(options->LastActionTask());
    CloudProgressSummary summary;
    ASSERT_TRUE(PlayerStateCache::TryGetProgressSummary(summary));
    // 15 levels with 3 stars each give 45.
    EXPECT_EQ(summary.totalStars, 45);
    EXPECT_EQ(options->Progress().GetStars(20), 3);
    EXPECT_EQ(Runtime::LevelProgressStore::LoadLocalOnly().GetStars(20), 0) << "the record waits for Save";
    EXPECT_EQ(Engine::Cloud::CloudFaults::CallCount(Engine::Cloud::CloudOperation::Function("ApplyMatchDeltas")), 1);
}

// No room is installed, so the ids must run from 1 to the manifest's total. The asserts on the
// count stop the test before front() and back() could be called on an empty vector.
TEST_F(OptionsTest, WithoutRoomsTheLevelIdsComeFromTheShippedManifest)
{
    OptionsScreenController* options = Show();
    const int total = world.Await(options->ResolveTotalLevelsCountAsync());
    ASSERT_GT(total, 0);
    const auto ids = world.Await(options->ResolveAllLevelIdsAsync());
    ASSERT_EQ(static_cast<int>(ids.size()), total);
    EXPECT_EQ(ids.front(), 1);
    EXPECT_EQ(ids.back(), total);
}

// Fills the record with both progress and settings, so that the reset can be seen to clear one and
// keep the other. The last selected level goes from 4 to 1, not to 0, while the last completed one
// becomes 0.
TEST_F(OptionsTest, ResetProgressClearsTheDeviceRecordKeepsTheSettingsAndReloadsMain)
{
    world.GiveStars({{1, 3}, {2, 2}});
    Runtime::LevelProgressData local = Runtime::LevelProgressStore::LoadLocalOnly();
    local.SetStars(1, 3);
    local.SetEnvironmentStars("Env_Base", 3);
    local.lastSelectedLevelId = 4;
    local.musicVolume = 0.4f;
    local.displayName = "Reader";
    HomeTestWorld::SaveLocal(local);
    HomeScreenController::MarkDailyPopupSeenTodayLocal();

    OptionsScreenController* options = Show();
    Engine::Core::Log::ScopedCapture log;
    // The second call comes while the first is still waiting for its answer and must be ignored,
    // which the single "ResetProgress" call confirms below.
    options->HandleResetProgress();
    options->HandleResetProgress();
    world.Await(options->LastActionTask());
    // The steps let the reload of "Main" take place after the task has ended.
    world.Step(3);
    const Runtime::LevelProgressData stored = Runtime::LevelProgressStore::LoadLocalOnly();
    EXPECT_TRUE(stored.levels.empty());
    EXPECT_TRUE(stored.environmentStars.empty());
    EXPECT_EQ(stored.totalStars, 0);
    EXPECT_EQ(stored.lastCompletedLevelId, 0);
    EXPECT_EQ(stored.lastSelectedLevelId, 1);
    EXPECT_FLOAT_EQ(stored.musicVolume, 0.4f);
    EXPECT_EQ(stored.displayName, "Reader");
    // The mark set before the reset must be gone too, so the daily popup counts as not yet seen
    // today.
    EXPECT_FALSE(HomeScreenController::WasDailyPopupSeenTodayLocal());
    EXPECT_EQ(Engine::Cloud::CloudFaults::CallCount(Engine::Cloud::CloudOperation::Function("ResetProgress")), 1);
    EXPECT_EQ(Engine::World::Scenes::Active().Name(), "Main");
}

TEST_F(OptionsTest, NextDailyDayTwiceBeforeTheAnswerSendsOneRequest)
{
    OptionsScreenController* options = Show();
    Engine::Core::Log::ScopedCapture log;
    options->HandleDailyNext();
    // The task is taken before the second call, so the wait is for the first request whatever the
    // second call does to LastActionTask.
    const auto first = options->LastActionTask();
    options->HandleDailyNext();
    world.Await(first);
    EXPECT_EQ(Engine::Cloud::CloudFaults::CallCount(Engine::Cloud::CloudOperation::Function("DebugAdvanceDailyDay")),
              1);
    EXPECT_TRUE(log.Contains("[OptionsScreen] Daily advanced to day="));
}

// Does without the fixture because it needs a world built with false instead of the default. The
// same handlers then get no usable answer, and each has to end its task and log its own failure.
TEST(OptionsOrdinaryServer, DeveloperCallsOfAnOrdinaryPlayerAreRefusedAndReported)
{
    HomeTestWorld world(false);
    HomeScene::RegisterTemplates();
    world.LoadScene("Main", [] {});
    world.Popups().ShowPopup(Engine::World::Templates::Get(HomeScene::OptionsPopupTemplate));
    auto* options = dynamic_cast<OptionsScreenController*>(world.Popups().CurrentPopup());
    ASSERT_NE(options, nullptr);
    world.Await(options->LoadTask());
    Engine::Core::Log::ScopedCapture log;
    options->HandleDailyNext();
    world.Await(options->LastActionTask());
    // Starts only after the first action has ended, so that neither call can be dropped because
    // another one is still running.
    options->HandleResetProgress();
    world.Await(options->LastActionTask());
    EXPECT_TRUE(log.Contains("[OptionsScreen] Daily next failed: cloud response missing."));
    EXPECT_TRUE(log.Contains("[OptionsScreen] Reset progress failed: cloud response missing."));
}

// Nothing is awaited or stepped: the warning is logged within the call itself.
TEST_F(OptionsTest, ResetTutorialWarnsWithoutTheService)
{
    OptionsScreenController* options = Show();
    Engine::Core::Log::ScopedCapture log;
    options->HandleResetTutorial();
    EXPECT_TRUE(log.Contains("[OptionsScreen] Tutorial service unavailable; cannot reset tutorials."));
}

} // namespace
} // namespace QLX::Playground::Testing

namespace QLX::Playground::Testing
{
namespace
{

// The developer's way into the level tools: the options are saved first, then the configurator scene replaces the
// home, with the game in editor mode. The home knows the scene by its name only.
TEST_F(OptionsTest, EditorModeSavesTheOptionsThenOpensTheConfiguratorInEditorMode)
{
    // The scene builder captures this flag by reference and runs later, during the wait or the
    // steps, so the flag has to live until the end of the test.
    bool configuratorBuilt = false;
    Engine::World::Scenes::Register("ConfigPlayground",
                                    [&configuratorBuilt](Engine::World::Scene&) { configuratorBuilt = true; });
    // Sets a known starting mode, since the provider's mode is static and the Editor check below
    // should show a change made by the button.
    Runtime::GameplayModeProvider::SetMode(Runtime::GameplayMode::Runtime);
    OptionsScreenController* options = Show();
    ASSERT_NE(options->editorModeButton.Get(), nullptr);
    EXPECT_EQ(options->editorModeButton->Object().Name(), "Button - BackDoor");
    options->musicSlider->SetValue(0.3f);

    options->editorModeButton->OnClick().Invoke();
    world.Await(options->LastActionTask());
    world.Step(3);
    EXPECT_TRUE(configuratorBuilt);
    EXPECT_EQ(Engine::World::Scenes::Active().Name(), "ConfigPlayground");
    EXPECT_EQ(Runtime::GameplayModeProvider::Mode(), Runtime::GameplayMode::Editor);
    EXPECT_FLOAT_EQ(Runtime::LevelProgressStore::LoadLocalOnly().musicVolume, 0.3f);
    // The home's popup does not stay over the configurator (it lives on the interface root that outlasts scenes).
    EXPECT_FALSE(world.Popups().HasOpenPopup());
    // Inactive objects are included in the search, so a null result means that the popup was
    // destroyed and not merely hidden.
    EXPECT_EQ(Engine::World::FindFirst<OptionsScreenController>(Inactive::Include), nullptr);
    Runtime::GameplayModeProvider::SetMode(Runtime::GameplayMode::Runtime);
}

// Two spaces count as an empty name. The name is checked before anything else takes effect: scene,
// mode and open popup all stay as they were.
TEST_F(OptionsTest, EditorModeWithoutASceneNameWarnsAndStaysHome)
{
    Runtime::GameplayModeProvider::SetMode(Runtime::GameplayMode::Runtime);
    OptionsScreenController* options = Show();
    options->editorSceneName = "  ";
    Engine::Core::Log::ScopedCapture log;
    options->HandleEditorMode();
    world.Await(options->LastActionTask());
    world.Step(3);
    EXPECT_TRUE(log.Contains(Engine::Core::LogType::Warning, "[OptionsScreen] Editor scene name is empty."));
    EXPECT_EQ(Engine::World::Scenes::Active().Name(), "Main");
    EXPECT_EQ(Runtime::GameplayModeProvider::Mode(), Runtime::GameplayMode::Runtime);
    EXPECT_TRUE(world.Popups().HasOpenPopup());
}

} // namespace
} // namespace QLX::Playground::Testing
