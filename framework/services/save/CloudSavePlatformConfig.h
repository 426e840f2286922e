#pragma once

#include "framework/services/save/CloudSavePlatform.h"
#include "platform/app/App.h"

#include <string>

namespace Engine::Core
{
class FieldList;
}

namespace DIVovoziDozo::Services::Save
{

// Cloud-save settings of one platform, searched in list order by CloudSaveSettings.
struct CloudSavePlatformConfig
{
    CloudSavePlatform platform = CloudSavePlatform::Any;
    // Put before every cloud key (with "/" read as "_").
    std::string keyPrefix;
    // Not read by the provider.
    std::string environmentId;
    // Whether the sample pushes the local save after signing in; not read by the provider.
    bool autoPushOnSignIn = true;

    // Any matches every platform; Android only Android; iOS only iOS.
    bool Matches(Engine::App::AppPlatform runtimePlatform) const;

    static const Engine::Core::FieldList& Fields();
};

} // namespace DIVovoziDozo::Services::Save
