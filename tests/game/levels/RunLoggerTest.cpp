/*
 * Plays levels to a win or a time-out and compares the text report that the logger appends for
 * each run. A record is fourteen lines: a header with the time, twelve facts about the run and a
 * closing blank line. The logger listens to the board, the loader and the timer it is bound to,
 * and writes at the first end of a level; later ends are ignored until another level is pushed.
 * The tests also cover release builds, a missing board and a report that cannot be written.
 */
#include "LevelToolsFixture.h"

#include "game/board/HintSuggestion.h"
#include "game/levels/RunLogger.h"

#include "platform/app/App.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Log.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"

#include <sstream>

using namespace LevelToolsFixture;
using Engine::IO::File;
using QLX::Runtime::Telemetry::RunLogger;

namespace
{

// A missing report gives no lines, the same as an empty one, so a test that needs the difference
// asks File::Exists. The newline that ends the file adds no line here: a trailing "" in the result
// is a real blank line of the record.
std::vector<std::string> ReportLines()
{
    std::vector<std::string> lines;
    if (!File::Exists(RunLogger::ReportPath()))
        return lines;
    std::istringstream in(File::ReadAllText(RunLogger::ReportPath()));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Reads the clock when called, so it matches a record if the clock still shows the second in which
// the logger wrote it. The tests call it after the run has ended.
std::string RunHeader()
{
    return "## Run " + Engine::Core::Clock::Now().ToString("yyyy-MM-dd HH:mm:ss");
}

class RunLoggerTest : public LevelToolsTest
{
  protected:
    void SetUp() override
    {
        LevelToolsTest::SetUp();
        // By default the logger writes in development builds only, so the build is declared one
        // before the logger exists.
        Engine::App::App::SetDebugBuildOverride(true);
        LoadLevelScene();
        auto& object = Engine::World::SceneObject::Create("RunLogger", loader->Object());
        logger = object.AddComponent<RunLogger>();
        logger->Bind(board, loader, timer);
    }

    RunLogger* logger = nullptr;
};

} // namespace

TEST_F(RunLoggerTest, FindsTheSceneObjectsWhenCreated)
{
    auto& object = Engine::World::SceneObject::Create("Other");
    // Bind is not called here: adding the component is enough for it to find all three.
    auto* found = object.AddComponent<RunLogger>();
    EXPECT_EQ(found->boardController.Get(), board);
    EXPECT_EQ(found->loader.Get(), loader);
    EXPECT_EQ(found->timer.Get(), timer);
}

TEST_F(RunLoggerTest, WinRecordMatchesTheReportFormatLineByLine)
{
    LevelRecipe recipe;
    recipe.seed = 424242;
    recipe.hintLimit = 3;
    recipe.estimatedMinSwaps = 12.36f;
    LevelRuntimeLoader::PushPreview(MakeLevel(recipe));
    HintSuggestion hint;
    ASSERT_TRUE(board->TryConsumeHint(hint));
    ASSERT_TRUE(board->TryConsumeHint(hint));
    BoardValidationResult result;
    // Thirteen swaps here and the one made by Solve give the 14 in the record.
    for (int i = 0; i < 13; ++i)
        ASSERT_TRUE(board->TrySwap(0, 1, result));
    // Of 60 seconds 12.2 remain, and the record says 13: the time left is rounded up. The two
    // checks below make sure the value lies strictly between the whole seconds.
    host.Advance(47.8);
    ASSERT_GT(timer->TimeRemaining(), 12.0f);
    ASSERT_LT(timer->TimeRemaining(), 13.0f);
    ASSERT_TRUE(Solve());

    const std::vector<std::string> expected = {
        RunHeader(),
        "- Seed: 424242",
        "- Rules: ColorPalette \u2192 None",
        "- Time alloc: 60s",
        "- S_min_est: 12.4",
        "- Swaps: 14",
        "- Hints used: 2/3",
        "- Undos used: 0/0",
        "- Smart-Swap start: OFF",
        "- Result: WIN",
        "- Time left: 13s",
        "- Locks: books=0, slots=0",
        "- Shelf issues: none",
        "",
    };
    EXPECT_EQ(ReportLines(), expected);
}

TEST_F(RunLoggerTest, TimeOutRecordsTheFailureTheLocksAndTheBrokenRows)
{
    LevelRecipe recipe;
    recipe.timeSeconds = 3;
    recipe.smartSwap = true;
    recipe.undoLimit = 2;
    recipe.secondaryRule = RuleId::Volumes;
    // Shelf 1 has its colours right and its volumes out of order; shelf 2 is right and is not listed.
    recipe.startLayout = {1, 0, 2, 3, 4, 5, 6, 7};
    // Two locked books and one blocked slot, which are the counts in the "Locks" line.
    recipe.lockedBooks = {false, true, false, false, false, false, true, false};
    recipe.blockedSlots = {false, false, false, false, false, false, false, true};
    LevelRuntimeLoader::PushPreview(MakeLevel(recipe));
    // Runs half a second over the limit; the record still shows 0s, not a negative time.
    host.Advance(3.5);

    const std::vector<std::string> expected = {
        RunHeader(),
        "- Seed: 7",
        "- Rules: ColorPalette \u2192 Volumes",
        "- Time alloc: 3s",
        "- S_min_est: 1.0",
        "- Swaps: 0",
        "- Hints used: 0/0",
        "- Undos used: 0/2",
        "- Smart-Swap start: ON",
        "- Result: FAIL (TimerExpired)",
        "- Time left: 0s",
        "- Locks: books=2, slots=1",
        "- Shelf issues:",
        "  - Shelf 1 Row 1: Primary=OK, Secondary=OrderMismatch",
        "",
    };
    EXPECT_EQ(ReportLines(), expected);
}

TEST_F(RunLoggerTest, TwoRunsAppendTwoRecordsAndLaterEndsOfOneLevelAreIgnored)
{
    LevelRuntimeLoader::PushPreview(MakeLevel());
    ASSERT_TRUE(Solve());
    BoardValidationResult result;
    // Swaps the same pair after the win, which evaluates the board as solved once more. The first
    // record keeps "Swaps: 1" and no third record appears.
    ASSERT_TRUE(board->TrySwap(0, 1, result));
    ASSERT_TRUE(result.IsSolved()) << "still solved: a second evaluation of the same level";
    LevelRuntimeLoader::PushPreview(MakeLevel());
    ASSERT_TRUE(Solve());

    const auto lines = ReportLines();
    // Two records of 14 lines: the first fills 0 to 13, the second 14 to 27.
    ASSERT_EQ(lines.size(), 28u);
    EXPECT_EQ(lines[0], RunHeader());
    EXPECT_EQ(lines[5], "- Swaps: 1");
    EXPECT_EQ(lines[13], "");
    EXPECT_EQ(lines[14], RunHeader());
    EXPECT_EQ(lines[19], "- Swaps: 1");
    EXPECT_EQ(lines[27], "");
}

TEST_F(RunLoggerTest, ReleaseBuildWritesNothingUnlessTheSceneLiftsTheRestriction)
{
    Engine::App::App::SetDebugBuildOverride(false);
    // The editor override is switched off too, so that neither counts as a development build.
    Engine::App::App::SetEditorOverride(false);
    LevelRuntimeLoader::PushPreview(MakeLevel());
    ASSERT_TRUE(Solve());
    EXPECT_FALSE(File::Exists(RunLogger::ReportPath()));

    logger->onlyInDevelopmentBuild = false;
    LevelRuntimeLoader::PushPreview(MakeLevel());
    ASSERT_TRUE(Solve());
    EXPECT_EQ(ReportLines().size(), 14u);
}

TEST_F(RunLoggerTest, WithoutABoardTheTimeOutHasNoShelfResults)
{
    // A null board replaces the one from SetUp, so the time-out has no shelves to evaluate and the
    // record says "n/a" instead of "none".
    logger->Bind(nullptr, loader, timer);
    LevelRecipe recipe;
    recipe.timeSeconds = 1;
    LevelRuntimeLoader::PushPreview(MakeLevel(recipe));
    host.Advance(1.5);
    const auto lines = ReportLines();
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[9], "- Result: FAIL (TimerExpired)");
    EXPECT_EQ(lines[12], "- Shelf issues: n/a");
}

TEST_F(RunLoggerTest, BindingAgainHoldsOneSubscriptionEach)
{
    // With the call in SetUp this makes three bindings, and one win must still give one record.
    logger->Bind(board, loader, timer);
    logger->Bind(board, loader, timer);
    LevelRuntimeLoader::PushPreview(MakeLevel());
    ASSERT_TRUE(Solve());
    EXPECT_EQ(ReportLines().size(), 14u);
}

TEST_F(RunLoggerTest, AnUnwritableFolderIsOneWarningAndTheLevelGoesOn)
{
    // A file where the report's folder should be.
    Engine::IO::Directory::Create(Engine::IO::Paths::AppData());
    // With a plain file under the folder's name, the folder cannot be created and the write fails.
    File::WriteAllText(Engine::IO::Path::Combine(Engine::IO::Paths::AppData(), "_Project"), "in the way");
    LevelRuntimeLoader::PushPreview(MakeLevel());
    Engine::Core::Log::ScopedCapture capture;
    ASSERT_TRUE(Solve());
    EXPECT_TRUE(capture.Contains(Engine::Core::LogType::Warning, "[RunLogger] Unable to write report: "));
    BoardValidationResult result;
    // The board still takes swaps after the failed write, and this further solved evaluation adds
    // no second warning.
    ASSERT_TRUE(board->TrySwap(0, 1, result));
    EXPECT_EQ(capture.Count(Engine::Core::LogType::Warning), 1u);
}
