/*
 * Tests the tool that steps through pairings of a library and an environment and shows each one as
 * a generated level. LoadPreview composes a scene from small catalogs made here or from the
 * shipped ones, and the tests then step by method, key or tap and read the indices, the status
 * line, the loader's level and the log. Stepping a pairing also changes the player's current
 * environment, which is static state, so the fixture resets it around each test. Fitting and
 * scroll range are settled a few frames after a step, which is why host.Step comes before those
 * checks.
 */
#include "game/playground/EnvironmentPreviewController.h"
#include "game/playground/EnvironmentPreviewFraming.h"
#include "game/playground/EnvironmentPreviewScene.h"

#include "game/board/BoardInteractionController.h"
#include "game/board/BoardModule.h"
#include "game/board/BoardView.h"
#include "game/board/CurrentEnvironment.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/LibraryEnvironmentCatalog.h"
#include "game/board/LibraryPrefabCatalog.h"
#include "game/board/RuntimeLevelConfigStore.h"
#include "game/board/ShelfAnchorProvider.h"
#include "game/board/content/BoardStage.h"
#include "game/levels/LevelGenProfile.h"
#include "game/levels/LevelsModule.h"
#include "game/play/GamePlayScene.h"
#include "game/state/LevelProgressRuntime.h"

#include "platform/app/TestHost.h"
#include "platform/assets/Resources.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/input/Key.h"
#include "platform/math/Bounds.h"
#include "platform/math/Scalar.h"
#include "platform/render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace QLX::Playground
{
namespace
{

using namespace QLX::Runtime;
using Engine::Assets::AssetRef;
using Engine::Assets::Resources;
using Engine::Core::LogType;
using Engine::Math::Vector2;
using Engine::Math::Vector3;
using Engine::World::FindFirst;
using Engine::World::Inactive;
using Engine::World::SceneObject;
using Preview = LibraryEnvironmentPreviewController;

class EnvironmentPreviewTest : public testing::Test
{
  protected:
    // Types are registered before any catalog is loaded or scene composed. The statics are cleared
    // here as well as in TearDown, so a test does not depend on what ran earlier in the same
    // process.
    void SetUp() override
    {
        BoardModule::RegisterTypes();
        LevelsModule::RegisterTypes();
        ResetStatics();
        // The board reads the environment the tool sets from the player's progress, as in the game.
        CurrentEnvironment::SetProvider([] { return LevelProgressRuntime::CurrentEnvironmentId(); });
    }

    // Runs while the host member and its scene still exist. The provider and the environment id
    // are static, so without this the next test in the process would start with this test's
    // choice.
    void TearDown() override
    {
        ResetStatics();
        CurrentEnvironment::SetProvider({});
        LevelProgressRuntime::SetEnvironmentId("");
    }

    static void ResetStatics()
    {
        BoardModule::ResetStatics();
        LevelRuntimeLoader::ResetState();
        RuntimeLevelConfigStore::ResetState();
    }

    // Returns the catalog as loaded from the resources. Libraries() copies entries out of it and
    // changes the copies, which leaves this one as it is.
    static AssetRef<LibraryPrefabCatalog> ShippedLibraries()
    {
        return Resources::Load<LibraryPrefabCatalog>("Catalogs/LibraryCatalog");
    }

    static AssetRef<LibraryEnvironmentCatalog> ShippedEnvironments()
    {
        return Resources::Load<LibraryEnvironmentCatalog>("Catalogs/LibraryEnvironmentCatalog");
    }

    // A catalog of the shipped libraries of these ids (in this order), each with its own shelves unless listed
    // in `withoutShelves`, plus two entries the tool must skip: one without an id, one without a template.
    static AssetRef<LibraryPrefabCatalog> Libraries(const std::vector<std::string>& ids,
                                                    const std::vector<std::string>& withoutShelves = {})
    {
        // A fresh catalog for each call, since the tests strip shelves and reorder entries.
        auto catalog = Engine::Assets::Asset::Create<LibraryPrefabCatalog>();
        std::vector<LibraryPrefabCatalog::Entry> entries;
        for (const std::string& id : ids)
        {
            LibraryPrefabCatalog::Entry entry;
            // A non-fatal check, because a fatal one cannot be used in a function that returns a
            // value. An unknown id is reported and the loop goes on.
            EXPECT_TRUE(ShippedLibraries()->TryGet(id, entry)) << id;
            for (const std::string& bare : withoutShelves)
            {
                if (bare == id)
                    entry.Shelves.clear();
            }
            entries.push_back(entry);
            // The two bad entries go in after the first good one, at catalog positions 1 and 2. A
            // tool that merely trimmed the end of the list, or used catalog positions as its own
            // indices, would then show the wrong library.
            if (entries.size() == 1)
            {
                LibraryPrefabCatalog::Entry blank = entry;
                blank.Id = "  ";
                entries.push_back(blank);
                LibraryPrefabCatalog::Entry noTemplate = entry;
                noTemplate.Id = "LIBRARY_WITHOUT_TEMPLATE";
                noTemplate.Prefab = Engine::World::TemplateRef();
                entries.push_back(noTemplate);
            }
        }
        catalog->SetEntries(entries);
        return catalog;
    }

    // A catalog of environments of these ids with their display names, and one without an id the tool skips.
    static AssetRef<LibraryEnvironmentCatalog>
    Environments(const std::vector<std::pair<std::string, std::string>>& environments)
    {
        auto catalog = Engine::Assets::Asset::Create<LibraryEnvironmentCatalog>();
        for (const auto& [id, name] : environments)
        {
            LibraryEnvironmentCatalog::EnvironmentEntry entry;
            entry.envId = id;
            entry.displayName = name;
            catalog->environments.push_back(entry);
            // The blank entry lands at position 1, so the second named environment is at position
            // 2 of the catalog although the tool counts it as index 1. An empty argument adds
            // nothing at all, not even the blank.
            if (catalog->environments.size() == 1)
                catalog->environments.emplace_back();
        }
        return catalog;
    }

    // The preview scene as the game composes it (stage, interaction, tool), with the given catalogs; steps until
    // the first pairing is shown.
    void LoadPreview(AssetRef<LibraryPrefabCatalog> libraries, AssetRef<LibraryEnvironmentCatalog> environments,
                     bool withProfile = true, bool withInteraction = true, std::function<void(Preview&)> configure = {})
    {
        // Gives each load its own scene name. Some tests load more than once, and every name is
        // registered with a different composition.
        static int counter = 0;
        const std::string name = "EnvironmentPreviewTest" + std::to_string(++counter);
        Engine::World::Scenes::Register(
            name,
            [=, this](Engine::World::Scene&)
            {
                // The board first, as the shipped scene composes it.
                const BoardStage::Result stage =
                    withInteraction ? EnvironmentPreviewScene::BuildBoard() : BoardStage::Build();
                camera = stage.Camera;
                auto& object = SceneObject::Create("LibraryEnvironmentPreview");
                // Kept inactive until the catalogs, the profile and the test's own changes are in
                // place, so the tool starts with its final settings. Activating it earlier would
                // let it initialise from empty references.
                object.SetActive(false);
                preview = object.AddComponent<Preview>();
                preview->libraryCatalog = libraries;
                preview->environmentCatalog = environments;
                if (withProfile)
                    preview->testProfile = Resources::Load<LevelGenProfile>(EnvironmentPreviewScene::TestProfilePath);
                if (configure)
                    configure(*preview);
                object.SetActive(true);
            });
        Engine::World::Scenes::LoadAsync(name, Engine::World::LoadSceneMode::Single);
        // The load is asynchronous. These frames carry it out and let the tool show its first
        // pairing, so the members set in the composition are ready when the function returns.
        host.Step(4);
    }

    static std::shared_ptr<const LevelRuntimeConfig> Shown()
    {
        // Finds the loader anew on each call, as a later load replaces the scene. Null means
        // either no loader or no level given to it, and the tests use it for the case where
        // nothing was generated.
        auto* loader = FindFirst<LevelRuntimeLoader>(Inactive::Include);
        return loader != nullptr ? loader->CurrentConfig() : nullptr;
    }

    // (environment index, library index) of the tool now.
    std::pair<int32_t, int32_t> At() const { return {preview->EnvironmentIndex(), preview->LibraryIndex()}; }

    Engine::App::TestHost host;
    Preview* preview = nullptr;
    Engine::Render::Camera* camera = nullptr;
};

TEST_F(EnvironmentPreviewTest, NextLibraryVisitsEveryPairingEnvironmentByEnvironment)
{
    LoadPreview(Libraries({"LIBRARY_SMALL", "LIBRARY_TIER01", "LIBRARY_TIER02"}),
                Environments({{"Env_Base", "Base"}, {"Env_Mare", "Mare"}}));
    ASSERT_TRUE(preview->IsInitialized());
    // The blank and template-less libraries and the blank environment are left out.
    EXPECT_EQ(preview->LibraryCount(), 3);
    EXPECT_EQ(preview->EnvironmentCount(), 2);
    EXPECT_EQ(At(), std::make_pair(0, 0));
    // The library runs fastest and the environment moves on when the libraries are used up: after
    // (0, 2) comes (1, 0). The start (0, 0) is not listed, being checked above.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}};
    const std::vector<std::string> libraries = {"LIBRARY_TIER01", "LIBRARY_TIER02", "LIBRARY_SMALL", "LIBRARY_TIER01",
                                                "LIBRARY_TIER02"};
    for (size_t step = 0; step < expected.size(); ++step)
    {
        preview->NextLibrary();
        EXPECT_EQ(At(), expected[step]) << "step " << step + 1;
        ASSERT_NE(Shown(), nullptr);
        EXPECT_EQ(Shown()->LibraryId(), libraries[step]) << "step " << step + 1;
        // The seed is worked out from both indices, so a pairing gives the same level on each
        // visit. Environment 1 with library 0 gives 12345 + 0 + 1000 = 13345.
        EXPECT_EQ(Shown()->Seed(), 12345 + expected[step].second + 1000 * expected[step].first);
        // The first two steps stay in environment 0; from the third on the second one has to be in
        // the player's progress too, because the board reads it from there.
        EXPECT_EQ(LevelProgressRuntime::CurrentEnvironmentId(), step < 2 ? "Env_Base" : "Env_Mare");
    }
    // Past the last pairing it starts again.
    preview->NextLibrary();
    EXPECT_EQ(At(), std::make_pair(0, 0));
}

TEST_F(EnvironmentPreviewTest, PreviousFromTheFirstPairingGoesToTheLastAndEnvironmentsKeepTheLibrary)
{
    LoadPreview(Libraries({"LIBRARY_SMALL", "LIBRARY_TIER01", "LIBRARY_TIER02"}),
                Environments({{"Env_Base", "Base"}, {"Env_Mare", "Mare"}, {"Env_Neve", ""}}));
    // Steps back across both ends at once: the library wraps from 0 to 2 and takes the environment
    // from 0 to 2 with it.
    preview->PreviousLibrary();
    EXPECT_EQ(At(), std::make_pair(2, 2));
    EXPECT_EQ(preview->EnvironmentLabel(), "Env_Neve") << "no display name: the id alone";
    // The environment wraps from 2 to 0 by itself, and library 2 stays. This differs from the
    // library steps, which carry over into the environment.
    preview->NextEnvironment();
    EXPECT_EQ(At(), std::make_pair(0, 2));
    EXPECT_EQ(preview->EnvironmentLabel(), "Base (Env_Base)");
    preview->PreviousEnvironment();
    EXPECT_EQ(At(), std::make_pair(2, 2));
    preview->PreviousEnvironment();
    EXPECT_EQ(At(), std::make_pair(1, 2));
    EXPECT_EQ(preview->LibraryLabel(), "LIBRARY_TIER02");
    EXPECT_EQ(Shown()->LibraryId(), "LIBRARY_TIER02");
}

TEST_F(EnvironmentPreviewTest, TheStatusNamesThePairingItsShelvesAndItsSeed)
{
    LoadPreview(Libraries({"LIBRARY_SMALL", "LIBRARY_TIER03", "LIBRARY_TIER02"}, {"LIBRARY_TIER02"}),
                Environments({{"Env_Base", "Base"}, {"Env_Mare", "Mare"}, {"Env_Neve", "Neve"}}));
    EXPECT_EQ(preview->Status(), "Env=Env_Base Library=LIBRARY_SMALL Shelves=2 Seed=12345");
    // Environment index 2, library index 1: 12345 + 1 + 2000.
    EXPECT_EQ(preview->SeedFor(1, 2), 14346);
    // From (0, 0) this wraps to environment 2, and the next step moves to library 1, which is the
    // pairing computed above.
    preview->PreviousEnvironment();
    preview->NextLibrary();
    EXPECT_EQ(preview->Status(), "Env=Env_Neve Library=LIBRARY_TIER03 Shelves=3 Seed=14346");
    EXPECT_EQ(Shown()->Seed(), 14346);
    EXPECT_EQ(Shown()->Dimensions().Shelves(), 3);
    // A library entry without shelf descriptors is previewed with one shelf.
    preview->NextLibrary();
    // The descriptors were removed from this entry when the catalog was made, so the 1 is the
    // fallback and not a count read from the library.
    EXPECT_EQ(preview->Status(), "Env=Env_Neve Library=LIBRARY_TIER02 Shelves=1 Seed=14347");
    const std::vector<std::string> texts = preview->PanelTexts();
    // Fatal, because the fixed positions below would read past the end of a shorter list.
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[0], "Library Environment Preview");
    EXPECT_EQ(texts[1], "Env 3/3: Neve (Env_Neve)");
    EXPECT_EQ(texts[2], "Library 3/3: LIBRARY_TIER02");
    EXPECT_EQ(texts[3], "Space: Save Overrides");
    EXPECT_EQ(texts[4], "Arrows: \xE2\x86\x90/\xE2\x86\x92 library, \xE2\x86\x91/\xE2\x86\x93 environment");
    EXPECT_EQ(texts[9], preview->Status());
}

TEST_F(EnvironmentPreviewTest, WithoutTheTestProfileNothingIsGenerated)
{
    struct Row
    {
        const char* name;
        bool withProfile;
        bool useTestProfile;
    };
    // Two ways to end without a profile: one is assigned but its use is switched off, or its use
    // is on and none is assigned. Both must give the same status.
    for (const Row& row : {Row{"switched off", true, false}, Row{"missing", false, true}})
    {
        // The loader's state is static and would carry over from the first row to the second,
        // where Shown() is expected to be null.
        LevelRuntimeLoader::ResetState();
        LoadPreview(ShippedLibraries(), ShippedEnvironments(), row.withProfile, true,
                    [&row](Preview& p) { p.useTestProfile = row.useTestProfile; });
        EXPECT_EQ(preview->Status(), "Missing LevelGenProfile.") << row.name;
        EXPECT_EQ(Shown(), nullptr) << row.name;
        // A step must not generate either; the check for the profile has to hold after the start
        // as well.
        preview->NextEnvironment();
        EXPECT_EQ(Shown(), nullptr) << row.name;
    }
}

TEST_F(EnvironmentPreviewTest, EmptyCatalogsLeaveTheToolUsable)
{
    // The library catalog is good and the environment one is empty. One empty side is enough to
    // leave no pairing.
    LoadPreview(Libraries({"LIBRARY_SMALL"}), Environments({}));
    EXPECT_EQ(preview->EnvironmentCount(), 0);
    EXPECT_EQ(preview->Status(), "Catalogs missing or empty.");
    EXPECT_EQ(preview->EnvironmentLabel(), "None");
    // With a count of zero there is nothing to wrap around, so these calls must return early and
    // leave both indices at 0.
    preview->NextLibrary();
    preview->NextEnvironment();
    preview->PreviousLibrary();
    EXPECT_EQ(At(), std::make_pair(0, 0));
    preview->SaveOverrides();
    EXPECT_EQ(preview->Status(), "Catalogs missing or empty.");
    EXPECT_EQ(Shown(), nullptr);

    // Here the library catalog is a null reference, not an empty list. Saving tells the two apart:
    // it reports a missing catalog here, while the empty one above kept its earlier status.
    LoadPreview(AssetRef<LibraryPrefabCatalog>(), ShippedEnvironments());
    EXPECT_EQ(preview->LibraryLabel(), "None");
    preview->SaveOverrides();
    EXPECT_EQ(preview->Status(), "Catalog missing.");
}

TEST_F(EnvironmentPreviewTest, LayoutFollowsTheScreenWithinItsBounds)
{
    struct Row
    {
        float screenWidth, screenHeight;
        float panelWidth, panelHeight;
    };
    // The sizes fit 0.78 of the width held within 980 to 1500, and 0.8 of the height held within
    // 620 to 980. A screen of 1600 x 1000 lies inside both ranges and gives 1248 x 800; 800 x 600
    // meets both lower bounds and 2560 x 1440 both upper ones.
    for (const Row& row :
         {Row{800, 600, 980, 620}, Row{1600, 1000, 1248, 800}, Row{2560, 1440, 1500, 980}, Row{1080, 1920, 980, 980}})
    {
        const Preview::Layout layout = Preview::ComputeLayout(row.screenWidth, row.screenHeight);
        EXPECT_FLOAT_EQ(layout.panel.width, row.panelWidth) << row.screenWidth;
        EXPECT_FLOAT_EQ(layout.panel.height, row.panelHeight) << row.screenWidth;
        EXPECT_FLOAT_EQ(layout.panel.x, 10.0f);
        EXPECT_FLOAT_EQ(layout.title.width, row.panelWidth - 28.0f);
        // Two buttons share the width with three gaps of 14, so a 980 panel gives (980 - 42) / 2 =
        // 469. The right one starts at 10 + 14 + 469 + 14 = 507, which is the 38 + button below.
        const float button = (row.panelWidth - 42.0f) / 2.0f;
        EXPECT_FLOAT_EQ(layout.previousEnvironment.width, button);
        EXPECT_FLOAT_EQ(layout.nextLibrary.x, 38.0f + button);
        EXPECT_FLOAT_EQ(layout.nextLibrary.y, 424.0f);
        EXPECT_FLOAT_EQ(layout.status.y, 496.0f);
        EXPECT_GE(layout.status.height, 44.0f);
        EXPECT_FLOAT_EQ(layout.status.height, row.panelHeight - 496.0f);
    }
    // Edges: the minimum corner is inside, the far edges are not.
    const Engine::Math::Rect rect(24.0f, 352.0f, 100.0f, 64.0f);
    EXPECT_TRUE(Preview::Contains(rect, Vector2(24.0f, 352.0f)));
    EXPECT_TRUE(Preview::Contains(rect, Vector2(123.9f, 415.9f)));
    EXPECT_FALSE(Preview::Contains(rect, Vector2(124.0f, 400.0f)));
    EXPECT_FALSE(Preview::Contains(rect, Vector2(50.0f, 416.0f)));
    EXPECT_FALSE(Preview::Contains(rect, Vector2(23.9f, 400.0f)));
}

TEST_F(EnvironmentPreviewTest, KeysAndButtonClicksStepThePairings)
{
    LoadPreview(Libraries({"LIBRARY_SMALL", "LIBRARY_TIER01", "LIBRARY_TIER02"}),
                Environments({{"Env_Base", "Base"}, {"Env_Mare", "Mare"}}));
    using Engine::Input::Key;
    struct Row
    {
        Key key;
        std::pair<int32_t, int32_t> at;
    };
    // Each row starts where the last one ended, so the order matters. The second Left goes from
    // (1, 0) back over the environment border to (0, 2), and Up then wraps from environment 0 to 1
    // and keeps library 2.
    for (const Row& row : {Row{Key::RightArrow, {0, 1}}, Row{Key::DownArrow, {1, 1}}, Row{Key::LeftArrow, {1, 0}},
                           Row{Key::LeftArrow, {0, 2}}, Row{Key::UpArrow, {1, 2}}})
    {
        host.Key(row.key);
        EXPECT_EQ(At(), row.at) << static_cast<int>(row.key);
    }
    // The buttons on the default 1080 x 1920 screen: a 980 wide panel, buttons 469 wide. Taps count from the bottom.
    const float height = 1920.0f;
    struct Click
    {
        Vector2 fromTop;
        std::pair<int32_t, int32_t> at;
    };
    // x = 100 is in the left, backward button and x = 600 in the right, forward one, which begins
    // at 507. y = 380 hits the environment row and 450 the library row. The last click, at 600, is
    // below the buttons and must change nothing.
    for (const Click& click : {Click{{100, 380}, {0, 2}}, Click{{600, 380}, {1, 2}}, Click{{600, 450}, {0, 0}},
                               Click{{100, 450}, {1, 2}}, Click{{100, 600}, {1, 2}}})
    {
        // The panel measures from the top and a tap from the bottom, so y is turned over: 380
        // becomes 1540.
        host.Tap(Vector2(click.fromTop.x, height - click.fromTop.y));
        EXPECT_EQ(At(), click.at) << click.fromTop.x << "," << click.fromTop.y;
    }
    // With input off nothing moves.
    preview->allowInput = false;
    host.Key(Key::RightArrow);
    host.Tap(Vector2(600, height - 450));
    EXPECT_EQ(At(), std::make_pair(1, 2));
}

TEST_F(EnvironmentPreviewTest, GameTimeStaysFrozenWhileTheToolLives)
{
    // An uncommon value, chosen before the tool exists. It shows that the tool brings back the
    // scale it found and does not simply set 1.
    Engine::World::Time::SetTimeScale(0.75f);
    LoadPreview(ShippedLibraries(), ShippedEnvironments());
    EXPECT_FLOAT_EQ(Engine::World::Time::TimeScale(), 0.0f);
    const float before = Engine::World::Time::GameTime();
    // Frames go on while game time stands still, so the tool's own work must not wait on scaled
    // time.
    host.Step(30);
    EXPECT_FLOAT_EQ(Engine::World::Time::GameTime(), before);
    Engine::World::Destroy(preview->Object());
    // The object is destroyed by request, and a frame passes before the scale is read back.
    host.Step(1);
    EXPECT_FLOAT_EQ(Engine::World::Time::TimeScale(), 0.75f);
    // The scale is static and would otherwise stay at 0.75 for the tests that follow.
    Engine::World::Time::SetTimeScale(1.0f);
}

TEST_F(EnvironmentPreviewTest, TheScrollRangeIsRecomputedAndReadByNameAfterEachStep)
{
    // Opened before the load, because the camera line and the first recalculation are logged while
    // the scene comes up.
    Engine::Core::Log::ScopedCapture log;
    LoadPreview(Libraries({"LIBRARY_TIER01", "LIBRARY_TIER10", "LIBRARY_TIER02"}),
                Environments({{"Env_Base", "Base"}}));
    // The recalculation follows a pairing by some frames. Reading the log or the range right after
    // the load or a step could be too early.
    host.Step(3);
    // The camera stays where the scene put it; the tool took that place when it was created.
    const Vector3 home = EnvironmentPreviewFraming::CameraPosition();
    EXPECT_TRUE(
        log.Contains(LogType::Log, Engine::Core::Format("[ENV_PREVIEW] Camera default captured pos={0}.", home)));
    EXPECT_TRUE(log.Contains(LogType::Log, "[ENV_PREVIEW] Recalc start timeScale=0."));
    EXPECT_TRUE(log.Contains(LogType::Log, "[ENV_PREVIEW] Camera pre-clamp pos="));
    EXPECT_TRUE(log.Contains(LogType::Log, "[ENV_PREVIEW] Board bounds center="));
    EXPECT_TRUE(log.Contains(LogType::Log, "[ENV_PREVIEW] Scroll pre enabled="));
    EXPECT_TRUE(log.Contains(LogType::Log, "[ENV_PREVIEW] Recalc invoked."));
    EXPECT_TRUE(log.Contains(LogType::Log, "[ENV_PREVIEW] Scroll post enabled=False"));
    EXPECT_LT((camera->Transform().Position() - home).Magnitude(), 1e-4f) << "a still library keeps the camera home";

    // Ten shelves are taller than the screen: the range opens, read through the interaction's own field names.
    log.Clear();
    preview->NextLibrary();
    host.Step(3);
    auto* interaction = FindFirst<BoardInteractionController>(Inactive::Include);
    ASSERT_NE(interaction, nullptr);
    // The interaction must drive the same camera that the tool captured. With two cameras the
    // range would be computed for one and the reset applied to the other.
    EXPECT_EQ(interaction->targetCamera.Get(), camera);
    EXPECT_TRUE(interaction->ScrollEnabled());
    EXPECT_TRUE(log.Contains(LogType::Log, "[ENV_PREVIEW] Scroll post enabled=True"));
    // The logged limits are compared with the interaction's own values, formatted in the same way,
    // so the text has to match digit for digit.
    EXPECT_TRUE(log.Contains(LogType::Log, Engine::Core::Format("minY={0} maxY={1}.", interaction->MinCameraY(),
                                                                interaction->MaxCameraY())));
    EXPECT_LT(interaction->MinCameraY(), interaction->MaxCameraY());
    EXPECT_FALSE(log.Contains("[ENV_PREVIEW] Camera reset to default pos=")) << "a scrolling board keeps its camera";

    // On a short library the camera goes back to where it started, wherever the scroll left it.
    log.Clear();
    // Stands for a player who has scrolled 3 units up. Without the reset a short library, which
    // cannot scroll, would stay out of view.
    camera->Transform().SetPosition(home + Vector3(0.0f, 3.0f, 0.0f));
    preview->NextLibrary();
    host.Step(3);
    EXPECT_FALSE(interaction->ScrollEnabled());
    EXPECT_TRUE(log.Contains(LogType::Log, "[ENV_PREVIEW] Camera reset to default pos="));
    EXPECT_LT((camera->Transform().Position() - home).Magnitude(), 1e-4f);
}

// Every shipped library is fitted in front of the camera that stays put: centred, standing on the floor, as wide as
// the view allows (the short ones) or filling its width and scrolling (the tall ones).
TEST_F(EnvironmentPreviewTest, EveryLibraryIsFittedInFrontOfTheFixedCamera)
{
    LoadPreview(ShippedLibraries(), Environments({{"Env_Base", "Base"}}));
    const Vector3 home = EnvironmentPreviewFraming::CameraPosition();
    auto* view = FindFirst<BoardView>(Inactive::Include);
    auto* interaction = FindFirst<BoardInteractionController>(Inactive::Include);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(interaction, nullptr);
    // Height of the view at the camera's distance: twice the distance times the tangent of half
    // the field of view. The width follows from the aspect, so the limits below hold for the
    // host's screen shape.
    const float visibleHeight =
        2.0f * BoardStage::kCameraDistance * std::tan(BoardStage::kFieldOfView * 0.5f * Engine::Math::Deg2Rad);
    const float visibleWidth = visibleHeight * camera->Aspect();
    // One environment is used, so the step at the end of the body visits the libraries in turn and
    // the last one wraps to index 0, as checked after the loop.
    for (int i = 0; i < preview->LibraryCount(); ++i)
    {
        // Comes before the measurement, at the head of the loop, so that the library chosen at the
        // end of the previous pass is built and fitted by then.
        host.Step(3);
        const std::string library = preview->LibraryLabel();
        Engine::Math::Bounds bounds;
        ASSERT_TRUE(view->TryGetBoardBounds(bounds)) << library;
        EXPECT_NEAR(bounds.center.x, home.x, 0.05f) << library;
        EXPECT_NEAR(bounds.Min().y, 0.0f, 0.05f) << library;
        // The fit aims at 0.88 of the width; 0.89 leaves room for rounding. The height target of
        // 0.72 is tested against 0.73 below for the same reason.
        EXPECT_LE(bounds.Size().x, visibleWidth * 0.89f) << library;
        if (bounds.Size().y > visibleHeight * 0.73f)
        {
            // Taller than the view: as wide as it may be, and the interaction scrolls to the rest.
            EXPECT_NEAR(bounds.Size().x, visibleWidth * 0.88f, 0.05f) << library;
            EXPECT_TRUE(interaction->ScrollEnabled()) << library;
        }
        else
        {
            // Fitted by its width or by its height, whichever binds.
            const bool byWidth = std::abs(bounds.Size().x - visibleWidth * 0.88f) < 0.05f;
            const bool byHeight = std::abs(bounds.Size().y - visibleHeight * 0.72f) < 0.05f;
            EXPECT_TRUE(byWidth || byHeight) << library << " " << bounds.Size().x << " x " << bounds.Size().y;
        }
        preview->NextLibrary();
    }
    EXPECT_EQ(preview->LibraryIndex(), 0);
}

TEST_F(EnvironmentPreviewTest, WithoutAnInteractionTheRecalculationWarnsAndTheToolGoesOn)
{
    Engine::Core::Log::ScopedCapture log;
    // The last flag composes the stage without an interaction, so there is no scroll range to
    // recompute. The tool has to log that and still step and generate.
    LoadPreview(ShippedLibraries(), ShippedEnvironments(), true, false);
    host.Step(3);
    EXPECT_TRUE(log.Contains(LogType::Warning, "[ENV_PREVIEW] BoardInteractionController not found."));
    preview->NextEnvironment();
    EXPECT_EQ(At(), std::make_pair(1, 0));
    EXPECT_NE(Shown(), nullptr);
}

TEST_F(EnvironmentPreviewTest, SpaceSavesTheShownPlacementIntoTheEnvironmentsOverrides)
{
    // The reference is kept here because the tool writes into this very catalog, and the test
    // reads the saved values from it.
    auto environments = Environments({{"Env_Base", "Base"}, {"Env_Mare", "Mare"}});
    LoadPreview(Libraries({"LIBRARY_TIER03"}), environments);
    host.Step(3);
    auto* root = FindFirst<ShelfAnchorProvider>(Inactive::Include);
    ASSERT_NE(root, nullptr);
    // The test environments carry no base entry for the library: the base is not saved.
    host.Key(Engine::Input::Key::Space);
    const std::string status = preview->Status();
    // Searching from position 0 backwards can match at the start alone, so this checks the
    // beginning of the status and leaves the rest of the line free.
    EXPECT_EQ(status.rfind("Saved overrides Env=Env_Base Shelves=3", 0), 0u) << status;
    EXPECT_NE(status.find("Base not saved."), std::string::npos) << status;
    // Overrides are looked up by shelf count, which is 3 for this library, and not by its id.
    const auto* set = environments->environments[0].ResolveLayoutOverride(3);
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->libraryRoot.overridePosition);
    // Compared exactly: the saved position is the root's local one, taken over without conversion.
    EXPECT_EQ(set->libraryRoot.localPosition, root->Transform().LocalPosition());
    ASSERT_EQ(set->shelfOverrides.size(), 3u);
    ASSERT_EQ(set->anchorOverrides.size(), 3u);
    for (const auto& shelf : set->shelfOverrides)
        EXPECT_TRUE(shelf.overrideTransform);
    // Position 2 is Env_Mare, since Environments() puts its blank entry at position 1.
    EXPECT_EQ(environments->environments[2].ResolveLayoutOverride(3), nullptr) << "only the shown environment";

    // With a base entry for the library, its placement is kept too.
    LibraryEnvironmentCatalog::BaseMaterialEntry base;
    // Written in small letters on purpose: the library's id is LIBRARY_TIER03, and the entry must
    // be matched without regard to case.
    base.libraryId = "library_tier03";
    environments->environments[0].baseMaterials.push_back(base);
    preview->SaveOverrides();
    EXPECT_NE(preview->Status().find("Base saved."), std::string::npos) << preview->Status();
    EXPECT_TRUE(environments->environments[0].baseMaterials.back().overrideTransform);
    // This is the second save for the same environment and shelf count. It must write over the
    // first set, or the catalog would grow with each press.
    EXPECT_EQ(environments->environments[0].layoutOverrides.size(), 1u) << "the same set is reused";
}

TEST_F(EnvironmentPreviewTest, TheShippedSceneStepsThroughEveryEnvironment)
{
    EnvironmentPreviewScene::Register();
    // Loads the scene under its own registered name instead of through LoadPreview, so the shipped
    // composition and catalogs are what is tested.
    Engine::World::Scenes::LoadAsync(EnvironmentPreviewScene::SceneName, Engine::World::LoadSceneMode::Single);
    host.Step(4);
    preview = FindFirst<Preview>(Inactive::Include);
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->IsInitialized());
    // These two counts belong to the shipped catalogs and must be changed together with them.
    EXPECT_EQ(preview->EnvironmentCount(), 25);
    EXPECT_EQ(preview->LibraryCount(), 12);
    std::vector<std::string> seen;
    for (int i = 0; i < preview->EnvironmentCount(); ++i)
    {
        // Tells a shown pairing from an error text such as the one for a missing profile. Being
        // fatal, it stops at the first environment that fails and prints its status.
        ASSERT_EQ(preview->Status().rfind("Env=", 0), 0u) << preview->Status();
        // Recorded before the key press, so the list begins with the environment shown at the
        // start. The press in the last pass then wraps back to that one, which the final check
        // relies on.
        seen.push_back(LevelProgressRuntime::CurrentEnvironmentId());
        host.Key(Engine::Input::Key::DownArrow);
        host.Step(2);
    }
    EXPECT_EQ(seen.front(), "Env_Base");
    EXPECT_EQ(seen.back(), "Env_Nuvole");
    EXPECT_EQ(LevelProgressRuntime::CurrentEnvironmentId(), "Env_Base") << "round again";
}

} // namespace
} // namespace QLX::Playground
