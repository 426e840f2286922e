/*
 * Checks how bank loading is counted, both through direct calls to the bank manager and through
 * groups tied to scenes. The tests write small bank files and JSON assets, start the host, and
 * compare two views: the manager's reference counts and the load and unload calls the middleware
 * recorded. Call recording has to be switched on before the calls a test wants to read. The scene
 * tests add a map from scene names to groups on top of the same bank files.
 */
#include "AudioTestSupport.h"

#include "framework/audio/FmodBankManager.h"
#include "platform/engine/Scenes.h"

#include <algorithm>

namespace DIVovoziDozo::Audio
{
namespace
{

using Engine::Audio::Middleware;
using Testing::AudioWorld;

// The middleware's bank calls, in order, without the instance traffic.
std::vector<std::string> BankCalls()
{
    std::vector<std::string> calls;
    for (const std::string& line : Middleware::RecordedCalls())
        if (line.rfind("LoadBank", 0) == 0 || line.rfind("UnloadBank", 0) == 0)
            calls.push_back(line);
    // Reading empties the whole record, so the next call reports just what happened in between.
    // Tests also call this with the result dropped, to forget earlier traffic.
    Middleware::ClearRecordedCalls();
    return calls;
}

class BanksTest : public AudioWorld
{
  protected:
    void SetUp() override
    {
        AudioWorld::SetUp();
        // The banks are written before a test starts the host; no count changes here.
        for (const char* bank : {"Music", "Sfx", "Shared", "Hall", "Room"})
            WriteBank(bank, "{}");
    }

    // Builds a group in memory with sample preloading off. The caller has to keep the returned
    // reference while it passes the raw pointer to LoadGroup and ReleaseGroup.
    static Engine::Assets::AssetRef<AudioBankGroup> Group(bool masters, std::vector<std::string> banks)
    {
        auto group = Engine::Assets::Asset::Create<AudioBankGroup>();
        group->loadMasterBanks = masters;
        group->preloadSampleData = false;
        group->banks = std::move(banks);
        return group;
    }
};

TEST_F(BanksTest, TheDefaultStartUpHoldsTheMasterBanksOnceWithSampleData)
{
    StartWithLevelBank();
    EXPECT_EQ(FmodBankManager::Banks().size(), 2u);
    EXPECT_EQ(FmodBankManager::CountOf("Master"), 1);
    EXPECT_EQ(FmodBankManager::CountOf("Master.strings"), 1);
    EXPECT_TRUE(FmodBankManager::Banks().at("Master").Preloaded);
    EXPECT_TRUE(Middleware::HasBankLoaded("Master.strings"));
}

TEST_F(BanksTest, AConfiguredStartUpLoadsItsListWithItsSampleSetting)
{
    // Of the three listed names just Music is loaded: the blank one is skipped, and "master" is
    // recognised as a master bank despite its case. With loadMasterBanks false, the count of
    // Master stays 0.
    WriteResource("DIVovoziDozoFmodBankConfig", R"({"$type": "DIVovoziDozo.Audio.FmodBankConfig",
        "loadMasterBanks": false, "preloadSampleData": false, "banks": ["Music", " ", "master"]})");
    StartWithLevelBank();
    EXPECT_EQ(FmodBankManager::CountOf("Master"), 0) << "masters only when asked, never from the list";
    EXPECT_EQ(FmodBankManager::CountOf("Music"), 1);
    EXPECT_FALSE(FmodBankManager::Banks().at("Music").Preloaded);
}

TEST_F(BanksTest, GroupsSkipListedMasterNamesAndHoldTheMastersOnlyWhenAsked)
{
    StartWithLevelBank();
    // Start-up already holds Master once, and the group's flag adds one, which makes 2. If the
    // listed "master" counted as well, the result would be 3.
    auto withMasters = Group(true, {"master", "MASTER.strings", "Music"});
    FmodBankManager::LoadGroup(withMasters.Get());
    EXPECT_EQ(FmodBankManager::CountOf("Music"), 1);
    EXPECT_EQ(FmodBankManager::CountOf("Master"), 2);
    EXPECT_EQ(FmodBankManager::CountOf("Master.strings"), 2);
    // This group adds a second hold on Music, and its listed "master" again adds nothing.
    auto without = Group(false, {"master", "Music"});
    FmodBankManager::LoadGroup(without.Get());
    EXPECT_EQ(FmodBankManager::CountOf("Master"), 2);
    EXPECT_EQ(FmodBankManager::CountOf("Music"), 2);
    // Music goes from 2 to 1 to 0 and is unloaded by the second release. Master drops from 2 to 1,
    // since just one of the groups held it.
    FmodBankManager::ReleaseGroup(without.Get());
    FmodBankManager::ReleaseGroup(withMasters.Get());
    EXPECT_EQ(FmodBankManager::CountOf("Music"), 0);
    EXPECT_FALSE(Middleware::HasBankLoaded("Music"));
    EXPECT_EQ(FmodBankManager::CountOf("Master"), 1) << "the start-up reference is never released";
}

TEST_F(BanksTest, NamesIgnoreCaseAndALaterPreloadAsksForTheSamplesOnce)
{
    StartWithLevelBank();
    Middleware::SetRecordCalls(true);
    Middleware::ClearRecordedCalls();
    // The three spellings share one entry, so the manager holds three banks (two masters and Sfx)
    // and Sfx has a count of 3. The second call loads again to get the samples and then unloads
    // once, which leaves the middleware with a single hold. The third call finds the samples
    // requested already and reaches the middleware with nothing.
    EXPECT_TRUE(FmodBankManager::LoadBank("Sfx", false));
    EXPECT_TRUE(FmodBankManager::LoadBank("sfx", true));
    EXPECT_TRUE(FmodBankManager::LoadBank("SFX", true));
    EXPECT_EQ(FmodBankManager::Banks().size(), 3u);
    EXPECT_EQ(FmodBankManager::CountOf("sFx"), 3);
    EXPECT_EQ(BankCalls(), (std::vector<std::string>{"LoadBank Sfx loadSamples=False", "LoadBank Sfx loadSamples=True",
                                                     "UnloadBank Sfx"}));
    // Three releases match the three loads, whichever spelling was used.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(FmodBankManager::ReleaseBank("SFX"));
    EXPECT_FALSE(Middleware::HasBankLoaded("Sfx")) << "the middleware's own count is balanced";
    EXPECT_FALSE(FmodBankManager::ReleaseBank("Sfx")) << "releasing a bank not held";
    EXPECT_FALSE(FmodBankManager::LoadBank("  ", true));
    EXPECT_FALSE(FmodBankManager::LoadBank("Absent", true)) << "a bank the middleware cannot load";
    EXPECT_EQ(FmodBankManager::CountOf("Absent"), 0);
}

class SceneBanksTest : public BanksTest
{
  protected:
    void SetUp() override
    {
        BanksTest::SetUp();
        // The two groups overlap in Shared, which shows whether a bank needed on both sides of a
        // scene change stays loaded.
        WriteResource("Audio/HallGroup", R"({"$type": "DIVovoziDozo.Audio.AudioBankGroup", "loadMasterBanks": false,
            "preloadSampleData": false, "banks": ["Shared", "Hall"]})");
        WriteResource("Audio/RoomGroup", R"({"$type": "DIVovoziDozo.Audio.AudioBankGroup", "loadMasterBanks": false,
            "preloadSampleData": false, "banks": ["Shared", "Room"]})");
        WriteResource("AudioSceneBanks", R"({"$type": "DIVovoziDozo.Audio.AudioSceneBanks", "entries": [
            {"SceneName": "HallA", "Group": {"$asset": "Audio/HallGroup"}},
            {"SceneName": "HallB", "Group": {"$asset": "Audio/HallGroup"}},
            {"SceneName": "Room", "Group": {"$asset": "Audio/RoomGroup"}}]})");
        // Quiet has no entry in the map, and "halla" differs from HallA by case alone. Both are
        // registered so that they can be loaded as real scenes.
        for (const char* scene : {"HallA", "HallB", "Room", "Quiet", "halla"})
            Engine::World::Scenes::Register(scene, [](Engine::World::Scene&) {});
    }

    void Go(const char* scene)
    {
        Engine::World::Scenes::LoadAsync(scene);
        // Three frames leave room for the scene to activate and for the old group's release, which
        // comes a frame after the new group's load.
        host.Step(3);
    }
};

TEST_F(SceneBanksTest, ReferenceCountsThroughThreeSceneChangesMatchTheRecordedCalls)
{
    Middleware::SetRecordCalls(true);
    host.Start("HallA");
    host.Step();
    EXPECT_EQ(FmodBankManager::CountOf("Hall"), 1) << "the first scene's group loads right after it";
    // Drops the calls made by start-up and the first scene, so the next reading covers the change
    // to HallB alone.
    BankCalls();

    Go("HallB");
    EXPECT_EQ(BankCalls(), std::vector<std::string>{}) << "the same group: nothing unloaded or loaded again";
    EXPECT_EQ(FmodBankManager::CountOf("Hall"), 1);
    EXPECT_EQ(FmodBankManager::CountOf("Shared"), 1);

    Go("Room");
    // The new group is taken first: Shared goes from 1 to 2 and Room from 0 to 1. Then the old
    // group is released: Shared returns to 1 and Hall falls to 0. In the reverse order Shared
    // would be unloaded and loaded again.
    EXPECT_EQ(BankCalls(), (std::vector<std::string>{"LoadBank Room loadSamples=False", "UnloadBank Hall"}))
        << "the shared bank is held throughout; the old group goes one frame later";
    EXPECT_EQ(FmodBankManager::CountOf("Shared"), 1);
    EXPECT_TRUE(Middleware::HasBankLoaded("Shared"));
    EXPECT_FALSE(Middleware::HasBankLoaded("Hall"));

    Go("Quiet");
    // With no new group to share anything, both banks reach 0 and are unloaded in the order the
    // group lists them.
    EXPECT_EQ(BankCalls(), (std::vector<std::string>{"UnloadBank Shared", "UnloadBank Room"}));
    EXPECT_TRUE(FmodSceneBankLoader::PendingReleaseGroups().empty());
    EXPECT_TRUE(FmodSceneBankLoader::ActiveSceneGroups().empty());

    Go("halla");
    EXPECT_EQ(BankCalls(), std::vector<std::string>{}) << "scene names match exactly, case included";
}

TEST_F(SceneBanksTest, WithoutTheSceneAssetNoSceneLoadsBanks)
{
    // The asset must be gone before the host starts, so that the first scene already finds no map.
    std::filesystem::remove(resources + "/AudioSceneBanks.json");
    host.Start("HallA");
    host.Step();
    Go("Room");
    EXPECT_EQ(FmodBankManager::CountOf("Shared"), 0);
    EXPECT_EQ(FmodBankManager::CountOf("Room"), 0);
}

} // namespace
} // namespace DIVovoziDozo::Audio
