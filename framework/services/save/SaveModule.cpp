/*
 * Ties type names and enum value names, written as text, to their C++ types under one shared
 * module name.
 */
#include "framework/services/save/SaveModule.h"

#include "framework/services/save/CloudSavePlatform.h"
#include "framework/services/save/CloudSaveSettings.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/core/TypeRegistry.h"

namespace DIVovoziDozo::Services::Save
{

void SaveModule::RegisterTypes()
{
    // The name is a literal, so renaming the class leaves it unchanged; settings files that use it
    // depend on this exact text.
    Engine::Assets::RegisterAssetType<CloudSaveSettings>("DIVovoziDozo.Services.Save.CloudSaveSettings", ModuleName);
    Engine::Core::TypeRegistry::RegisterEnum<CloudSavePlatform>(
        "DIVovoziDozo.Services.Save.CloudSavePlatform", ModuleName,
        {{"Any", CloudSavePlatform::Any}, {"Android", CloudSavePlatform::Android}, {"iOS", CloudSavePlatform::iOS}});
}

} // namespace DIVovoziDozo::Services::Save
