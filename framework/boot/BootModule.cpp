/*
 * Registers the boot component's type and gives the scene flow three checks, for the save, sign-in
 * and audio services. Each check asks the locator when it is called, so the services may be
 * registered after RegisterTypes has run.
 */
#include "framework/boot/BootModule.h"

#include "framework/audio/IAudioService.h"
#include "framework/boot/CoreBootstrap.h"
#include "framework/core/ServicesLocator.h"
#include "framework/sceneflow/SceneFlowBootstrap.h"
#include "framework/services/auth/IAuthService.h"
#include "framework/services/save/ISaveService.h"
#include "platform/core/TypeRegistry.h"

#include <memory>

namespace DIVovoziDozo
{

namespace
{

template <class T> bool IsRegistered()
{
    // Only the lookup's result counts here; the pointer it fills is dropped on return.
    std::shared_ptr<T> existing;
    return ServicesLocator::TryGet(existing);
}

void RegisterRequiredServices()
{
    using SceneFlow::SceneFlowBootstrap;
    SceneFlowBootstrap::AddRequiredService("save", [] { return IsRegistered<Services::Save::ISaveService>(); });
    SceneFlowBootstrap::AddRequiredService("sign-in", [] { return IsRegistered<Services::Auth::IAuthService>(); });
    SceneFlowBootstrap::AddRequiredService("audio", [] { return IsRegistered<Audio::IAudioService>(); });
}

} // namespace

void BootModule::RegisterTypes()
{
    Engine::Core::TypeRegistry::Register<CoreBootstrap>("DIVovoziDozo.CoreBootstrap", ModuleName)
        .Bases<Engine::World::Component>()
        .Factory();
    RegisterRequiredServices();
}

} // namespace DIVovoziDozo
