/*
 * Decides whether one cloud-save entry applies to a given platform, and lists the entry's fields
 * by name.
 */
#include "framework/services/save/CloudSavePlatformConfig.h"

#include "platform/core/Fields.h"

namespace DIVovoziDozo::Services::Save
{

bool CloudSavePlatformConfig::Matches(Engine::App::AppPlatform runtimePlatform) const
{
    switch (platform)
    {
    case CloudSavePlatform::Any:
        return true;
    case CloudSavePlatform::Android:
        return runtimePlatform == Engine::App::AppPlatform::Android;
    case CloudSavePlatform::iOS:
        return runtimePlatform == Engine::App::AppPlatform::iOS;
    }
    // Reached only when platform holds a number that is no enumerator, such as 3; that entry then
    // matches nothing.
    return false;
}

const Engine::Core::FieldList& CloudSavePlatformConfig::Fields()
{
    // Built on the first call and shared by reference afterwards.
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<CloudSavePlatformConfig>()
            .Add("platform", &CloudSavePlatformConfig::platform)
            .Add("keyPrefix", &CloudSavePlatformConfig::keyPrefix)
            .Add("environmentId", &CloudSavePlatformConfig::environmentId)
            .Add("autoPushOnSignIn", &CloudSavePlatformConfig::autoPushOnSignIn);
    return list;
}

} // namespace DIVovoziDozo::Services::Save
