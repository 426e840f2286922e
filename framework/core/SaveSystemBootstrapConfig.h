#pragma once

#include "framework/services/save/SaveSystemConfiguration.h"

#include <string>

namespace Engine::Core
{
class FieldList;
}

namespace DIVovoziDozo
{

// The save-system options the core boot uses when it makes the save system, held inside the framework settings.
class SaveSystemBootstrapConfig
{
  public:
    // A new configuration from (metadata key, slot key prefix, auto-create, select-on-init as set-active, default
    // slot name, default cloud flag).
    SaveSystem::SaveSystemConfiguration ToRuntimeConfiguration() const;

    static const Engine::Core::FieldList& Fields();

    bool _autoCreateDefaultSlot = true;
    bool _selectDefaultSlotOnInit = true;
    std::string _defaultSlotDisplayName = "Profile 1";
    std::string _metadataKey = "divovozidozo/save-system/meta";
    std::string _slotKeyPrefix = "divovozidozo/save-system/slots/";
    bool _defaultCloudEnabled = true;
};

} // namespace DIVovoziDozo
