/*
 * Chooses the sign-in service and puts it into ServicesLocator. EnsureRegistered asks
 * CreateGooglePlayGames for a platform service, which comes from the registered factory if there
 * is one and otherwise from a lookup by name in TypeRegistry. A missing, disabled or unavailable
 * platform service leads to GuestAuthService. The factory is shared state behind g_lock and has to
 * be registered before EnsureRegistered to have a say.
 */
#include "framework/services/auth/AuthServiceRegistrar.h"

#include "framework/core/ServicesLocator.h"
#include "framework/services/auth/AuthPlatformSettings.h"
#include "framework/services/auth/AuthTrace.h"
#include "framework/services/auth/GuestAuthService.h"
#include "framework/services/auth/IAuthService.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

#include <exception>
#include <mutex>
#include <string>

namespace DIVovoziDozo::Services::Auth
{

using Engine::Core::Log;
using Engine::Core::TypeInfo;
using Engine::Core::TypeRegistry;

namespace
{

std::mutex g_lock;
AuthServiceRegistrar::GooglePlayGamesFactory g_factory;

AuthServiceRegistrar::GooglePlayGamesFactory Factory()
{
    // Returns a copy, so the caller runs the factory without holding the lock.
    std::lock_guard lock(g_lock);
    return g_factory;
}

std::string ErrorTypeName(const std::exception& error)
{
    // Engine errors report their own type name; other exceptions are named through the registry.
    if (const auto* engineError = dynamic_cast<const Engine::Core::Error*>(&error))
        return engineError->TypeName();
    return TypeRegistry::TypeNameOf(error);
}

// A module is "loaded" when its types are in the registry (each app registers the modules it links).
void LoadModule(const char* module)
{
    if (!TypeRegistry::IsModulePresent(module))
        throw Engine::Core::FileNotFoundError(std::string("Could not load module '") + module + "'.");
}

const TypeInfo* ScanModules(const char* fullName)
{
    // Matches on the full name alone, so the type is found even when it was registered under
    // another module. The first match wins.
    for (const TypeInfo* type : TypeRegistry::All())
        if (type != nullptr && type->fullName == fullName)
            return type;
    return nullptr;
}

} // namespace

void AuthServiceRegistrar::RegisterGooglePlayGamesAuthFactory(GooglePlayGamesFactory factory)
{
    {
        // The inner scope releases the lock before the log call.
        std::lock_guard lock(g_lock);
        g_factory = std::move(factory);
    }
    Log::Info("[FIX LOGIN] GPG auth factory registered.");
}

void AuthServiceRegistrar::ResetForTests()
{
    std::lock_guard lock(g_lock);
    g_factory = nullptr;
}

std::shared_ptr<IAuthService> AuthServiceRegistrar::CreateGooglePlayGamesByName(const AndroidAuthSettings* settings)
{
    try
    {
        // A missing module is only logged. The lookup goes on, because the scan further down does
        // not depend on the module name.
        try
        {
            LoadModule(GooglePlayGamesModule);
            Log::Info("[FIX LOGIN] GPG assembly loaded explicitly.");
        }
        catch (const std::exception& error)
        {
            Log::Warning("[FIX LOGIN] GPG assembly load failed: " + ErrorTypeName(error));
        }
        // The qualified form is type name, comma, space, module name, so the type must belong to
        // that very module to be found here.
        const TypeInfo* type =
            TypeRegistry::FindQualified(std::string(GooglePlayGamesTypeName) + ", " + GooglePlayGamesModule);
        if (type == nullptr)
        {
            Log::Warning("[FIX LOGIN] GooglePlayGamesAuth reflection lookup returned null. Scanning assemblies...");
            try
            {
                type = ScanModules(GooglePlayGamesTypeName);
                if (type != nullptr)
                    Log::Info("[FIX LOGIN] GooglePlayGamesAuth type resolved via assembly scan.");
            }
            catch (const std::exception& error)
            {
                Log::Warning(std::string("[FIX LOGIN] Assembly scan failed: ") + error.what());
                // Leaves the failed scan looking like a type that was not found, so the check
                // below returns null.
                type = nullptr;
            }
        }
        if (type == nullptr)
        {
            Log::Warning("[FIX LOGIN] GooglePlayGamesAuth type not found after scan.");
            return nullptr;
        }
        Log::Info("[FIX LOGIN] GooglePlayGamesAuth type resolved via reflection.");
        // The pointer type is spelled out to fix the constructor argument the type is created
        // with. The settings may be null, when EnsureRegistered was called without an asset.
        return TypeRegistry::Create<IAuthService, const AndroidAuthSettings*>(*type, settings);
    }
    catch (const std::exception& error)
    {
        // Standard exceptions from the lookup or the constructor become null, which
        // EnsureRegistered answers with the guest service.
        AuthTrace::Warn(std::string("Failed to create GPG auth service: ") + error.what());
        Log::Warning(std::string("[FIX LOGIN] Failed to create GPG auth service: ") + error.what());
        return nullptr;
    }
}

std::shared_ptr<IAuthService> AuthServiceRegistrar::CreateGooglePlayGames(const AndroidAuthSettings* settings)
{
    // A registered factory has the last word: if it returns null, the lookup by name is not tried,
    // and what it throws is not caught here.
    if (GooglePlayGamesFactory factory = Factory())
    {
        Log::Info("[FIX LOGIN] Creating GPG auth via factory.");
        return factory(settings);
    }
    return CreateGooglePlayGamesByName(settings);
}

void AuthServiceRegistrar::EnsureRegistered(const AuthPlatformSettings* settings)
{
    std::shared_ptr<IAuthService> existing;
    if (ServicesLocator::TryGet(existing))
    {
        AuthTrace::Log("Auth service already registered.");
        return;
    }

    std::shared_ptr<IAuthService> platform;
    const AndroidAuthSettings* android = settings != nullptr ? &settings->Android() : nullptr;
    // Only an asset that is present and has the switch off disables Google Play Games. With null
    // settings the service is still attempted.
    if (android != nullptr && !android->EnableGooglePlayGames())
    {
        AuthTrace::Warn("GPG disabled in AuthPlatformSettings.");
    }
    else
    {
        platform = CreateGooglePlayGames(android);
        if (!platform)
        {
            AuthTrace::Warn("GPG auth type missing. Check DIVOVOZIDOZO_USE_GPG and the Google Play Games plugin.");
            Log::Warning("[FIX LOGIN] GooglePlayGamesAuth type not resolved; falling back to Guest.");
        }
        else if (!platform->IsAvailable())
        {
            AuthTrace::Warn("GPG unavailable. Guest auth will be used.");
            Log::Warning("[FIX LOGIN] GooglePlayGamesAuth not available on this build.");
            // Dropping the unavailable service makes the code below take the same guest path as
            // for a missing one.
            platform = nullptr;
        }
    }

    std::shared_ptr<IAuthService> chosen = platform;
    if (chosen)
    {
        AuthTrace::Log("Registered platform auth service: " + TypeRegistry::TypeNameOf(*chosen) + ".");
    }
    else
    {
        chosen = std::make_shared<GuestAuthService>();
        AuthTrace::Warn("Falling back to GuestAuthService.");
    }
    ServicesLocator::Register<IAuthService>(chosen);
}

} // namespace DIVovoziDozo::Services::Auth
