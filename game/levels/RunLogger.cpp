/*
 * Follows a level from configuration to its end and appends one Markdown record of the outcome. A
 * configured level resets the run state, count events then overwrite the latest swaps, hints and
 * undos, and either a fully valid board or an expired timer finalizes the run. FinalizeRun lets
 * only the first outcome of a configured level through, and WriteReport turns the gathered state
 * into text and appends it. Event subscriptions exist only between OnEnable and OnDisable, and the
 * subscribed references remember which objects they were made on.
 */
#include "game/levels/RunLogger.h"

#include "game/board/BoardController.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/RuleId.h"
#include "game/board/ShelfValidationResult.h"
#include "platform/app/App.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"

#include <cmath>
#include <exception>

namespace QLX::Runtime::Telemetry
{

using Engine::Core::Format;

namespace
{

// Counts the true flags: {true, false, true} gives 2, and an empty list gives 0.
int32_t CountSet(const std::vector<bool>& flags)
{
    int32_t count = 0;
    for (bool flag : flags)
        count += flag ? 1 : 0;
    return count;
}

// A shelf that breaks only one of the two rules is still listed, so the rule it keeps needs a
// readable "OK" beside the other's issue name.
const char* IssueText(ShelfRuleIssue issue)
{
    return issue == ShelfRuleIssue::None ? "OK" : ShelfRuleIssueName(issue);
}

} // namespace

RunLogger::RunLogger() = default;

RunLogger::~RunLogger() = default;

const Engine::Core::FieldList& RunLogger::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<RunLogger>()
                                                    .Add("boardController", &RunLogger::boardController)
                                                    .Add("loader", &RunLogger::loader)
                                                    .Add("timer", &RunLogger::timer)
                                                    .Add("onlyInDevelopmentBuild", &RunLogger::onlyInDevelopmentBuild);
    return list;
}

std::string RunLogger::ReportPath()
{
    return Engine::IO::Path::Combine(Engine::IO::Paths::AppData(), "_Project/Docs/last_run_report.md");
}

// Fills only the references that are still empty, so ones set beforehand are kept. The board must
// be resolved before the loader, because the loader is looked up on the board's own object;
// without a board it stays empty.
void RunLogger::OnCreate()
{
    if (!boardController)
        boardController = Engine::World::FindFirst<BoardController>();
    if (!loader)
        if (BoardController* controller = boardController.Get())
            loader = controller->Object().GetComponent<LevelRuntimeLoader>();
    if (!timer)
        timer = Engine::World::FindFirst<HUDTimer>();
}

void RunLogger::OnEnable()
{
    Subscribe();
}

void RunLogger::OnDisable()
{
    Unsubscribe();
}

// While live, the old subscriptions are dropped before new ones are made, since Subscribe skips
// any source it already holds and would otherwise stay attached to the previous objects. When not
// live, only the references are stored and OnEnable subscribes later.
void RunLogger::Bind(BoardController* controller, LevelRuntimeLoader* runtimeLoader, HUDTimer* hudTimer)
{
    boardController = controller;
    loader = runtimeLoader;
    timer = hudTimer;
    if (IsActiveAndEnabled())
    {
        Unsubscribe();
        Subscribe();
    }
}

// Treats the three sources independently: one that is missing is skipped and the others still
// attach. A filled subscribed reference blocks a second subscription, so calling this twice adds
// no duplicate handlers.
void RunLogger::Subscribe()
{
    if (LevelRuntimeLoader* target = loader.Get(); target != nullptr && !_subscribedLoader)
    {
        target->LevelConfigured.Add(this, &RunLogger::OnLevelConfigured);
        _subscribedLoader = target;
    }
    if (BoardController* target = boardController.Get(); target != nullptr && !_subscribedController)
    {
        target->SwapCountChanged.Add(this, &RunLogger::HandleSwapCountChanged);
        target->HintCountChanged.Add(this, &RunLogger::HandleHintCountChanged);
        target->UndoCountChanged.Add(this, &RunLogger::HandleUndoCountChanged);
        target->BoardEvaluated.Add(this, &RunLogger::HandleBoardEvaluated);
        _subscribedController = target;
    }
    if (HUDTimer* target = timer.Get(); target != nullptr && !_subscribedTimer)
    {
        target->TimerExpired.Add(this, &RunLogger::HandleTimerExpired);
        _subscribedTimer = target;
    }
}

// Works from the subscribed references and not the public ones, because Bind has already replaced
// the public ones by the time it calls this. The subscribed references are cleared even when the
// object can no longer be reached, so that Subscribe can attach again.
void RunLogger::Unsubscribe()
{
    if (LevelRuntimeLoader* target = _subscribedLoader.Get())
        target->LevelConfigured.Remove(this, &RunLogger::OnLevelConfigured);
    _subscribedLoader = nullptr;
    if (BoardController* target = _subscribedController.Get())
    {
        target->SwapCountChanged.Remove(this, &RunLogger::HandleSwapCountChanged);
        target->HintCountChanged.Remove(this, &RunLogger::HandleHintCountChanged);
        target->UndoCountChanged.Remove(this, &RunLogger::HandleUndoCountChanged);
        target->BoardEvaluated.Remove(this, &RunLogger::HandleBoardEvaluated);
    }
    _subscribedController = nullptr;
    if (HUDTimer* target = _subscribedTimer.Get())
        target->TimerExpired.Remove(this, &RunLogger::HandleTimerExpired);
    _subscribedTimer = nullptr;
}

// Starts a fresh run; a null configuration is ignored and leaves the current run untouched.
void RunLogger::OnLevelConfigured(const std::shared_ptr<const LevelRuntimeConfig>& config)
{
    if (!config)
        return;
    _currentConfig = config;
    // Decided once per level, so changing the flag during a run takes effect at the next
    // configured level. With the flag at its default of true, a build that is neither debug nor
    // editor stays inactive.
    _active = Engine::App::App::IsDebugBuild() || Engine::App::App::IsEditor() || !onlyInDevelopmentBuild;
    _hasResult = false;
    _failureReason.clear();
    _lastBoardResult = BoardValidationResult();
    _lastSwapCount = 0;
    // Remaining counts start at the limits, so a run in which no count event arrives reports zero
    // hints and undos used.
    _lastHintRemaining = config->QoL().HintLimit;
    _lastUndoRemaining = config->QoL().UndoLimit;
}

// Every evaluation is remembered, but only one where both rules hold ends the run, as a win
// without a failure reason.
void RunLogger::HandleBoardEvaluated(const BoardValidationResult& result)
{
    _lastBoardResult = result;
    if (result.PrimaryValid() && result.SecondaryValid())
        FinalizeRun(true, std::string());
}

// Takes the board's latest validation directly when there is a board, so the failure record shows
// the shelves as last validated; otherwise the last evaluated result stands.
void RunLogger::HandleTimerExpired()
{
    if (BoardController* controller = boardController.Get())
        _lastBoardResult = controller->LastValidation();
    FinalizeRun(false, "TimerExpired");
}

// The first outcome wins: if the timer expires after a win, the second call returns here and no
// FAIL record follows.
void RunLogger::FinalizeRun(bool win, const std::string& failureReason)
{
    if (_hasResult || !_active || !_currentConfig)
        return;
    _failureReason = failureReason;
    // Set before writing, so a write that fails is not tried again for this level.
    _hasResult = true;
    BoardValidationResult report = _lastBoardResult;
    // A result without shelf details is replaced by the board's last validation, in a local copy
    // only.
    if (report.ShelfResults().empty())
        if (BoardController* controller = boardController.Get())
            report = controller->LastValidation();
    WriteReport(win, report);
}

// Builds the record from its arguments alone, apart from the clock read for the heading.
std::vector<std::string> RunLogger::BuildReportLines(const LevelRuntimeConfig& config, bool win,
                                                     const std::string& failureReason, int32_t swaps,
                                                     int32_t hintsRemaining, int32_t undosRemaining,
                                                     float timeRemaining, const BoardValidationResult& boardResult)
{
    const int32_t hintLimit = config.QoL().HintLimit;
    const int32_t undoLimit = config.QoL().UndoLimit;
    std::vector<std::string> lines;
    lines.push_back(Format("## Run {0}", Engine::Core::Clock::Now().ToString("yyyy-MM-dd HH:mm:ss")));
    lines.push_back(Format("- Seed: {0}", config.Seed()));
    lines.push_back(
        Format("- Rules: {0} \u2192 {1}", RuleIdName(config.PrimaryRule()), RuleIdName(config.SecondaryRule())));
    lines.push_back(Format("- Time alloc: {0}s", config.TimeSeconds()));
    lines.push_back(Format("- S_min_est: {0:0.0}", config.EstimatedMinSwaps()));
    lines.push_back(Format("- Swaps: {0}", swaps));
    // Usage is derived from what is left: a limit of 3 with 1 remaining prints 2/3.
    lines.push_back(Format("- Hints used: {0}/{1}", hintLimit - hintsRemaining, hintLimit));
    lines.push_back(Format("- Undos used: {0}/{1}", undoLimit - undosRemaining, undoLimit));
    lines.push_back(std::string("- Smart-Swap start: ") + (config.QoL().SmartSwapEnabled ? "ON" : "OFF"));
    lines.push_back(win ? std::string("- Result: WIN") : "- Result: FAIL (" + failureReason + ")");
    // Rounded up, so 12.2 seconds left prints 13s; a failed run prints 0s whatever time is passed
    // in.
    const int32_t secondsLeft = win ? static_cast<int32_t>(std::ceil(timeRemaining)) : 0;
    lines.push_back(Format("- Time left: {0}s", secondsLeft));
    lines.push_back(
        Format("- Locks: books={0}, slots={1}", CountSet(config.LockedBooks()), CountSet(config.BlockedSlots())));
    const auto shelves = boardResult.ShelfResults();
    // No shelf data prints "n/a", which stays distinct from "none" for shelves that were checked
    // and had no issue.
    if (shelves.empty())
    {
        lines.push_back("- Shelf issues: n/a");
        return lines;
    }
    bool any = false;
    for (const ShelfValidationResult& shelf : shelves)
    {
        if (shelf.PrimaryIssue == ShelfRuleIssue::None && shelf.SecondaryIssue == ShelfRuleIssue::None)
            continue;
        // The heading is added just before the first shelf with an issue, so it never stands
        // without entries.
        if (!any)
            lines.push_back("- Shelf issues:");
        any = true;
        // Shelf and row are shown counting from one: shelf 0, row 1 prints as Shelf 1 Row 2.
        lines.push_back(Format("  - Shelf {0} Row {1}: Primary={2}, Secondary={3}", shelf.Shelf + 1, shelf.Row + 1,
                               IssueText(shelf.PrimaryIssue), IssueText(shelf.SecondaryIssue)));
    }
    if (!any)
        lines.push_back("- Shelf issues: none");
    return lines;
}

// Relies on FinalizeRun having checked that a configuration is present. Standard exceptions from
// building or writing the record end as a logged warning, so a file problem does not reach the
// event that ended the run.
void RunLogger::WriteReport(bool win, const BoardValidationResult& boardResult)
{
    try
    {
        const std::string path = ReportPath();
        // The folder is created first, as the append needs it to exist.
        Engine::IO::Directory::Create(Engine::IO::Path::GetDirectoryName(path));
        const HUDTimer* countdown = timer.Get();
        // Without a timer the remaining time counts as zero, so even a win prints 0s.
        const float remaining = countdown != nullptr ? countdown->TimeRemaining() : 0.0f;
        std::string text;
        for (const std::string& line : BuildReportLines(*_currentConfig, win, _failureReason, _lastSwapCount,
                                                        _lastHintRemaining, _lastUndoRemaining, remaining, boardResult))
            text += line + "\n";
        text += "\n";
        // The whole record goes out in one append, which keeps the records of earlier runs.
        Engine::IO::File::AppendAllText(path, text);
    }
    catch (const std::exception& e)
    {
        Engine::Core::Log::Warning(std::string("[RunLogger] Unable to write report: ") + e.what());
    }
}

} // namespace QLX::Runtime::Telemetry
