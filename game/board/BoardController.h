#pragma once

#include "game/board/BoardDimensions.h"
#include "game/board/BoardValidationResult.h"

#include "platform/core/EnumNames.h"
#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Core
{
class FieldList;
}

namespace QLX::Runtime
{

class BoardGrid;
class BoardValidator;
class LevelRuntimeConfig;
class LevelRuntimeLoader;
class MoveHistory;
struct HintSuggestion;

// Runs one level on the board: builds grid and validator for each configured level and is the single entry point
// for changing the board (player and booster swaps, undo, hints, reset). Every change is reported through events.
class BoardController : public Engine::World::Component
{
  public:
    enum class SwapFailureReason : int32_t
    {
        None = 0,
        MissingGridOrValidator = 1,
        InvalidIndex = 2,
        SlotBlocked = 3,
        BookLocked = 4,
        SwapNotApplied = 5,
    };

    static constexpr std::string_view SessionDebugTag = "[QLX-SESSION-DBG]";

    BoardController();
    ~BoardController() override;

    // Settings. The loader on the same object is taken when none is set.
    Engine::World::Ref<LevelRuntimeLoader> loader;
    // Logs every swap outcome.
    bool debugBoardFlow = false;
    // Logs a validation snapshot after every evaluation.
    bool debugValidationDetails = false;
    // Logs validation snapshots of mosaic levels in development builds.
    bool forceMosaicValidationTrace = true;

    // The player's swap. Refused swaps return false with the reason; out-of-range indices never reach the board.
    bool TrySwapWithReason(int32_t indexA, int32_t indexB, BoardValidationResult& result, SwapFailureReason& reason);
    bool TrySwap(int32_t indexA, int32_t indexB, BoardValidationResult& result);
    // Swaps the newest recorded swap back; ignores blocked slots and locked books.
    bool TryUndo(BoardValidationResult& result);
    // Finds a hint and spends one; moves nothing.
    bool TryConsumeHint(HintSuggestion& suggestion);
    // Back to the start layout with the initial blocked slots; counters, budgets, history and locks stay.
    void ResetBoard();

    bool IsBookLocked(int32_t bookId) const;
    // True only when the book was locked; raises nothing (the interaction plays the effects).
    bool UnlockBook(int32_t bookId);
    int32_t GetLockedBooksCount() const;
    bool IsSlotBlocked(int32_t slot) const;

    const BoardGrid* Grid() const { return _grid.get(); }
    const BoardValidationResult& LastValidation() const { return _lastValidation; }
    bool SmartSwapEnabled() const { return _smartSwapEnabled; }
    void SetSmartSwapEnabled(bool enabled);
    int32_t RemainingHints() const { return _remainingHint; }
    int32_t MaxUndo() const { return _maxUndo; }
    int32_t RemainingUndo() const { return _undoUsesRemaining; }
    int32_t HintsConsumed() const { return _hintsConsumed; }
    int32_t UndosUsed() const { return _undosUsed; }
    int32_t SwapsPerformed() const { return _swapsPerformed; }
    bool DebugBoardFlow() const { return debugBoardFlow; }
    void SetDebugBoardFlow(bool enabled) { debugBoardFlow = enabled; }

    Engine::Core::Event<const BoardValidationResult&> BoardEvaluated;
    Engine::Core::Event<> BoardReset;
    Engine::Core::Event<int32_t, int32_t> SwapPerformed;
    Engine::Core::Event<int32_t> HintCountChanged;
    Engine::Core::Event<int32_t> UndoCountChanged;
    Engine::Core::Event<bool> SmartSwapStateChanged;
    Engine::Core::Event<int32_t> SwapCountChanged;

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    // Follows the loader's LevelConfigured; it does not apply the loader's current config by itself.
    void OnEnable() override;
    // Stops following the loader and the grid (the grid is followed again from the next configured level).
    void OnDisable() override;

  private:
    void OnLevelConfigured(const std::shared_ptr<const LevelRuntimeConfig>& config);
    void OnSwapPerformed(int32_t indexA, int32_t indexB);
    void OnGridReset();
    void AttachGrid();
    void DetachGrid();
    // Evaluates, stores LastValidation, opens the blocked slots of rows valid on both rules, raises BoardEvaluated.
    void EvaluateAndPublish();
    void ProcessRowUnlocks();
    void UnlockRow(int32_t shelf, int32_t row);
    // The first reason in refusal order (grid and validator, indices, blocked slots, locked books), or None.
    SwapFailureReason FindSwapRefusal(int32_t indexA, int32_t indexB) const;
    // Hands back the refusal with the last validation (none without a grid) and logs it when asked; false.
    bool RefuseSwap(SwapFailureReason why, int32_t indexA, int32_t indexB, BoardValidationResult& result,
                    SwapFailureReason& reason) const;
    bool IsTracingValidation() const;
    void LogValidationSnapshot(std::string_view source, std::string_view context = {}) const;

    std::shared_ptr<BoardGrid> _grid;
    std::unique_ptr<BoardValidator> _validator;
    BoardValidationResult _lastValidation;
    std::unique_ptr<MoveHistory> _history;
    bool _smartSwapEnabled = false;
    int32_t _maxUndo = 0;
    int32_t _remainingHint = 0;
    int32_t _undoUsesRemaining = 0;
    int32_t _hintsConsumed = 0;
    int32_t _undosUsed = 0;
    int32_t _swapsPerformed = 0;
    std::vector<bool> _lockedBooks;
    std::vector<bool> _blockedSlots;
    std::vector<bool> _blockedSlotsInitial;
    std::vector<bool> _rowUnlocked;
    BoardDimensions _dimensions;
    // Set while TryUndo swaps, so that the swap handler does not record the undo's own swap.
    bool _applyingUndo = false;
    Engine::World::Ref<LevelRuntimeLoader> _subscribedLoader;
};

// Member names indexed by value, for SwapFailureReasonName and the type registry.
inline constexpr const char* kSwapFailureReasonNames[] = {
    "None", "MissingGridOrValidator", "InvalidIndex", "SlotBlocked", "BookLocked", "SwapNotApplied"};
static_assert(std::size(kSwapFailureReasonNames) ==
              static_cast<std::size_t>(BoardController::SwapFailureReason::SwapNotApplied) + 1);
// "?" for an unnamed value.
const char* SwapFailureReasonName(BoardController::SwapFailureReason reason);

} // namespace QLX::Runtime
