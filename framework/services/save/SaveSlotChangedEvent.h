#pragma once

#include "framework/records/IEvent.h"
#include "framework/services/save/SaveSlotInfo.h"

#include <utility>

namespace DIVovoziDozo::SaveSystem
{

// Published on the EventBus when a slot became the active one.
class SaveSlotChangedEvent : public IEvent
{
  public:
    explicit SaveSlotChangedEvent(SaveSlotInfoPtr slot) : _slot(std::move(slot)) {}
    const SaveSlotInfoPtr& Slot() const { return _slot; }

  private:
    SaveSlotInfoPtr _slot;
};

} // namespace DIVovoziDozo::SaveSystem
