#pragma once

#include "platform/engine/AsyncSemaphore.h"

namespace DIVovoziDozo::Services::Save
{

// Gives a permit taken from the save gate back on every way out of the operation that took it.
class SaveGateHold
{
  public:
    explicit SaveGateHold(Engine::World::AsyncSemaphore& gate) : _gate(gate) {}
    ~SaveGateHold() { _gate.Release(); }
    SaveGateHold(const SaveGateHold&) = delete;
    SaveGateHold& operator=(const SaveGateHold&) = delete;

  private:
    Engine::World::AsyncSemaphore& _gate;
};

} // namespace DIVovoziDozo::Services::Save
