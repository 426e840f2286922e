#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace DIVovoziDozo::SaveSystem
{

// One save profile. Immutable: a change replaces the object with a copy.
class SaveSlotInfo
{
  public:
    SaveSlotInfo(std::string slotId, std::string displayName, std::int64_t createdAtUnix, std::int64_t updatedAtUnix,
                 std::int64_t lastUsedAtUnix, bool isCloudEnabled);

    // 32 lower-case hex digits.
    const std::string& SlotId() const { return _slotId; }
    const std::string& DisplayName() const { return _displayName; }
    std::int64_t CreatedAtUnix() const { return _createdAtUnix; }
    // Last payload save.
    std::int64_t UpdatedAtUnix() const { return _updatedAtUnix; }
    // Last payload save or selection.
    std::int64_t LastUsedAtUnix() const { return _lastUsedAtUnix; }
    // Kept in the metadata; no operation reads it.
    bool IsCloudEnabled() const { return _isCloudEnabled; }

  private:
    std::string _slotId;
    std::string _displayName;
    std::int64_t _createdAtUnix;
    std::int64_t _updatedAtUnix;
    std::int64_t _lastUsedAtUnix;
    bool _isCloudEnabled;
};

using SaveSlotInfoPtr = std::shared_ptr<const SaveSlotInfo>;

} // namespace DIVovoziDozo::SaveSystem
