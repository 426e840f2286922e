#pragma once

#include "platform/assets/Asset.h"
#include "platform/core/Fields.h"

#include <string>

namespace Engine::Audio
{

// The middleware's integration settings, authored as "Audio/MiddlewareSettings" under the resources. The game may
// read them and assign others; the stand-in takes nothing from them (banks come from the bank folder).
class MiddlewareSettings : public Assets::Asset
{
  public:
    static constexpr const char* ResourcePath = "Audio/MiddlewareSettings";

    bool loadBanksAtStart = false;

    // The settings in use: the ones set, else the authored file loaded once and kept; none when neither exists.
    static MiddlewareSettings* Instance();
    // The settings in use as they stand, without looking for the file.
    static MiddlewareSettings* Current();
    // The settings in use from now on; none forgets them, and the next Instance() looks for the file again.
    static void SetInstance(MiddlewareSettings* settings);
    // Idempotent; Instance() does it before its first load.
    static void RegisterType();

    static const Core::FieldList& Fields();
};

} // namespace Engine::Audio
