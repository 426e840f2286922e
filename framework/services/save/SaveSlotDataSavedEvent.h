#pragma once

#include "framework/records/IEvent.h"
#include "framework/services/save/SaveSlotInfo.h"

#include <utility>

namespace DIVovoziDozo::SaveSystem
{

// Published on the EventBus when the active slot's data was saved.
class SaveSlotDataSavedEvent : public IEvent
{
  public:
    explicit SaveSlotDataSavedEvent(SaveSlotInfoPtr slot) : _slot(std::move(slot)) {}
    const SaveSlotInfoPtr& Slot() const { return _slot; }

  private:
    SaveSlotInfoPtr _slot;
};

} // namespace DIVovoziDozo::SaveSystem
