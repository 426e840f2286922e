/*
 * Drives an environment music router through scene loads and room variant changes, and checks
 * which track the player ends up with. A typical test edits the shared route map, makes the
 * router, names the room's variants with UseRoom and then enters a scene; the room is built during
 * the load, so its variants must be named first. The router's request reaches the player three
 * frames after a load or an applied variant, so the tests step that far before they look. If
 * another track is sounding, the new one appears as the player's Next and becomes Current when the
 * crossfade ends.
 */
#include "MusicTestWorld.h"

#include "framework/sceneflow/SceneFlowConfig.h"
#include "platform/engine/Destroy.h"

namespace QLX::Audio::Testing
{
namespace
{

using DIVovoziDozo::SceneFlow::AppState;

class EnvironmentMusicRouterTest : public MusicWorld
{
  protected:
    void SetUp() override
    {
        MusicWorld::SetUp();
        routes = Engine::Assets::Asset::Create<EnvironmentMusicMap>();
        routes->mainCatalog = catalog;
        routes->gameplayCatalog = catalog;
        // The columns are environment id, main track and gameplay track. Env_Notte has no gameplay
        // track and Env_Drago no main track, so each fallback has a row that needs it.
        routes->entries = {{"Env_Base", "a", "b"}, {"Env_Notte", "quiet", ""}, {"Env_Drago", "", "quiet"}};
        flow = Engine::Assets::Asset::Create<DIVovoziDozo::SceneFlow::SceneFlowConfig>();
        // Shop has a blank scene name and Map has no state at all; the interlude test uses both as
        // targets that lead to no scene.
        flow->SetStates({{AppState::Home, "Main"}, {AppState::Gameplay, "GamePlay"}, {AppState::Shop, "  "}});
        MakePlayer();
        host.Step();
    }

    EnvironmentMusicRouter& Router()
    {
        // The map is set before the router is activated, the flow table just after, so call this
        // before the scene load under test. The router shares the routes asset, so a test can
        // still change its flags later.
        auto& made = MakeRouter(routes);
        made.sceneFlowConfig = flow;
        return made;
    }

    // What the player was asked to play, frame by frame after a load: the frame count at which the track appeared.
    int FramesUntilTrack(const std::string& track, int limit = 6)
    {
        // The frame stepped by Enter is not counted. A track that is already current gives 1, so
        // start from another track or none; -1 means it did not appear within the limit.
        for (int frame = 1; frame <= limit; ++frame)
        {
            host.Step();
            if (CurrentTrack() == track)
                return frame;
        }
        return -1;
    }

    Engine::Assets::AssetRef<EnvironmentMusicMap> routes;
    Engine::Assets::AssetRef<DIVovoziDozo::SceneFlow::SceneFlowConfig> flow;
};

TEST_F(EnvironmentMusicRouterTest, ANewMapRoutesOnlyGameplayAndFallsBackToTheMasterTrack)
{
    auto fresh = Engine::Assets::Asset::Create<EnvironmentMusicMap>();
    EXPECT_FALSE(fresh->ApplyMain());
    EXPECT_TRUE(fresh->ApplyGameplay());
    EXPECT_EQ(fresh->GameplayFallbackTrackId(), "Gioco_00_Master");
    EXPECT_EQ(fresh->MainFallbackTrackId(), "");
    fresh->gameplayCatalog = catalog;
    auto& router = MakeRouter(fresh);
    Enter("Main");
    host.Step(5);
    EXPECT_EQ(CurrentTrack(), "") << "the main scene is not routed by default";
    // No room, so no environment: the fallback, three frames after the load.
    Enter("GamePlay");
    EXPECT_EQ(FramesUntilTrack("Gioco_00_Master"), 3) << "three frames after the load";
    EXPECT_EQ(router.CurrentEnvId(), "");
}

TEST_F(EnvironmentMusicRouterTest, RowsMatchIgnoringCaseAndBlankTracksFallBack)
{
    routes->applyMain = true;
    routes->mainFallbackTrackId = "b";
    routes->gameplayFallbackTrackId = "a";
    struct Case
    {
        const char* variant;
        const char* scene;
        const char* expected;
    };
    // Env_Notte has a row, but its gameplay column is blank, so GamePlay takes the gameplay
    // fallback "a". Env_Unknown has no row and ends at the same fallback.
    const Case cases[] = {{"env_base", "GamePlay", "b"},      {"ENV_BASE", "Main", "a"},
                          {"Env_Notte", "GamePlay", "a"},     {"Env_Notte", "Main", "quiet"},
                          {"Env_Drago", "Main", "b"},         {"Env_Unknown", "GamePlay", "a"},
                          {"Env_Drago", "GAMEPLAY", "quiet"}, {"Env_Unknown", "main", "b"}};
    auto& router = Router();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.variant) + " in " + c.scene);
        // Neighbouring cases can expect the same track, as the second and third do with "a", so a
        // leftover track could pass the check. With nothing left to fade out, the new track is
        // Current as soon as it starts.
        FmodMusicPlayer::Instance()->Stop(0.0f);
        host.Step();
        UseRoom({c.variant});
        Enter(c.scene);
        host.Step(4);
        // The id keeps the variant's own spelling, "env_base" in the first case, although the
        // matching row says "Env_Base".
        EXPECT_EQ(router.CurrentEnvId(), c.variant);
        EXPECT_EQ(router.BoundSwitcher(), Room());
        EXPECT_EQ(CurrentTrack(), c.expected);
    }
}

TEST_F(EnvironmentMusicRouterTest, AnEmptiedFallbackPlaysNothingForAnEnvironmentWithoutItsTrack)
{
    routes->gameplayFallbackTrackId = "";
    Router();
    UseRoom({"Env_Notte"});
    Enter("GamePlay");
    host.Step(5);
    EXPECT_EQ(CurrentTrack(), "");
}

TEST_F(EnvironmentMusicRouterTest, TheInterludeTakesTheMusicOfTheSceneBehindIt)
{
    routes->applyMain = true;
    Router();
    UseRoom({"Env_Base"});
    Enter("Main");
    host.Step(4);
    ASSERT_EQ(CurrentTrack(), "a");

    // Main -> interlude with the gameplay pending: the gameplay track starts during the interlude.
    SceneFlowInterludeContext::SetPendingTarget(AppState::Gameplay);
    Enter("Intermezzo");
    // After three frames "a" is still fading out, so "b" is found in Next; the three seconds below
    // let the crossfade finish.
    host.Step(3);
    EXPECT_EQ(FmodMusicPlayer::Instance()->Next().TrackId, "b");
    host.Advance(3.0);
    ASSERT_EQ(CurrentTrack(), "b");
    // A restarted "b" would have the same track id, so only the instance can show a restart.
    const auto playing = FmodMusicPlayer::Instance()->Current().Instance;
    // The level itself asks for the same track, which the player ignores: no restart.
    Enter("GamePlay");
    host.Step(4);
    EXPECT_TRUE(FmodMusicPlayer::Instance()->Current().Instance == playing);
    EXPECT_FALSE(FmodMusicPlayer::Instance()->Next().InUse());

    struct Case
    {
        const char* name;
        const char* from;
        bool pending;
        AppState target;
        const char* expected;
    };
    // The environment stays Env_Base, so "a" means the main column was chosen and "b" the gameplay
    // one. Without a usable target the music goes to the other side of the scene just left:
    // GamePlay gives "a", Main gives "b". The target is unused where pending is false.
    const Case cases[] = {
        {"no target, from the level: the main track", "GamePlay", false, AppState::Bootstrap, "a"},
        {"a target without a definition: the previous-scene rule", "GamePlay", true, AppState::Map, "a"},
        {"a definition with a blank scene: the previous-scene rule", "Main", true, AppState::Shop, "b"},
        {"the interlude as target counts as none", "GamePlay", true, AppState::Interlude, "a"},
        {"named by the flow table", "Other", true, AppState::Home, "a"},
        {"from any other scene: nothing", "Other", false, AppState::Bootstrap, "quiet"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Drops the target set by the case before, which would otherwise give a target to a case
        // that should have none.
        SceneFlowInterludeContext::ResetState();
        FmodMusicPlayer::Instance()->PlayFromCatalog(catalog.Get(), "quiet", 0.0f, 0.0f);
        Enter(c.from);
        host.Step(4);
        // The scene just entered may have started its own track. "quiet" is in neither column of
        // Env_Base, so a change from here on comes from the interlude, and in the last case
        // "quiet" must stay.
        FmodMusicPlayer::Instance()->PlayFromCatalog(catalog.Get(), "quiet", 0.0f, 0.0f);
        if (c.pending)
            SceneFlowInterludeContext::SetPendingTarget(c.target);
        Enter("Intermezzo");
        host.Step(4);
        host.Advance(3.0);
        EXPECT_EQ(CurrentTrack(), c.expected);
    }
}

TEST_F(EnvironmentMusicRouterTest, AnAppliedVariantSwitchesTheMainTrackOnlyWhileTheMainSceneIsRouted)
{
    routes->mainFallbackTrackId = "b";
    auto& router = Router();
    UseRoom({"Env_Base", "Env_Notte", "Env_Drago"});
    Enter("Main");
    host.Step(4);
    // The environment is followed even while the main scene is not routed; only the music request
    // is held back.
    EXPECT_EQ(router.CurrentEnvId(), "Env_Base");
    EXPECT_EQ(CurrentTrack(), "") << "applyMain off";
    // The map's choice applies a variant at once, as the exit door's advance does.
    Room()->SelectVariantById("Env_Notte");
    host.Step(4);
    EXPECT_EQ(router.CurrentEnvId(), "Env_Notte");
    EXPECT_EQ(CurrentTrack(), "");

    // The flag is changed on the shared asset after the router was made, and counts from the next
    // applied variant.
    routes->applyMain = true;
    Room()->SelectVariantById("Env_Drago");
    EXPECT_EQ(router.CurrentEnvId(), "Env_Drago");
    // Env_Drago has no main track of its own: the fallback, three frames after the apply.
    EXPECT_EQ(FramesUntilTrack("b"), 3);
    // A variant is not a scene load: the last scene stays.
    EXPECT_EQ(router.LastSceneName(), "Main");
}

TEST_F(EnvironmentMusicRouterTest, OfTwoRequestsWithinThreeFramesOnlyTheSecondReachesThePlayer)
{
    routes->applyMain = true;
    routes->mainFallbackTrackId = "b";
    auto& router = Router();
    UseRoom({"Env_Base", "Env_Notte", "Env_Drago"});
    Enter("Main");
    host.Step(4);
    ASSERT_EQ(CurrentTrack(), "a");
    // This asks for "quiet". One frame later, before its three are up, Env_Drago replaces the
    // request with the fallback "b".
    Room()->SelectVariantById("Env_Notte");
    ASSERT_EQ(router.CurrentEnvId(), "Env_Notte");
    host.Step();
    Room()->SelectVariantById("Env_Drago");
    ASSERT_EQ(router.CurrentEnvId(), "Env_Drago");
    EXPECT_TRUE(router.HasPendingPlay());
    for (int frame = 0; frame < 6; ++frame)
    {
        host.Step();
        EXPECT_NE(FmodMusicPlayer::Instance()->Next().TrackId, "quiet") << "the cancelled request never played";
        EXPECT_NE(CurrentTrack(), "quiet");
    }
    // "a" is still fading out after six frames, so the surviving request shows in Next and not yet
    // in Current.
    EXPECT_EQ(FmodMusicPlayer::Instance()->Next().TrackId, "b");
}

TEST_F(EnvironmentMusicRouterTest, WithTheSceneDriverTheRoutersTrackIsTheLastWord)
{
    auto sceneMap = Engine::Assets::Asset::Create<SceneMusicMap>();
    // The driver's row gives "a" where Env_Drago's gameplay column gives "quiet", so the track
    // tells whose request won.
    sceneMap->_entries = {{"GamePlay", SceneMusicMode::Play, catalog, "a", groupA}};
    // A driver without a player of its own drives the one it finds.
    auto& driverObject = Engine::World::SceneObject::Create("Driver");
    driverObject.AddComponent<SceneMusicDriver>()->_map = sceneMap;
    Router();
    UseRoom({"Env_Drago"});
    Enter("GamePlay");
    ASSERT_NE(SceneMusicDriver::Instance(), nullptr);
    EXPECT_TRUE(SceneMusicDriver::Instance()->HasPendingPlay());
    EXPECT_EQ(SceneMusicDriver::Instance()->LastBankGroup(), groupA.Get());
    host.Step();
    EXPECT_EQ(CurrentTrack(), "");
    host.Step();
    EXPECT_EQ(CurrentTrack(), "a") << "the driver's request, two frames after the load";
    host.Step();
    EXPECT_EQ(FmodMusicPlayer::Instance()->Next().TrackId, "quiet") << "the router's, one frame later";
    host.Advance(3.0);
    EXPECT_EQ(CurrentTrack(), "quiet");
}

TEST_F(EnvironmentMusicRouterTest, TheBootstrapMakesOnePersistentRouterWithTheShippedMap)
{
    Engine::Assets::Resources::SetRoot(std::string(QLX_ASSETS_DIR) + "/Resources");
    EnvironmentMusicRouter::Bootstrap();
    EnvironmentMusicRouter::Bootstrap();
    host.Step();
    const auto routers = Engine::World::FindAll<EnvironmentMusicRouter>(Engine::World::Inactive::Include);
    ASSERT_EQ(routers.size(), 1u);
    const EnvironmentMusicMap* shipped = routers.front()->map.Get();
    ASSERT_NE(shipped, nullptr);
    EXPECT_TRUE(shipped->ApplyMain());
    EXPECT_TRUE(shipped->ApplyGameplay());
    EnvironmentMusicMap::Entry row;
    // A blank id matches no row and leaves the output empty. The lookup after it ignores case but
    // returns the id as the table spells it.
    EXPECT_FALSE(shipped->TryGetEntry("   ", row));
    EXPECT_TRUE(row.EnvId.empty());
    EXPECT_TRUE(shipped->TryGetEntry("env_ghiaccio", row));
    EXPECT_EQ(row.EnvId, "Env_Ghiaccio");
    Enter("Other");
    EXPECT_EQ(Engine::World::FindAll<EnvironmentMusicRouter>(Engine::World::Inactive::Include).size(), 1u)
        << "it outlives scene loads";
}

// The shipped table as a designer checks it: every track it names is in its catalog, and walking from one of the
// first rooms into the next changes both the home and the level music.
TEST_F(EnvironmentMusicRouterTest, TheShippedTableNamesRealTracksAndTheFirstRoomsEachSoundTheirOwn)
{
    Engine::Assets::Resources::SetRoot(std::string(QLX_ASSETS_DIR) + "/Resources");
    auto shipped = Engine::Assets::Resources::Load<EnvironmentMusicMap>(EnvironmentMusicRouter::ResourcesPath);
    ASSERT_TRUE(shipped);
    ASSERT_TRUE(shipped->MainCatalog());
    ASSERT_TRUE(shipped->GameplayCatalog());
    FmodMusicCatalog::MusicTrack track;
    for (const auto& row : shipped->entries)
    {
        EXPECT_TRUE(shipped->MainCatalog()->TryGetTrack(row.MainTrackId, track)) << row.EnvId;
        EXPECT_TRUE(shipped->GameplayCatalog()->TryGetTrack(row.GameplayTrackId, track)) << row.EnvId;
    }
    const std::vector<std::string> firstRooms = {"Env_Base", "Env_Flower", "Env_Pizza"};
    // Starts at 1 to compare neighbours only: Env_Base with Env_Flower, then Env_Flower with
    // Env_Pizza. The first and third rooms may share a track.
    for (size_t i = 1; i < firstRooms.size(); ++i)
    {
        EnvironmentMusicMap::Entry before;
        EnvironmentMusicMap::Entry after;
        ASSERT_TRUE(shipped->TryGetEntry(firstRooms[i - 1], before));
        ASSERT_TRUE(shipped->TryGetEntry(firstRooms[i], after));
        EXPECT_NE(before.MainTrackId, after.MainTrackId) << firstRooms[i - 1] << " -> " << firstRooms[i];
        EXPECT_NE(before.GameplayTrackId, after.GameplayTrackId) << firstRooms[i - 1] << " -> " << firstRooms[i];
    }
}

} // namespace
} // namespace QLX::Audio::Testing
