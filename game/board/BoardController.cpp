/*
 * Runs the board of one level: it builds the grid and validator from a loaded configuration,
 * decides whether a swap is allowed, and tracks undos, hints, locked books and blocked slots. A
 * change comes in as a swap, undo or reset, goes to the grid, and is followed by
 * EvaluateAndPublish, which validates, unlocks finished rows and raises BoardEvaluated. The grid's
 * own events come back through handlers that record history and count swaps. Until the first
 * OnLevelConfigured there is no grid, and swaps, undos, hints and resets are refused or ignored.
 */
#include "game/board/BoardController.h"

#include "game/board/BoardGrid.h"
#include "game/board/BoardValidator.h"
#include "game/board/HintSuggestion.h"
#include "game/board/HintUtility.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/MoveHistory.h"
#include "game/board/RulePrimaryGroup.h"
#include "game/board/RuleSecondaryOrder.h"

#include "platform/core/Fields.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"

#include <algorithm>
#include <string>
#include <utility>

namespace QLX::Runtime
{

using Engine::Core::Format;
using Engine::Core::Log;

namespace
{

constexpr int32_t kHistoryCapacity = 32;

// Decided at compile time: a build that defines NDEBUG, which also turns off assert, answers
// false.
bool IsDevelopmentBuild()
{
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

// Joins item(0) to item(count - 1) with commas and no spaces: three items 4, 7 and 9 give "4,7,9".
// A count of zero or less gives an empty string.
template <class Fn> std::string JoinRow(int32_t count, Fn&& item)
{
    std::string text;
    for (int32_t i = 0; i < count; ++i)
    {
        if (i > 0)
        {
            text += ',';
        }
        text += item(i);
    }
    return text;
}

} // namespace

const char* SwapFailureReasonName(BoardController::SwapFailureReason reason)
{
    return Engine::Core::NameIn(kSwapFailureReasonNames, reason, "?");
}

BoardController::BoardController() = default;

// Both the loader and the shared grid can outlive this object, and their events were given its
// address, so the handlers must come off before it goes.
BoardController::~BoardController()
{
    if (auto* subscribed = _subscribedLoader.Get())
    {
        subscribed->LevelConfigured.Remove(this, &BoardController::OnLevelConfigured);
    }
    DetachGrid();
}

const Engine::Core::FieldList& BoardController::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<BoardController>()
            .Add("loader", &BoardController::loader)
            .Add("debugBoardFlow", &BoardController::debugBoardFlow)
            .Add("debugValidationDetails", &BoardController::debugValidationDetails)
            .Add("forceMosaicValidationTrace", &BoardController::forceMosaicValidationTrace);
    return list;
}

void BoardController::OnCreate()
{
    if (!loader)
    {
        loader = GetComponent<LevelRuntimeLoader>();
    }
}

void BoardController::OnEnable()
{
    LevelRuntimeLoader* target = loader.Get();
    // An empty _subscribedLoader means no handler is attached, so a repeated enable does not add a
    // second one.
    if (target != nullptr && !_subscribedLoader)
    {
        target->LevelConfigured.Add(this, &BoardController::OnLevelConfigured);
        _subscribedLoader = target;
    }
}

void BoardController::OnDisable()
{
    // Detaches from the loader that was subscribed, not from the current loader field, which may
    // have changed since.
    if (auto* subscribed = _subscribedLoader.Get())
    {
        subscribed->LevelConfigured.Remove(this, &BoardController::OnLevelConfigured);
    }
    _subscribedLoader = nullptr;
    DetachGrid();
}

// Grid events drive the history and the swap counter, so a grid without these handlers would still
// swap but leave both untouched.
void BoardController::AttachGrid()
{
    if (_grid)
    {
        _grid->SwapPerformed.Add(this, &BoardController::OnSwapPerformed);
        _grid->ResetPerformed.Add(this, &BoardController::OnGridReset);
    }
}

void BoardController::DetachGrid()
{
    if (_grid)
    {
        _grid->SwapPerformed.Remove(this, &BoardController::OnSwapPerformed);
        _grid->ResetPerformed.Remove(this, &BoardController::OnGridReset);
    }
}

// Starts a level from scratch. The order matters: the state is filled before the handlers are
// attached and before any event is raised, so listeners that query the controller see the new
// level. A null configuration leaves the current level running.
void BoardController::OnLevelConfigured(const std::shared_ptr<const LevelRuntimeConfig>& config)
{
    if (!config)
    {
        return;
    }
    // Must run while _grid still points to the old grid; afterwards the old one could keep calling
    // this controller if someone else holds it.
    DetachGrid();

    const BoardDimensions& dims = config->Dimensions();
    auto start = std::make_shared<BoardState>(dims, config->Catalog(), config->StartLayout());
    auto goal = std::make_shared<BoardState>(dims, config->Catalog(), config->GoalLayout());
    _grid = std::make_shared<BoardGrid>(std::move(start), std::move(goal));
    _validator = std::make_unique<BoardValidator>(config->PrimaryRule(), config->SecondaryRule(),
                                                  config->LogicalBandsPerShelf());
    // The history object is reused between levels, so it has to be emptied: old moves name slots
    // of the previous board.
    if (!_history)
    {
        _history = std::make_unique<MoveHistory>(kHistoryCapacity);
    }
    _history->Clear();

    _hintsConsumed = 0;
    _undosUsed = 0;
    _swapsPerformed = 0;
    _remainingHint = config->QoL().HintLimit;
    _maxUndo = config->QoL().UndoLimit;
    _undoUsesRemaining = config->QoL().UndoLimit;
    _dimensions = dims;

    _lockedBooks = config->LockedBooks();
    // Two copies of the blocked slots: play clears entries in _blockedSlots, and ResetBoard
    // restores them from _blockedSlotsInitial.
    _blockedSlotsInitial = config->BlockedSlots();
    _blockedSlots = config->BlockedSlots();
    // One flag per shelf and row: 3 shelves with 2 rows each make 6 flags. UnlockRow uses the same
    // layout.
    _rowUnlocked.assign(static_cast<size_t>(dims.Shelves()) * static_cast<size_t>(dims.RowsPerShelf()), false);

    AttachGrid();

    if (config->QoL().SmartSwapEnabled != _smartSwapEnabled)
    {
        _smartSwapEnabled = config->QoL().SmartSwapEnabled;
        SmartSwapStateChanged.Raise(_smartSwapEnabled);
    }

    // The start layout may already contain valid rows; this first evaluation unlocks them and
    // gives later refusals a result to hand back.
    EvaluateAndPublish();

    HintCountChanged.Raise(_remainingHint);
    UndoCountChanged.Raise(_undoUsesRemaining);
    SwapCountChanged.Raise(0);

    if (IsTracingValidation())
    {
        LogValidationSnapshot("OnLevelConfigured");
    }
}

// Refusals are checked first and leave the grid alone. On success the result is read after
// EvaluateAndPublish, so it describes the board after the swap; on refusal it is the last one, and
// reason says why.
bool BoardController::TrySwapWithReason(int32_t indexA, int32_t indexB, BoardValidationResult& result,
                                        SwapFailureReason& reason)
{
    const SwapFailureReason refusal = FindSwapRefusal(indexA, indexB);
    if (refusal != SwapFailureReason::None)
        return RefuseSwap(refusal, indexA, indexB, result, reason);
    if (!_grid->Swap(indexA, indexB))
        return RefuseSwap(SwapFailureReason::SwapNotApplied, indexA, indexB, result, reason);

    reason = SwapFailureReason::None;
    EvaluateAndPublish();
    result = _lastValidation;
    if (debugBoardFlow)
    {
        Log::Info(Format("[BoardController] Swap a={0} b={1} solved={2} primary={3} secondary={4} shelves={5}", indexA,
                         indexB, result.IsSolved(), result.PrimaryValid(), result.SecondaryValid(),
                         static_cast<int32_t>(result.ShelfResults().size())));
    }
    if (IsTracingValidation())
    {
        LogValidationSnapshot("TrySwap", Format("swap={0}<->{1}", indexA, indexB));
    }
    return true;
}

// The first failing check names the reason, so a blocked slot wins over a locked book in it. The
// order also protects the lookup: the range check must come before the layout is indexed. With 12
// slots, 0 to 11 pass and 12 is InvalidIndex.
BoardController::SwapFailureReason BoardController::FindSwapRefusal(int32_t indexA, int32_t indexB) const
{
    if (!_grid || !_validator)
        return SwapFailureReason::MissingGridOrValidator;
    const int32_t total = _grid->WorkingState()->Dimensions().TotalSlots();
    if (total <= 0 || indexA < 0 || indexB < 0 || indexA >= total || indexB >= total)
        return SwapFailureReason::InvalidIndex;
    if (IsSlotBlocked(indexA) || IsSlotBlocked(indexB))
        return SwapFailureReason::SlotBlocked;
    const auto layout = _grid->WorkingState()->Layout();
    if (IsBookLocked(layout[static_cast<size_t>(indexA)]) || IsBookLocked(layout[static_cast<size_t>(indexB)]))
        return SwapFailureReason::BookLocked;
    return SwapFailureReason::None;
}

bool BoardController::RefuseSwap(SwapFailureReason why, int32_t indexA, int32_t indexB, BoardValidationResult& result,
                                 SwapFailureReason& reason) const
{
    // Without a grid there is no validation to hand back.
    result = why == SwapFailureReason::MissingGridOrValidator ? BoardValidationResult() : _lastValidation;
    reason = why;
    if (!debugBoardFlow)
        return false;
    switch (why)
    {
    case SwapFailureReason::MissingGridOrValidator:
        Log::Info(Format("[BoardController] TrySwap ignored (grid/validator missing). a={0} b={1}", indexA, indexB));
        break;
    case SwapFailureReason::InvalidIndex:
        Log::Info(Format("[BoardController] TrySwap invalid index. a={0} b={1}", indexA, indexB));
        break;
    case SwapFailureReason::SwapNotApplied:
        Log::Info(Format("[BoardController] TrySwap failed to apply swap. a={0} b={1}", indexA, indexB));
        break;
    // SlotBlocked and BookLocked end up here and share one message, told apart by the reason name.
    default:
        Log::Info(Format("[BoardController] TrySwap blocked. a={0} b={1} reason={2}", indexA, indexB,
                         SwapFailureReasonName(why)));
        break;
    }
    return false;
}

bool BoardController::TrySwap(int32_t indexA, int32_t indexB, BoardValidationResult& result)
{
    SwapFailureReason reason = SwapFailureReason::None;
    return TrySwapWithReason(indexA, indexB, result, reason);
}

void BoardController::OnSwapPerformed(int32_t indexA, int32_t indexB)
{
    // An undo swaps through the grid too. If that swap were recorded, the next undo would pop it
    // and redo the move instead of going further back. A limit of 0 records nothing.
    if (_maxUndo != 0 && !_applyingUndo && _history)
    {
        _history->Push(indexA, indexB, _maxUndo);
    }
    ++_swapsPerformed;
    SwapCountChanged.Raise(_swapsPerformed);
    SwapPerformed.Raise(indexA, indexB);
}

void BoardController::OnGridReset()
{
    BoardReset.Raise();
}

// Takes back the latest recorded swap by swapping the same two slots again: after 3 and 7 changed
// places, a second swap of 3 and 7 restores them. Locks and blocked slots are not consulted, and
// rows already unlocked stay unlocked.
bool BoardController::TryUndo(BoardValidationResult& result)
{
    result = _lastValidation;
    if (!_grid || !_validator || !_history || _maxUndo == 0 || _undoUsesRemaining <= 0)
    {
        return false;
    }
    MoveHistory::SwapEntry entry;
    if (!_history->TryPop(entry))
    {
        return false;
    }

    // OnSwapPerformed reads the flag while Swap runs. It is also cleared when Swap throws, as
    // otherwise later moves would go unrecorded.
    _applyingUndo = true;
    try
    {
        _grid->Swap(entry.IndexA, entry.IndexB);
    }
    catch (...)
    {
        _applyingUndo = false;
        throw;
    }
    _applyingUndo = false;

    EvaluateAndPublish();
    result = _lastValidation;

    // Charged only after the swap and its evaluation, so BoardEvaluated listeners still see the
    // old count and UndoCountChanged brings the new one.
    --_undoUsesRemaining;
    ++_undosUsed;
    UndoCountChanged.Raise(_undoUsesRemaining);

    if (IsTracingValidation())
    {
        LogValidationSnapshot("TryUndo");
    }
    return true;
}

bool BoardController::TryConsumeHint(HintSuggestion& suggestion)
{
    suggestion = {};
    if (_remainingHint <= 0 || !_grid)
    {
        return false;
    }
    // A search without a find costs nothing; the count drops only once there is a suggestion to
    // return.
    if (!HintUtility::TryFindSuggestion(*_grid, suggestion))
    {
        return false;
    }
    --_remainingHint;
    ++_hintsConsumed;
    HintCountChanged.Raise(_remainingHint);
    return true;
}

void BoardController::ResetBoard()
{
    if (!_grid || !_validator)
    {
        return;
    }
    _grid->Reset();
    // The unlock flags go back together with the slots. A flag left set would make UnlockRow skip
    // its row, which would then stay blocked although solved.
    if (!_blockedSlots.empty() && _blockedSlots.size() == _blockedSlotsInitial.size())
    {
        _blockedSlots = _blockedSlotsInitial;
        std::fill(_rowUnlocked.begin(), _rowUnlocked.end(), false);
    }
    EvaluateAndPublish();
    if (IsTracingValidation())
    {
        LogValidationSnapshot("ResetBoard");
    }
}

// The validator must exist. Rows are unlocked before the event, so listeners already see the freed
// slots.
void BoardController::EvaluateAndPublish()
{
    _lastValidation = _validator->Evaluate(*_grid);
    ProcessRowUnlocks();
    // A copy goes to the listeners, since one that swaps or undoes replaces _lastValidation while
    // this event is still being raised.
    const BoardValidationResult raised = _lastValidation;
    BoardEvaluated.Raise(raised);
}

void BoardController::ProcessRowUnlocks()
{
    for (const ShelfValidationResult& row : _lastValidation.ShelfResults())
    {
        if (row.PrimaryValid && row.SecondaryValid)
        {
            UnlockRow(row.Shelf, row.Row);
        }
    }
}

void BoardController::UnlockRow(int32_t shelf, int32_t row)
{
    if (_blockedSlots.empty() || _dimensions.TotalSlots() <= 0)
    {
        return;
    }
    // Rows are numbered shelf by shelf: with 2 rows per shelf, shelf 2 row 1 is 2 * 2 + 1 = 5. The
    // 64-bit product keeps large values from wrapping before the range check.
    const int64_t flag = static_cast<int64_t>(shelf) * _dimensions.RowsPerShelf() + row;
    if (flag < 0 || flag >= static_cast<int64_t>(_rowUnlocked.size()) || _rowUnlocked[static_cast<size_t>(flag)])
    {
        return;
    }
    _rowUnlocked[static_cast<size_t>(flag)] = true;
    const int32_t start = _dimensions.ToIndex(shelf, row, 0);
    const int32_t columns = _dimensions.GetColumns(shelf);
    for (int32_t c = 0; c < columns; ++c)
    {
        const auto slot = static_cast<size_t>(start + c);
        if (slot < _blockedSlots.size())
        {
            _blockedSlots[slot] = false;
        }
    }
}

// An id outside the table counts as not locked, which is also what lets UnlockBook index the table
// without a check of its own.
bool BoardController::IsBookLocked(int32_t bookId) const
{
    return bookId >= 0 && static_cast<size_t>(bookId) < _lockedBooks.size() &&
           _lockedBooks[static_cast<size_t>(bookId)];
}

bool BoardController::UnlockBook(int32_t bookId)
{
    if (!IsBookLocked(bookId))
    {
        return false;
    }
    _lockedBooks[static_cast<size_t>(bookId)] = false;
    return true;
}

int32_t BoardController::GetLockedBooksCount() const
{
    return static_cast<int32_t>(std::count(_lockedBooks.begin(), _lockedBooks.end(), true));
}

bool BoardController::IsSlotBlocked(int32_t slot) const
{
    return slot >= 0 && static_cast<size_t>(slot) < _blockedSlots.size() && _blockedSlots[static_cast<size_t>(slot)];
}

void BoardController::SetSmartSwapEnabled(bool enabled)
{
    if (enabled == _smartSwapEnabled)
    {
        return;
    }
    _smartSwapEnabled = enabled;
    SmartSwapStateChanged.Raise(_smartSwapEnabled);
}

// The detail switch works in any build. The mosaic switch needs more: a loaded configuration,
// ImageMosaic as primary rule and a development build.
bool BoardController::IsTracingValidation() const
{
    if (debugValidationDetails)
    {
        return true;
    }
    const LevelRuntimeLoader* source = loader.Get();
    if (!forceMosaicValidationTrace || source == nullptr || !source->CurrentConfig())
    {
        return false;
    }
    return source->CurrentConfig()->PrimaryRule() == RuleId::ImageMosaic && IsDevelopmentBuild();
}

// Writes one summary line and then one line per validated row, from the last validation; it
// evaluates nothing, so it must run after EvaluateAndPublish.
void BoardController::LogValidationSnapshot(std::string_view source, std::string_view context) const
{
    const LevelRuntimeLoader* configSource = loader.Get();
    const auto config = configSource != nullptr ? configSource->CurrentConfig() : nullptr;
    if (!_grid || !config)
    {
        Log::Warning(std::string(SessionDebugTag) +
                     " Validation details skipped (grid/config missing). source=" + std::string(source));
        return;
    }

    const BoardDimensions& dims = _dimensions.TotalSlots() > 0 ? _dimensions : config->Dimensions();
    const BoardValidationResult& validation = _lastValidation;
    int32_t invalidPrimary = 0;
    int32_t invalidSecondary = 0;
    for (const auto& row : validation.ShelfResults())
    {
        invalidPrimary += row.PrimaryValid ? 0 : 1;
        invalidSecondary += row.SecondaryValid ? 0 : 1;
    }
    const std::string columnsByShelf =
        JoinRow(dims.Shelves(), [&](int32_t s) { return std::to_string(dims.GetColumns(s)); });
    const RuleId primary = config->PrimaryRule();
    const RuleId secondary = config->SecondaryRule();

    std::string summary(SessionDebugTag);
    summary.append(" VALIDATE source=").append(source);
    if (!context.empty())
    {
        summary.append(" ").append(context);
    }
    summary += " ";
    summary += Format("solved={0} primaryOk={1} secondaryOk={2} ", validation.IsSolved(), validation.PrimaryValid(),
                      validation.SecondaryValid());
    summary += Format("rules={0}->{1} ", RuleIdName(primary), RuleIdName(secondary));
    summary += Format("shelves={0} rows={1} bands={2} ", dims.Shelves(), dims.RowsPerShelf(),
                      std::max(config->LogicalBandsPerShelf(), 1));
    summary += Format("columnsByShelf=[{0}] totalSlots={1} ", columnsByShelf, dims.TotalSlots());
    summary += Format("invalidPrimaryRows={0} invalidSecondaryRows={1} ", invalidPrimary, invalidSecondary);
    summary += Format("seed={0} library={1}", config->Seed(), config->LibraryId());
    Log::Info(summary);

    const BoardState& state = *_grid->WorkingState();
    const bool primaryGrouping = RulePrimaryGroup::Supports(primary);
    const bool secondaryOrdering = RuleSecondaryOrder::Supports(secondary);
    for (const auto& row : validation.ShelfResults())
    {
        const int32_t start = dims.ToIndex(row.Shelf, row.Row, 0);
        const int32_t columns = dims.GetColumns(row.Shelf);
        auto book = [&](int32_t i) -> const BookMeta&
        { return state.GetMetaById(state.Layout()[static_cast<size_t>(start + i)]); };
        const std::string ids =
            JoinRow(columns, [&](int32_t i) { return std::to_string(state.Layout()[static_cast<size_t>(start + i)]); });
        // "n/a" for the whole list means the rule is not one this helper supports; "NA" inside it
        // means that one book gave no value.
        std::string primaryValues = "n/a";
        if (primaryGrouping)
        {
            primaryValues = JoinRow(columns,
                                    [&](int32_t i)
                                    {
                                        int32_t value = -1;
                                        return RulePrimaryGroup::TryGetValue(book(i), primary, value)
                                                   ? std::to_string(value)
                                                   : std::string("NA");
                                    });
        }
        std::string expected = "n/a";
        // The first book sets the image expected of the entire row: a TargetId of 4 and three
        // columns give "4,4,4". A negative id leaves "n/a".
        if (primary == RuleId::ImageMosaic && columns > 0 && book(0).TargetId >= 0)
        {
            const int32_t image = book(0).TargetId;
            expected = JoinRow(columns, [&](int32_t) { return std::to_string(image); });
        }
        const std::string icons = JoinRow(columns, [&](int32_t i) { return std::to_string(book(i).TargetIcon); });
        std::string secondaryValues = "n/a";
        if (secondaryOrdering)
        {
            secondaryValues = JoinRow(columns,
                                      [&](int32_t i)
                                      {
                                          int32_t value = -1;
                                          return RuleSecondaryOrder::TryGetValue(book(i), secondary, value)
                                                     ? std::to_string(value)
                                                     : std::string("NA");
                                      });
        }
        std::string line = Format("{0} Shelf={1} Row={2} ", SessionDebugTag, row.Shelf, row.Row);
        line += Format("lineStart={0} columns={1} ", start, columns);
        line += Format("primaryOk={0} secondaryOk={1} ", row.PrimaryValid, row.SecondaryValid);
        line += Format("primaryIssue={0} secondaryIssue={1} ", ShelfRuleIssueName(row.PrimaryIssue),
                       ShelfRuleIssueName(row.SecondaryIssue));
        line.append("bookIds=[").append(ids);
        line.append("] primaryValues=[").append(primaryValues);
        line.append("] expectedPrimary=[").append(expected);
        line.append("] mosaicIcons=[").append(icons);
        line.append("] secondaryValues=[").append(secondaryValues).append("]");
        Log::Info(line);
    }
}

} // namespace QLX::Runtime
