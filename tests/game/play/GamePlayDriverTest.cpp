/*
 * Starts gameplay scenes in a test host and checks what they leave in the world: built objects,
 * the level held by the loader, log lines and tutorial triggers. A typical test parks a level in
 * RuntimeLevelConfigStore, authors objects in the LoadScene lambda and looks at the world
 * afterwards, because the start reads the store. The start completes the scene, wires interactions
 * and HUD, pushes the level and then raises triggers. Store, scene hooks and trigger listener are
 * reached through static calls, so one start can affect the next. The trigger tables need no
 * scene, and the last tests load the registered shipped scene.
 */
#include "PlaySceneFixture.h"

#include "framework/audio/AudioModule.h"
#include "framework/audio/SoundComponents.h"

#include "game/board/BoardController.h"
#include "game/board/BoardInteractionController.h"
#include "game/board/BoardView.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/levels/LevelGenProfile.h"
#include "game/play/GamePlayDriver.h"
#include "game/play/GamePlayScene.h"
#include "game/play/GamePlaySceneBuilder.h"
#include "game/play/GamePlayUIBinder.h"
#include "game/play/GameplayExitPopup.h"
#include "game/play/LevelAnalyticsTracker.h"
#include "game/play/QoLHUD.h"
#include "game/play/ScoringMeter.h"
#include "game/play/ScoringService.h"
#include "game/play/ShelfStatusHUD.h"

#include "platform/core/Log.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiEventSystem.h"

#include <string>

namespace QLX::Playground
{
namespace
{

using namespace QLX::Runtime;
using Engine::Core::LogType;
using Engine::World::FindAll;
using Engine::World::FindFirst;
using Engine::World::Inactive;
using Engine::World::SceneObject;

class GamePlayDriverTest : public PlaySceneTest
{
  protected:
    // The hooks are set through a static call and so outlast a test. The start order test installs
    // lambdas that hold its local vector by reference, so they are replaced with empty ones before
    // the fixture's own teardown runs.
    void TearDown() override
    {
        GamePlayDriver::SetSceneHooks({});
        PlaySceneTest::TearDown();
    }

    // The composition object as scenes author it: built inactive, activated once everything is in place.
    static GamePlayDriver& AddDriver(bool withBinder)
    {
        auto& object = SceneObject::Create("GamePlay");
        object.SetActive(false);
        object.AddComponent<GamePlaySceneBuilder>();
        if (withBinder)
            object.AddComponent<GamePlayUIBinder>();
        auto* driver = object.AddComponent<GamePlayDriver>();
        // The level start has to come later than this activation. Callers still set fields on the
        // returned driver or hand a HUD root to its binder inside the same LoadScene lambda, and
        // the fallback test relies on such late values being seen.
        object.SetActive(true);
        return *driver;
    }

    // A HUD root holding a countdown, handed to the binder's runtime set.
    static void AddRuntimeHud(GamePlayUIBinder& binder)
    {
        // The countdown sits under the root, not beside it, because the binder is given only the
        // root. The start order test then checks that the timer's loader was filled in from there.
        auto& root = SceneObject::Create("RuntimeUI");
        SceneObject::Create("HUDTimer", root).AddComponent<HUDTimer>();
        binder.runtimeSet.root = &root;
    }

    std::vector<std::string> pushedSeeds;
};

TEST_F(GamePlayDriverTest, ABareSceneGetsEverythingALevelNeeds)
{
    // Parked before the scene loads, since the start looks for a level while LoadScene runs. A
    // level parked after that call would come too late for the checks below.
    RuntimeLevelConfigStore::Set(MakeLevel(RuleId::ColorPalette, RuleId::None));
    Engine::Core::Log::ScopedCapture log;
    LoadScene([] { AddDriver(false); });

    auto* root = Engine::World::FindObject("LevelRoot");
    ASSERT_NE(root, nullptr);
    // Loader and controller must share one object, and the view must be a child of it. The next
    // test expects the same layout when the board is authored by hand.
    EXPECT_NE(root->GetComponent<LevelRuntimeLoader>(), nullptr);
    EXPECT_NE(root->GetComponent<BoardController>(), nullptr);
    auto* view = FindFirst<BoardView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Object().Name(), "BoardView");
    EXPECT_EQ(view->Transform().Parent(), &root->Transform());
    auto* camera = Engine::Render::Camera::Main();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->Object().Name(), "Main Camera");
    EXPECT_NE(FindFirst<Engine::Render::Light>(), nullptr);
    EXPECT_NE(FindFirst<Engine::UI::UiEventSystem>(), nullptr);
    ASSERT_NE(ScoringService::Instance(), nullptr);
    EXPECT_EQ(ScoringService::Instance()->Object().Name(), "ScoringService");
    // The level was pushed to the loader it built.
    ASSERT_NE(root->GetComponent<LevelRuntimeLoader>()->CurrentConfig(), nullptr);
    // Levels from MakeLevel carry seed 7 here, so the seed tells that the loader holds the parked
    // level and not one generated from a profile.
    EXPECT_EQ(root->GetComponent<LevelRuntimeLoader>()->CurrentConfig()->Seed(), 7);
    // Missing catalogues are reported as an error but do not stop the build: the level checked
    // above was pushed all the same. The missing HUD is likewise only a warning.
    EXPECT_TRUE(log.Contains(LogType::Error,
                             "[GamePlaySceneBuilder] Cataloghi mancanti. Assegna Book/Overlay/Library/Palette."));
    EXPECT_TRUE(
        log.Contains(LogType::Warning, "[GamePlayDriver] HUD non configurato; proseguo comunque con il livello."));
}

// Each count of one means that the authored object was found and no second one was made. The
// absent LevelRoot shows the same for the board: its existing object takes over the role of the
// root.
TEST_F(GamePlayDriverTest, AnAuthoredSceneKeepsItsCameraLightEventSystemAndBoard)
{
    RuntimeLevelConfigStore::Set(MakeLevel(RuleId::ColorPalette, RuleId::None));
    LoadScene(
        []
        {
            auto& camera = SceneObject::Create("Authored Camera");
            camera.SetTag("MainCamera");
            camera.AddComponent<Engine::Render::Camera>();
            SceneObject::Create("Sun").AddComponent<Engine::Render::Light>();
            SceneObject::Create("Events").AddComponent<Engine::UI::UiEventSystem>();
            auto& board = SceneObject::Create("Board");
            board.AddComponent<BoardController>();
            // Created at the top level, not under Board. The parent check at the end therefore
            // proves that the builder moved the view under the controller's object.
            SceneObject::Create("View").AddComponent<BoardView>();
            AddDriver(false);
        });
    EXPECT_EQ(FindAll<Engine::Render::Camera>().size(), 1u);
    EXPECT_EQ(Engine::Render::Camera::Main()->Object().Name(), "Authored Camera");
    EXPECT_EQ(FindAll<Engine::Render::Light>().size(), 1u);
    EXPECT_EQ(FindAll<Engine::UI::UiEventSystem>().size(), 1u);
    EXPECT_EQ(Engine::World::FindObject("LevelRoot"), nullptr);
    // The loader joins the board controller's object; the authored view is reused under it.
    auto* board = Engine::World::FindObject("Board");
    ASSERT_NE(board, nullptr);
    EXPECT_NE(board->GetComponent<LevelRuntimeLoader>(), nullptr);
    EXPECT_EQ(FindAll<BoardView>().size(), 1u);
    EXPECT_EQ(FindFirst<BoardView>()->Transform().Parent(), &board->Transform());
}

TEST_F(GamePlayDriverTest, ASceneWithOnlyALoaderGetsItsControllerBesideIt)
{
    RuntimeLevelConfigStore::Set(MakeLevel(RuleId::ColorPalette, RuleId::None));
    LoadScene(
        []
        {
            auto& loaderObject = SceneObject::Create("Loader");
            // An inactive loader has to be found as well; otherwise the builder would put the
            // controller somewhere else. For the same reason the lookups below include inactive
            // objects, as a plain search could miss both components.
            loaderObject.SetActive(false);
            loaderObject.AddComponent<LevelRuntimeLoader>();
            AddDriver(false);
        });
    auto* loaderObject = FindFirst<LevelRuntimeLoader>(Inactive::Include);
    ASSERT_NE(loaderObject, nullptr);
    EXPECT_EQ(loaderObject->Object().Name(), "Loader");
    EXPECT_NE(loaderObject->GetComponent<BoardController>(), nullptr);
    // One controller in total rules out that a second was made on a separate root in addition to
    // the one beside the loader.
    EXPECT_EQ(FindAll<BoardController>(Inactive::Include).size(), 1u);
}

// Hooks and trigger listener write into one shared list, so the list shows the order across the
// different stages. The entries also say whether the loader already held a level at that moment,
// which places the push between binding and triggers.
TEST_F(GamePlayDriverTest, StartOrderBindsInteractionsThenBindsTheHudThenPushesThenRaisesTriggers)
{
    std::vector<std::string> steps;
    GamePlayDriver::SceneHooks hooks;
    // The hook deals in plain components, so the scoring service can play the interaction. The
    // test does not author one, so finding it here depends on the builder having run before the
    // search.
    hooks.findInteractions = [&steps]
    {
        steps.push_back("find");
        return std::vector<Engine::World::Component*>{FindFirst<ScoringService>()};
    };
    // The loader comes from the build result and still has no level at this point. Interactions
    // are thus bound before the push and can hear of the level when it arrives.
    hooks.bindInteraction = [&steps](Engine::World::Component&, const GamePlaySceneBuilder::BuildResult& built)
    { steps.push_back(std::string("bind ") + (built.Loader()->CurrentConfig() ? "after push" : "before push")); };
    hooks.enableInteractionDebug = [&steps](Engine::World::Component&) { steps.push_back("debug"); };
    GamePlayDriver::SetSceneHooks(hooks);
    TutorialTriggerDispatcher::SetListener(
        [&steps](const std::string& id)
        {
            // A listener that reacts to a trigger may look at the level at once, so the level must
            // be in the loader before the first trigger is raised.
            auto* loader = FindFirst<LevelRuntimeLoader>();
            steps.push_back(id + (loader && loader->CurrentConfig() ? " after push" : " before push"));
        });
    RuntimeLevelConfigStore::Set(MakeLevel(RuleId::ColorPalette, RuleId::None));
    Engine::Core::Log::ScopedCapture log;
    LoadScene(
        []
        {
            auto& driver = AddDriver(true);
            AddRuntimeHud(*driver.GetComponent<GamePlayUIBinder>());
        });
    const std::vector<std::string> expected = {
        "find",
        "bind before push",
        "debug",
        "gameplay.level.started after push",
        "gameplay.rule.primary.colorpalette after push",
        "gameplay.rule.colorpalette after push",
    };
    EXPECT_EQ(steps, expected);
    auto* timer = FindFirst<HUDTimer>();
    ASSERT_NE(timer, nullptr);
    // The binder has to connect the countdown to the loader the builder made, not to one of its
    // own. Comparing the two pointers shows that.
    EXPECT_EQ(timer->loader.Get(), FindFirst<LevelRuntimeLoader>());
    // The opposite of two rows in FailureTable: with a binder and a reported interaction, neither
    // complaint may appear.
    EXPECT_FALSE(log.Contains("HUD non configurato"));
    EXPECT_FALSE(log.Contains("Nessun BoardInteractionController"));
    EXPECT_TRUE(FindFirst<BoardController>()->DebugBoardFlow());
    EXPECT_TRUE(FindFirst<BoardView>()->DebugSwapFlow());
}

// Runs one start for each row and checks the message together with how far the start got. A failed
// build or a missing level stops it before the push, while a missing interaction or HUD is
// reported and the level starts anyway.
TEST_F(GamePlayDriverTest, FailureTable)
{
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        bool withBuilder;
        // Called after the components were added but before the object is activated, so a row can
        // change builder or driver fields ahead of the start.
        std::function<void(SceneObject&)> author;
        LogType type;
        const char* message;
        // Expected of the loader and of the triggers alike: when no level is pushed, no trigger
        // may be raised either.
        bool pushed;
    };
    auto park = [] { RuntimeLevelConfigStore::Set(MakeLevel(RuleId::Language, RuleId::None)); };
    // The rows without board interaction and without binder build the same scene. One start logs
    // both messages, and each row looks for one of them. The fallback row shows that the switch
    // alone is not enough: without a profile the start ends as if it were off.
    const Case cases[] = {
        {"the builder returns nothing", park, true,
         [](SceneObject& o) { o.GetComponent<GamePlaySceneBuilder>()->refuseBoardViewForTests = true; }, LogType::Error,
         "[GamePlayDriver] Costruzione scena fallita, interrompo.", false},
        {"no builder at all", park, false, [](SceneObject&) {}, LogType::Error,
         "[GamePlayDriver] Costruzione scena fallita, interrompo.", false},
        {"no board interaction", park, true, [](SceneObject&) {}, LogType::Error,
         "[GamePlayDriver] Nessun BoardInteractionController in scena; input disabilitato.", true},
        {"no configuration", [] {}, true, [](SceneObject&) {}, LogType::Error,
         "[GamePlayDriver] Nessuna config di livello disponibile, impossibile avviare.", false},
        {"fallback switched on without a profile", [] {}, true,
         [](SceneObject& o) { o.GetComponent<GamePlayDriver>()->injectFallbackLevel = true; }, LogType::Error,
         "[GamePlayDriver] Nessuna config di livello disponibile, impossibile avviare.", false},
        {"no binder", park, true, [](SceneObject&) {}, LogType::Warning,
         "[GamePlayDriver] HUD non configurato; proseguo comunque con il livello.", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Several scenes start within one test, so what the previous row left must go first. The
        // listener is set and the level parked after the reset, so that the reset cannot take them
        // away again.
        ResetStatics();
        triggers.clear();
        TutorialTriggerDispatcher::SetListener([this](const std::string& id) { triggers.push_back(id); });
        c.prepare();
        Engine::Core::Log::ScopedCapture log;
        LoadScene(
            [&c]
            {
                auto& object = SceneObject::Create("GamePlay");
                object.SetActive(false);
                if (c.withBuilder)
                    object.AddComponent<GamePlaySceneBuilder>();
                object.AddComponent<GamePlayDriver>();
                c.author(object);
                object.SetActive(true);
            });
        EXPECT_TRUE(log.Contains(c.type, c.message));
        auto* loader = FindFirst<LevelRuntimeLoader>(Inactive::Include);
        // The loader may be missing altogether, as in the row without a builder, so null counts as
        // not pushed instead of being dereferenced.
        const bool pushed = loader != nullptr && loader->CurrentConfig() != nullptr;
        EXPECT_EQ(pushed, c.pushed);
        EXPECT_EQ(!triggers.empty(), c.pushed);
    }
}

// Calls Build by hand, without a driver, to see its empty result directly. A failed build must
// leave nothing half made: a remaining root or controller would be found by the next build and
// taken for an authored one.
TEST_F(GamePlayDriverTest, TheBuilderDestroysTheRootItMadeWhenThereIsNoView)
{
    Engine::Core::Log::ScopedCapture log;
    LoadScene(
        []
        {
            auto& object = SceneObject::Create("Builder");
            auto* builder = object.AddComponent<GamePlaySceneBuilder>();
            builder->refuseBoardViewForTests = true;
            EXPECT_FALSE(builder->Build().has_value());
        });
    EXPECT_TRUE(
        log.Contains(LogType::Error, "[GamePlaySceneBuilder] BoardView non trovato, interrompo la costruzione."));
    EXPECT_EQ(Engine::World::FindObject("LevelRoot"), nullptr);
    EXPECT_EQ(FindFirst<BoardController>(Inactive::Include), nullptr);
}

TEST_F(GamePlayDriverTest, AParkedConfigurationBeatsAParkedProfileWhichStaysParked)
{
    // Parking a profile drops a parked configuration, so the profile goes first.
    LevelGenProfile profile;
    RuntimeLevelConfigStore::Set(&profile, 99);
    RuntimeLevelConfigStore::Set(MakeLevel(RuleId::ColorPalette, RuleId::None));
    LoadScene([] { AddDriver(false); });
    auto* loader = FindFirst<LevelRuntimeLoader>();
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(loader->CurrentConfig(), nullptr);
    // Seed 7 marks the configuration and 99 the profile, so the seed tells which of the two was
    // used.
    EXPECT_EQ(loader->CurrentConfig()->Seed(), 7);
    std::shared_ptr<LevelGenProfile> still;
    int32_t seed = 0;
    // The store still hands the profile out, with its seed, so the start did not consume it when
    // it chose the configuration.
    EXPECT_TRUE(RuntimeLevelConfigStore::TryConsume(still, seed));
    EXPECT_EQ(seed, 99);
}

TEST_F(GamePlayDriverTest, AParkedProfileIsGeneratedAndASecondStartFindsNothing)
{
    LevelGenProfile profile;
    RuntimeLevelConfigStore::Set(&profile, 4242);
    LoadScene([] { AddDriver(false); });
    auto* driver = FindFirst<GamePlayDriver>();
    ASSERT_NE(driver, nullptr);
    auto* loader = FindFirst<LevelRuntimeLoader>();
    ASSERT_NE(loader->CurrentConfig(), nullptr);
    EXPECT_EQ(loader->CurrentConfig()->Seed(), 4242);
    // The start has already consumed the profile and this driver was given no fallback profile, so
    // resolving again yields null. A second start needs something newly parked.
    EXPECT_EQ(driver->ResolveLevelConfig(), nullptr);
}

TEST_F(GamePlayDriverTest, TheFallbackProfileIsUsedOnlyWhenNothingWasParked)
{
    LevelGenProfile fallback;
    LoadScene(
        [&fallback]
        {
            auto& driver = AddDriver(false);
            driver.injectFallbackLevel = true;
            driver.fallbackProfile = &fallback;
            driver.fallbackSeed = 31;
        });
    auto* loader = FindFirst<LevelRuntimeLoader>();
    ASSERT_NE(loader->CurrentConfig(), nullptr);
    // Nothing was parked, so seed 31 can only come from the fallback. The start took it from the
    // fields set above, after the driver was already added.
    EXPECT_EQ(loader->CurrentConfig()->Seed(), 31);
}

struct TriggerCase
{
    const char* name;
    RuleId primary;
    RuleId secondary;
    // Given to MakeLevel as groups per shelf. The trigger for more than two groups appears with 3,
    // but not with 1 or 2.
    int32_t bands;
    bool locked;
    // Zero means a run without a level number and gives no numbered trigger, while 5 gives
    // gameplay.level.5.
    int32_t pendingLevel;
    std::vector<std::string> expected;
};

// Vectors are compared whole, so the order counts as much as the content: started, locked book,
// level number, booster intro, then the rules. The primary rule comes before the secondary and the
// combination last. RuleId::None adds no rule trigger, which is why the auto-shelf row ends with
// its intro.
TEST_F(GamePlayDriverTest, TutorialTriggerTable)
{
    const TriggerCase cases[] = {
        {"colour palette only, playground run",
         RuleId::ColorPalette,
         RuleId::None,
         2,
         false,
         0,
         {"gameplay.level.started", "gameplay.rule.primary.colorpalette", "gameplay.rule.colorpalette"}},
        {"three groups per shelf",
         RuleId::ColorPalette,
         RuleId::None,
         3,
         false,
         0,
         {"gameplay.level.started", "gameplay.groups.above_two.first_present", "gameplay.rule.primary.colorpalette",
          "gameplay.rule.colorpalette"}},
        {"locked book, level 5, two rules",
         RuleId::Language,
         RuleId::TargetOrder,
         1,
         true,
         5,
         {"gameplay.level.started", "gameplay.locked_book.present", "gameplay.level.5",
          "gameplay.rule.primary.language", "gameplay.rule.language", "gameplay.rule.secondary.first_present",
          "gameplay.rule.secondary.targetorder", "gameplay.rule.targetorder",
          "gameplay.rule.combo.language_targetorder"}},
        {"the time-extend level",
         RuleId::Volumes,
         RuleId::None,
         1,
         false,
         8,
         {"gameplay.level.started", "gameplay.level.8", "gameplay.booster.time_extend.intro",
          "gameplay.rule.primary.volumes", "gameplay.rule.volumes"}},
        {"the auto-shelf level",
         RuleId::None,
         RuleId::None,
         1,
         false,
         22,
         {"gameplay.level.started", "gameplay.level.22", "gameplay.booster.auto_shelf.intro"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto level = MakeLevel(c.primary, c.secondary, c.bands, c.locked);
        // Null boosters select the built-in unlock levels: level 8 introduces time extend and
        // level 22 auto shelf.
        EXPECT_EQ(GamePlayDriver::TutorialTriggersFor(*level, c.pendingLevel, nullptr), c.expected);
    }
}

TEST_F(GamePlayDriverTest, BoosterIntrosFollowTheActiveConfigurationAndCanCoincide)
{
    BoostersConfig boosters;
    // Two boosters share level 3, so both intros are expected for one level, time extend ahead of
    // time stop.
    boosters.timeExtendUnlockLevel = 3;
    boosters.timeStopUnlockLevel = 3;
    boosters.autoShelfUnlockLevel = 9;
    const auto level = MakeLevel(RuleId::None, RuleId::None);
    const std::vector<std::string> expected = {"gameplay.level.started", "gameplay.level.3",
                                               "gameplay.booster.time_extend.intro",
                                               "gameplay.booster.time_stop.intro"};
    EXPECT_EQ(GamePlayDriver::TutorialTriggersFor(*level, 3, &boosters), expected);
    // Without a configuration level 8 brings the time extend intro, as in the table above. Here
    // that booster unlocks at 3, so only gameplay.level.started and gameplay.level.8 remain.
    EXPECT_EQ(GamePlayDriver::TutorialTriggersFor(*level, 8, &boosters).size(), 2u);
}

// The same list as in the tables, but raised by a real start: the driver must pick up pending
// level 16 by itself. This test sets no listener, so the fixture's own one fills the list. It also
// shows that the booster intro comes before the group trigger.
TEST_F(GamePlayDriverTest, TheStartRaisesTheTriggersOfThePendingLevel)
{
    LevelProgressRuntime::SetPendingLevel(16);
    RuntimeLevelConfigStore::Set(MakeLevel(RuleId::ColorPalette, RuleId::None, 3));
    LoadScene([] { AddDriver(false); });
    const std::vector<std::string> expected = {
        "gameplay.level.started",
        "gameplay.level.16",
        "gameplay.booster.time_stop.intro",
        "gameplay.groups.above_two.first_present",
        "gameplay.rule.primary.colorpalette",
        "gameplay.rule.colorpalette",
    };
    EXPECT_EQ(triggers, expected);
}

} // namespace
} // namespace QLX::Playground

namespace QLX::Playground
{
namespace
{

using namespace QLX::Runtime;

class ShippedGamePlaySceneTest : public PlaySceneTest
{
};

// The unlock of a chained book is heard: the shipped scene hands the interaction its three sounds.
TEST_F(ShippedGamePlaySceneTest, TheInteractionCarriesTheChainCoinAndChainBrokenSounds)
{
    DIVovoziDozo::Audio::AudioModule::RegisterTypes();
    GamePlayScene::Register();
    RuntimeLevelConfigStore::Set(MakeLevel(RuleId::ColorPalette, RuleId::None, 1, true));
    Engine::World::Scenes::LoadAsync(GamePlayScene::SceneName, Engine::World::LoadSceneMode::Single);
    // LoadAsync only begins the load. The steps give the scene time to load and start before
    // anything is looked up.
    host.Step(3);
    auto* interaction = Engine::World::FindFirst<BoardInteractionController>(Engine::World::Inactive::Include);
    ASSERT_NE(interaction, nullptr);
    struct Row
    {
        DIVovoziDozo::Audio::QLFmodAudioTrigger* trigger;
        const char* event;
    };
    // Each sound is paired with its own event path, so two swapped references fail as surely as a
    // missing one. The path is printed because the row would otherwise not be known from the
    // message.
    for (const Row& row : {Row{interaction->chain.Get(), "event:/SFX/Chain/Rattle"},
                           Row{interaction->coin.Get(), "event:/SFX/Coins/Clink"},
                           Row{interaction->chainBroken.Get(), "event:/SFX/Chain/Break"}})
    {
        ASSERT_NE(row.trigger, nullptr) << row.event;
        ASSERT_TRUE(row.trigger->eventRef) << row.event;
        EXPECT_EQ(row.trigger->eventRef->EventPath(), row.event);
    }
}

TEST_F(ShippedGamePlaySceneTest, TheShippedSceneStartsTheParkedLevelUnderABoundRuntimeHud)
{
    GamePlayScene::Register();
    // The arguments come back in the HUD below: three shelves give three tiles, 90 seconds the
    // countdown, and the last settings give Smart-Swap on, two hints and one undo.
    RuntimeLevelConfigStore::Set(
        MakeLevel(RuleId::ColorPalette, RuleId::HeightOrder, 1, false, 3, 90, LevelQolSettings(true, 2, 1)));
    Engine::World::Scenes::LoadAsync(GamePlayScene::SceneName, Engine::World::LoadSceneMode::Single);
    host.Step(3);
    host.Advance(1.0, 0.125);

    auto* runtime = Engine::World::FindObject("CanvasHUD/RuntimeUI");
    ASSERT_NE(runtime, nullptr);
    EXPECT_TRUE(runtime->ActiveInHierarchy());
    auto* timer = Engine::World::FindFirst<HUDTimer>();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->DisplayText(), "01:29");
    auto* qol = Engine::World::FindFirst<QoLHUD>();
    ASSERT_NE(qol, nullptr);
    EXPECT_EQ(qol->hintLabel->Text(), "Hint: 2");
    EXPECT_EQ(qol->undoLabel->Text(), "Undo: 1");
    EXPECT_EQ(qol->smartSwapLabel->Text(), "Smart-Swap: ON");
    EXPECT_EQ(qol->rulesLabel->Text(), "Regole: ColorPalette \xE2\x86\x92 HeightOrder");
    auto* shelves = Engine::World::FindFirst<ShelfStatusHUD>();
    ASSERT_NE(shelves, nullptr);
    EXPECT_EQ(shelves->Tiles().size(), 3u);
    auto* meter = Engine::World::FindFirst<ScoringMeter>();
    ASSERT_NE(meter, nullptr);
    // Three shelves, two rules, about a second of ninety spent: 2150 x (0.6 + 0.8 x 89/90) is 2991; the level's
    // start would show 3010.
    const int points = std::stoi(meter->pointsLabel->Text());
    // One second is worth 2150 x 0.8 / 90, about 19 points. The window therefore forgives a few
    // tenths of a second but still excludes 3010, the value of a meter that never moved.
    EXPECT_GE(points, 2985);
    EXPECT_LE(points, 2995);
    EXPECT_NE(Engine::World::FindFirst<LevelAnalyticsTracker>(Engine::World::Inactive::Include), nullptr);
    EXPECT_NE(ScoringService::Instance(), nullptr);
    // The grey stars wait until a star is out of reach.
    for (auto* markers : Engine::World::FindAll<StarMarkersOnArc>())
    {
        for (const auto& gray : markers->grayStars)
            EXPECT_FALSE(gray->ActiveSelf());
    }
    auto* opener = Engine::World::FindFirst<GameplayExitPopupOpener>();
    ASSERT_NE(opener, nullptr);
    opener->OpenPopup();
    ASSERT_NE(opener->ShownInstance(), nullptr);
    EXPECT_EQ(opener->ShownInstance()->Transform().Parent(), &Engine::World::FindObject("CanvasPopUp")->Transform());
    // Read after the popup has opened. Two more seconds pass below and the value must stay the
    // same, so an open popup holds the countdown.
    const float before = timer->TimeRemaining();
    host.Advance(2.0, 0.125);
    EXPECT_FLOAT_EQ(timer->TimeRemaining(), before);
}

} // namespace
} // namespace QLX::Playground
