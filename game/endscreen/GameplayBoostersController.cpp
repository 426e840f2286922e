/*
 * Runs three boosters used during a level: one adds time to the clock, one pauses the clock behind
 * a countdown display, and one fills a single row of the board by swapping books. Item counts are
 * loaded asynchronously into _progress, and a press must pass Refuse before it takes one item from
 * that copy and reports the same change to LevelProgressRuntime. Effects that last several frames
 * run as coroutines, which hold an input lock and fetch scene objects again after a wait.
 * RefreshButtons works out the button state anew from the shared counts, flags and level state, so
 * it follows a change to any of them. The helpers at the top plan which row can be filled and with
 * which books. They read the board but do not alter it, and leave the swaps to AutoShelfRoutine.
 */
#include "game/endscreen/GameplayBoostersController.h"

#include "game/board/BoardController.h"
#include "game/board/BoardGrid.h"
#include "game/board/BoardInteractionController.h"
#include "game/board/BoardState.h"
#include "game/board/BoardView.h"
#include "game/board/BookView.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/RulePrimaryGroup.h"
#include "game/board/RuleSecondaryOrder.h"
#include "game/play/BoosterEconomyConfigProvider.h"
#include "game/play/BoostersConfig.h"
#include "game/play/TutorialTriggerDispatcher.h"
#include "game/shared/StorePurchaseEvents.h"
#include "game/shared/StorePurchaseUpdate.h"
#include "game/state/LevelProgressData.h"
#include "game/state/LevelProgressRuntime.h"
#include "game/state/LevelProgressStore.h"
#include "game/state/PlayerStateCache.h"

#include "framework/audio/AudioRefs.h"
#include "framework/audio/IAudioRuntime.h"
#include "platform/anim/MinMaxValue.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenComponent.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace QLX::Playground
{

using namespace QLX::Runtime;
using Engine::Core::Log;
using Engine::World::Inactive;

namespace
{
// Accepts null, so callers can pass a label straight from an unset reference.
void SetText(Engine::UI::TextLabel* label, const std::string& text)
{
    if (label != nullptr)
        label->SetText(text);
}

// Accepts null, and leaves an object alone that already has the wanted state, so repeated
// refreshes do not switch it again.
void SetActive(Engine::World::SceneObject* object, bool active)
{
    if (object != nullptr && object->ActiveSelf() != active)
        object->SetActive(active);
}

// Plays an authored tween from its start, making it on first use.
void StartTween(Engine::Tween::TweenComponent& tween)
{
    tween.Restart();
}

// Back to its start and held there; nothing for a tween never made.
void StopTween(Engine::Tween::TweenComponent* tween)
{
    if (tween == nullptr || !tween->Tween().IsValid())
        return;
    tween->Rewind();
    tween->Pause();
}

// Sort key of a book within a mosaic group. TargetIcon wins when it is set; otherwise the
// remainder of TargetId by 9 is used, so a TargetId of 14 gives 5. A book with neither sorts
// behind the others.
int32_t MosaicPieceOrder(const BookMeta& book)
{
    if (book.TargetIcon >= 0)
        return book.TargetIcon;
    if (book.TargetId >= 0)
        return book.TargetId % 9;
    return INT32_MAX;
}

// The tables of one press, shared by every row tried.
struct PlanTables
{
    // The working board says where the books stand now; the goal board says which groups, or which
    // books, belong in a row. Both are borrowed from the grid for the length of one selection.
    const BoardState* working = nullptr;
    const BoardState* goal = nullptr;
    BoardDimensions dims;
    RuleId primary = RuleId::None;
    RuleId secondary = RuleId::None;
    const BoardController* controller = nullptr;
    // Indexed by RowKey. A row for which the last validation gave no result stays false.
    std::vector<bool> solvedRows;
    // Row key for each slot index, so that a book's slot leads to its row without going back
    // through coordinates.
    std::vector<int32_t> slotRowKeys;
    // Slot for each book id. It is read for ids taken from groupBooks, and those were met in the
    // working layout.
    std::vector<int32_t> bookSlots;
    // Number of books per primary group on the working board. It grows together with groupBooks,
    // so the count equals the length of that group's list.
    std::map<int32_t, int32_t> groupCounts;
    std::map<int32_t, std::vector<int32_t>> groupBooks;
};

// Flattens shelf and row into one index. With 3 rows per shelf, shelf 2 row 1 gives 1 + 2 * 3 = 7.
// The row must lie within its shelf, or the key lands on a row of another shelf.
int32_t RowKey(const BoardDimensions& dims, int32_t shelf, int32_t row)
{
    return row + shelf * dims.RowsPerShelf();
}

// Fills the lookup tables for plans made of groups. The boards, dims and primary must be set
// before the call, because books are grouped by the value they have under the primary rule.
void BuildTables(PlanTables& t)
{
    const int32_t total = t.dims.TotalSlots();
    // The lower bound of zero keeps a negative total from turning into a huge size.
    t.slotRowKeys.assign(static_cast<size_t>(std::max(total, 0)), 0);
    for (int32_t shelf = 0; shelf < t.dims.Shelves(); ++shelf)
    {
        for (int32_t row = 0; row < t.dims.RowsPerShelf(); ++row)
        {
            // The number of columns is asked per shelf, since shelves may differ in width.
            for (int32_t column = 0; column < t.dims.GetColumns(shelf); ++column)
            {
                const int32_t slot = t.dims.ToIndex(shelf, row, column);
                if (slot >= 0 && slot < total)
                    t.slotRowKeys[static_cast<size_t>(slot)] = RowKey(t.dims, shelf, row);
            }
        }
    }
    const auto layout = t.working->Layout();
    const auto catalog = t.working->Catalog();
    t.bookSlots.assign(catalog.size(), 0);
    std::vector<bool> seen(catalog.size(), false);
    for (size_t slot = 0; slot < layout.size(); ++slot)
    {
        const int32_t id = layout[slot];
        // An id below zero or beyond the catalog counts as no book.
        if (id >= 0 && static_cast<size_t>(id) < catalog.size())
        {
            t.bookSlots[static_cast<size_t>(id)] = static_cast<int32_t>(slot);
            seen[static_cast<size_t>(id)] = true;
        }
    }
    // Slot order: walk the layout, so each group's books are listed as they stand.
    for (size_t slot = 0; slot < layout.size(); ++slot)
    {
        const int32_t id = layout[slot];
        if (id < 0 || static_cast<size_t>(id) >= catalog.size())
            continue;
        int32_t value = -1;
        // A book without a value under the primary rule joins no group, so no plan built from
        // groups will place it.
        if (!RulePrimaryGroup::TryGetValue(catalog[static_cast<size_t>(id)], t.primary, value))
            continue;
        ++t.groupCounts[value];
        t.groupBooks[value].push_back(id);
    }
}

// A key out of range, such as the -1 given for an unknown slot, counts as not solved.
bool IsSolvedRow(const PlanTables& t, int32_t key)
{
    return key >= 0 && static_cast<size_t>(key) < t.solvedRows.size() && t.solvedRows[static_cast<size_t>(key)];
}

// Tells whether the whole group can be gathered in the target row. One book that stands in another
// row which is solved, or on a blocked slot, is enough to refuse the group, because TryBuildPlan
// places groups whole.
bool IsGroupMovable(const PlanTables& t, int32_t group, int32_t targetKey)
{
    auto it = t.groupBooks.find(group);
    if (it == t.groupBooks.end() || it->second.empty())
        return false;
    for (int32_t id : it->second)
    {
        if (id < 0 || static_cast<size_t>(id) >= t.bookSlots.size())
            return false;
        const int32_t slot = t.bookSlots[static_cast<size_t>(id)];
        if (slot < 0)
            return false;
        const int32_t key =
            static_cast<size_t>(slot) < t.slotRowKeys.size() ? t.slotRowKeys[static_cast<size_t>(slot)] : -1;
        // Books already in the target row need no check here: TryBuildPlan has turned away a
        // solved target row and one with a blocked slot.
        if (key == targetKey)
            continue;
        if (IsSolvedRow(t, key) || t.controller->IsSlotBlocked(slot))
            return false;
    }
    return true;
}

// Lists the books for a row by joining the groups in pattern order. With pattern {2, 0}, group 2
// holding books 11 and 4 in slot order and group 0 holding book 7, a rule without ordering gives
// 11, 4, 7. Results are appended, so the caller passes an empty vector. On false it may hold part
// of a row.
bool TryBuildDesiredBooks(const PlanTables& t, const std::vector<int32_t>& pattern, std::vector<int32_t>& desired)
{
    const auto catalog = t.working->Catalog();
    const bool mosaic = t.primary == RuleId::ImageMosaic;
    const bool ordered = RuleSecondaryOrder::Supports(t.secondary);
    for (int32_t group : pattern)
    {
        auto it = t.groupBooks.find(group);
        if (it == t.groupBooks.end() || it->second.empty())
            return false;
        // Sorts a copy, because the table is shared by the other rows tried for the same press.
        std::vector<int32_t> books = it->second;
        auto slotOf = [&t](int32_t id) { return t.bookSlots[static_cast<size_t>(id)]; };
        // The mosaic order takes precedence: under that primary rule the secondary rule is not
        // consulted for sorting.
        if (mosaic)
        {
            std::stable_sort(books.begin(), books.end(),
                             [&](int32_t a, int32_t b)
                             {
                                 const int32_t oa = MosaicPieceOrder(catalog[static_cast<size_t>(a)]);
                                 const int32_t ob = MosaicPieceOrder(catalog[static_cast<size_t>(b)]);
                                 // Pieces with the same order number fall back to their present
                                 // slot order, which keeps the result fixed for a given board.
                                 return oa != ob ? oa < ob : slotOf(a) < slotOf(b);
                             });
        }
        else if (ordered)
        {
            // A book without an ordering value compares equal to any book: it keeps its place.
            std::stable_sort(books.begin(), books.end(),
                             [&](int32_t a, int32_t b)
                             {
                                 int32_t va = 0;
                                 int32_t vb = 0;
                                 const bool ha =
                                     RuleSecondaryOrder::TryGetValue(catalog[static_cast<size_t>(a)], t.secondary, va);
                                 const bool hb =
                                     RuleSecondaryOrder::TryGetValue(catalog[static_cast<size_t>(b)], t.secondary, vb);
                                 if (!ha || !hb)
                                     return false;
                                 return va != vb ? va < vb : slotOf(a) < slotOf(b);
                             });
        }
        else
        {
            std::stable_sort(books.begin(), books.end(), [&](int32_t a, int32_t b) { return slotOf(a) < slotOf(b); });
        }
        desired.insert(desired.end(), books.begin(), books.end());
    }
    return true;
}

// Tries to plan a row out of whole groups. The goal row supplies just the order of the groups; the
// books come from the working board and are sorted by rule, so the result may differ from the goal
// book by book. With 5 columns and goal values 3 3 1 1 1 the pattern is {3, 1}, which fits if
// group 3 has 2 books and group 1 has 3. True means that the plan is complete and would change at
// least one slot.
bool TryBuildPlan(const PlanTables& t, int32_t shelf, int32_t row, std::vector<int32_t>& desiredRow)
{
    const int32_t key = RowKey(t.dims, shelf, row);
    if (IsSolvedRow(t, key))
        return false;
    const int32_t columns = t.dims.GetColumns(shelf);
    if (columns <= 0)
        return false;
    for (int32_t column = 0; column < columns; ++column)
    {
        // AutoShelfRoutine skips blocked slots, so a row that has one could not be completed.
        if (t.controller->IsSlotBlocked(t.dims.ToIndex(shelf, row, column)))
            return false;
    }
    // The groups met along the goal row, each run written once.
    std::vector<int32_t> pattern;
    const auto goalLayout = t.goal->Layout();
    const auto catalog = t.goal->Catalog();
    for (int32_t column = 0; column < columns; ++column)
    {
        const int32_t slot = t.dims.ToIndex(shelf, row, column);
        const int32_t id =
            slot >= 0 && static_cast<size_t>(slot) < goalLayout.size() ? goalLayout[static_cast<size_t>(slot)] : -1;
        // A gap in the goal row leaves its group unknown, so the row is given up.
        if (id < 0 || static_cast<size_t>(id) >= catalog.size())
            return false;
        int32_t value = -1;
        if (!RulePrimaryGroup::TryGetValue(catalog[static_cast<size_t>(id)], t.primary, value))
            return false;
        // Values 3 3 1 become the pattern 3, 1.
        if (pattern.empty() || pattern.back() != value)
            pattern.push_back(value);
    }
    if (pattern.empty())
        return false;
    int32_t sum = 0;
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        const int32_t group = pattern[i];
        // A group that comes back after another one, as in 3, 1, 3, is refused: the plan lays each
        // group down once as a single block and could not copy that split.
        if (std::find(pattern.begin(), pattern.begin() + static_cast<std::ptrdiff_t>(i), group) !=
            pattern.begin() + static_cast<std::ptrdiff_t>(i))
            return false;
        auto count = t.groupCounts.find(group);
        if (count == t.groupCounts.end() || count->second <= 0 || !IsGroupMovable(t, group, key))
            return false;
        sum += count->second;
    }
    // The groups must fill the row exactly. For 5 columns, groups of 2 and 4 books give 6 and are
    // refused, because one book would have no place.
    if (sum != columns)
        return false;
    std::vector<int32_t> desired;
    if (!TryBuildDesiredBooks(t, pattern, desired))
        return false;
    // The group sizes add up to the number of columns, so the copy below covers the full row; -1
    // would mark a column that has no book planned.
    desiredRow.assign(static_cast<size_t>(columns), -1);
    const size_t taken = std::min(static_cast<size_t>(columns), desired.size());
    if (taken == 0)
        return false;
    std::copy(desired.begin(), desired.begin() + static_cast<std::ptrdiff_t>(taken), desiredRow.begin());
    const auto layout = t.working->Layout();
    // One slot that differs is enough to make the plan worthwhile. A row that already holds this
    // exact order is no target, since using the booster on it would move nothing.
    for (int32_t column = 0; column < columns; ++column)
    {
        const int32_t wanted = desiredRow[static_cast<size_t>(column)];
        const int32_t slot = t.dims.ToIndex(shelf, row, column);
        if (wanted != -1 && layout[static_cast<size_t>(slot)] != wanted)
            return true;
    }
    return false;
}

// Check for primary rules that do not sort books into groups: the row is then filled with the
// exact goal books. A wanted book must stand in its slot already or on an unblocked slot
// elsewhere. Shelf and row must be in range, which the caller checks, because the layouts are
// indexed here without a bounds check.
bool IsRowAutoSolvable(const PlanTables& t, int32_t shelf, int32_t row)
{
    const auto layout = t.working->Layout();
    const auto goal = t.goal->Layout();
    for (int32_t column = 0; column < t.dims.GetColumns(shelf); ++column)
    {
        const int32_t slot = t.dims.ToIndex(shelf, row, column);
        if (t.controller->IsSlotBlocked(slot))
            return false;
        const int32_t wanted = goal[static_cast<size_t>(slot)];
        if (layout[static_cast<size_t>(slot)] == wanted)
            continue;
        auto found = std::find(layout.begin(), layout.end(), wanted);
        if (found == layout.end() || t.controller->IsSlotBlocked(static_cast<int32_t>(found - layout.begin())))
            return false;
    }
    return true;
}
} // namespace

// One set of hooks shared by all controllers, created on the first call. A hook left empty makes
// the controller fall back on the scene's BoardInteractionController.
GameplayBoostersController::Services& GameplayBoostersController::CurrentServices()
{
    static Services services;
    return services;
}

// Replaces the whole set, so a hook missing from the new one is gone. ReleaseInputLock looks up
// its hook at the time of release; change the set while no lock is held, or an id may go back to
// something that did not issue it.
void GameplayBoostersController::SetServices(Services services)
{
    CurrentServices() = std::move(services);
}

// The progress record exists from the start, so RefreshButtons can read it before the load ends;
// _progressLoaded tells whether its numbers count.
GameplayBoostersController::GameplayBoostersController() : _progress(std::make_unique<LevelProgressData>()) {}
// Defined here, where LevelProgressData is a complete type, as deleting the owned record requires.
GameplayBoostersController::~GameplayBoostersController() = default;

// Ties names to the members that can be set from outside. The list is built on the first call, and
// later calls return the same one.
const Engine::Core::FieldList& GameplayBoostersController::Fields()
{
    using C = GameplayBoostersController;
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<C>()
            .Add("config", &C::config)
            .Add("timeExtendButton", &C::timeExtendButton)
            .Add("timeStopButton", &C::timeStopButton)
            .Add("autoShelfButton", &C::autoShelfButton)
            .Add("timeExtendCountLabel", &C::timeExtendCountLabel)
            .Add("timeStopCountLabel", &C::timeStopCountLabel)
            .Add("autoShelfCountLabel", &C::autoShelfCountLabel)
            .Add("timer", &C::timer)
            .Add("boardController", &C::boardController)
            .Add("boardView", &C::boardView)
            .Add("interactionController", &C::interactionController)
            .Add("timeExtendParticle", &C::timeExtendParticle)
            .Add("timeExtendTween", &C::timeExtendTween)
            .Add("timeExtendSecondsLabel", &C::timeExtendSecondsLabel)
            .Add("timeStopIntroTween", &C::timeStopIntroTween)
            .Add("timeStopCountdownTween", &C::timeStopCountdownTween)
            .Add("timeStopCountdownLabel", &C::timeStopCountdownLabel)
            .Add("timeStopPrimaryRoot", &C::timeStopPrimaryRoot)
            .Add("timeStopPrimaryInitialActive", &C::timeStopPrimaryInitialActive)
            .Add("timeStopSecondaryRoot", &C::timeStopSecondaryRoot)
            .Add("timeStopSecondaryInitialActive", &C::timeStopSecondaryInitialActive)
            .Add("timeStopCompleteEffect", &C::timeStopCompleteEffect)
            .Add("timeStopEffectInitialActive", &C::timeStopEffectInitialActive)
            .Add("timeStopTickEvent", &C::timeStopTickEvent)
            .Add("timeStopEndEvent", &C::timeStopEndEvent)
            .Add("autoShelfStartEvent", &C::autoShelfStartEvent)
            .Add("timeExtendEvent", &C::timeExtendEvent)
            .Add("debugLogs", &C::debugLogs)
            .Add("useEconomyInventory", &C::useEconomyInventory);
    return list;
}

// The order matters: references are resolved before the listeners are added, and the durations are
// set before the resting state is applied, because that state writes the time stop length into its
// label.
void GameplayBoostersController::OnCreate()
{
    if (config)
        BoostersConfig::SetActiveConfig(config.Get());
    ResolveReferences();
    if (Engine::UI::Button* b = timeExtendButton.Get())
        b->OnClick().AddListener(this, &GameplayBoostersController::HandleTimeExtendPressed);
    if (Engine::UI::Button* b = timeStopButton.Get())
        b->OnClick().AddListener(this, &GameplayBoostersController::HandleTimeStopPressed);
    if (Engine::UI::Button* b = autoShelfButton.Get())
        b->OnClick().AddListener(this, &GameplayBoostersController::HandleAutoShelfPressed);
    // These values from the config serve until StartUpAsync has the resolved durations, so the
    // labels are filled from the beginning.
    if (const BoostersConfig* c = config.Get())
    {
        _timeExtendSeconds = c->timeExtendSeconds;
        _timeStopSeconds = c->timeStopSeconds;
        _autoShelfSwapDuration = c->autoShelfSwapDuration;
        RefreshLabels();
    }
    ApplyTimeStopRestingState();
    // Progress is not loaded yet, so this shows counts of 0 and leaves the buttons inert until
    // LoadProgressAsync refreshes them.
    RefreshButtons();
}

// Fills references that are still empty and leaves set ones alone, so it can be repeated;
// HandleAutoShelfPressed calls it again before it needs the board.
void GameplayBoostersController::ResolveReferences()
{
    if (!timer)
        timer = Engine::World::FindFirst<HUDTimer>();
    // The controller above a known view is preferred to the first one found in the scene, which
    // keeps view and controller a matching pair. The view is looked up from the controller just
    // when the view is the missing one.
    if (!boardController && boardView)
        boardController = boardView->GetInParent<BoardController>(Inactive::Include);
    if (!boardController)
        boardController = Engine::World::FindFirst<BoardController>();
    if (!boardView && boardController)
        boardView = boardController->GetInChildren<BoardView>(Inactive::Include, true);
    if (!interactionController)
        interactionController = Engine::World::FindFirst<BoardInteractionController>(Inactive::Include);
}

bool GameplayBoostersController::HasInteraction() const
{
    return CurrentServices().acquireInputLock || interactionController;
}

// The service hook goes before the scene's controller. An id of 0 means that no lock was taken,
// and ReleaseInputLock ignores it, so callers can hand back whatever they received.
int32_t GameplayBoostersController::AcquireInputLock(const std::string& reason)
{
    if (const auto& acquire = CurrentServices().acquireInputLock)
        return acquire(reason);
    BoardInteractionController* interaction = interactionController.Get();
    return interaction != nullptr ? interaction->AcquireInputLock(reason) : 0;
}

void GameplayBoostersController::ReleaseInputLock(int32_t id)
{
    if (id == 0)
        return;
    if (const auto& release = CurrentServices().releaseInputLock)
    {
        release(id);
        return;
    }
    if (BoardInteractionController* interaction = interactionController.Get())
        interaction->ReleaseInputLock(id);
}

// Subscribes to what can change the state of the buttons: the clock running out, a board
// evaluation and a purchase. References must be resolved by now, as an empty timer or board is
// simply not followed.
void GameplayBoostersController::OnEnable()
{
    // A taken result ends the boosters' use: the buttons turn inert at once.
    if (HUDTimer* countdown = timer.Get())
    {
        countdown->TimerExpired.Add(this, &GameplayBoostersController::RefreshButtons);
        // Remembers the object actually subscribed to. The timer and board references can change
        // later, and OnDisable has to unsubscribe from this one.
        _followedTimer = countdown;
    }
    if (BoardController* controller = boardController.Get())
    {
        controller->BoardEvaluated.Add(this, &GameplayBoostersController::OnBoardEvaluated);
        _followedBoard = controller;
    }
    // The purchase notice outlives scenes: held weakly, so a booster bar gone without its disable is skipped.
    UI::Store::StorePurchaseEvents::Purchased().Add(
        std::static_pointer_cast<GameplayBoostersController>(shared_from_this()),
        &GameplayBoostersController::OnPurchased);
}

// The result passed in is not needed, because LevelInPlay reads the controller's last validation
// itself.
void GameplayBoostersController::OnBoardEvaluated(const BoardValidationResult&)
{
    RefreshButtons();
}

// Undoes OnEnable on the remembered objects, then forgets them so that a later enable starts
// afresh. Running coroutines are not stopped here.
void GameplayBoostersController::OnDisable()
{
    if (HUDTimer* countdown = _followedTimer.Get())
        countdown->TimerExpired.Remove(this, &GameplayBoostersController::RefreshButtons);
    if (BoardController* controller = _followedBoard.Get())
        controller->BoardEvaluated.Remove(this, &GameplayBoostersController::OnBoardEvaluated);
    _followedTimer = nullptr;
    _followedBoard = nullptr;
    UI::Store::StorePurchaseEvents::Purchased().Remove(
        std::static_pointer_cast<GameplayBoostersController>(shared_from_this()),
        &GameplayBoostersController::OnPurchased);
}

// Counterpart of OnCreate: the click listeners last from creation to destruction and are not
// touched by enabling or disabling.
void GameplayBoostersController::OnDestroy()
{
    if (Engine::UI::Button* b = timeExtendButton.Get())
        b->OnClick().RemoveListener(this, &GameplayBoostersController::HandleTimeExtendPressed);
    if (Engine::UI::Button* b = timeStopButton.Get())
        b->OnClick().RemoveListener(this, &GameplayBoostersController::HandleTimeStopPressed);
    if (Engine::UI::Button* b = autoShelfButton.Get())
        b->OnClick().RemoveListener(this, &GameplayBoostersController::HandleAutoShelfPressed);
}

void GameplayBoostersController::OnStart()
{
    StartUpAsync().ForgetLogged();
}

// Loads the progress first, so the buttons come alive without waiting for the durations, and then
// replaces the config durations with the resolved ones. Without a config it ends after the first
// step.
Engine::World::Task<> GameplayBoostersController::StartUpAsync()
{
    co_await LoadProgressAsync();
    // The object may have been destroyed during the wait, so this check comes before any member is
    // used. The same holds after each co_await in this method.
    if (!IsAlive())
        co_return;
    const BoostersConfig* c = config.Get();
    if (c == nullptr)
        co_return;
    const BoosterDurations durations = co_await BoosterEconomyConfigProvider::GetDurationsAsync(c, useEconomyInventory);
    if (!IsAlive())
        co_return;
    _timeExtendSeconds = durations.TimeExtendSeconds();
    _timeStopSeconds = durations.TimeStopSeconds();
    _autoShelfSwapDuration = durations.AutoShelfSwapDuration();
    char line[160];
    std::snprintf(line, sizeof(line),
                  "[QLX_BOOSTERS_ECONOMY] Resolved durations: timeExtend=%g timeStop=%g autoShelfSwap=%g.",
                  _timeExtendSeconds, _timeStopSeconds, _autoShelfSwapDuration);
    Log::Info(line, this);
    RefreshLabels();
}

// Replaces the whole in-memory record with the stored one. While the load runs, the cleared flag
// makes EnsureReady refuse presses and OnPurchased ignore updates. If the load throws, the flag
// stays false and the boosters remain unavailable.
Engine::World::Task<> GameplayBoostersController::LoadProgressAsync()
{
    _progressLoaded = false;
    LevelProgressData loaded = co_await LevelProgressStore::LoadAsync();
    if (!IsAlive())
        co_return;
    *_progress = std::move(loaded);
    // Set after the data is in place, so nobody takes the old numbers for loaded ones.
    _progressLoaded = true;
    RefreshButtons();
}

// Starts a reload and returns at once; the counts change when the load finishes.
void GameplayBoostersController::RefreshFromSave()
{
    LoadProgressAsync().ForgetLogged();
}

int32_t GameplayBoostersController::LevelId() const
{
    return std::max(LevelProgressRuntime::PendingLevelId(), 0);
}

// False once the board is solved or a timed level has run out of time. A missing board or timer
// does not end the level by itself.
bool GameplayBoostersController::LevelInPlay() const
{
    if (const BoardController* controller = boardController.Get();
        controller != nullptr && controller->Grid() && controller->LastValidation().IsSolved())
        return false;
    if (const HUDTimer* countdown = timer.Get())
    {
        const LevelRuntimeLoader* levelLoader = countdown->loader.Get();
        // A level with a time limit of 0 has no clock to run out, so its remaining time must not
        // be read as a finished level. When the loader or its config is missing, the level is
        // treated as timed.
        const bool timed =
            levelLoader == nullptr || !levelLoader->CurrentConfig() || levelLoader->CurrentConfig()->TimeSeconds() > 0;
        if (timed && countdown->TimeRemaining() <= 0.0f)
            return false;
    }
    return true;
}

// Brings the three buttons in line with the current state. It keeps nothing of its own, so it can
// be called at any time and must be called after a change to counts, busy flags or level state, or
// the buttons go on showing the old state.
void GameplayBoostersController::RefreshButtons()
{
    const BoostersConfig* c = config.Get();
    const int32_t level = LevelId();
    struct Entry
    {
        Engine::UI::Button* button;
        Engine::UI::TextLabel* label;
        bool unlocked;
        int32_t count;
    };
    const Entry entries[] = {
        {timeExtendButton.Get(), timeExtendCountLabel.Get(),
         BoostersConfig::IsUnlockedForLevel(level, BoostersConfig::ResolveTimeExtendUnlockLevel(c)),
         _progress->timeExtendCount},
        {timeStopButton.Get(), timeStopCountLabel.Get(),
         BoostersConfig::IsUnlockedForLevel(level, BoostersConfig::ResolveTimeStopUnlockLevel(c)),
         _progress->timeStopCount},
        {autoShelfButton.Get(), autoShelfCountLabel.Get(),
         BoostersConfig::IsUnlockedForLevel(level, BoostersConfig::ResolveAutoShelfUnlockLevel(c)),
         _progress->autoShelfCount},
    };
    const bool online = PlayerStateCache::IsOnline();
    const bool inPlay = LevelInPlay();
    for (const Entry& e : entries)
    {
        // A locked booster is hidden altogether, while an unlocked one that cannot be used now
        // stays visible but inert.
        if (e.button != nullptr)
            SetActive(&e.button->Object(), e.unlocked);
        SetText(e.label, std::to_string(_progressLoaded ? e.count : 0));
        // The handlers test most of these conditions again through Refuse, because the online
        // state, for one, may have changed since this ran.
        if (e.button != nullptr)
            e.button->SetInteractable(_progressLoaded && e.unlocked && e.count > 0 && !AnyBusy() && online && inPlay);
    }
}

void GameplayBoostersController::RefreshLabels()
{
    UpdateTimeExtendDurationLabel();
    // Rounds up, so 9.2 seconds is shown as 10; a negative duration is shown as 0.
    UpdateTimeStopCountdownLabel(static_cast<int32_t>(std::ceil(std::max(_timeStopSeconds, 0.0f))));
}

// Tells whether an item may be spent at all: the counts are loaded, a config is set, the economy
// inventory is in use and the player is online. A missing config is logged in any case, the other
// reasons just with debugLogs.
bool GameplayBoostersController::EnsureReady() const
{
    auto refuse = [this](const char* why)
    {
        if (debugLogs)
            Log::Warning(why, this);
        return false;
    };
    if (!_progressLoaded)
        return refuse("[Boosters] Progress not loaded yet.");
    if (!config)
    {
        Log::Warning("[Boosters] Config missing.", this);
        return false;
    }
    if (!useEconomyInventory)
        return refuse("[Boosters] Cloud inventory disabled.");
    if (!PlayerStateCache::IsOnline())
        return refuse("[Boosters] Cloud inventory offline.");
    return true;
}

// True means that the press is to be ignored. The unlock level is tested first, so a press on a
// locked booster leaves no warning. The item count is not part of this; each handler checks it
// before spending.
bool GameplayBoostersController::Refuse(int32_t unlockLevel) const
{
    if (!BoostersConfig::IsUnlockedForLevel(LevelId(), unlockLevel))
        return true;
    if (!EnsureReady())
        return true;
    if (AnyBusy())
        return true;
    // A finished level takes no booster: its effect would be lost while the item is spent.
    return !LevelInPlay();
}

// Stays silent when the event is unset or invalid or no audio runtime exists, so a missing sound
// does not hold up a booster.
void GameplayBoostersController::PlaySound(const Engine::Assets::AssetRef<DIVovoziDozo::Audio::AudioEventRef>& ref,
                                           const DIVovoziDozo::Audio::AudioPlaybackOptions& options) const
{
    const DIVovoziDozo::Audio::AudioEventRef* event = ref.Get();
    if (event == nullptr || !event->IsValid())
        return;
    DIVovoziDozo::Audio::IAudioRuntime* runtime = nullptr;
    if (!DIVovoziDozo::Audio::AudioRuntimeUtility::TryGetRuntime(runtime) || runtime == nullptr)
        return;
    runtime->PlayOneShot2D(event->EventPath(), options);
}

// Time extend ------------------------------------------------------------------------------------------------------

void GameplayBoostersController::HandleTimeExtendPressed()
{
    if (Refuse(BoostersConfig::ResolveTimeExtendUnlockLevel(config.Get())))
        return;
    // An extension that adds nothing is not worth an item.
    if (!(_timeExtendSeconds > 0.0f))
        return;
    // The flag is lowered after the catch block, so an exception from one of the calls below does
    // not leave the booster busy for good.
    _timeExtendBusy = true;
    RefreshButtons();
    try
    {
        if (_progress->timeExtendCount > 0)
        {
            // The local count and the reported delta change together; the first drives the
            // buttons, the second passes the use on to the level's progress.
            --_progress->timeExtendCount;
            LevelProgressRuntime::AddItemDelta(TimeExtendItemId, -1);
            if (HUDTimer* countdown = timer.Get())
                countdown->AddTime(_timeExtendSeconds);
            PlaySound(timeExtendEvent, timeExtendOptions);
            PlayTimeExtendFeedback();
            TutorialTriggerDispatcher::Raise(TimeExtendUsedTrigger);
            TimeExtendUsed.Raise();
        }
    }
    catch (const std::exception& error)
    {
        Log::Warning(std::string("[Boosters] Time extend failed: ") + error.what(), this);
    }
    _timeExtendBusy = false;
    RefreshButtons();
}

// Rounds to the nearest whole second. In the default rounding mode halves go to the even
// neighbour, so 12.5 gives +12 and 13.5 gives +14. Negative values are shown as +0.
void GameplayBoostersController::UpdateTimeExtendDurationLabel()
{
    if (Engine::UI::TextLabel* label = timeExtendSecondsLabel.Get())
    {
        const float rounded = std::max(std::nearbyint(_timeExtendSeconds), 0.0f);
        label->SetText("+" + std::to_string(static_cast<int32_t>(rounded)));
    }
}

// Time stop --------------------------------------------------------------------------------------------------------

void GameplayBoostersController::HandleTimeStopPressed()
{
    if (Refuse(BoostersConfig::ResolveTimeStopUnlockLevel(config.Get())))
        return;
    // Written as a negated comparison, so that a duration that is not a number is turned away
    // along with zero and negative ones, before an item is spent.
    if (!(_timeStopSeconds > 0.0f))
        return;
    if (_progress->timeStopCount > 0)
    {
        --_progress->timeStopCount;
        LevelProgressRuntime::AddItemDelta(TimeStopItemId, -1);
        HUDTimer* countdown = timer.Get();
        if (countdown != nullptr)
            countdown->PauseFor(_timeStopSeconds);
        // Takes a lock just when none is held, since _timeStopLockId has room for one id and
        // overwriting it would lose the means to release the earlier lock.
        if (HasInteraction() && _timeStopLockId == 0)
        {
            _timeStopLockId = AcquireInputLock("TimeStop");
            // A release routine left from an earlier use is stopped first, or it could release the
            // lock that was just taken.
            if (_timeStopReleaseRoutine.IsRunning())
                StopRoutine(_timeStopReleaseRoutine);
            _timeStopReleaseRoutine = StartRoutine(TimeStopReleaseRoutine());
        }
        if (debugLogs)
        {
            char line[160];
            std::snprintf(line, sizeof(line), "[TimeStop] Activated seconds=%.2f lockId=%d ", _timeStopSeconds,
                          _timeStopLockId);
            Log::Info(std::string(line) +
                          "timerPaused=" + ((countdown != nullptr && countdown->IsPaused()) ? "True" : "False") +
                          " timerRunning=" + ((countdown != nullptr && countdown->IsRunning()) ? "True" : "False"),
                      this);
        }
        if (_timeStopSequenceRoutine.IsRunning())
            StopRoutine(_timeStopSequenceRoutine);
        // Raised before the routine starts, so that the reset at the end of the routine comes
        // after it.
        _timeStopActive = true;
        _timeStopSequenceRoutine = StartRoutine(TimeStopSequenceRoutine());
        TutorialTriggerDispatcher::Raise(TimeStopUsedTrigger);
        TimeStopUsed.Raise();
    }
    RefreshButtons();
}

// Gives the input lock back when the timer reports that it is running again, checking once per
// frame. The length of the lock thus follows the timer and not the countdown on the display.
Engine::World::Routine GameplayBoostersController::TimeStopReleaseRoutine()
{
    if (!timer || !HasInteraction())
    {
        ReleaseInputLock(_timeStopLockId);
        _timeStopLockId = 0;
        co_return;
    }
    while (true)
    {
        HUDTimer* countdown = timer.Get();
        // A timer that has disappeared also ends the wait; otherwise the input would stay locked.
        if (countdown == nullptr || countdown->IsRunning())
        {
            ReleaseInputLock(_timeStopLockId);
            if (debugLogs)
                Log::Info("[TimeStop] Released lockId=" + std::to_string(_timeStopLockId) + ".", this);
            // Cleared after the log line, which still prints the id. A value of 0 lets the next
            // time stop take a new lock.
            _timeStopLockId = 0;
            _timeStopReleaseRoutine = {};
            co_return;
        }
        co_await Engine::World::Wait::NextFrame();
    }
}

// Drives the display of the time stop: resting state, intro tween, countdown, end state. It counts
// its own remaining time and does not read the timer, whose pause is handled apart from it.
Engine::World::Routine GameplayBoostersController::TimeStopSequenceRoutine()
{
    ApplyTimeStopRestingState();
    UpdateTimeStopCountdownLabel(static_cast<int32_t>(std::ceil(std::max(_timeStopSeconds, 0.0f))));
    if (Engine::Tween::TweenComponent* intro = timeStopIntroTween.Get())
    {
        StartTween(*intro);
        const Engine::Tween::Tween live = intro->Tween();
        // The wait also ends when the component has gone or the tween is no longer active, so a
        // tween cut short cannot hold up the countdown.
        while (timeStopIntroTween.Get() != nullptr && live.IsActive() && !live.IsComplete())
            co_await Engine::World::Wait::NextFrame();
    }
    if (Engine::Tween::TweenComponent* countdown = timeStopCountdownTween.Get())
        StartTween(*countdown);
    float remaining = std::max(_timeStopSeconds, 0.0f);
    // No real figure equals -1, so the first one is shown and sounded without a special case.
    int32_t lastShown = -1;
    while (true)
    {
        // Tested before a figure is drawn, so the end sound plays once and in place of a tick for
        // 0.
        if (remaining <= 0.0f)
        {
            UpdateTimeStopCountdownLabel(0);
            PlaySound(timeStopEndEvent, timeStopEndOptions);
            break;
        }
        // Rounds up: with 2.3 seconds left the label shows 3. Starting from 3 seconds it shows 3,
        // 2 and 1, with one tick sound as each figure appears, however many frames it lasts.
        const int32_t seconds = std::max(static_cast<int32_t>(std::ceil(remaining)), 0);
        if (seconds != lastShown)
        {
            UpdateTimeStopCountdownLabel(seconds);
            if (seconds > 0)
                PlaySound(timeStopTickEvent, timeStopTickOptions);
            lastShown = seconds;
        }
        // Uses unscaled time, so slowing or stopping the game's time scale does not stretch the
        // countdown.
        remaining -= Engine::World::Time::UnscaledDelta();
        co_await Engine::World::Wait::NextFrame();
    }
    ApplyTimeStopEndState();
    _timeStopActive = false;
    RefreshButtons();
    _timeStopSequenceRoutine = {};
}

// Puts the display objects back to their configured active states and the label to the full
// duration. Tweens are not touched; callers that need them rewound call StopTween first.
void GameplayBoostersController::ApplyTimeStopRestingState()
{
    SetActive(timeStopPrimaryRoot.Get(), timeStopPrimaryInitialActive);
    SetActive(timeStopSecondaryRoot.Get(), timeStopSecondaryInitialActive);
    if (Engine::Anim::ParticleSystem* effect = timeStopCompleteEffect.Get())
        SetActive(&effect->Object(), timeStopEffectInitialActive);
    UpdateTimeStopCountdownLabel(static_cast<int32_t>(std::ceil(std::max(_timeStopSeconds, 0.0f))));
}

// Hides the display and ends the countdown tween. Without a finishing effect the resting state
// returns at once; with one, that step is left to TimeStopCompleteEffectRoutine, which waits for
// the effect's lifetime.
void GameplayBoostersController::ApplyTimeStopEndState()
{
    SetActive(timeStopPrimaryRoot.Get(), false);
    SetActive(timeStopSecondaryRoot.Get(), false);
    StopTween(timeStopCountdownTween.Get());
    Engine::Anim::ParticleSystem* effect = timeStopCompleteEffect.Get();
    if (effect == nullptr)
    {
        StopTween(timeStopIntroTween.Get());
        ApplyTimeStopRestingState();
        return;
    }
    // The display stays hidden while the finishing burst plays, then comes back as it rests.
    SetActive(&effect->Object(), true);
    // Remaining particles are cleared first, so a burst that is still on screen starts again from
    // nothing.
    effect->Stop(true, Engine::Anim::ParticleSystemStopBehavior::StopEmittingAndClear);
    effect->Clear(true);
    effect->Play(true);
    // An older wait still running would hide the effect in the middle of the new burst.
    if (_timeStopEffectRoutine.IsRunning())
        StopRoutine(_timeStopEffectRoutine);
    _timeStopEffectRoutine = StartRoutine(TimeStopCompleteEffectRoutine(EffectLifetime(*effect)));
}

// Waits in unscaled time, then hides the effect, rewinds the intro and restores the resting state.
// With 0 seconds this happens without waiting a frame.
Engine::World::Routine GameplayBoostersController::TimeStopCompleteEffectRoutine(float seconds)
{
    float waited = 0.0f;
    while (waited < seconds)
    {
        co_await Engine::World::Wait::NextFrame();
        waited += Engine::World::Time::UnscaledDelta();
    }
    // Fetched again because the effect may have been destroyed during the wait. It is hidden
    // before the resting state is applied, and that state then has the last word on whether the
    // object is active.
    if (Engine::Anim::ParticleSystem* effect = timeStopCompleteEffect.Get())
        SetActive(&effect->Object(), false);
    StopTween(timeStopIntroTween.Get());
    ApplyTimeStopRestingState();
    _timeStopEffectRoutine = {};
}

float GameplayBoostersController::EffectLifetime(const Engine::Anim::ParticleSystem& effect)
{
    float longest = 0.0f;
    std::vector<Engine::Anim::ParticleSystem*> systems =
        effect.Object().GetAllInChildren<Engine::Anim::ParticleSystem>(Engine::World::Inactive::Include);
    for (const Engine::Anim::ParticleSystem* system : systems)
    {
        const Engine::Anim::ParticleMainSettings& main = system->Main();
        longest = std::max(longest, main.duration + main.startDelay.Max() + main.startLifetime.Max());
    }
    return longest;
}

// Restarts the particles and the tween from the beginning, so a second use soon after the first
// shows the full effect again. Either of them may be missing.
void GameplayBoostersController::PlayTimeExtendFeedback()
{
    UpdateTimeExtendDurationLabel();
    if (Engine::Anim::ParticleSystem* particle = timeExtendParticle.Get())
    {
        if (!particle->Object().ActiveSelf())
            particle->Object().SetActive(true);
        particle->Stop(true, Engine::Anim::ParticleSystemStopBehavior::StopEmittingAndClear);
        particle->Clear(true);
        particle->Play(true);
    }
    if (Engine::Tween::TweenComponent* tween = timeExtendTween.Get())
    {
        tween->Object().SetActive(true);
        tween->Rewind();
        tween->CreateTween(true, true);
    }
}

void GameplayBoostersController::UpdateTimeStopCountdownLabel(int32_t seconds)
{
    SetText(timeStopCountdownLabel.Get(), std::to_string(std::max(seconds, 0)));
}

// Purchases --------------------------------------------------------------------------------------------------------

void GameplayBoostersController::OnPurchased(UI::Store::StorePurchaseUpdate update)
{
    // The load replaces the whole record when it finishes, so a count applied before that would be
    // overwritten anyway.
    if (!_progressLoaded)
        return;
    bool changed = false;
    struct Item
    {
        const char* id;
        int32_t* count;
    };
    for (const Item& item :
         {Item{TimeExtendItemId, &_progress->timeExtendCount}, Item{TimeStopItemId, &_progress->timeStopCount},
          Item{AutoShelfItemId, &_progress->autoShelfCount}})
    {
        int32_t next = *item.count;
        int32_t value = 0;
        // A total in the update takes precedence over a delta. With 3 items in hand, a total of 5
        // gives 5, a delta of 2 gives 5, and a delta of -4 stops at 0. An item not mentioned keeps
        // its count.
        if (update.TryGetItemCount(item.id, value))
            next = std::max(value, 0);
        else if (update.TryGetItemDelta(item.id, value) && value != 0)
            next = std::max(*item.count + value, 0);
        if (next != *item.count)
        {
            *item.count = next;
            changed = true;
        }
    }
    if (changed)
        RefreshButtons();
}

// Auto shelf -------------------------------------------------------------------------------------------------------

bool GameplayBoostersController::TrySelectAutoShelfTarget(int32_t& shelf, int32_t& row,
                                                          std::vector<int32_t>& desiredRow,
                                                          std::vector<bool>& lockedRows) const
{
    // Picks the row to fill and the books for it. Rows that the last validation found unsolved are
    // tried first, in the order of its results, then the whole board. Shelf, row and desiredRow
    // are written on success alone.
    const BoardController* controller = boardController.Get();
    if (controller == nullptr || controller->Grid() == nullptr)
        return false;
    const BoardGrid& grid = *controller->Grid();
    if (!grid.WorkingState() || !grid.GoalState())
        return false;
    PlanTables t;
    t.working = grid.WorkingState().get();
    t.goal = grid.GoalState().get();
    t.dims = grid.WorkingState()->Dimensions();
    t.controller = controller;
    t.solvedRows.assign(static_cast<size_t>(std::max(t.dims.Shelves() * t.dims.RowsPerShelf(), 0)), false);
    const BoardValidationResult& validation = controller->LastValidation();
    for (const ShelfValidationResult& r : validation.ShelfResults())
    {
        const int32_t key = RowKey(t.dims, r.Shelf, r.Row);
        // The row is checked by itself because the key would not reveal a bad one: with 3 rows per
        // shelf, shelf 0 row 4 gives key 4, which belongs to shelf 1 row 1.
        if (r.Shelf >= 0 && r.Row >= 0 && r.Row < t.dims.RowsPerShelf() && key >= 0 &&
            static_cast<size_t>(key) < t.solvedRows.size())
            t.solvedRows[static_cast<size_t>(key)] = r.PrimaryValid && r.SecondaryValid;
    }
    if (const LevelRuntimeLoader* levelLoader = controller->GetComponent<LevelRuntimeLoader>())
    {
        if (const auto& current = levelLoader->CurrentConfig())
        {
            t.primary = current->PrimaryRule();
            t.secondary = current->SecondaryRule();
        }
    }
    // Hands the solved rows on to AutoShelfRoutine, which must not take books out of them.
    lockedRows = t.solvedRows;
    // Chooses the way of planning by the primary rule. A rule that sorts books into groups goes
    // through TryBuildPlan; for other rules the row takes the goal's exact books.
    auto fits = [&](int32_t s, int32_t r, std::vector<int32_t>& desired)
    {
        if (s < 0 || s >= t.dims.Shelves() || r < 0 || r >= t.dims.RowsPerShelf())
            return false;
        if (!RulePrimaryGroup::Supports(t.primary))
        {
            if (!IsRowAutoSolvable(t, s, r))
                return false;
            desired.clear();
            for (int32_t column = 0; column < t.dims.GetColumns(s); ++column)
                desired.push_back(t.goal->Layout()[static_cast<size_t>(t.dims.ToIndex(s, r, column))]);
            return true;
        }
        return TryBuildPlan(t, s, r, desired);
    };
    // Has to come after the rules are read and before the first call of fits, since TryBuildPlan
    // finds no groups in empty tables.
    if (RulePrimaryGroup::Supports(t.primary))
        BuildTables(t);
    for (const ShelfValidationResult& r : validation.ShelfResults())
    {
        if (r.PrimaryValid && r.SecondaryValid)
            continue;
        std::vector<int32_t> desired;
        if (fits(r.Shelf, r.Row, desired))
        {
            shelf = r.Shelf;
            row = r.Row;
            desiredRow = std::move(desired);
            return true;
        }
    }
    // Second pass in board order, which also reaches rows that have no validation result.
    for (int32_t s = 0; s < t.dims.Shelves(); ++s)
    {
        for (int32_t r = 0; r < t.dims.RowsPerShelf(); ++r)
        {
            std::vector<int32_t> desired;
            if (fits(s, r, desired))
            {
                shelf = s;
                row = r;
                desiredRow = std::move(desired);
                return true;
            }
        }
    }
    return false;
}

void GameplayBoostersController::HandleAutoShelfPressed()
{
    if (Refuse(BoostersConfig::ResolveAutoShelfUnlockLevel(config.Get())))
        return;
    ResolveReferences();
    if (!boardController || !boardView)
    {
        if (debugLogs)
            Log::Warning("[Boosters] Auto-shelf requires BoardController and BoardView.", this);
        return;
    }
    int32_t shelf = 0;
    int32_t row = 0;
    std::vector<int32_t> desired;
    std::vector<bool> lockedRows;
    // The target is sought before an item is spent, so a press that finds no row to fill costs
    // nothing.
    if (!TrySelectAutoShelfTarget(shelf, row, desired, lockedRows))
    {
        if (debugLogs)
            Log::Warning("[Boosters] Auto-shelf target not found.", this);
        return;
    }
    if (_progress->autoShelfCount > 0)
    {
        --_progress->autoShelfCount;
        LevelProgressRuntime::AddItemDelta(AutoShelfItemId, -1);
        PlaySound(autoShelfStartEvent, autoShelfStartOptions);
        // The lists are moved into the routine, which goes on running after this method and its
        // locals are gone.
        StartRoutine(AutoShelfRoutine(shelf, row, std::move(desired), std::move(lockedRows)));
        TutorialTriggerDispatcher::Raise(AutoShelfUsedTrigger);
        AutoShelfUsed.Raise();
    }
    RefreshButtons();
}

// Fills the row from left to right, swapping each wanted book with whatever stands in its slot. A
// row 4 9 2 with desired 9 2 4 becomes 9 4 2, then 9 2 4, and the last column needs no swap. The
// lists are taken by value because the coroutine outlives its caller.
Engine::World::Routine GameplayBoostersController::AutoShelfRoutine(int32_t shelf, int32_t row,
                                                                    std::vector<int32_t> desiredRow,
                                                                    std::vector<bool> lockedRows)
{
    _autoShelfRunning = true;
    RefreshButtons();
    // The clock stands still while the books move, so the player loses no time to the animation.
    // It is resumed at the end of the routine.
    if (HUDTimer* countdown = timer.Get())
        countdown->Pause();
    const int32_t lockId = HasInteraction() ? AcquireInputLock("AutoShelf") : 0;
    BoardController* controller = boardController.Get();
    BoardView* view = boardView.Get();
    if (controller != nullptr && view != nullptr && controller->Grid() != nullptr)
    {
        const BoardDimensions dims = controller->Grid()->WorkingState()->Dimensions();
        // The lower limit gives the animation a positive length even if the configured duration is
        // zero or negative.
        const float duration = std::max(_autoShelfSwapDuration, 0.02f);
        const int32_t columns = dims.GetColumns(shelf);
        for (int32_t column = 0; column < columns; ++column)
        {
            // The previous column may have waited for several frames, so board and view are
            // fetched again. If one is gone, break is used rather than co_return, so that the lock
            // is still released and the timer resumed below.
            controller = boardController.Get();
            view = boardView.Get();
            if (controller == nullptr || view == nullptr || controller->Grid() == nullptr)
                break;
            const int32_t wanted =
                static_cast<size_t>(column) < desiredRow.size() ? desiredRow[static_cast<size_t>(column)] : -1;
            const int32_t slot = dims.ToIndex(shelf, row, column);
            if (wanted == -1 || controller->IsSlotBlocked(slot))
                continue;
            auto layout = controller->Grid()->WorkingState()->Layout();
            if (layout[static_cast<size_t>(slot)] == wanted)
                continue;
            const int32_t occupant = layout[static_cast<size_t>(slot)];
            // A swap moves both books, so the occupant as well as the wanted one must be unlocked.
            // If either stays locked, this column is skipped and the next one tried.
            if (controller->IsBookLocked(occupant))
            {
                co_await UnlockBookForAutoShelfIfNeeded(occupant);
                if (boardController && boardController->IsBookLocked(occupant))
                    continue;
            }
            if (boardController && boardController->IsBookLocked(wanted))
            {
                co_await UnlockBookForAutoShelfIfNeeded(wanted);
                if (boardController && boardController->IsBookLocked(wanted))
                    continue;
            }
            // Unlocking may have taken several frames, so the pointers from before the wait are
            // not reused.
            controller = boardController.Get();
            view = boardView.Get();
            if (controller == nullptr || view == nullptr || controller->Grid() == nullptr)
                break;
            // The layout is read again because earlier swaps, or changes during the wait, may have
            // moved the wanted book.
            layout = controller->Grid()->WorkingState()->Layout();
            auto found = std::find(layout.begin(), layout.end(), wanted);
            if (found == layout.end())
                continue;
            const int32_t from = static_cast<int32_t>(found - layout.begin());
            if (controller->IsSlotBlocked(from))
                continue;
            // Leaves a book where it is if it stands in a row that was solved when the booster was
            // pressed, as taking it would break that row.
            if (!lockedRows.empty())
            {
                int32_t fromShelf = 0;
                int32_t fromRow = 0;
                int32_t fromColumn = 0;
                dims.ToCoordinates(from, fromShelf, fromRow, fromColumn);
                const int32_t key = RowKey(dims, fromShelf, fromRow);
                if (key >= 0 && static_cast<size_t>(key) < lockedRows.size() && lockedRows[static_cast<size_t>(key)])
                    continue;
            }
            // Shared ownership is needed because the wait below can time out; the callback may
            // then fire after this column is finished.
            auto done = std::make_shared<bool>(false);
            // The animation is queued ahead of the swap it belongs to. If the swap is refused, the
            // entry is discarded again so that it does not attach itself to a later swap.
            view->EnqueueSwapAnimation(slot, from, duration, [done] { *done = true; });
            BoardValidationResult result;
            if (!controller->TrySwap(slot, from, result))
            {
                if (debugLogs)
                    Log::Warning("[Boosters] Auto-shelf swap failed. a=" + std::to_string(slot) +
                                     " b=" + std::to_string(from),
                                 this);
                if (BoardView* live = boardView.Get())
                    live->DiscardNextSwapAnimation();
                break;
            }
            float waited = 0.0f;
            // The time limit keeps a callback that does not arrive from holding the routine, and
            // with it the input lock. For a duration of 0.3 seconds the wait ends after about 0.5
            // seconds at the latest.
            while (!*done && waited < duration + 0.2f)
            {
                co_await Engine::World::Wait::NextFrame();
                waited += Engine::World::Time::Delta();
            }
        }
    }
    // The ways out of the loop all lead here. A lock id of 0, given when nothing could lock the
    // input, is ignored.
    ReleaseInputLock(lockId);
    if (HUDTimer* countdown = timer.Get())
        countdown->Resume();
    _autoShelfRunning = false;
    RefreshButtons();
}

// Unlocks through the service hook if there is one, otherwise through the interaction controller,
// and falls back on the board itself if the book is still locked afterwards. It reports no result,
// so AutoShelfRoutine checks the lock again when it returns.
Engine::World::Routine GameplayBoostersController::UnlockBookForAutoShelfIfNeeded(int32_t bookId)
{
    BoardController* controller = boardController.Get();
    if (bookId < 0 || controller == nullptr || !controller->IsBookLocked(bookId))
        co_return;
    if (const auto& unlock = CurrentServices().unlockBookForAutoShelf)
    {
        Engine::World::Task<> unlocking = unlock(bookId);
        co_await unlocking;
    }
    else if (BoardInteractionController* interaction = interactionController.Get())
    {
        co_await interaction->UnlockBookForAutoShelfRoutine(bookId);
    }
    // Fetched again after the wait. UnlockBook changes the board's state, so the book's view is
    // updated separately below.
    controller = boardController.Get();
    if (controller != nullptr && controller->IsBookLocked(bookId) && controller->UnlockBook(bookId))
    {
        if (BoardView* view = boardView.Get(); view != nullptr && controller->Grid() != nullptr)
        {
            // The view finds books by slot, so the book's present slot is looked up in the layout
            // first.
            const auto layout = controller->Grid()->WorkingState()->Layout();
            auto found = std::find(layout.begin(), layout.end(), bookId);
            BookView* book = nullptr;
            if (found != layout.end() && view->TryGetBookAtSlot(static_cast<int32_t>(found - layout.begin()), book) &&
                book != nullptr)
                book->SetLocked(false);
        }
    }
    if (debugLogs && boardController && boardController->IsBookLocked(bookId))
        Log::Warning("[Boosters] Auto-shelf failed to unlock book " + std::to_string(bookId) + ".", this);
}

} // namespace QLX::Playground
