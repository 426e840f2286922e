/*
 * Plays swaps on a clone of the start state, so that Reset can clone the start again; the goal
 * state is only kept for comparison.
 */
#include "game/board/BoardGrid.h"

#include "platform/core/Errors.h"

#include <utility>

namespace QLX::Runtime
{

BoardGrid::BoardGrid(std::shared_ptr<BoardState> startState, std::shared_ptr<BoardState> goalState)
{
    if (!startState)
    {
        throw Engine::Core::ArgumentNullError("startState");
    }
    if (!goalState)
    {
        throw Engine::Core::ArgumentNullError("goalState");
    }
    _startState = std::move(startState);
    _goalState = std::move(goalState);
    _workingState = _startState->Clone();
}

bool BoardGrid::Swap(int32_t indexA, int32_t indexB)
{
    if (indexA == indexB)
    {
        return false;
    }
    // The state changes before the event, so handlers already see the swapped board.
    _workingState->Swap(indexA, indexB);
    SwapPerformed.Raise(indexA, indexB);
    return true;
}

void BoardGrid::Reset()
{
    _workingState = _startState->Clone();
    ResetPerformed.Raise();
}

} // namespace QLX::Runtime
