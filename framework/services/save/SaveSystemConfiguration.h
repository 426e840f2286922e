/*
 * Carries the storage keys and default-slot choices that the slot service reads through const
 * getters; no method here changes them after construction.
 */
#pragma once

#include <string>

namespace DIVovoziDozo::SaveSystem
{

// Settings of the save system, normalised at construction: texts trimmed, blank texts replaced by the defaults,
// and the slot key prefix ending in "/".
class SaveSystemConfiguration
{
  public:
    static constexpr const char* DefaultMetadataKey = "divovozidozo/save-system/meta";
    // The service also searches the device's stored names for the configured prefix with "/"
    // turned into "_", so another prefix no longer finds slot data saved under this one.
    static constexpr const char* DefaultSlotKeyPrefix = "divovozidozo/save-system/slots/";
    static constexpr const char* DefaultDisplayName = "Profile 1";

    SaveSystemConfiguration(std::string metadataKey, std::string slotKeyPrefix, bool autoCreateDefaultSlot,
                            bool setDefaultSlotActive, std::string defaultSlotDisplayName, bool defaultCloudEnabled);

    static const SaveSystemConfiguration& Default();

    const std::string& MetadataKey() const { return _metadataKey; }
    const std::string& SlotKeyPrefix() const { return _slotKeyPrefix; }
    bool AutoCreateDefaultSlot() const { return _autoCreateDefaultSlot; }
    bool SetDefaultSlotActive() const { return _setDefaultSlotActive; }
    const std::string& DefaultSlotDisplayName() const { return _defaultSlotDisplayName; }
    bool DefaultCloudEnabled() const { return _defaultCloudEnabled; }

    // Adds no separator and does not check the id; it relies on the prefix ending in "/", so
    // "slots/" and "ab12" give "slots/ab12".
    std::string BuildSlotKey(const std::string& slotId) const { return _slotKeyPrefix + slotId; }

  private:
    std::string _metadataKey;
    std::string _slotKeyPrefix;
    bool _autoCreateDefaultSlot;
    bool _setDefaultSlotActive;
    std::string _defaultSlotDisplayName;
    bool _defaultCloudEnabled;
};

} // namespace DIVovoziDozo::SaveSystem
