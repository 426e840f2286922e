/*
 * Stores the slot's values exactly as given; the three times are neighbouring integers of one
 * type, so a swapped pair compiles unnoticed and callers must keep the order.
 */
#include "framework/services/save/SaveSlotInfo.h"

#include <utility>

namespace DIVovoziDozo::SaveSystem
{

SaveSlotInfo::SaveSlotInfo(std::string slotId, std::string displayName, std::int64_t createdAtUnix,
                           std::int64_t updatedAtUnix, std::int64_t lastUsedAtUnix, bool isCloudEnabled)
    : _slotId(std::move(slotId)), _displayName(std::move(displayName)), _createdAtUnix(createdAtUnix),
      _updatedAtUnix(updatedAtUnix), _lastUsedAtUnix(lastUsedAtUnix), _isCloudEnabled(isCloudEnabled)
{
}

} // namespace DIVovoziDozo::SaveSystem
