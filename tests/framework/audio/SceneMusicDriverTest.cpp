/*
 * Checks how entering a scene chooses the music and the bank group that goes with it. A map ties
 * scene names to a mode, a catalog, a track and a group; the driver loads the group in the frame
 * that activates the scene and asks the player for the track two frames later. Tests enter scenes
 * one frame at a time, then look at bank counts, the player's slots and the rendered loudness. The
 * driver and the player are single instances, and the last tests cover what happens when a second
 * driver turns up or the first one leaves.
 */
#include "AudioTestSupport.h"

#include "framework/audio/FmodBankManager.h"
#include "framework/audio/FmodMusicPlayer.h"
#include "framework/audio/SceneMusicDriver.h"
#include "framework/sceneflow/SceneFlowInterludeContext.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"

namespace DIVovoziDozo::FMOD
{
namespace
{

using Audio::FmodBankManager;
using Audio::FmodMusicPlayer;
using Audio::Testing::AudioWorld;
using Audio::Testing::RenderRms;

class SceneMusicDriverTest : public AudioWorld
{
  protected:
    void SetUp() override
    {
        AudioWorld::SetUp();
        for (const char* bank : {"MenuBank", "PlayBank"})
            WriteBank(bank, "{}");
        catalog = Engine::Assets::Asset::Create<Audio::FmodMusicCatalog>();
        catalog->defaultTrackId = "menu";
        catalog->tracks = {{"menu", "event:/Level/MusicA", 1.0f}, {"play", "event:/Level/MusicQuiet", 1.0f}};
        menuGroup = MakeGroup("MenuBank");
        playGroup = MakeGroup("PlayBank");
        map = Engine::Assets::Asset::Create<SceneMusicMap>();
        // Menu and Shop share a group and differ in the track: Shop leaves it blank. Options and
        // Credits need neither catalog nor group, because their modes start nothing.
        map->entries = {{"Menu", SceneMusicMode::Play, catalog, "menu", menuGroup},
                        {"Shop", SceneMusicMode::Play, catalog, "", menuGroup},
                        {"GamePlay", SceneMusicMode::Play, catalog, "play", playGroup},
                        {"Options", SceneMusicMode::KeepPrevious, {}, "", {}},
                        {"Credits", SceneMusicMode::Stop, {}, "", {}}};
        // Boot and both spellings of the interlude scene have no entry in the map. The interlude
        // gets its music from the gameplay entry instead.
        for (const char* scene : {"Boot", "Menu", "Shop", "GamePlay", "Options", "Credits", "Intermezzo", "intermezzo"})
            Engine::World::Scenes::Register(scene, [](Engine::World::Scene&) {});
        StartWithLevelBank("Boot");
        auto& object = Engine::World::SceneObject::Create("Music");
        // Kept inactive until the map is assigned, so the driver does not become active without
        // one.
        object.SetActive(false);
        object.AddComponent<FmodMusicPlayer>();
        driver = object.AddComponent<SceneMusicDriver>();
        driver->map = map;
        object.SetActive(true);
        host.Step();
    }

    // One bank per group, so the count of that bank tells whether the group is held.
    static Engine::Assets::AssetRef<Audio::AudioBankGroup> MakeGroup(const char* bank)
    {
        auto group = Engine::Assets::Asset::Create<Audio::AudioBankGroup>();
        group->loadMasterBanks = false;
        group->preloadSampleData = false;
        group->banks = {bank};
        return group;
    }

    // Loads the scene and steps only the frame that activates it.
    void Enter(const char* scene)
    {
        Engine::World::Scenes::LoadAsync(scene);
        // A single frame matters here: the tests count the two frames of delay from this point.
        host.Step();
    }

    // Needs a live player, since the instance is used unchecked. The result is empty while no
    // track has started.
    std::string CurrentTrack() const { return FmodMusicPlayer::Instance()->Current().TrackId; }

    Engine::Assets::AssetRef<Audio::FmodMusicCatalog> catalog;
    Engine::Assets::AssetRef<Audio::AudioBankGroup> menuGroup;
    Engine::Assets::AssetRef<Audio::AudioBankGroup> playGroup;
    Engine::Assets::AssetRef<SceneMusicMap> map;
    SceneMusicDriver* driver = nullptr;
};

TEST_F(SceneMusicDriverTest, APlaySceneLoadsItsGroupAtOnceAndStartsTheTrackTwoFramesLater)
{
    Enter("Menu");
    // Frame by frame: the scene's own frame loads the bank, the next one still has no track, and
    // the one after that starts it. The delay gives the bank a head start on the event that needs
    // it.
    EXPECT_EQ(FmodBankManager::CountOf("MenuBank"), 1) << "the bank group loads at once";
    EXPECT_EQ(CurrentTrack(), "");
    host.Step();
    EXPECT_EQ(CurrentTrack(), "");
    host.Step();
    EXPECT_EQ(CurrentTrack(), "menu");
    host.Advance(0.3);
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3) << "faded in with the catalog's default times";
}

TEST_F(SceneMusicDriverTest, KeepPreviousCancelsAPendingPlayAndStopFadesTheMusicOut)
{
    Enter("Menu");
    // Options arrives one frame after Menu, before the two-frame delay has run out. The three
    // frames that follow would have started the menu track if its request were still waiting.
    Enter("Options");
    host.Step(3);
    EXPECT_EQ(CurrentTrack(), "") << "the menu's deferred play was cancelled";
    Enter("Menu");
    // Long enough for the delayed start and the fade-in, so that real music is playing when
    // Options is entered again.
    host.Advance(0.5);
    Enter("Options");
    host.Step(3);
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3) << "whatever plays goes on";
    Enter("Credits");
    // Longer than the default stop fade of 0.5 s, so silence is expected.
    host.Advance(0.6);
    EXPECT_FLOAT_EQ(RenderRms(), 0.0f);
}

TEST_F(SceneMusicDriverTest, TwoScenesWithOneGroupLoadItOnceAndAnotherGroupReplacesIt)
{
    Enter("Menu");
    host.Step(2);
    Enter("Shop");
    host.Step(2);
    // Both scenes name the same group asset. A count of 2 would mean it was taken again, and 0
    // that it was dropped on leaving Menu.
    EXPECT_EQ(FmodBankManager::CountOf("MenuBank"), 1) << "loaded once, not released in between";
    EXPECT_EQ(CurrentTrack(), "menu") << "blank track: the catalog's default, already playing";
    Enter("GamePlay");
    // The swap is complete within the activating frame, even though the new track has not started
    // yet.
    EXPECT_EQ(FmodBankManager::CountOf("MenuBank"), 0);
    EXPECT_EQ(FmodBankManager::CountOf("PlayBank"), 1);
}

TEST_F(SceneMusicDriverTest, TheInterludeBetweenGameplayScenesKeepsTheMusicAndElsewhereStartsTheGameplayTrack)
{
    Enter("GamePlay");
    host.Advance(1.5);
    // Tells the driver that the interlude leads to another gameplay scene, in which case it leaves
    // the player alone.
    SceneFlow::SceneFlowInterludeContext::SetPendingTarget(SceneFlow::AppState::Gameplay);
    Enter("Intermezzo");
    host.Step(3);
    EXPECT_EQ(CurrentTrack(), "play");
    EXPECT_FALSE(FmodMusicPlayer::Instance()->Next().InUse()) << "nothing changes: the music continues";
    // The pending target is static state; without the reset the second interlude below would also
    // count as one between gameplay scenes.
    SceneFlow::SceneFlowInterludeContext::ResetState();

    Enter("Menu");
    host.Advance(1.5);
    // The lower-case name is accepted too. Without a pending gameplay target, the GamePlay entry
    // supplies both track and group.
    Enter("intermezzo");
    EXPECT_EQ(FmodBankManager::CountOf("PlayBank"), 1) << "the gameplay entry's group replaces the held one";
    EXPECT_EQ(FmodBankManager::CountOf("MenuBank"), 0);
    host.Step(2);
    EXPECT_EQ(FmodMusicPlayer::Instance()->Next().TrackId, "play") << "crossfading with the map's 1 s";
    // Halfway through the 1 s crossfade the weights are both 0.5: 0.5 x 0.5 + 0.25 x 0.5 = 0.375.
    // The tolerance of 0.02 absorbs the frame or so by which the start may be off.
    host.Advance(0.5);
    EXPECT_NEAR(RenderRms(), 0.5f * 0.5f + 0.25f * 0.5f, 0.02f);
}

TEST_F(SceneMusicDriverTest, EntriesMatchIgnoringCaseAndASecondDriverGoes)
{
    SceneMusicMap::Entry entry;
    EXPECT_TRUE(map->TryGetEntry("gameplay", entry));
    EXPECT_EQ(entry.TrackId, "play");
    // A blank scene name matches no entry.
    EXPECT_FALSE(map->TryGetEntry("  ", entry));
    auto& other = Engine::World::SceneObject::Create("OtherDriver");
    other.AddComponent<SceneMusicDriver>();
    host.Step();
    EXPECT_EQ(SceneMusicDriver::Instance(), driver);
    // Inactive components are counted as well, so the second driver has to be removed and not
    // merely disabled.
    EXPECT_EQ(Engine::World::FindAll<SceneMusicDriver>(Engine::World::Inactive::Include).size(), 1u);
}

TEST_F(SceneMusicDriverTest, ADriverOnItsWayOutLeavesThePlaceToTheNextOne)
{
    Engine::World::Destroy(driver->Object());
    // Created in the same frame as the destroy call, while the old driver may still be present.
    // The successor must not take itself for a duplicate and go, or no driver would be left.
    auto& next = Engine::World::SceneObject::Create("NextMusic");
    auto* successor = next.AddComponent<SceneMusicDriver>();
    host.Step();
    EXPECT_EQ(SceneMusicDriver::Instance(), successor);
    EXPECT_EQ(Engine::World::FindAll<SceneMusicDriver>(Engine::World::Inactive::Include).size(), 1u);
}

TEST_F(SceneMusicDriverTest, AWhiteSpaceTrackIsTheCatalogsDefault)
{
    // The driver shares this map asset, so an entry added after start-up is found when the scene
    // is entered.
    map->entries.push_back({"Lobby", SceneMusicMode::Play, catalog, "  ", menuGroup});
    Engine::World::Scenes::Register("Lobby", [](Engine::World::Scene&) {});
    Enter("Lobby");
    host.Step(2);
    EXPECT_EQ(CurrentTrack(), "menu");
}

} // namespace
} // namespace DIVovoziDozo::FMOD
