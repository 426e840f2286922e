/*
 * Supplies the shared base for gameplay scene tests: a host to step, scenes built from a lambda,
 * and levels made in memory. SetUp registers the asset types and empties the statics, then a test
 * calls LoadScene and hands a MakeLevel result to the loader or the config store, in the order its
 * case needs. The statics are reset at both ends, so neither an earlier test nor this one leaks a
 * level, mode or listener.
 */
#pragma once

#include "game/board/BoardModule.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/RuntimeLevelConfigStore.h"
#include "game/levels/GameplayModeProvider.h"
#include "game/levels/LevelsModule.h"
#include "game/play/BoostersConfig.h"
#include "game/play/ScoringConfig.h"
#include "game/play/TutorialTriggerDispatcher.h"
#include "game/state/LevelProgressRuntime.h"

#include "platform/app/TestHost.h"
#include "platform/engine/Scenes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A clean headless world per test with the gameplay statics emptied and every raised tutorial trigger recorded.
class PlaySceneTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        QLX::Runtime::BoardModule::RegisterTypes();
        QLX::Runtime::LevelsModule::RegisterTypes();
        QLX::Playground::ScoringConfig::RegisterType();
        QLX::Playground::BoostersConfig::RegisterType();
        ResetStatics();
        // Set after ResetStatics, which resets the dispatcher too. The listener holds this
        // fixture, so the reset in TearDown has to come while the fixture is still alive.
        QLX::Playground::TutorialTriggerDispatcher::SetListener([this](const std::string& id)
                                                                { triggers.push_back(id); });
    }

    void TearDown() override { ResetStatics(); }

    static void ResetStatics()
    {
        QLX::Runtime::BoardModule::ResetStatics();
        QLX::Runtime::LevelRuntimeLoader::ResetState();
        QLX::Runtime::RuntimeLevelConfigStore::ResetState();
        QLX::Runtime::GameplayModeProvider::SetMode(QLX::Runtime::GameplayMode::Runtime);
        QLX::Runtime::LevelProgressRuntime::SetPendingLevel(0);
        QLX::Playground::BoostersConfig::ResetForTests();
        QLX::Playground::TutorialTriggerDispatcher::ResetState();
    }

    // Loads a scene built by `builder` and steps until its components have started.
    void LoadScene(std::function<void()> builder)
    {
        // Shared by the whole process, so a test that loads twice, or a later test, registers a
        // fresh name: PlayTestScene1, then PlayTestScene2.
        static int counter = 0;
        const std::string name = "PlayTestScene" + std::to_string(++counter);
        // The builder is moved into the registered callback because it runs after this statement,
        // during the load. Whatever it captures by reference must still exist then.
        Engine::World::Scenes::Register(name, [builder = std::move(builder)](Engine::World::Scene&) { builder(); });
        Engine::World::Scenes::LoadAsync(name, Engine::World::LoadSceneMode::Single);
        host.Step(2);
    }

    // A valid level of `shelves` shelves of one row of four books.
    static std::shared_ptr<const QLX::Runtime::LevelRuntimeConfig>
    MakeLevel(QLX::Runtime::RuleId primary, QLX::Runtime::RuleId secondary, int32_t bands = 1, bool locked = false,
              int32_t shelves = 2, int32_t timeSeconds = 120, QLX::Runtime::LevelQolSettings qol = {},
              int32_t rowsPerShelf = 1)
    {
        using namespace QLX::Runtime;
        // The default of two shelves with one row gives 2 x 1 x 4 = 8 books. The per-book and
        // per-slot vectors below are sized by this count.
        const int32_t count = shelves * rowsPerShelf * 4;
        std::vector<BookMeta> catalog;
        std::vector<BookVisualDescriptor> visuals;
        std::vector<int32_t> layout;
        for (int32_t i = 0; i < count; ++i)
        {
            BookMeta book;
            book.Id = i;
            book.GroupMask = static_cast<BookGroupMask>(7);
            // Colours cycle through 0 to 3, so a row of four holds one of each; book 5 gets colour
            // 1.
            book.ColorIndex = i % 4;
            catalog.push_back(book);
            visuals.emplace_back("BOOK_SIZE_M", std::vector<BookOverlayRequest>{});
            // Slot i holds book i. The same layout serves as start and goal, so the level begins
            // in its goal arrangement.
            layout.push_back(i);
        }
        std::vector<bool> lockedBooks(static_cast<size_t>(count), false);
        // Locks the last book alone, which needs at least one shelf and one row for the vector not
        // to be empty.
        lockedBooks.back() = locked;
        return std::make_shared<const LevelRuntimeConfig>(LevelRuntimeConfig::Params{
            .seed = 7,
            .dimensions = BoardDimensions(shelves, rowsPerShelf, 4),
            .primaryRule = primary,
            .secondaryRule = secondary,
            .timeSeconds = timeSeconds,
            .libraryId = "LIBRARY_DEFAULT",
            .catalog = catalog,
            .startLayout = layout,
            .goalLayout = layout,
            .visuals = visuals,
            .qolSettings = qol,
            .lockedBooks = lockedBooks,
            .blockedSlots = std::vector<bool>(static_cast<size_t>(count), false),
            .logicalBandsPerShelf = bands,
        });
    }

    Engine::App::TestHost host;
    std::vector<std::string> triggers;
};
