/*
 * Enters the service layer's types in the engine's registry under fixed names and offers one call
 * that resets the layer's statics. Entries with a Factory can be created by name, while those
 * without one give only a name and a base and must be constructed by code that knows the class.
 * ResetStatics works through the registrars and the avatar cache and makes no TypeRegistry call
 * itself.
 */
#include "framework/services/ServicesModule.h"

#include "framework/services/ads/AdsServiceRegistrar.h"
#include "framework/services/ads/NullAdsService.h"
#include "framework/services/analytics/AnalyticsServiceRegistrar.h"
#include "framework/services/analytics/NimboAnalyticsService.h"
#include "framework/services/analytics/NullAnalyticsService.h"
#include "framework/services/auth/AuthPlatformSettings.h"
#include "framework/services/auth/AuthServiceRegistrar.h"
#include "framework/services/auth/AvatarCache.h"
#include "framework/services/auth/AvatarPlaceholder.h"
#include "framework/services/auth/GuestAuthService.h"
#include "framework/services/auth/UserAvatarBinding.h"
#include "framework/services/economy/EconomyServiceRegistrar.h"
#include "framework/services/economy/LocalEconomyService.h"
#include "framework/services/economy/NimboEconomyService.h"
#include "framework/services/iap/NullIapService.h"
#include "framework/services/iap/VantorIapService.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/core/TypeRegistry.h"

namespace DIVovoziDozo::Services
{

using Engine::Core::TypeRegistry;

void ServicesModule::RegisterTypes()
{
    Engine::Assets::RegisterAssetType<Auth::AuthPlatformSettings>("DIVovoziDozo.Services.Auth.AuthPlatformSettings",
                                                                  ModuleName);
    // Names and enumerators are paired by hand, so a provider added to the enum needs its own pair
    // here before the registry knows its name.
    TypeRegistry::RegisterEnum<Auth::AuthProvider>("DIVovoziDozo.Services.Auth.AuthProvider", ModuleName,
                                                   {{"Guest", Auth::AuthProvider::Guest},
                                                    {"GooglePlayGames", Auth::AuthProvider::GooglePlayGames},
                                                    {"GameCenter", Auth::AuthProvider::GameCenter}});
    TypeRegistry::Register<Auth::UserAvatarBinding>("DIVovoziDozo.Services.Auth.UserAvatarBinding", ModuleName)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<Auth::GuestAuthService>("DIVovoziDozo.Services.Auth.GuestAuthService", ModuleName)
        .Bases<Auth::IAuthService>()
        .Factory();

    // The name and the module come from the class's own constants, so this entry and code that
    // looks the service up by name can share one spelling. The module may therefore differ from
    // this class's ModuleName, which the literal entries use.
    TypeRegistry::Register<Analytics::NimboAnalyticsService>(Analytics::NimboAnalyticsService::TypeName,
                                                             Analytics::NimboAnalyticsService::ModuleName)
        .Bases<Analytics::IAnalyticsService>()
        .Factory();
    // Without a Factory this entry cannot be used to create the service by name; it only ties the
    // class to its name and interface.
    TypeRegistry::Register<Analytics::NullAnalyticsService>("DIVovoziDozo.Services.Analytics.NullAnalyticsService",
                                                            ModuleName)
        .Bases<Analytics::IAnalyticsService>();
    TypeRegistry::Register<Economy::NimboEconomyService>(Economy::NimboEconomyService::TypeName,
                                                         Economy::NimboEconomyService::ModuleName)
        .Bases<Economy::IEconomyService>()
        .Factory();
    // Registered without a Factory, unlike the economy service above, so a by-name lookup can
    // create that one but not this one.
    TypeRegistry::Register<Economy::LocalEconomyService>("DIVovoziDozo.Services.Economy.LocalEconomyService",
                                                         ModuleName)
        .Bases<Economy::IEconomyService>();
    // AdsServiceRegistrar constructs this class directly with make_shared, so the entry needs no
    // Factory.
    TypeRegistry::Register<Ads::NullAdsService>("DIVovoziDozo.Services.Ads.NullAdsService", ModuleName)
        .Bases<Ads::IAdsService>();
    // Neither purchase service can be created from its name; whoever chooses between them has to
    // construct the object.
    TypeRegistry::Register<Iap::VantorIapService>("DIVovoziDozo.Services.Iap.VantorIapService", ModuleName)
        .Bases<Iap::IIapService>();
    TypeRegistry::Register<Iap::NullIapService>("DIVovoziDozo.Services.Iap.NullIapService", ModuleName)
        .Bases<Iap::IIapService>();

    // This is not a type entry like those above: the avatar code adds its own built-ins here, so
    // an app that skips RegisterTypes lacks the placeholder as well as the types.
    Auth::AvatarPlaceholder::RegisterBuiltIns();
}

void ServicesModule::ResetStatics()
{
    Auth::AuthServiceRegistrar::ResetForTests();
    Auth::AvatarCache::ResetForTests();
    Analytics::AnalyticsServiceRegistrar::ResetForTests();
    Economy::EconomyServiceRegistrar::ResetForTests();
    // For ads this empties the factory slot only. A service already in ServicesLocator stays
    // there, and a later EnsureRegistered would keep it.
    Ads::AdsServiceRegistrar::ResetForTests();
}

} // namespace DIVovoziDozo::Services
