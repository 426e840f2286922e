/*
 * Checks which sign-in service ends up in ServicesLocator after
 * AuthServiceRegistrar::EnsureRegistered, and which log lines lead there. A table drives the first
 * test: each case builds a new world, puts a service or a factory in place if it asks for one,
 * calls the registrar, then compares the log lines, the use of the factory and the registered
 * object. The later tests cover a repeated call, a replaced factory and a factory that throws. In
 * the table test the log capture has to start after the factory is registered, because that
 * registration writes a sign-in line of its own.
 */
#include "ServicesTestWorld.h"

#include "framework/services/auth/AuthPlatformSettings.h"
#include "framework/services/auth/AuthServiceRegistrar.h"
#include "framework/services/auth/GuestAuthService.h"
#include "framework/services/auth/IAuthService.h"
#include "platform/core/Errors.h"
#include "platform/core/TypeRegistry.h"

#include <functional>
#include <optional>

namespace DIVovoziDozo::Services::Auth
{
namespace
{

using Services::Testing::LinesWith;
using Services::Testing::ServicesTestWorld;

// A platform sign-in service a factory can hand the registrar.
class FakePlatformAuth : public IAuthService
{
  public:
    explicit FakePlatformAuth(bool available) : _available(available) {}
    // No identity is needed here: the tests look at which object is registered, not at who is
    // signed in.
    PlayerIdentityPtr Current() const override { return nullptr; }
    bool IsAvailable() override { return _available; }
    Engine::World::Task<PlayerIdentityPtr> SignInAsync(Engine::World::CancellationToken) override
    {
        return Engine::World::Task<PlayerIdentityPtr>::FromResult(nullptr);
    }
    Engine::World::Task<> SignOutAsync(Engine::World::CancellationToken) override
    {
        return Engine::World::Task<>::CompletedTask();
    }

  private:
    // Fixed at construction. With false the registrar must log that GPG is unavailable and
    // register a guest instead.
    bool _available;
};

// A std::string rather than a literal, so that kTrace + "text" concatenates in the expected lines.
const std::string kTrace = "[DIVOVOZIDOZO_AUTH_TRACE] ";

// Keeps the log entries that begin with one of the two sign-in prefixes, in the order they were
// written. rfind(prefix, 0) can match at position 0 and nowhere else, so a text with the prefix
// further in is dropped. Unrelated entries logged during a call therefore cannot upset the exact
// comparison.
std::vector<std::string> SignInLines(const Engine::Core::Log::ScopedCapture& capture)
{
    std::vector<std::string> lines;
    for (const auto& entry : capture.Entries())
        if (entry.text.rfind("[FIX LOGIN]", 0) == 0 || entry.text.rfind(kTrace, 0) == 0)
            lines.push_back(entry.text);
    return lines;
}

// Which object a case expects in the locator: the one registered beforehand, a GuestAuthService
// made by the registrar, or the one the factory returned.
enum class Chosen
{
    Existing,
    Guest,
    Platform
};

TEST(AuthServiceRegistrar, PicksThePlatformServiceOrTheGuestWithItsExactLines)
{
    // The success line expected in the platform case ends in FakePlatformAuth, the last part of
    // the name given here, so the two have to change together.
    Engine::Core::TypeRegistry::Register<FakePlatformAuth>("Tests.FakePlatformAuth", "Tests").Bases<IAuthService>();
    struct Case
    {
        const char* name;
        // When set, a guest service is registered before the call and must still be the registered
        // object afterwards.
        bool registeredBefore;
        // None: no settings asset at all.
        std::optional<bool> settingsEnableGooglePlayGames;
        // None: no factory; otherwise whether the factory's service is available, or null for a factory giving none.
        std::optional<std::optional<bool>> factory;
        // Compared as a whole vector, so the order and number of the lines count as well as their
        // text.
        std::vector<std::string> lines;
        Chosen chosen;
        // Can be false although a factory is registered: an existing service or disabled Play
        // Games must stop the registrar before it asks the factory.
        bool factoryCalled;
    };
    // Shared by the two cases without a factory. Null settings and settings with Play Games on
    // must give the same lines, down to the guest fallback.
    const std::vector<std::string> typeAbsent = {
        "[FIX LOGIN] GPG assembly load failed: FileNotFoundError",
        "[FIX LOGIN] GooglePlayGamesAuth reflection lookup returned null. Scanning assemblies...",
        "[FIX LOGIN] GooglePlayGamesAuth type not found after scan.",
        kTrace + "GPG auth type missing. Check DIVOVOZIDOZO_USE_GPG and the Google Play Games plugin.",
        "[FIX LOGIN] GooglePlayGamesAuth type not resolved; falling back to Guest.",
        kTrace + "Falling back to GuestAuthService.",
    };
    // The outer optional of factory says whether one is registered, the inner one what it returns.
    // std::nullopt registers none, std::optional<bool>(false) gives a service that reports itself
    // unavailable, and an outer optional holding an empty inner one gives a factory that returns
    // null.
    const std::vector<Case> cases = {
        {"already registered",
         true,
         true,
         std::optional<bool>(true),
         {kTrace + "Auth service already registered."},
         Chosen::Existing,
         false},
        {"no settings asset, no module: the look-up by name still runs", false, std::nullopt, std::nullopt, typeAbsent,
         Chosen::Guest, false},
        {"settings asset present, Play Games on, type absent", false, true, std::nullopt, typeAbsent, Chosen::Guest,
         false},
        {"Play Games off in the settings",
         false,
         false,
         std::optional<bool>(true),
         {kTrace + "GPG disabled in AuthPlatformSettings.", kTrace + "Falling back to GuestAuthService."},
         Chosen::Guest,
         false},
        {"factory present, service available",
         false,
         true,
         std::optional<bool>(true),
         {"[FIX LOGIN] Creating GPG auth via factory.", kTrace + "Registered platform auth service: FakePlatformAuth."},
         Chosen::Platform,
         true},
        {"factory present, service unavailable",
         false,
         std::nullopt,
         std::optional<bool>(false),
         {"[FIX LOGIN] Creating GPG auth via factory.", kTrace + "GPG unavailable. Guest auth will be used.",
          "[FIX LOGIN] GooglePlayGamesAuth not available on this build.", kTrace + "Falling back to GuestAuthService."},
         Chosen::Guest,
         true},
        {"factory giving no service",
         false,
         true,
         std::optional<std::optional<bool>>(std::optional<bool>()),
         {"[FIX LOGIN] Creating GPG auth via factory.",
          kTrace + "GPG auth type missing. Check DIVOVOZIDOZO_USE_GPG and the Google Play Games plugin.",
          "[FIX LOGIN] GooglePlayGamesAuth type not resolved; falling back to Guest.",
          kTrace + "Falling back to GuestAuthService."},
         Chosen::Guest,
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new world per case keeps services and factories apart. The second case relies on it:
        // it expects a guest and no factory call, although the first case registered both a
        // service and a factory.
        ServicesTestWorld world;
        std::shared_ptr<IAuthService> before;
        if (c.registeredBefore)
        {
            before = std::make_shared<GuestAuthService>();
            ServicesLocator::Register<IAuthService>(before);
        }
        AuthPlatformSettings settings;
        if (c.settingsEnableGooglePlayGames)
            settings._android._enableGooglePlayGames = *c.settingsEnableGooglePlayGames;
        // The registrar takes a pointer, and null stands for a missing settings asset. The local
        // settings object exists either way but is passed only when the case gives a value.
        const AuthPlatformSettings* passed = c.settingsEnableGooglePlayGames ? &settings : nullptr;

        // Written by the factory lambda through its reference captures and read after the call, so
        // these three must outlive EnsureRegistered.
        bool factoryCalled = false;
        const AndroidAuthSettings* factorySettings = nullptr;
        std::shared_ptr<IAuthService> made;
        if (c.factory)
        {
            // Captured by value below. If it holds a value, that becomes the availability of the
            // fake; if it is empty, made stays null and the factory returns null.
            const std::optional<bool> available = *c.factory;
            AuthServiceRegistrar::RegisterGooglePlayGamesAuthFactory(
                [&, available](const AndroidAuthSettings* s) -> std::shared_ptr<IAuthService>
                {
                    factoryCalled = true;
                    factorySettings = s;
                    if (available)
                        made = std::make_shared<FakePlatformAuth>(*available);
                    return made;
                });
        }

        Engine::Core::Log::ScopedCapture capture;
        AuthServiceRegistrar::EnsureRegistered(passed);

        EXPECT_EQ(SignInLines(capture), c.lines);
        EXPECT_EQ(factoryCalled, c.factoryCalled);
        // Null settings must reach the factory as null, and present ones as the Android part of
        // the same object, compared by address.
        if (factoryCalled)
            EXPECT_EQ(factorySettings, passed != nullptr ? &passed->Android() : nullptr);
        const auto registered = ServicesTestWorld::Registered<IAuthService>();
        // An assertion rather than an expectation: without a registered service the comparisons
        // below mean nothing, so the test ends here.
        ASSERT_NE(registered, nullptr);
        switch (c.chosen)
        {
        case Chosen::Existing:
            EXPECT_EQ(registered, before);
            break;
        case Chosen::Guest:
            EXPECT_NE(std::dynamic_pointer_cast<GuestAuthService>(registered), nullptr);
            EXPECT_NE(registered, before);
            break;
        case Chosen::Platform:
            // Compares the pointers and not just the types, so the registrar must store the very
            // object the factory made.
            EXPECT_EQ(registered, made);
            break;
        }
    }
}

// The first call registers a guest, as there are neither settings nor a factory. The capture
// starts after it, so the one line seen belongs to the second call, which must leave the same
// object in place.
TEST(AuthServiceRegistrar, ASecondCallRegistersNothingMore)
{
    ServicesTestWorld world;
    AuthServiceRegistrar::EnsureRegistered(nullptr);
    const auto first = ServicesTestWorld::Registered<IAuthService>();
    Engine::Core::Log::ScopedCapture capture;
    AuthServiceRegistrar::EnsureRegistered(nullptr);
    EXPECT_EQ(ServicesTestWorld::Registered<IAuthService>(), first);
    EXPECT_EQ(SignInLines(capture), (std::vector<std::string>{kTrace + "Auth service already registered."}));
}

// Both registrations are logged, which is why two equal lines are expected, but the later factory
// takes the place of the first, so firstCalls stays 0. Here the capture opens before the
// registrations, since their lines are what is counted.
TEST(AuthServiceRegistrar, RegisteringAFactoryIsLoggedAndReplacesTheEarlierOne)
{
    ServicesTestWorld world;
    Engine::Core::Log::ScopedCapture capture;
    int firstCalls = 0;
    AuthServiceRegistrar::RegisterGooglePlayGamesAuthFactory(
        [&](const AndroidAuthSettings*) -> std::shared_ptr<IAuthService>
        {
            ++firstCalls;
            return nullptr;
        });
    auto second = std::make_shared<FakePlatformAuth>(true);
    AuthServiceRegistrar::RegisterGooglePlayGamesAuthFactory([second](const AndroidAuthSettings*) { return second; });
    EXPECT_EQ(LinesWith(capture, "GPG auth factory registered"),
              (std::vector<std::string>(2, "[FIX LOGIN] GPG auth factory registered.")));
    AuthServiceRegistrar::EnsureRegistered(nullptr);
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(ServicesTestWorld::Registered<IAuthService>(), second);
}

// A factory that throws is treated differently from one that returns null: the exception passes
// through EnsureRegistered, no guest is registered and the locator stays empty.
TEST(AuthServiceRegistrar, AnErrorOfTheFactoryItselfReachesTheCaller)
{
    ServicesTestWorld world;
    AuthServiceRegistrar::RegisterGooglePlayGamesAuthFactory(
        [](const AndroidAuthSettings*) -> std::shared_ptr<IAuthService>
        { throw Engine::Core::InvalidOperationError("factory broke"); });
    EXPECT_THROW(AuthServiceRegistrar::EnsureRegistered(nullptr), Engine::Core::InvalidOperationError);
    EXPECT_EQ(ServicesTestWorld::Registered<IAuthService>(), nullptr);
}

} // namespace
} // namespace DIVovoziDozo::Services::Auth
