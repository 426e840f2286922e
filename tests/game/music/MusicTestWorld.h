/*
 * Shared fixture for the music tests: it prepares a small catalog, bank groups and a set of named
 * scenes, and offers helpers that build players, drivers, routers and rooms. UseRoom only stores
 * the variant ids; the callback registered for each scene reads them when that scene loads and
 * builds the room then. So a test calls UseRoom first and Enter second, and Room finds the
 * switcher afterwards. Static music and interlude state is reset both before and after a test, so
 * that none of it passes to the next.
 */
#pragma once

#include "AudioTestSupport.h"

#include "game/music/EnvironmentMusicMap.h"
#include "game/music/EnvironmentMusicRouter.h"
#include "game/music/GameSceneMusicDriver.h"
#include "game/music/MusicModule.h"
#include "game/rooms/RoomVariantId.h"
#include "game/rooms/RoomVariantSwitcher.h"
#include "game/rooms/RoomsModule.h"

#include "framework/audio/FmodBankManager.h"
#include "framework/audio/FmodMusicPlayer.h"
#include "framework/sceneflow/SceneFlowInterludeContext.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"

#include <string>
#include <vector>

namespace QLX::Audio::Testing
{

using DIVovoziDozo::Audio::AudioBankGroup;
using DIVovoziDozo::Audio::FmodBankManager;
using DIVovoziDozo::Audio::FmodMusicCatalog;
using DIVovoziDozo::Audio::FmodMusicPlayer;
using DIVovoziDozo::SceneFlow::SceneFlowInterludeContext;

// Every scene name the tests visit, a catalog of constant-level tracks (MusicA and MusicB at 0.5, MusicQuiet at
// 0.25) and three one-bank groups.
class MusicWorld : public DIVovoziDozo::Audio::Testing::AudioWorld
{
  protected:
    void SetUp() override
    {
        AudioWorld::SetUp();
        MusicModule::RegisterTypes();
        Playground::RoomsModule::RegisterTypes();
        MusicModule::ResetStatics();
        SceneFlowInterludeContext::ResetState();
        for (const char* bank : {"BankA", "BankB", "BankC"})
            WriteBank(bank, "{}");
        catalog = Engine::Assets::Asset::Create<FmodMusicCatalog>();
        catalog->defaultTrackId = "a";
        // "quiet" and "Gioco_00_Master" play the same event, so only the track id tells them
        // apart, not the loudness.
        catalog->tracks = {{"a", "event:/Level/MusicA", 1.0f},
                           {"b", "event:/Level/MusicB", 1.0f},
                           {"quiet", "event:/Level/MusicQuiet", 1.0f},
                           {"Gioco_00_Master", "event:/Level/MusicQuiet", 1.0f}};
        groupA = MakeGroup("BankA");
        groupB = MakeGroup("BankB");
        groupC = MakeGroup("BankC");
        // Each scene holds the room the test asked for, as the main scene holds its switcher.
        for (const char* scene : {"Boot", "Main", "main", "GamePlay", "GAMEPLAY", "Shop", "Options", "Credits",
                                  "Intermezzo", "INTERMEZZO", "Other"})
            Engine::World::Scenes::Register(scene,
                                            [this](Engine::World::Scene&)
                                            {
                                                // The ids are read at load time through the captured
                                                // fixture, so a later UseRoom affects the next load
                                                // without registering again. An empty list gives a
                                                // scene without a room.
                                                if (!roomIds.empty())
                                                    BuildRoom(roomIds);
                                            });
        StartWithLevelBank("Boot");
    }

    void TearDown() override
    {
        // Undoes the music state before the base class takes down the world it was used in.
        SceneFlowInterludeContext::ResetState();
        MusicModule::ResetStatics();
        AudioWorld::TearDown();
    }

    static Engine::Assets::AssetRef<AudioBankGroup> MakeGroup(const char* bank)
    {
        auto group = Engine::Assets::Asset::Create<AudioBankGroup>();
        // With master banks and sample preloading off, the group stands for its one named bank and
        // nothing more.
        group->loadMasterBanks = false;
        group->preloadSampleData = false;
        group->banks = {bank};
        return group;
    }

    // The music object as the game makes it: the player with the driver beside it.
    SceneMusicDriver& MakeDriver(Engine::Assets::AssetRef<SceneMusicMap> sceneMap)
    {
        auto& object = Engine::World::SceneObject::Create("GameMusic");
        // The object stays inactive while it is put together, so that on activation the player is
        // already beside the driver and the map is set.
        object.SetActive(false);
        object.AddComponent<FmodMusicPlayer>();
        auto* made = object.AddComponent<SceneMusicDriver>();
        made->_map = sceneMap;
        object.SetActive(true);
        return *made;
    }

    // A player with no driver, for the router's tests.
    FmodMusicPlayer& MakePlayer()
    {
        auto& object = Engine::World::SceneObject::Create("Player");
        return *object.AddComponent<FmodMusicPlayer>();
    }

    EnvironmentMusicRouter& MakeRouter(Engine::Assets::AssetRef<EnvironmentMusicMap> routes)
    {
        auto& object = Engine::World::SceneObject::Create("EnvironmentMusicRouter");
        object.SetActive(false);
        auto* made = object.AddComponent<EnvironmentMusicRouter>();
        // The map must be set before the activation below, so that the router starts with its
        // routes.
        made->map = routes;
        object.SetActive(true);
        return *made;
    }

    // Every scene loaded from now on holds a room with these variants.
    void UseRoom(std::vector<std::string> ids) { roomIds = std::move(ids); }

    static Playground::RoomVariantSwitcher* Room()
    {
        // Gives null when the loaded scene has no room, so a test needs UseRoom with at least one
        // id and an Enter before it uses the result.
        return Engine::World::FindFirst<Playground::RoomVariantSwitcher>(Engine::World::Inactive::Include);
    }

    // A room with one variant per id, seven levels each; the switcher applies the one the player's progress
    // reaches, as in the main scene.
    static Playground::RoomVariantSwitcher& BuildRoom(const std::vector<std::string>& ids)
    {
        auto& room = Engine::World::SceneObject::Create("Room");
        room.SetActive(false);
        int32_t first = 1;
        for (const std::string& id : ids)
        {
            auto& variant = Engine::World::SceneObject::Create(id, room);
            auto* tag = variant.AddComponent<Playground::RoomVariantId>();
            tag->id = id;
            tag->startLevel = first;
            // Both ends are inclusive and the ranges follow without gaps: three ids get levels 1
            // to 7, 8 to 14 and 15 to 21. With no progress the first id is the one applied.
            tag->endLevel = first + 6;
            first += 7;
        }
        auto* switcher = room.AddComponent<Playground::RoomVariantSwitcher>();
        // Activated last, so that the switcher finds the variants with their ids and level ranges
        // already filled in.
        room.SetActive(true);
        return *switcher;
    }

    static Playground::RoomVariantId* Variant(const std::string& id)
    {
        // Compares ids exactly, case included, unlike the route map's lookup, and also finds
        // variants that are switched off.
        for (auto* variant : Engine::World::FindAll<Playground::RoomVariantId>(Engine::World::Inactive::Include))
            if (variant->Id() == id)
                return variant;
        return nullptr;
    }

    // Loads the scene and steps only the frame that activates it.
    void Enter(const char* scene)
    {
        Engine::World::Scenes::LoadAsync(scene);
        // The load completes in this step, so frames counted after a load start with the next one.
        host.Step();
    }

    static std::string CurrentTrack()
    {
        FmodMusicPlayer* player = FmodMusicPlayer::Instance();
        // Empty when there is no player or nothing plays. During a crossfade this is still the
        // outgoing track; the incoming one is in Next.
        return player != nullptr ? player->Current().TrackId : "";
    }

    Engine::Assets::AssetRef<FmodMusicCatalog> catalog;
    Engine::Assets::AssetRef<AudioBankGroup> groupA;
    Engine::Assets::AssetRef<AudioBankGroup> groupB;
    Engine::Assets::AssetRef<AudioBankGroup> groupC;
    // Stays in force for every later load until UseRoom replaces it.
    std::vector<std::string> roomIds;
};

} // namespace QLX::Audio::Testing
