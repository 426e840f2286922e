/*
 * Checks that entering scenes moves FMOD banks and music as the scene map says. A test calls Enter
 * with a scene name, lets frames or seconds pass through the host, then reads bank counts, track
 * ids and the rendered level. Banks are taken at the scene load itself, the track starts two
 * frames later, and the previous group is let go once the crossfade and a margin have passed. The
 * player, the bank counts and the interlude target are static state, so the order of Enter, Step
 * and Advance decides what is seen.
 */
#include "MusicTestWorld.h"

namespace QLX::Audio::Testing
{
namespace
{

using DIVovoziDozo::Audio::Testing::RenderRms;

class GameSceneMusicDriverTest : public MusicWorld
{
  protected:
    void SetUp() override
    {
        MusicWorld::SetUp();
        map = Engine::Assets::Asset::Create<SceneMusicMap>();
        // Order matters: the interlude test edits the GamePlay row as index 2. Shop has a blank
        // track and so falls to the catalog's default, Boot wants to play but has no catalog, and
        // Options and Credits carry neither track nor group.
        map->_entries = {{"Main", SceneMusicMode::Play, catalog, "a", groupA},
                         {"Shop", SceneMusicMode::Play, catalog, "", groupA},
                         {"GamePlay", SceneMusicMode::Play, catalog, "b", groupB},
                         {"Other", SceneMusicMode::Play, catalog, "quiet", groupC},
                         {"Options", SceneMusicMode::KeepPrevious, {}, "", {}},
                         {"Credits", SceneMusicMode::Stop, {}, "", {}},
                         {"Boot", SceneMusicMode::Play, {}, "", {}}};
        driver = &MakeDriver(map);
        host.Step();
    }

    Engine::Assets::AssetRef<SceneMusicMap> map;
    SceneMusicDriver* driver = nullptr;
};

TEST_F(GameSceneMusicDriverTest, BanksMoveAtTheLoadTheTrackTwoFramesLaterAndTheOldGroupGoesAfterTheCrossfade)
{
    Enter("Main");
    EXPECT_EQ(FmodBankManager::CountOf("BankA"), 1) << "the row's group loads at the scene load";
    EXPECT_EQ(CurrentTrack(), "");
    host.Step();
    EXPECT_EQ(CurrentTrack(), "");
    host.Step();
    EXPECT_EQ(CurrentTrack(), "a");
    host.Advance(2.0);

    // Default crossfade 1 s + 0.5 s margin, in real time from the scene load.
    Enter("GamePlay");
    EXPECT_EQ(FmodBankManager::CountOf("BankB"), 1);
    EXPECT_EQ(FmodBankManager::CountOf("BankA"), 1) << "the old group stays through the crossfade";
    EXPECT_EQ(driver->PendingReleaseBankGroup(), groupA.Get());
    // 1.4 s is just short of the 1.5 s delay and the further 0.2 s passes it at 1.6 s, so the two
    // checks bracket the release.
    host.Advance(1.4);
    EXPECT_EQ(FmodBankManager::CountOf("BankA"), 1);
    host.Advance(0.2);
    EXPECT_EQ(FmodBankManager::CountOf("BankA"), 0);
    EXPECT_EQ(driver->LastBankGroup(), groupB.Get());
    EXPECT_EQ(CurrentTrack(), "b");
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3);
}

TEST_F(GameSceneMusicDriverTest, TheSameGroupTwiceIsNeitherLoadedNorReleasedAgain)
{
    Enter("Main");
    host.Step(2);
    // Kept to compare the instance afterwards: an equal track id alone would not reveal a restart
    // of the same track.
    const FmodMusicPlayer::MusicInstance before = FmodMusicPlayer::Instance()->Current();
    Enter("Shop");
    host.Step(2);
    // Longer than the 1.5 s release delay, so a release wrongly scheduled for the shared group
    // would have run by now.
    host.Advance(2.0);
    EXPECT_EQ(FmodBankManager::CountOf("BankA"), 1);
    EXPECT_FALSE(driver->HasPendingBankRelease());
    // A blank track is the catalog's default, which already plays: no restart.
    EXPECT_EQ(CurrentTrack(), "a");
    EXPECT_FALSE(FmodMusicPlayer::Instance()->Next().InUse());
    EXPECT_TRUE(FmodMusicPlayer::Instance()->Current().Instance == before.Instance);
}

TEST_F(GameSceneMusicDriverTest, KeepStopAndAPlayWithoutCatalogTable)
{
    struct Case
    {
        const char* name;
        const char* second;
        // False enters the second scene before the first one's two-frame wait is over; true lets
        // its track start and play for a second.
        bool framesBetween;
        const char* expectedTrack;
        float expectedRms;
    };
    const Case cases[] = {
        // A play waiting from the first scene is dropped by the second one's row.
        {"keep one frame after a play", "Options", false, "", 0.0f},
        {"a play row without a catalog", "Boot", false, "", 0.0f},
        // Once a track plays, keep leaves it and a play without catalog changes nothing.
        {"keep after the track started", "Options", true, "a", 0.5f},
        {"no catalog after the track started", "Boot", true, "a", 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case must start silent: the stop without fade ends the playing track, and the Stop
        // row gets three frames to settle before Main is entered.
        FmodMusicPlayer::Instance()->Stop(0.0f);
        host.Step();
        Enter("Credits");
        host.Step(3);
        Enter("Main");
        if (c.framesBetween)
            host.Advance(1.0);
        Enter(c.second);
        host.Step(4);
        host.Advance(0.5);
        EXPECT_EQ(CurrentTrack(), c.expectedTrack);
        EXPECT_NEAR(RenderRms(), c.expectedRms, 1e-3);
    }
}

TEST_F(GameSceneMusicDriverTest, AStopRowFadesOutOverThePlayersCatalogStopTime)
{
    catalog->defaultStopFadeOutSeconds = 0.5f;
    Enter("Main");
    host.Step(2);
    host.Advance(1.0);
    ASSERT_NEAR(RenderRms(), 0.5f, 1e-3);
    Enter("Credits");
    // Half of the 0.5 s fade: the level has left 0.5 but not reached zero. The later 0.35 s brings
    // the total to 0.6 s, past the end, so exact silence can be expected.
    host.Advance(0.25);
    const float halfway = RenderRms();
    EXPECT_GT(halfway, 0.1f);
    EXPECT_LT(halfway, 0.4f);
    host.Advance(0.35);
    EXPECT_FLOAT_EQ(RenderRms(), 0.0f);
}

TEST_F(GameSceneMusicDriverTest, TheInterludeKeepsTheMusicBetweenLevelsAndOtherwiseStartsTheGameplayRow)
{
    Enter("GamePlay");
    host.Step(2);
    host.Advance(1.5);
    SceneFlowInterludeContext::SetPendingTarget(DIVovoziDozo::SceneFlow::AppState::Gameplay);
    Enter("Intermezzo");
    host.Step(3);
    EXPECT_EQ(CurrentTrack(), "b");
    EXPECT_FALSE(FmodMusicPlayer::Instance()->Next().InUse()) << "level to level: nothing changes";
    // The pending target is static, so it is cleared before the second half, which must not pass
    // as a move between levels.
    SceneFlowInterludeContext::ResetState();

    // From the main scene the interlude already plays the gameplay row, with the map's 1 s crossfade, even when
    // that row's own mode would stop or keep.
    map->_entries[2].Mode = SceneMusicMode::Stop;
    map->_interludeCrossfadeSeconds = 1.0f;
    Enter("Main");
    host.Step(2);
    host.Advance(2.0);
    Enter("INTERMEZZO");
    EXPECT_EQ(FmodBankManager::CountOf("BankB"), 1);
    host.Step(2);
    // During a crossfade the incoming track sits in the Next slot; it becomes the current one when
    // the fade ends, as the last check shows.
    EXPECT_EQ(FmodMusicPlayer::Instance()->Next().TrackId, "b");
    host.Advance(0.5);
    EXPECT_NEAR(RenderRms(), 0.5f, 0.03f) << "two tracks of 0.5 crossfading";
    host.Advance(1.0);
    EXPECT_EQ(CurrentTrack(), "b");
}

// Three groups taken less than the release delay apart: the one waiting release slot keeps only the newest, so the
// first group stays loaded for the run.
TEST_F(GameSceneMusicDriverTest, ThreeGroupsWithinTheReleaseDelayLeaveTheFirstLoaded)
{
    Enter("Main");
    host.Step(2);
    Enter("GamePlay");
    host.Step(2);
    host.Advance(0.3);
    Enter("Other");
    host.Step(2);
    // Other put B into the slot about 0.3 s into A's 1.5 s delay, so nothing is left to release A.
    // B's own release runs within these 3 s, which gives counts of 1, 0 and 1.
    host.Advance(3.0);
    EXPECT_EQ(FmodBankManager::CountOf("BankA"), 1);
    EXPECT_EQ(FmodBankManager::CountOf("BankB"), 0);
    EXPECT_EQ(FmodBankManager::CountOf("BankC"), 1);

    // A group taken again before its release ran is not released, and loaded once more only when it is not held.
    Enter("GamePlay");
    EXPECT_EQ(FmodBankManager::CountOf("BankB"), 1);
    // B is held once and now takes C's place in the slot, so it drops to 0 after the delay, while
    // C keeps both of its counts.
    Enter("Other");
    EXPECT_EQ(FmodBankManager::CountOf("BankC"), 2) << "C's release was waiting: cancelled, and C taken once more";
    host.Advance(3.0);
    EXPECT_EQ(FmodBankManager::CountOf("BankB"), 0);
    EXPECT_EQ(FmodBankManager::CountOf("BankC"), 2);
}

TEST_F(GameSceneMusicDriverTest, HelpersAndNamesFollowTheirRules)
{
    // A crossfade of zero or more is taken as given, so 0 is a real value and not a missing one. A
    // negative one asks for the catalog's default: -1 with a default of 1 gives 1, with a default
    // of -3 it is raised to 0, and without a catalog it is 0.
    EXPECT_FLOAT_EQ(SceneMusicDriver::ResolveCrossfadeSeconds(0.0f, catalog.Get()), 0.0f);
    EXPECT_FLOAT_EQ(SceneMusicDriver::ResolveCrossfadeSeconds(2.5f, nullptr), 2.5f);
    EXPECT_FLOAT_EQ(SceneMusicDriver::ResolveCrossfadeSeconds(-1.0f, nullptr), 0.0f);
    catalog->defaultCrossfadeSeconds = -3.0f;
    EXPECT_FLOAT_EQ(SceneMusicDriver::ResolveCrossfadeSeconds(-1.0f, catalog.Get()), 0.0f);
    catalog->defaultCrossfadeSeconds = 1.0f;
    EXPECT_FLOAT_EQ(SceneMusicDriver::ResolveCrossfadeSeconds(-1.0f, catalog.Get()), 1.0f);
    EXPECT_FALSE(SceneMusicDriver::TryPlayCatalogTrack(nullptr, catalog.Get(), "a", 0.0f));
    EXPECT_FALSE(SceneMusicDriver::TryPlayCatalogTrack(FmodMusicPlayer::Instance(), nullptr, "a", 0.0f));
    EXPECT_TRUE(SceneMusicDriver::IsInterludeScene("intermezzo"));
    EXPECT_FALSE(SceneMusicDriver::IsInterludeScene("Intermezzo2"));
    // Both conditions are needed: the pending target must be gameplay and the given scene must be
    // the gameplay scene. GamePlay fails with Home pending, and Main fails with gameplay pending.
    SceneFlowInterludeContext::SetPendingTarget(DIVovoziDozo::SceneFlow::AppState::Home);
    EXPECT_FALSE(SceneMusicDriver::IsInterludeBetweenGameplay("GamePlay"));
    SceneFlowInterludeContext::SetPendingTarget(DIVovoziDozo::SceneFlow::AppState::Gameplay);
    EXPECT_TRUE(SceneMusicDriver::IsInterludeBetweenGameplay("gameplay"));
    EXPECT_FALSE(SceneMusicDriver::IsInterludeBetweenGameplay("Main"));

    SceneMusicMap::Entry entry;
    EXPECT_TRUE(map->TryGetEntry("GAMEPLAY", entry));
    EXPECT_EQ(entry.TrackId, "b");
    // A failed lookup also clears the output: entry held the GamePlay row, and a blank name leaves
    // it empty rather than stale.
    EXPECT_FALSE(map->TryGetEntry("   ", entry));
    EXPECT_TRUE(entry.SceneName.empty());
    // A second driver destroys itself.
    auto& other = Engine::World::SceneObject::Create("OtherMusic");
    other.AddComponent<SceneMusicDriver>();
    host.Step();
    EXPECT_EQ(SceneMusicDriver::Instance(), driver);
    EXPECT_EQ(Engine::World::FindAll<SceneMusicDriver>(Engine::World::Inactive::Include).size(), 1u);
}

TEST_F(GameSceneMusicDriverTest, ANewMapKeepsItsDefaults)
{
    auto fresh = Engine::Assets::Asset::Create<SceneMusicMap>();
    EXPECT_EQ(fresh->InterludeFallbackScene(), "GamePlay");
    EXPECT_FLOAT_EQ(fresh->InterludeCrossfadeSeconds(), 1.0f);
    EXPECT_TRUE(fresh->_entries.empty());
    EXPECT_TRUE(driver->_applyOnStart);
    // Together with the 1 s crossfade this margin makes the 1.5 s release delay that the bank
    // tests count on.
    EXPECT_FLOAT_EQ(driver->_bankReleaseSafetySeconds, 0.5f);
}

} // namespace
} // namespace QLX::Audio::Testing
