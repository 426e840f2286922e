/*
 * Supplies the shared ground for the room tests: clean statics, seeded progress and a small room
 * assembled in code. A test seeds progress, then calls BuildRoom, which registers a scene, fills
 * it through Build, lets the test add listeners and only then activates the room. The pointers to
 * switcher, selector, door and variants are set during that load and refer to the latest build.
 * Progress lives in two places, the local store and the player-state cache, and the seeding
 * helpers decide whether the two agree.
 */
#pragma once

#include "game/board/BoardModule.h"
#include "game/levels/LevelsModule.h"
#include "game/rooms/RoomExitDoor.h"
#include "game/rooms/RoomHooks.h"
#include "game/rooms/RoomLevelSelector.h"
#include "game/rooms/RoomVariantId.h"
#include "game/rooms/RoomVariantSwitcher.h"
#include "game/rooms/RoomsModule.h"
#include "game/rooms/ShelfLevelNode.h"
#include "game/state/CloudCodeApi.h"
#include "game/state/LevelProgressRuntime.h"
#include "game/state/LevelProgressStore.h"
#include "game/state/PlayerStateCache.h"

#include "platform/app/TestHost.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Transform.h"
#include "platform/io/Paths.h"
#include "platform/physics/BoxCollider.h"
#include "platform/prefs/Preferences.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace QLX::Playground::Testing
{

// The authored values of one variant, copied by Build into RoomVariantId without any cleaning, so
// tests can pass blank ids or odd ranges on purpose.
struct VariantSpec
{
    std::string id;
    int32_t start = 1;
    int32_t end = 7;
    std::string next{};
    // Authored level ids of the shelves (renumbered on apply); empty: end - start + 1 shelves.
    std::vector<int32_t> shelfIds{};
};

// A headless world with the room statics emptied, and a small room built in code: a switcher over the given
// variants (each with its shelves), a level selector and an exit door.
class RoomsTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Types are registered before a test builds its scene, and the statics are cleared here as
        // well as in TearDown, so a test does not depend on what ran before it.
        Runtime::BoardModule::RegisterTypes();
        Runtime::LevelsModule::RegisterTypes();
        RoomsModule::RegisterTypes();
        RoomsModule::ResetStatics();
        RoomHooks::ResetState();
        PlayerStateCache::ResetForTests();
        Runtime::LevelProgressRuntime::ResetForTests();
    }
    void TearDown() override
    {
        // SetUp leaves this override alone, so one set by a test has to be cleared here.
        Engine::IO::Paths::SetShippedFilesOverride("");
        RoomsModule::ResetStatics();
        RoomHooks::ResetState();
        PlayerStateCache::ResetForTests();
        Runtime::LevelProgressRuntime::ResetForTests();
    }

    // Stars per level, stored locally and in the player-state cache as the server would hand them over, so the
    // room's server refresh keeps them.
    void SeedStars(const std::map<int32_t, int32_t>& stars, const std::map<std::string, int32_t>& envStars = {},
                   CloudWallet wallet = {})
    {
        // Starts from what is stored locally, so a second call merges with the first. Levels
        // missing from the map keep their old stars.
        Runtime::LevelProgressData data = Runtime::LevelProgressStore::LoadLocalOnly();
        for (const auto& [id, s] : stars)
            data.SetStars(id, s);
        // Environment stars go into the local data only; the cached answer below carries just
        // level stars.
        for (const auto& [env, s] : envStars)
            data.SetEnvironmentStars(env, s);
        Runtime::LevelProgressStore::SaveAsync(data, {}, true);
        ApplyMatchDeltasResponse answer;
        answer.wallet = wallet;
        CloudProgressSummary summary;
        for (const auto& [id, s] : stars)
        {
            answer.levels.emplace_back(std::to_string(id), s);
            summary.totalStars += s;
            // A level with zero stars does not count as completed: {1: 2, 2: 2, 3: 0} gives a
            // total of 4 and a last completed level of 2.
            if (s > 0)
                summary.lastCompletedLevelId = std::max(summary.lastCompletedLevelId, id);
        }
        answer.progressSummary = summary;
        PlayerStateCache::ApplyMatchResponse(answer);
    }

    // The server's answer after the first room's last level was won: levels 1-7 at three stars each, while the
    // device's own copy may still end earlier.
    static void ServerHoldsTheFirstRoomWon()
    {
        // Touches only the player-state cache, never the local store; that is how a test makes
        // server and device disagree.
        ApplyMatchDeltasResponse won;
        CloudProgressSummary summary;
        for (int32_t id = 1; id <= 7; ++id)
            won.levels.emplace_back(std::to_string(id), 3);
        // 7 levels x 3 stars; it has to stay in step with the loop above.
        summary.totalStars = 21;
        summary.lastCompletedLevelId = 7;
        won.progressSummary = summary;
        PlayerStateCache::ApplyMatchResponse(won);
    }

    // Builds the room and activates it; steps until its components have started.
    void BuildRoom(const std::vector<VariantSpec>& specs, std::function<void(RoomVariantSwitcher&)> authoring = {})
    {
        // Shared by all tests in the process, so each build registers a scene name of its own,
        // even when one test builds twice.
        static int counter = 0;
        const std::string name = "RoomTestScene" + std::to_string(++counter);
        // The specs and the callback are captured by copy because the registered builder outlives
        // this call's arguments.
        Engine::World::Scenes::Register(name,
                                        [this, specs, authoring](Engine::World::Scene&)
                                        {
                                            // The order matters: build while inactive, let the
                                            // test attach its listeners, then activate. Activating
                                            // earlier would start the switcher before they are in
                                            // place.
                                            Build(specs);
                                            if (authoring)
                                                authoring(*switcher);
                                            roomObject->SetActive(true);
                                        });
        Engine::World::Scenes::LoadAsync(name, Engine::World::LoadSceneMode::Single);
        host.Step(3);
    }

    void Build(const std::vector<VariantSpec>& specs)
    {
        using Engine::World::SceneObject;
        SceneObject& selectorObject = SceneObject::Create("Selector");
        selector = selectorObject.AddComponent<RoomLevelSelector>();
        SceneObject& doorObject = SceneObject::Create("Door");
        doorObject.AddComponent<Engine::Physics::BoxCollider>();
        door = doorObject.AddComponent<RoomExitDoor>();
        selector->roomExitDoor = door;

        SceneObject& room = SceneObject::Create("Room");
        // Switched off before any component is added, so the switcher and variants do not start
        // with half-filled fields.
        room.SetActive(false);
        roomObject = &room;
        switcher = room.AddComponent<RoomVariantSwitcher>();
        // Pointers from an earlier build belong to a scene that has been replaced.
        variants.clear();
        for (const auto& spec : specs)
        {
            SceneObject& root = SceneObject::Create("Variant_" + spec.id, room);
            auto* variant = root.AddComponent<RoomVariantId>();
            variant->id = spec.id;
            variant->startLevel = spec.start;
            variant->endLevel = spec.end;
            variant->nextVariantId = spec.next;
            // Without authored ids the shelves take the raw range: 8..14 gives Shelf_8 to
            // Shelf_14, and an end below the start gives none.
            std::vector<int32_t> ids = spec.shelfIds;
            if (ids.empty())
                for (int32_t i = spec.start; i <= spec.end; ++i)
                    ids.push_back(i);
            for (size_t i = 0; i < ids.size(); ++i)
            {
                SceneObject& shelf = SceneObject::Create("Shelf_" + std::to_string(ids[i]), root);
                // The place in the list sets the position, not the id: {3, 1, 2} puts Shelf_3 at x
                // = 0.
                shelf.Transform().SetLocalPosition({static_cast<float>(i), 0.0f, 0.0f});
                shelf.AddComponent<ShelfLevelNode>()->levelId = ids[i];
            }
            if (doorPerVariant)
            {
                // As the shipped room has it: each variant its own door, enabled when the variant is switched on.
                SceneObject& variantDoor = SceneObject::Create("ExitDoor", root);
                variantDoor.AddComponent<Engine::Physics::BoxCollider>();
                variantDoor.AddComponent<RoomExitDoor>()->variantSwitcher = switcher;
            }
            variants.push_back(variant);
        }
        door->variantSwitcher = switcher;
    }

    // Compares the raw id without trimming and returns the first match, or null when there is
    // none.
    RoomVariantId* Variant(const std::string& id) const
    {
        for (auto* v : variants)
            if (v->id == id)
                return v;
        return nullptr;
    }

    static std::vector<int32_t> ShelfIds(RoomVariantId& variant)
    {
        std::vector<int32_t> ids;
        // Inactive objects are included, so the shelves of a variant that is switched off can be
        // read too.
        for (auto* node : variant.Object().GetAllInChildren<ShelfLevelNode>(Engine::World::Inactive::Include))
            ids.push_back(node->LevelId());
        return ids;
    }

    Engine::App::TestHost host;
    // Read by Build, so it must be set before BuildRoom; it holds for later builds until changed.
    bool doorPerVariant = false;
    Engine::World::SceneObject* roomObject = nullptr;
    RoomVariantSwitcher* switcher = nullptr;
    RoomLevelSelector* selector = nullptr;
    // The standalone door beside the room, even when each variant also has a door of its own.
    RoomExitDoor* door = nullptr;
    std::vector<RoomVariantId*> variants;
};

} // namespace QLX::Playground::Testing
