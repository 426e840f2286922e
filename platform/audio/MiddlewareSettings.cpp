#include "platform/audio/MiddlewareSettings.h"

namespace Engine::Audio
{

namespace
{

std::shared_ptr<MiddlewareSettings>& Current()
{
    static std::shared_ptr<MiddlewareSettings> settings = std::make_shared<MiddlewareSettings>();
    return settings;
}

} // namespace

std::shared_ptr<MiddlewareSettings> MiddlewareSettings::Instance()
{
    return Current();
}

void MiddlewareSettings::SetInstance(std::shared_ptr<MiddlewareSettings> settings)
{
    Current() = settings ? std::move(settings) : std::make_shared<MiddlewareSettings>();
}

} // namespace Engine::Audio
