#pragma once

#include "framework/records/IEvent.h"

#include <string>
#include <utility>

namespace DIVovoziDozo::SaveSystem
{

// Published on the EventBus when a slot was removed from the list (its stored data stays).
class SaveSlotDeletedEvent : public IEvent
{
  public:
    explicit SaveSlotDeletedEvent(std::string slotId) : _slotId(std::move(slotId)) {}
    const std::string& SlotId() const { return _slotId; }

  private:
    std::string _slotId;
};

} // namespace DIVovoziDozo::SaveSystem
