#pragma once

#include "game/board/BoardState.h"

#include "platform/core/Event.h"

#include <cstdint>
#include <memory>

namespace QLX::Runtime
{

// The boards of one level: a fixed start and goal state, and the working state that is played.
class BoardGrid
{
  public:
    BoardGrid(std::shared_ptr<BoardState> startState, std::shared_ptr<BoardState> goalState);

    const std::shared_ptr<BoardState>& StartState() const { return _startState; }
    const std::shared_ptr<BoardState>& GoalState() const { return _goalState; }
    const std::shared_ptr<BoardState>& WorkingState() const { return _workingState; }

    // Equal indices return false at once and raise nothing; an index out of range fails in BoardState::Swap
    // before anything changes.
    bool Swap(int32_t indexA, int32_t indexB);
    // Replaces the working state by a fresh clone of the start state.
    void Reset();

    // Raised after each swap of two different slots of the working state.
    Engine::Core::Event<int32_t, int32_t> SwapPerformed;
    Engine::Core::Event<> ResetPerformed;

  private:
    std::shared_ptr<BoardState> _startState;
    std::shared_ptr<BoardState> _goalState;
    std::shared_ptr<BoardState> _workingState;
};

} // namespace QLX::Runtime
