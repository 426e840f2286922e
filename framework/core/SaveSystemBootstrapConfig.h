#pragma once

#include <string>

namespace Engine::Core
{
class FieldList;
}

namespace DIVovoziDozo
{
namespace SaveSystem
{
class SaveSystemConfiguration;
}

// The save-system options the core boot uses when it makes the save system, held inside the framework settings.
class SaveSystemBootstrapConfig
{
  public:
    // A new configuration from (metadata key, slot key prefix, auto-create, select-on-init as set-active, default
    // slot name, default cloud flag). The configuration type belongs to the save services above this module: the
    // template resolves once the caller includes its header.
    template <class Configuration = SaveSystem::SaveSystemConfiguration> Configuration ToRuntimeConfiguration() const
    {
        return Configuration(_metadataKey, _slotKeyPrefix, _autoCreateDefaultSlot, _selectDefaultSlotOnInit,
                             _defaultSlotDisplayName, _defaultCloudEnabled);
    }

    static const Engine::Core::FieldList& Fields();

    bool _autoCreateDefaultSlot = true;
    bool _selectDefaultSlotOnInit = true;
    std::string _defaultSlotDisplayName = "Profile 1";
    std::string _metadataKey = "divovozidozo/save-system/meta";
    std::string _slotKeyPrefix = "divovozidozo/save-system/slots/";
    bool _defaultCloudEnabled = true;
};

} // namespace DIVovoziDozo
