#include "game/ads/AdsModule.h"

#include "game/ads/AdsVantorInputBlocker.h"
#include "game/ads/RewardedAdButton.h"
#include "game/ads/RewardedGateButton.h"
#include "platform/app/TestHost.h"
#include "platform/core/TypeRegistry.h"

namespace QLX::Playground
{

void AdsModule::RegisterTypes()
{
    using Engine::Core::TypeRegistry;
    TypeRegistry::Register<RewardedAdButton>("QLX.Playground.RewardedAdButton", ModuleName)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<RewardedGateButton>("QLX.Playground.RewardedGateButton", ModuleName)
        .Bases<Engine::World::Component>()
        .Factory();
    Engine::App::TestHost::AddResetHook(ModuleName, &AdsModule::ResetStatics);
}

void AdsModule::ResetStatics()
{
    AdsVantorInputBlocker::ResetForTests();
}

} // namespace QLX::Playground
