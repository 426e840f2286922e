/*
 * Builds a small level of eight books and a scene to play it in, for the tests of the level tools.
 * MakeBlob fills a blob from a LevelRecipe, and MakeLevel turns that into the runtime config that
 * can be pushed to the loader. LevelToolsTest resets the static state before and after each test.
 * LoadLevelScene starts the scene and sets the loader, board and timer pointers, which are null
 * before it, so Solve must come later.
 */
#pragma once

#include "game/board/BoardController.h"
#include "game/board/BoardValidationResult.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/RuntimeLevelConfigStore.h"
#include "game/levels/GameplayModeProvider.h"
#include "game/levels/LevelBlobStatic.h"

#include "platform/app/TestHost.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace LevelToolsFixture
{

using namespace QLX::Runtime;

// Holds what a test may want to vary; the defaults give a level one swap away from solved.
// MakeBlob fixes the size at eight slots, so each vector here needs eight entries.
struct LevelRecipe
{
    int32_t seed = 7;
    int32_t timeSeconds = 60;
    int32_t hintLimit = 0;
    int32_t undoLimit = 0;
    bool smartSwap = false;
    // Fits the default start, which needs a single swap. It is copied and not worked out, so a
    // test with another startLayout has to adjust it.
    float estimatedMinSwaps = 1.0f;
    RuleId secondaryRule = RuleId::None;
    std::vector<bool> lockedBooks = std::vector<bool>(8, false);
    std::vector<bool> blockedSlots = std::vector<bool>(8, false);
    // Books 0..3 are colour 0 and belong on shelf 1, books 4..7 colour 1 on shelf 2; the start swaps slots 3 and 4.
    std::vector<int32_t> startLayout = {0, 1, 2, 4, 3, 5, 6, 7};
};

// Two shelves of one row and four columns, grouped by colour; swapping slots 3 and 4 solves it.
inline LevelBlobStatic MakeBlob(const LevelRecipe& recipe = {})
{
    LevelBlobStatic blob;
    blob.Seed = recipe.seed;
    blob.LibraryId = "LIBRARY_DEFAULT";
    blob.Shelves = 2;
    blob.RowsPerShelf = 1;
    blob.Columns = 4;
    blob.PrimaryRule = RuleId::ColorPalette;
    blob.SecondaryRule = recipe.secondaryRule;
    blob.TimeSeconds = recipe.timeSeconds;
    blob.QoL = LevelQolSettings(recipe.smartSwap, recipe.hintLimit, recipe.undoLimit);
    blob.EstimatedMinSwaps = recipe.estimatedMinSwaps;
    for (int32_t i = 0; i < 8; ++i)
    {
        BookMeta book;
        book.Id = i;
        book.GroupMask = BookGroupMask::ColorPalette;
        // Whole division gives books 0 to 3 colour 0 and books 4 to 7 colour 1, while the
        // remainder counts 0 to 3 within each colour: book 5 has colour 1 and volume 1.
        book.ColorIndex = i / 4;
        book.VolumeIndex = i % 4;
        book.HeightBin = i % 4;
        book.LetterIndex = i % 4;
        blob.Catalog.push_back(book);
        blob.Visuals.emplace_back("BOOK_SIZE_M", std::vector<BookOverlayRequest>{});
        // In the goal, book i stands in slot i.
        blob.GoalLayout.push_back(i);
    }
    blob.StartLayout = recipe.startLayout;
    blob.LockedBooks = recipe.lockedBooks;
    blob.BlockedSlots = recipe.blockedSlots;
    return blob;
}

inline std::shared_ptr<const LevelRuntimeConfig> MakeLevel(const LevelRecipe& recipe = {})
{
    return MakeBlob(recipe).ToRuntimeConfig();
}

// A test host and a level scene: "LevelRoot" holds the loader and the board controller, "Timer" the countdown.
class LevelToolsTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // These stores are static and outlive a test, so each one starts by clearing them.
        LevelRuntimeLoader::ResetState();
        RuntimeLevelConfigStore::ResetState();
        GameplayModeProvider::SetMode(GameplayMode::Runtime);
        // Empty scenes under names the tools may load, so that a test can follow a scene change
        // through ActiveScene.
        Engine::World::Scenes::Register("ConfigPlayground", [](Engine::World::Scene&) {});
        Engine::World::Scenes::Register("GamePlay", [](Engine::World::Scene&) {});
        Engine::World::Scenes::Register("Main", [](Engine::World::Scene&) {});
    }

    void TearDown() override
    {
        // Cleared again, so that later tests with another fixture do not inherit this level or
        // mode.
        LevelRuntimeLoader::ResetState();
        RuntimeLevelConfigStore::ResetState();
        GameplayModeProvider::SetMode(GameplayMode::Runtime);
    }

    // Loads the level scene; `extra` adds what a test needs beside the board.
    void LoadLevelScene(std::function<void()> extra = {})
    {
        // The builder is stored under its name and may outlive this call, so it keeps its own copy
        // of `extra`.
        Engine::World::Scenes::Register("ToolsLevelScene",
                                        [extra](Engine::World::Scene&)
                                        {
                                            auto& root = Engine::World::SceneObject::Create("LevelRoot");
                                            root.AddComponent<LevelRuntimeLoader>();
                                            root.AddComponent<BoardController>();
                                            auto& timerObject = Engine::World::SceneObject::Create("Timer");
                                            timerObject.AddComponent<HUDTimer>();
                                            if (extra)
                                                extra();
                                        });
        host.Start("ToolsLevelScene");
        // Gives the new components a first frame before they are looked up.
        host.Step();
        loader = Engine::World::FindFirst<LevelRuntimeLoader>();
        board = Engine::World::FindFirst<BoardController>();
        timer = Engine::World::FindFirst<HUDTimer>();
        // A failed ASSERT leaves only this function; the SetUp or test that called it carries on.
        ASSERT_NE(loader, nullptr);
        ASSERT_NE(board, nullptr);
        ASSERT_NE(timer, nullptr);
    }

    // Swaps slots 3 and 4, which solves the default level.
    bool Solve()
    {
        BoardValidationResult result;
        // A refused swap and an accepted one that leaves the board unsolved both give false, so a
        // recipe that locks or blocks these places can make it fail.
        return board->TrySwap(3, 4, result) && result.IsSolved();
    }

    // The scene the last load made active.
    static std::string ActiveScene() { return Engine::World::Scenes::Active().Name(); }

    // Built before SetUp and destroyed after TearDown, so it is there for both. The pointers below
    // refer to components of its scene and own nothing.
    Engine::App::TestHost host;
    LevelRuntimeLoader* loader = nullptr;
    BoardController* board = nullptr;
    HUDTimer* timer = nullptr;
};

} // namespace LevelToolsFixture
