#pragma once

#include "framework/services/save/CloudSavePlatformConfig.h"
#include "platform/assets/Asset.h"

#include <vector>

namespace Engine::Core
{
class FieldList;
}

namespace DIVovoziDozo::Services::Save
{

// Authored cloud-save settings: per-platform key prefixes (first match in list order wins).
class CloudSaveSettings : public Engine::Assets::Asset
{
  public:
    // Whether a user of the settings must open a cloud session first; read by the sample only.
    bool _requireAuthentication = true;
    std::vector<CloudSavePlatformConfig> _platformConfigs{CloudSavePlatformConfig{}};

    bool RequireAuthentication() const { return _requireAuthentication; }
    // The entry for the running platform.
    CloudSavePlatformConfig ResolveCurrentPlatform() const;
    // The first entry matching the platform; a default entry (no prefix) when none does.
    CloudSavePlatformConfig ResolveForPlatform(Engine::App::AppPlatform runtimePlatform) const;

    static const Engine::Core::FieldList& Fields();
};

} // namespace DIVovoziDozo::Services::Save
