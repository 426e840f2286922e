/*
 * Picks the cloud-save entry for a platform by asking the authored entries in turn whether they
 * match.
 */
#include "framework/services/save/CloudSaveSettings.h"

#include "platform/core/Fields.h"

namespace DIVovoziDozo::Services::Save
{

CloudSavePlatformConfig CloudSaveSettings::ResolveCurrentPlatform() const
{
    return ResolveForPlatform(Engine::App::App::Platform());
}

CloudSavePlatformConfig CloudSaveSettings::ResolveForPlatform(Engine::App::AppPlatform runtimePlatform) const
{
    // Order matters: with Any listed before Android, an Android run gets the Any entry and the
    // later one is not reached.
    for (const CloudSavePlatformConfig& config : _platformConfigs)
    {
        if (config.Matches(runtimePlatform))
            return config;
    }
    // Also the result for an empty list.
    return CloudSavePlatformConfig{};
}

const Engine::Core::FieldList& CloudSaveSettings::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<CloudSaveSettings>()
            .Add("_requireAuthentication", &CloudSaveSettings::_requireAuthentication)
            .Add("_platformConfigs", &CloudSaveSettings::_platformConfigs);
    return list;
}

} // namespace DIVovoziDozo::Services::Save
