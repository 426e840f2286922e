/*
 * Builds small scenes around a PlaygroundBootstrap, lets the engine run them, and checks what the
 * bootstrap added, kept or left out, and which level ended up playing. A test first parks a level
 * or profile in RuntimeLevelConfigStore, or pushes a preview to LevelRuntimeLoader, because the
 * bootstrap reads these while its scene comes up. The scene is then loaded through the fixture,
 * and the result is read back by searching the world and comparing the seed of the loader's
 * current config. The store, the last preview and the gameplay mode are static state that outlives
 * a scene, so the fixture resets them around each test. Two tests call the bootstrap's static
 * helpers directly and need no scene.
 */
#include "game/playground/PlaygroundBootstrap.h"
#include "game/board/BoardController.h"
#include "game/board/BoardInteractionController.h"
#include "game/board/BoardModule.h"
#include "game/board/BoardView.h"
#include "game/board/BookColorPalette.h"
#include "game/board/BookOverlayCatalog.h"
#include "game/board/BookPrefabCatalog.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/LibraryPrefabCatalog.h"
#include "game/board/RuntimeLevelConfigStore.h"
#include "game/board/content/BoardContent.h"
#include "game/endscreen/EndScreenController.h"
#include "game/levels/GameplayModeProvider.h"
#include "game/levels/LevelGenProfile.h"
#include "game/levels/LevelSavePopup.h"
#include "game/levels/LevelsModule.h"
#include "game/levels/RunLogger.h"
#include "game/levels/RuntimeLevelConfigurator.h"
#include "game/levels/RuntimeLevelPlaybackWatcher.h"
#include "game/play/QoLHUD.h"
#include "game/play/ShelfStatusHUD.h"
#include "game/playground/PlaygroundScenes.h"

#include "platform/app/TestHost.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRaycaster.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QLX::Playground
{
namespace
{

using namespace QLX::Runtime;
using Engine::Assets::Resources;
using Engine::Core::LogType;
using Engine::World::FindAll;
using Engine::World::FindFirst;
using Engine::World::Inactive;
using Engine::World::SceneObject;

// Shared harness for the scene tests. Its helpers keep a strict order: statics are reset, level
// sources are parked, and only then is a scene with a bootstrap loaded. Parking something after
// the load would come too late to affect that scene.
class PlaygroundBootstrapTest : public testing::Test
{
  protected:
    // Types are registered for each test before any scene is built. The reset also runs here, not
    // only in TearDown, so a test starts from known statics even if other code in the same process
    // changed them.
    void SetUp() override
    {
        BoardModule::RegisterTypes();
        LevelsModule::RegisterTypes();
        ResetStatics();
    }

    void TearDown() override { ResetStatics(); }

    // Also called inside a test that loads several scenes in a row, because SetUp runs only once
    // per test and one case must not inherit the level of the case before.
    static void ResetStatics()
    {
        BoardModule::ResetStatics();
        LevelRuntimeLoader::ResetState();
        RuntimeLevelConfigStore::ResetState();
        // Runtime is the opposite of what the bootstrap sets. Starting from it makes the checks
        // for Editor mode meaningful; if the mode were left at Editor, they would pass even when
        // the bootstrap did nothing.
        GameplayModeProvider::SetMode(GameplayMode::Runtime);
    }

    // Loads a scene called `name` built by `builder` and steps until its components have started.
    void LoadScene(const std::string& name, std::function<void()> builder)
    {
        // The builder is moved into the registered callback, so it runs when the scene is loaded
        // and not at this call. Tests may capture locals by reference because the steps below
        // happen before LoadScene returns.
        Engine::World::Scenes::Register(name, [builder = std::move(builder)](Engine::World::Scene&) { builder(); });
        // Single mode matters to the test that loads five scenes in a row. It looks up the loader
        // by type, so a loader left from an earlier scene could report the wrong seed.
        Engine::World::Scenes::LoadAsync(name, Engine::World::LoadSceneMode::Single);
        host.Step(2);
    }

    void LoadLevelScene(std::function<void()> builder)
    {
        // The counter is static and grows across tests, giving PlaygroundLevel1, PlaygroundLevel2
        // and so on. Each load therefore registers a fresh name instead of reusing one tied to an
        // older builder. None of these names equals ConfigPlayground, which gets the menu
        // treatment instead of a board.
        static int counter = 0;
        LoadScene("PlaygroundLevel" + std::to_string(++counter), std::move(builder));
    }

    // The bootstrap as scenes author it: fields set while inactive, composed when the object turns active.
    static PlaygroundBootstrap& AddBootstrap(bool withCatalogs, const std::function<void(PlaygroundBootstrap&)>& setup)
    {
        auto& object = SceneObject::Create("PlaygroundBootstrap");
        object.SetActive(false);
        auto* bootstrap = object.AddComponent<PlaygroundBootstrap>();
        // Without catalogs the four fields keep their defaults, which is how the missing catalogs
        // case is produced.
        if (withCatalogs)
        {
            bootstrap->bookCatalog = Resources::Load<BookPrefabCatalog>("Catalogs/BookCatalog");
            bootstrap->overlayCatalog = Resources::Load<BookOverlayCatalog>(BoardContent::OverlayCatalogPath);
            bootstrap->libraryCatalog = Resources::Load<LibraryPrefabCatalog>("Catalogs/LibraryCatalog");
            bootstrap->bookColorPalette = Resources::Load<BookColorPalette>("Catalogs/BookColorPalette");
        }
        // Runs after the catalogs are assigned, so a test can override them too, and before
        // activation, so flags such as buildOnAwake or injectFallbackLevel are already in place
        // when the bootstrap composes the scene.
        if (setup)
            setup(*bootstrap);
        object.SetActive(true);
        return *bootstrap;
    }

    // Inactive objects are included so that a loader on a disabled object is still found and
    // cannot be mistaken for no loader.
    static LevelRuntimeLoader* Loader() { return FindFirst<LevelRuntimeLoader>(Inactive::Include); }

    // Identifies the level being played by its seed. It gives -1 both when there is no loader and
    // when the loader has no config, so a result of -1 means nothing was played without telling
    // which of the two happened. The levels used here have positive seeds, such as 501, 808 and
    // 12345, and cannot be confused with it.
    static int32_t PlayedSeed()
    {
        auto* loader = Loader();
        if (loader == nullptr || loader->CurrentConfig() == nullptr)
            return -1;
        return loader->CurrentConfig()->Seed();
    }

    // A valid two-shelf level with four books a shelf, told apart by its seed.
    static std::shared_ptr<const LevelRuntimeConfig> MakeLevel(int32_t seed)
    {
        // The three lists run in parallel: entry i of the catalog and of the visuals describes
        // book i, and 2 x 1 x 4 slots need exactly eight entries. The locked and blocked flags
        // below have the same length for the same reason.
        std::vector<BookMeta> catalog;
        std::vector<BookVisualDescriptor> visuals;
        std::vector<int32_t> layout;
        for (int32_t i = 0; i < 8; ++i)
        {
            BookMeta book;
            book.Id = i;
            book.GroupMask = static_cast<BookGroupMask>(7);
            // Colours repeat every four books, so books 0 to 3 get 0, 1, 2, 3 and books 4 to 7 get
            // the same again, which gives each shelf of four one book of each colour.
            book.ColorIndex = i % 4;
            catalog.push_back(book);
            visuals.emplace_back("BOOK_SIZE_M", std::vector<BookOverlayRequest>{});
            layout.push_back(i);
        }
        // Start and goal use the same layout, so this level begins already solved. That is enough
        // here because tests only look at which level was chosen, never at play.
        return std::make_shared<const LevelRuntimeConfig>(LevelRuntimeConfig::Params{
            .seed = seed,
            .dimensions = BoardDimensions(2, 1, 4),
            .primaryRule = RuleId::ColorPalette,
            .secondaryRule = RuleId::None,
            .timeSeconds = 60,
            .libraryId = "LIBRARY_DEFAULT",
            .catalog = catalog,
            .startLayout = layout,
            .goalLayout = layout,
            .visuals = visuals,
            .lockedBooks = std::vector<bool>(8, false),
            .blockedSlots = std::vector<bool>(8, false),
        });
    }

    // As a fixture member it is constructed before SetUp and destroyed after TearDown, so the
    // engine host exists for the registration, the test body and both resets.
    Engine::App::TestHost host;
};

// The flag stops all composition, but the mode switch still happens. Searches include inactive
// objects, so pieces that were created but left disabled would also fail the test.
TEST_F(PlaygroundBootstrapTest, WithBuildOnAwakeOffOnlyTheModeChanges)
{
    LoadLevelScene([] { AddBootstrap(true, [](PlaygroundBootstrap& b) { b.buildOnAwake = false; }); });

    EXPECT_EQ(GameplayModeProvider::Mode(), GameplayMode::Editor);
    EXPECT_EQ(Engine::Render::Camera::Main(), nullptr);
    EXPECT_EQ(FindFirst<Engine::Render::Light>(Inactive::Include), nullptr);
    EXPECT_EQ(FindFirst<Engine::UI::UiEventSystem>(Inactive::Include), nullptr);
    EXPECT_EQ(FindFirst<BoardController>(Inactive::Include), nullptr);
    EXPECT_EQ(FindFirst<BoardView>(Inactive::Include), nullptr);
    EXPECT_EQ(LevelRuntimeLoader::LastPreviewConfig(), nullptr);
}

// The bootstrap is set up exactly as in the bare level scene test below; only the scene name
// differs. The name ConfigPlayground therefore decides between the configurator canvas and a
// board.
TEST_F(PlaygroundBootstrapTest, TheMenuSceneGetsTheConfiguratorCanvasButNoBoard)
{
    Engine::Core::Log::ScopedCapture log;
    LoadScene("ConfigPlayground", [] { AddBootstrap(true, nullptr); });

    EXPECT_EQ(GameplayModeProvider::Mode(), GameplayMode::Editor);
    EXPECT_EQ(Engine::Render::Camera::Main(), nullptr);
    EXPECT_EQ(FindFirst<Engine::Render::Light>(Inactive::Include), nullptr);
    EXPECT_EQ(FindFirst<BoardController>(Inactive::Include), nullptr);
    EXPECT_EQ(FindFirst<LevelRuntimeLoader>(Inactive::Include), nullptr);
    EXPECT_EQ(FindFirst<BoardView>(Inactive::Include), nullptr);
    EXPECT_EQ(FindFirst<HUDTimer>(Inactive::Include), nullptr);
    EXPECT_EQ(LevelRuntimeLoader::LastPreviewConfig(), nullptr);

    // Assertions that stop the test guard each pointer that is dereferenced afterwards, while
    // plain expectations let the remaining checks run and report together.
    ASSERT_NE(Engine::World::FindObject("EventSystem"), nullptr);
    auto* canvas = Engine::World::FindObject("ConfiguratorCanvas");
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(canvas->GetComponent<Engine::UI::Canvas>(), nullptr);
    EXPECT_EQ(canvas->GetComponent<Engine::UI::Canvas>()->RenderMode(), Engine::UI::CanvasRenderMode::ScreenOverlay);
    auto* scaler = canvas->GetComponent<Engine::UI::CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->ScaleMode(), Engine::UI::CanvasScaleMode::ScaleWithScreenSize);
    EXPECT_FLOAT_EQ(scaler->ReferenceResolution().x, 1080.0f);
    EXPECT_FLOAT_EQ(scaler->ReferenceResolution().y, 1920.0f);
    EXPECT_FLOAT_EQ(scaler->MatchWidthOrHeight(), 1.0f);
    EXPECT_NE(canvas->GetComponent<Engine::UI::UiRaycaster>(), nullptr);
    EXPECT_NE(canvas->GetComponent<RuntimeLevelConfigurator>(), nullptr);
    // The helper never assigns a configurator prefab, so the warning is part of the expected path
    // here and the configurator component must still be present on the canvas.
    EXPECT_TRUE(log.Contains(LogType::Warning,
                             "[PlaygroundBootstrap] Configurator prefab not assigned, falling back to procedural UI."));
}

// The scene holds nothing but the bootstrap, so everything found here was created by it.
// Controller and loader share the LevelRoot object, while the view and the interaction are
// separate children of it.
TEST_F(PlaygroundBootstrapTest, ABareLevelSceneGetsEveryPieceWithTheInteractionUnderTheRoot)
{
    Engine::Core::Log::ScopedCapture log;
    LoadLevelScene([] { AddBootstrap(true, nullptr); });

    auto* camera = Engine::Render::Camera::Main();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->Object().Name(), "Main Camera");
    auto* light = FindFirst<Engine::Render::Light>();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->Object().Name(), "Directional Light");
    EXPECT_FLOAT_EQ(light->Intensity(), 1.1f);
    ASSERT_NE(Engine::World::FindObject("EventSystem"), nullptr);

    auto* root = Engine::World::FindObject("LevelRoot");
    ASSERT_NE(root, nullptr);
    auto* controller = root->GetComponent<BoardController>();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(root->GetComponent<LevelRuntimeLoader>(), nullptr);
    auto* view = FindFirst<BoardView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Transform().Parent(), &root->Transform());
    // The error is expected even though a view is then created: the scene had none assigned or
    // present. The message is matched by its text, so rewording it in the bootstrap breaks this
    // check.
    EXPECT_TRUE(log.Contains(
        LogType::Error,
        "[PlaygroundBootstrap] Nessun BoardView assegnato o presente in scena. Ne viene creato uno vuoto."));

    auto* interaction = FindFirst<BoardInteractionController>();
    ASSERT_NE(interaction, nullptr);
    EXPECT_EQ(interaction->Object().Name(), "BoardInteraction");
    EXPECT_EQ(interaction->Transform().Parent(), &root->Transform());
    // Created after the view was parented, so it found its controller by itself.
    EXPECT_EQ(interaction->boardController.Get(), controller);

    // Nothing parked and nothing pushed before: the built-in level plays.
    EXPECT_EQ(PlayedSeed(), 12345);
}

// Counts of exactly one show that nothing was duplicated, and pointer comparisons show that the
// authored camera and view are the ones in use. The board deliberately lacks a loader, the one
// piece the bootstrap has to add.
TEST_F(PlaygroundBootstrapTest, AnAuthoredSceneKeepsItsPiecesAndGetsOnlyWhatIsMissing)
{
    struct Authored
    {
        Engine::Render::Camera* camera = nullptr;
        Engine::Render::Light* light = nullptr;
        Engine::UI::UiEventSystem* events = nullptr;
        BoardController* controller = nullptr;
        BoardView* view = nullptr;
        BoardInteractionController* interaction = nullptr;
    };
    Authored authored;
    // The builder fills the struct during the load, so its pointers are valid once this call
    // returns and stay usable while this scene is loaded.
    LoadLevelScene(
        [this, &authored]
        {
            auto& cameraObject = SceneObject::Create("AuthoredCamera");
            // The tag makes this camera the one returned by Camera::Main, which the first check
            // below relies on.
            cameraObject.SetTag(Engine::Render::Camera::kMainCameraTag);
            authored.camera = cameraObject.AddComponent<Engine::Render::Camera>();
            authored.light = SceneObject::Create("AuthoredLight").AddComponent<Engine::Render::Light>();
            authored.events = SceneObject::Create("AuthoredEvents").AddComponent<Engine::UI::UiEventSystem>();
            auto& board = SceneObject::Create("AuthoredBoard");
            authored.controller = board.AddComponent<BoardController>();
            // Created outside the board on purpose. If it already sat under the board, the later
            // parent check would pass without the bootstrap moving anything.
            authored.view = SceneObject::Create("AuthoredView").AddComponent<BoardView>();
            authored.interaction =
                SceneObject::Create("AuthoredInteraction", board).AddComponent<BoardInteractionController>();
            // Added last, because activating the bootstrap is what composes the scene and the
            // authored pieces must already exist to be found.
            AddBootstrap(true, nullptr);
        });

    EXPECT_EQ(Engine::Render::Camera::Main(), authored.camera);
    EXPECT_EQ(FindAll<Engine::Render::Camera>(Inactive::Include).size(), 1u);
    EXPECT_EQ(FindAll<Engine::Render::Light>(Inactive::Include).size(), 1u);
    EXPECT_EQ(FindAll<Engine::UI::UiEventSystem>(Inactive::Include).size(), 1u);
    EXPECT_EQ(FindAll<BoardController>(Inactive::Include).size(), 1u);
    EXPECT_EQ(FindAll<BoardView>(Inactive::Include).size(), 1u);
    EXPECT_EQ(FindAll<BoardInteractionController>(Inactive::Include).size(), 1u);
    // No LevelRoot appears because the object of the authored controller serves as the root.
    EXPECT_EQ(Engine::World::FindObject("LevelRoot"), nullptr);
    // The loader is added to the authored board's object, and the authored view moves under it.
    EXPECT_NE(authored.controller->Object().GetComponent<LevelRuntimeLoader>(), nullptr);
    EXPECT_EQ(authored.view->Transform().Parent(), &authored.controller->Transform());
    auto* bootstrap = FindFirst<PlaygroundBootstrap>();
    ASSERT_NE(bootstrap, nullptr);
    EXPECT_EQ(bootstrap->boardView.Get(), authored.view);
}

// Mirror image of the previous test: here the loader is authored and the controller is missing.
// The two must share one object, so the controller is added beside the loader instead of on a new
// LevelRoot.
TEST_F(PlaygroundBootstrapTest, AnAuthoredLoaderGetsItsControllerOnTheSameObject)
{
    LevelRuntimeLoader* authoredLoader = nullptr;
    LoadLevelScene(
        [&authoredLoader]
        {
            authoredLoader = SceneObject::Create("AuthoredLoader").AddComponent<LevelRuntimeLoader>();
            AddBootstrap(true, nullptr);
        });
    ASSERT_NE(authoredLoader, nullptr);
    EXPECT_NE(authoredLoader->Object().GetComponent<BoardController>(), nullptr);
    EXPECT_EQ(FindAll<LevelRuntimeLoader>(Inactive::Include).size(), 1u);
    EXPECT_EQ(Engine::World::FindObject("LevelRoot"), nullptr);
}

// Which level the scene plays, by what was parked before it loaded.
TEST_F(PlaygroundBootstrapTest, TheLevelSourcesApplyInOrder)
{
    // One row of the table. The before callback parks the level sources, the two flags configure
    // the bootstrap, and the last three fields state the outcome.
    struct Case
    {
        const char* name;
        std::function<void()> before;
        bool withCatalogs;
        bool injectFallback;
        int32_t expectedSeed; // -1 = nothing played
        const char* expectedLog;
        LogType logType;
    };
    const auto parkReady = [] { RuntimeLevelConfigStore::Set(MakeLevel(501)); };
    const auto parkProfile = []
    {
        auto profile = std::make_shared<LevelGenProfile>();
        // The seed 77 differs from the 501 of the ready level and from the 12345 of the built-in
        // one, so the played seed shows which source was used.
        RuntimeLevelConfigStore::Set(profile.get(), 77);
    };
    // With both sources parked the ready level wins, giving 501 and not 77. Turning the fallback
    // off affects only the built-in level, so a parked level still plays. With nothing parked, the
    // built-in level needs both the fallback flag and the catalogs; lacking either gives -1, and
    // lacking the catalogs also logs a warning.
    const std::vector<Case> cases = {
        {"a ready level wins over a profile",
         [&]
         {
             parkProfile();
             parkReady();
         },
         true, true, 501, nullptr, LogType::Log},
        {"a ready level plays even with the fallback off", parkReady, true, false, 501, nullptr, LogType::Log},
        {"c fallback off, nothing parked", [] {}, true, false, -1, nullptr, LogType::Log},
        {"d catalogs missing", [] {}, false, true, -1,
         "[PlaygroundBootstrap] Fallback requested ma i cataloghi non sono assegnati. Salto l'iniezione.",
         LogType::Warning},
        {"e the built-in level", [] {}, true, true, 12345, nullptr, LogType::Log},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetStatics();
        c.before();
        // Opened anew for each case, so a message logged by an earlier case cannot satisfy a later
        // check.
        Engine::Core::Log::ScopedCapture log;
        const bool withCatalogs = c.withCatalogs;
        const bool inject = c.injectFallback;
        LoadLevelScene(
            [withCatalogs, inject]
            { AddBootstrap(withCatalogs, [inject](PlaygroundBootstrap& b) { b.injectFallbackLevel = inject; }); });
        EXPECT_EQ(PlayedSeed(), c.expectedSeed);
        // A null message means the log is not checked at all, not that it has to be empty. The log
        // type in such rows has no effect.
        if (c.expectedLog != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.logType, c.expectedLog));
        }
        // Whatever was parked is taken once.
        std::shared_ptr<LevelRuntimeConfig> left;
        // Trying to take a ready level after the load must fail, which shows that the bootstrap
        // removed it from the store. Otherwise the next scene would play the same level again.
        EXPECT_FALSE(RuntimeLevelConfigStore::TryConsumeRuntime(left));
    }
}

// Parking a profile stores a recipe and a seed instead of a finished level. The generated config
// carries the parked seed, so 4242 proves that generation ran and its result was played instead of
// the built-in 12345.
TEST_F(PlaygroundBootstrapTest, AParkedProfileAndSeedPlayTheGeneratedLevel)
{
    auto profile = Resources::Load<LevelGenProfile>("LevelGen/Shipped/Level01_ColorsIntro");
    ASSERT_NE(profile.Get(), nullptr);
    RuntimeLevelConfigStore::Set(profile.Get(), 4242);
    LoadLevelScene([] { AddBootstrap(true, nullptr); });
    EXPECT_EQ(PlayedSeed(), 4242);
}

// A minimum of 9 above a maximum of 7 is a range no value can meet, so generation fails. The
// result is -1 and not 12345: a failed profile does not fall back to the built-in level, although
// the bootstrap is set up as in the bare scene where that level plays.
TEST_F(PlaygroundBootstrapTest, AFailedGenerationIsLoggedAndPushesNothing)
{
    auto profile = std::make_shared<LevelGenProfile>();
    profile->misplacementsMin = 9;
    profile->misplacementsMax = 7;
    RuntimeLevelConfigStore::Set(profile.get(), 9);
    Engine::Core::Log::ScopedCapture log;
    LoadLevelScene([] { AddBootstrap(true, nullptr); });
    EXPECT_EQ(PlayedSeed(), -1);
    // Only the fixed start of the message is matched, which leaves the reason that follows free to
    // change.
    EXPECT_TRUE(log.Contains(LogType::Error, "[PlaygroundBootstrap] Failed to apply runtime config: "));
}

// The preview is pushed before the scene exists and must survive the load. Getting 808 and not
// 12345 shows that the built-in level does not replace one that was already pushed.
TEST_F(PlaygroundBootstrapTest, ALaterSceneKeepsTheLevelPushedEarlierInTheRun)
{
    LevelRuntimeLoader::PushPreview(MakeLevel(808));
    LoadLevelScene([] { AddBootstrap(true, nullptr); });
    EXPECT_EQ(PlayedSeed(), 808);
}

// Setting editorHudRoot switches off HUD generation. The existing timer is wired to the new loader
// and controller instead, and the watcher and the logger are still created under LevelRoot.
TEST_F(PlaygroundBootstrapTest, AnAuthoredHudGivesAWatcherAndALoggerButNoGeneratedHud)
{
    HUDTimer* timer = nullptr;
    Engine::UI::TextLabel* label = nullptr;
    LoadLevelScene(
        [&timer, &label]
        {
            auto& hud = SceneObject::Create("EditorHud");
            auto& timerObject = SceneObject::Create("Timer", hud);
            timer = timerObject.AddComponent<HUDTimer>();
            auto& labelObject = SceneObject::Create("Label", timerObject);
            // The label is inactive, so the later check on timerLabel shows that the bootstrap's
            // search below the timer also reaches disabled children.
            labelObject.SetActive(false);
            label = labelObject.AddComponent<Engine::UI::TextLabel>();
            AddBootstrap(true, [&hud](PlaygroundBootstrap& b) { b.editorHudRoot = &hud; });
        });

    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(FindAll<HUDTimer>(Inactive::Include).size(), 1u);
    auto* root = Engine::World::FindObject("LevelRoot");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(timer->loader.Get(), root->GetComponent<LevelRuntimeLoader>());
    EXPECT_EQ(timer->boardController.Get(), root->GetComponent<BoardController>());
    EXPECT_EQ(timer->timerLabel.Get(), label);

    auto* watcher = FindFirst<RuntimeLevelPlaybackWatcher>(Inactive::Include);
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->Object().Name(), "RuntimeLevelPlaybackWatcher");
    EXPECT_EQ(watcher->Transform().Parent(), &root->Transform());
    EXPECT_EQ(watcher->timer.Get(), timer);
    // This is the same scene name that gets the configurator canvas in the menu test, so the two
    // strings have to change together.
    EXPECT_EQ(watcher->menuSceneName, "ConfigPlayground");

    auto* logger = FindFirst<Telemetry::RunLogger>(Inactive::Include);
    ASSERT_NE(logger, nullptr);
    EXPECT_EQ(logger->Object().Name(), "RunLogger");
    EXPECT_EQ(logger->Transform().Parent(), &root->Transform());
    // None of the generated HUD: no canvas, text HUD, shelf tiles, end screen or popup, and one watcher only.
    EXPECT_EQ(Engine::World::FindObject("Canvas"), nullptr);
    EXPECT_EQ(FindFirst<LevelSavePopup>(Inactive::Include), nullptr);
    EXPECT_EQ(FindFirst<QoLHUD>(Inactive::Include), nullptr);
    EXPECT_EQ(FindFirst<ShelfStatusHUD>(Inactive::Include), nullptr);
    EXPECT_EQ(FindFirst<EndScreenController>(Inactive::Include), nullptr);
    EXPECT_EQ(FindAll<RuntimeLevelPlaybackWatcher>(Inactive::Include).size(), 1u);
}

// Counterpart of the wiring in the previous test: a timer with an empty loader field gets one, but
// a field that is already set is left alone. The authored loader sits on a different object from
// the controller, so a rewired field could show up as a different pointer.
TEST_F(PlaygroundBootstrapTest, AuthoredTimerReferencesStayAsSet)
{
    LevelRuntimeLoader* otherLoader = nullptr;
    HUDTimer* timer = nullptr;
    LoadLevelScene(
        [&otherLoader, &timer]
        {
            auto& hud = SceneObject::Create("EditorHud");
            timer = SceneObject::Create("Timer", hud).AddComponent<HUDTimer>();
            auto& board = SceneObject::Create("Board");
            board.AddComponent<BoardController>();
            otherLoader = SceneObject::Create("OtherLoader").AddComponent<LevelRuntimeLoader>();
            timer->loader = otherLoader;
            AddBootstrap(true, [&hud](PlaygroundBootstrap& b) { b.editorHudRoot = &hud; });
        });
    EXPECT_EQ(timer->loader.Get(), otherLoader);
}

// Pins down every value of the fallback level, because other tests recognise it only by its seed
// 12345. The library id is passed in by the caller and must come back unchanged.
TEST_F(PlaygroundBootstrapTest, TheBuiltInLevelIsTwoShelvesOfFourLettersAToH)
{
    const auto level = PlaygroundBootstrap::BuildFallbackLevel("LIBRARY_DEFAULT");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Seed(), 12345);
    EXPECT_EQ(level->Dimensions(), BoardDimensions(2, 1, 4));
    EXPECT_EQ(level->PrimaryRule(), RuleId::Language);
    EXPECT_EQ(level->SecondaryRule(), RuleId::HeightOrder);
    EXPECT_EQ(level->TimeSeconds(), 120);
    EXPECT_EQ(level->LibraryId(), "LIBRARY_DEFAULT");
    EXPECT_EQ(level->Disorder(), LevelDisorderSnapshot(6, 2, 0, 0.0f, 0.0f));
    EXPECT_EQ(level->QoL().HintLimit, 0);
    EXPECT_EQ(level->QoL().UndoLimit, 0);
    EXPECT_FALSE(level->QoL().SmartSwapEnabled);
    EXPECT_FLOAT_EQ(level->EstimatedMinSwaps(), 6.0f);
    // Within each group of four the two halves trade places: 0, 1, 2, 3 becomes 2, 3, 0, 1, and 4
    // to 7 follows the same pattern. Every book therefore starts away from its goal position but
    // on its own shelf.
    EXPECT_EQ(level->StartLayout(), (std::vector<int32_t>{2, 3, 0, 1, 6, 7, 4, 5}));
    EXPECT_EQ(level->GoalLayout(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(level->LogicalBandsPerShelf(), 1);

    struct Book
    {
        int32_t language;
        int32_t height;
        int32_t color;
        const char* templateId;
        const char* letter;
    };
    // The rows follow simple cycles over the index i: language is i / 2, height is i % 3 and
    // colour is i % 4, with the size template following the height. Book 5, for example, has
    // language 2, height 2 and colour 1, so it is BOOK_SIZE_L with LETTER_F.
    const Book books[] = {
        {0, 0, 0, "BOOK_SIZE_S", "LETTER_A"}, {0, 1, 1, "BOOK_SIZE_M", "LETTER_B"},
        {1, 2, 2, "BOOK_SIZE_L", "LETTER_C"}, {1, 0, 3, "BOOK_SIZE_S", "LETTER_D"},
        {2, 1, 0, "BOOK_SIZE_M", "LETTER_E"}, {2, 2, 1, "BOOK_SIZE_L", "LETTER_F"},
        {3, 0, 2, "BOOK_SIZE_S", "LETTER_G"}, {3, 1, 3, "BOOK_SIZE_M", "LETTER_H"},
    };
    // Stops the test on a wrong size, since the loop below indexes the catalog up to 7.
    ASSERT_EQ(level->Catalog().size(), 8u);
    for (int32_t i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        const BookMeta& meta = level->Catalog()[static_cast<size_t>(i)];
        EXPECT_EQ(meta.Id, i);
        EXPECT_EQ(static_cast<int32_t>(meta.GroupMask), 7);
        EXPECT_EQ(meta.LanguageId, books[i].language);
        // The icon repeats the language id, and the genre further down repeats the height bin, so
        // neither needs a column of its own in the table.
        EXPECT_EQ(meta.LanguageIcon, books[i].language);
        EXPECT_EQ(meta.HeightBin, books[i].height);
        EXPECT_EQ(meta.GenreId, books[i].height);
        EXPECT_EQ(meta.ColorIndex, books[i].color);
        EXPECT_EQ(meta.LetterIndex, i);
        EXPECT_EQ(meta.VolumeIndex, i);
        const BookVisualDescriptor& visual = level->Visuals()[static_cast<size_t>(i)];
        EXPECT_EQ(visual.BookPrefabId(), books[i].templateId);
        ASSERT_EQ(visual.Overlays().size(), 1u);
        EXPECT_EQ(visual.Overlays()[0].OverlayId, books[i].letter);
        EXPECT_EQ(visual.Overlays()[0].Usage, SpineOverlayUsage::Primary);
        EXPECT_EQ(visual.Overlays()[0].Priority, 100);
        EXPECT_FALSE(visual.Overlays()[0].ShowNextOrdinal);
        EXPECT_FALSE(level->LockedBooks()[static_cast<size_t>(i)]);
        EXPECT_FALSE(level->BlockedSlots()[static_cast<size_t>(i)]);
    }
}

// Runs the scene builder the game itself uses instead of a hand-made scene. The built-in level is
// played with LIBRARY_SMALL here, which shows that its library id depends on the scene and is not
// fixed to LIBRARY_DEFAULT.
TEST_F(PlaygroundBootstrapTest, TheLevelSceneOfTheGamePlaysTheBuiltInLevelOnItsRoomBoard)
{
    LoadScene(PlaygroundScenes::LevelSceneName, [] { PlaygroundScenes::BuildLevelScene(); });

    EXPECT_EQ(GameplayModeProvider::Mode(), GameplayMode::Editor);
    // The room's own board is kept: one controller, one view, one camera.
    ASSERT_EQ(FindAll<BoardController>(Inactive::Include).size(), 1u);
    EXPECT_EQ(FindAll<BoardView>(Inactive::Include).size(), 1u);
    EXPECT_EQ(FindAll<Engine::Render::Camera>(Inactive::Include).size(), 1u);
    auto* controller = FindFirst<BoardController>(Inactive::Include);
    auto* interaction = FindFirst<BoardInteractionController>();
    ASSERT_NE(interaction, nullptr);
    EXPECT_EQ(interaction->boardController.Get(), controller);
    EXPECT_EQ(PlayedSeed(), 12345);
    EXPECT_EQ(Loader()->CurrentConfig()->LibraryId(), "LIBRARY_SMALL");
}

// Uses the game's own configurator scene, so it also checks that ConfigSceneName is a name the
// bootstrap treats as the menu and not as a level.
TEST_F(PlaygroundBootstrapTest, TheConfiguratorSceneOfTheGameHoldsTheConfiguratorAndNoBoard)
{
    LoadScene(PlaygroundScenes::ConfigSceneName, [] { PlaygroundScenes::BuildConfigScene(); });

    EXPECT_EQ(GameplayModeProvider::Mode(), GameplayMode::Editor);
    EXPECT_NE(FindFirst<RuntimeLevelConfigurator>(), nullptr);
    EXPECT_EQ(FindFirst<BoardController>(Inactive::Include), nullptr);
    EXPECT_EQ(Engine::Render::Camera::Main(), nullptr);
}

TEST_F(PlaygroundBootstrapTest, LetterOverlaysWrapEveryTwentySixEitherWay)
{
    // Covers both ends of the alphabet and negative input. In C++ the remainder keeps the sign, so
    // -1 % 26 is -1 and has to be shifted up by 26 to reach 25, which is Z. -27 also leaves -1 and
    // gives Z, while 26 leaves 0 and gives A.
    const std::pair<int32_t, const char*> cases[] = {{0, "LETTER_A"},  {7, "LETTER_H"},  {25, "LETTER_Z"},
                                                     {26, "LETTER_A"}, {-1, "LETTER_Z"}, {-27, "LETTER_Z"}};
    for (const auto& [index, expected] : cases)
        EXPECT_EQ(PlaygroundBootstrap::LetterOverlayId(index), expected) << index;
}

} // namespace
} // namespace QLX::Playground
