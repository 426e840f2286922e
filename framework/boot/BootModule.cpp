#include "framework/boot/BootModule.h"

#include "framework/boot/CoreBootstrap.h"
#include "platform/core/TypeRegistry.h"

namespace DIVovoziDozo
{

void BootModule::RegisterTypes()
{
    Engine::Core::TypeRegistry::Register<CoreBootstrap>("DIVovoziDozo.CoreBootstrap", ModuleName)
        .Bases<Engine::World::Component>()
        .Factory();
}

} // namespace DIVovoziDozo
