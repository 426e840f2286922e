/*
 * Normalizes the save system's settings once, in the constructor: texts are trimmed, blank ones
 * replaced by defaults, and the slot prefix made to end in a slash.
 */
#include "framework/services/save/SaveSystemConfiguration.h"

#include "platform/core/Strings.h"

namespace DIVovoziDozo::SaveSystem
{

namespace
{

// Text of spaces alone counts as missing and gives the fallback, which is itself returned
// untrimmed.
std::string TrimmedOr(const std::string& text, const char* fallback)
{
    std::string trimmed = Engine::Core::Strings::Trim(text);
    return trimmed.empty() ? std::string(fallback) : trimmed;
}

} // namespace

SaveSystemConfiguration::SaveSystemConfiguration(std::string metadataKey, std::string slotKeyPrefix,
                                                 bool autoCreateDefaultSlot, bool setDefaultSlotActive,
                                                 std::string defaultSlotDisplayName, bool defaultCloudEnabled)
    : _metadataKey(TrimmedOr(metadataKey, DefaultMetadataKey)),
      _slotKeyPrefix(TrimmedOr(slotKeyPrefix, DefaultSlotKeyPrefix)), _autoCreateDefaultSlot(autoCreateDefaultSlot),
      _setDefaultSlotActive(setDefaultSlotActive),
      _defaultSlotDisplayName(TrimmedOr(defaultSlotDisplayName, DefaultDisplayName)),
      _defaultCloudEnabled(defaultCloudEnabled)
{
    // back() needs a non-empty prefix, which TrimmedOr provides as long as the default is not
    // empty. "slots" becomes "slots/", while "slots/" stays as it is.
    if (_slotKeyPrefix.back() != '/')
        _slotKeyPrefix += '/';
}

const SaveSystemConfiguration& SaveSystemConfiguration::Default()
{
    // Built on the first call and shared afterwards; it passes through the same constructor, so
    // the defaults are normalized too.
    static const SaveSystemConfiguration configuration(DefaultMetadataKey, DefaultSlotKeyPrefix, true, true,
                                                       DefaultDisplayName, true);
    return configuration;
}

} // namespace DIVovoziDozo::SaveSystem
