/*
 * Tests the game's real assets instead of ones made for the test: settings, sound catalog, bank
 * config, scene groups, music catalog and scene music map. The fixture loads the shipped banks
 * straight into the middleware, and the tests then follow the names in the assets and check that
 * the banks or events behind them exist. A renamed event or a mistyped bank therefore fails here
 * and not as silence in the game. Both tests also require that loading logs no warnings or errors.
 */
#include "AudioTestSupport.h"

#include "framework/audio/AudioCatalog.h"
#include "framework/audio/AudioRefs.h"
#include "framework/audio/FmodBankManager.h"
#include "framework/audio/FmodMusicPlayer.h"
#include "framework/audio/SceneMusicDriver.h"
#include "framework/core/DIVovoziDozoSettings.h"
#include "framework/ui/UIModule.h"
#include "platform/audio/EventInstance.h"
#include "platform/core/Log.h"

#include <set>

namespace DIVovoziDozo::Audio
{
namespace
{

using Engine::Assets::Resources;
using Engine::Audio::Middleware;

class ShippedAudioAssetsTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Types are registered before any asset is loaded, since the asset files name their
        // classes as text.
        CoreModule::RegisterTypes();
        UI::UIModule::RegisterTypes();
        AudioModule::RegisterTypes();
        Resources::SetRoot(std::string(QLX_ASSETS_DIR) + "/Resources");
        // Loaded without sample data, because the tests ask whether events exist and play nothing.
        // This list is also what the bank checks compare against, so a scene group naming a
        // further bank fails until it is added here.
        for (const char* bank : {"Master", "Master.strings", "Music", "SFX", "UI"})
            Middleware::LoadBank(bank, false);
    }

    // An instance of the path can be made from the shipped banks.
    static bool Exists(const std::string& path)
    {
        try
        {
            // An unknown path is reported by an exception, which becomes false here. The instance
            // is never started and is released at once, so checking many paths leaves none behind.
            Engine::Audio::EventInstance instance = Middleware::CreateInstance(path);
            instance.release();
            return true;
        }
        catch (const std::exception&)
        {
            return false;
        }
    }

    Engine::App::TestHost host;
};

TEST_F(ShippedAudioAssetsTest, TheGameShipsTheMiddlewareBackendWithItsCatalog)
{
    // Opened before the first load, so messages logged while loading are counted at the end.
    Engine::Core::Log::ScopedCapture capture;
    DIVovoziDozoSettings* settings = DIVovoziDozoSettings::LoadFromResources();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->AudioBackend(), AudioBackendType::Fmod);
    auto* catalog = dynamic_cast<AudioCatalog*>(settings->AudioCatalog());
    ASSERT_NE(catalog, nullptr);
    std::set<std::string> keys;
    for (const AudioEntry& entry : catalog->Entries())
    {
        // Inserting a key that is already in the set returns false, which reveals the duplicate.
        EXPECT_TRUE(keys.insert(entry.Key).second) << "duplicate catalog key " << entry.Key;
        EXPECT_TRUE(Exists(entry.FmodEventPath)) << entry.Key << " -> " << entry.FmodEventPath;
    }
    // The catalog may hold more than these; what matters is that none of them is missing.
    for (const char* key : {"ui/click", "ui/hover", "ui/select", "sfx/book/pickup", "sfx/book/drop",
                            "sfx/shelf/row_solved", "sfx/result/victory", "sfx/result/defeat", "sfx/timer/tick",
                            "sfx/coins/clink", "sfx/chain/rattle", "sfx/chain/break", "music/home"})
        EXPECT_EQ(keys.count(key), 1u) << key;
    EXPECT_EQ(capture.Count(Engine::Core::LogType::Warning) + capture.Count(Engine::Core::LogType::Error), 0u);
}

TEST_F(ShippedAudioAssetsTest, BankMusicAndSceneAssetsNameWhatTheBanksHold)
{
    Engine::Core::Log::ScopedCapture capture;
    auto* config = Resources::Load<FmodBankConfig>(FmodBankConfig::ResourcesPath).Get();
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(config->LoadMasterBanks());
    auto* sceneBanks = AudioSceneBanks::LoadFromResources();
    ASSERT_NE(sceneBanks, nullptr);
    for (const char* scene : {"Main", "GamePlay", "Intermezzo"})
    {
        // Each of these scenes needs a group. The assertion ends the test at a missing one, since
        // its banks are read next.
        AudioBankGroup* group = sceneBanks->FindGroup(scene);
        ASSERT_NE(group, nullptr) << scene;
        for (const std::string& bank : group->Banks())
            EXPECT_TRUE(Middleware::HasBankLoaded(bank)) << scene << " names the unknown bank " << bank;
    }
    auto* music = Resources::Load<FmodMusicCatalog>("Audio/MusicCatalog").Get();
    ASSERT_NE(music, nullptr);
    EXPECT_GE(music->Tracks().size(), 4u) << "a calm track per environment family";
    for (const auto& track : music->Tracks())
    {
        EXPECT_TRUE(track.IsValid()) << track.Id;
        EXPECT_TRUE(Exists(track.Event)) << track.Id;
    }
    FmodMusicCatalog::MusicTrack track;
    // The default track must itself be in the catalog, because blank track names in the scene map
    // lead to it.
    EXPECT_TRUE(music->TryGetTrack(music->DefaultTrackId(), track));
    auto* map = Resources::Load<FMOD::SceneMusicMap>("Audio/SceneMusicMap").Get();
    ASSERT_NE(map, nullptr);
    for (const auto& entry : map->entries)
        if (entry.Mode == FMOD::SceneMusicMode::Play)
        {
            // Checked first because the next line goes through the catalog reference.
            ASSERT_TRUE(entry.Catalog) << entry.SceneName;
            EXPECT_TRUE(entry.Catalog->TryGetTrack(entry.TrackId, track)) << entry.SceneName;
        }
    auto* tick = Resources::Load<AudioEventRef>("Audio/Events/TimerTick").Get();
    ASSERT_NE(tick, nullptr);
    EXPECT_TRUE(Exists(tick->EventPath()));
    EXPECT_EQ(capture.Count(Engine::Core::LogType::Warning) + capture.Count(Engine::Core::LogType::Error), 0u);
}

} // namespace
} // namespace DIVovoziDozo::Audio
