/*
 * Runs the cloud bootstrap in a test world and checks its one-time work: initialisation, service
 * registration, the remote config fetch and the economy preload. A test creates the world, then
 * the ad doubles if it needs them, and then the bootstrap, because the bootstrap asks for the
 * doubles while it initialises. StartBootstrap hands back a bootstrap whose start has run, while
 * CreateBootstrap returns with the start still in flight. Results are read from the call counters
 * of the simulated cloud, the service registry, the scoring asset and the captured trace lines.
 */
#include "BootTestWorld.h"

#include "framework/boot/BootModule.h"
#include "framework/boot/CoreBootstrap.h"
#include "framework/core/CoreModule.h"
#include "framework/services/ads/IAdsService.h"
#include "framework/services/analytics/IAnalyticsService.h"
#include "framework/services/economy/IEconomyService.h"
#include "game/shared/GameAdsProductIds.h"
#include "game/shared/GameEconomySettings.h"
#include "platform/cloud/CloudErrors.h"
#include "platform/core/TypeRegistry.h"
#include "platform/io/File.h"

#include <map>
#include <regex>

namespace QLX::Playground::Testing
{
namespace
{

using Engine::Cloud::CloudFaults;
using Engine::Cloud::Fault;
using Engine::Core::Log;
namespace Ads = DIVovoziDozo::Services::Ads;

// Stands in for the interstitial orchestrator and records what the bootstrap configures on it, so
// a test can tell a value that was never set from one that was set twice.
class FakeOrchestrator : public NimboBootstrap::IInterstitialCooldownTarget
{
  public:
    std::int32_t CooldownSeconds() const override { return cooldown; }
    void ConfigureCooldown(std::int32_t seconds, const std::string& source) override
    {
        // A negative value is stored as zero: -5 becomes 0, while 90 stays 90.
        cooldown = std::max(0, seconds);
        sources.push_back(source);
    }
    // The value before any remote setting. A test that still reads 300 knows that no cooldown was
    // applied; the remote one is 90.
    std::int32_t cooldown = 300;
    // One entry for each configure call, so the length shows how often it happened and the text
    // shows who asked.
    std::vector<std::string> sources;
};

// An ads service that never has an ad ready. It keeps the settings it was built with and counts
// its initialisations, which is what the tests look at.
class FakeAdsService : public Ads::IAdsService
{
  public:
    // The parameter has the same name as the member. In the initialiser the name outside the
    // brackets is the member and the one inside is the parameter, so the argument is moved into
    // the field.
    explicit FakeAdsService(PlexoAdsSettings settings) : settings(std::move(settings)) {}
    std::string ProviderName() const override { return "Plexo"; }
    bool IsAvailable() const override { return true; }
    bool IsBannerVisible() const override { return false; }
    Engine::World::Task<> InitializeAsync(Engine::World::CancellationToken) override
    {
        // A count above one would mean that the bootstrap started the same service again.
        ++initializations;
        co_return;
    }
    bool CanShowRewarded(const std::string&) override { return false; }
    Engine::World::Task<Ads::AdsShowResult> ShowRewardedAsync(const std::string&,
                                                              Engine::World::CancellationToken) override
    {
        co_return Ads::AdsShowResult(Ads::AdsShowStatus::NotReady, "fake");
    }
    Engine::World::Task<Ads::AdsShowResult> ShowInterstitialAsync(const std::string&,
                                                                  Engine::World::CancellationToken) override
    {
        co_return Ads::AdsShowResult(Ads::AdsShowStatus::NotReady, "fake");
    }
    Engine::World::Task<Ads::AdsShowResult> ShowBannerAsync(const std::string&, Ads::AdsBannerPosition,
                                                            Engine::World::CancellationToken) override
    {
        co_return Ads::AdsShowResult(Ads::AdsShowStatus::NotReady, "fake");
    }
    void HideBanner() override {}

    PlexoAdsSettings settings;
    int initializations = 0;
};

// The slots that the ads area fills once it exists, filled with doubles.
struct Slots
{
    // Both lambdas hold this object's address, so it must stay in place and alive while the
    // bootstrap can call them. Constructing it is what installs the doubles; a test without a
    // Slots object runs with neither.
    Slots()
    {
        NimboBootstrap::SetInterstitialOrchestratorProvider([this] { return orchestrator; });
        NimboBootstrap::SetAdsServiceFactory(
            [this](const PlexoAdsSettings& settings)
            {
                // Every factory call puts a new service here. The pointer is null until the
                // bootstrap has asked for one, and it is shared with the caller, so a test can
                // compare it with the registered service.
                ads = std::make_shared<FakeAdsService>(settings);
                return ads;
            });
    }
    std::shared_ptr<FakeOrchestrator> orchestrator = std::make_shared<FakeOrchestrator>();
    std::shared_ptr<FakeAdsService> ads;
};

// The coins for a win, listed from three stars down to none. Values in braces follow that order,
// and the defaulted comparison covers all four.
struct WinCoins
{
    int three;
    int two;
    int one;
    int zero;
    bool operator==(const WinCoins&) const = default;
};

WinCoins CoinsOf(const ScoringConfig& config)
{
    return {config.winCoins3Stars, config.winCoins2Stars, config.winCoins1Star, config.winCoins0Star};
}

// ---- Remote values, once per run ----

TEST(NimboBootstrapRemoteConfig, FetchedAtMostOncePerRunInEverySignInPath)
{
    // The remote set below differs in two places: three stars go from 50 to 80 and one star from
    // 15 to 0. Comparing all four values shows both what was applied and what was kept.
    const WinCoins authored{50, 30, 15, 5};
    // A negative remote value keeps the authored one, 0 is applied, a missing key keeps the authored one.
    const WinCoins remote{80, 30, 0, 5};
    struct Row
    {
        const char* name;
        // Runs with the bootstrap started (the cloud up); `before` runs before the bootstrap is created.
        std::function<void(BootTestWorld&)> before;
        // Runs once the bootstrap has started, and does the sign-ins that the row is about.
        std::function<void(BootTestWorld&, NimboBootstrap&)> after;
        // The number of fetches expected by the end of the row, those made during the start
        // included.
        int fetches;
        bool applied;
    };
    const std::vector<Row> rows = {
        {"signed in at start, then a link", [](BootTestWorld& w) { w.StartCloudSignedIn(); },
         [](BootTestWorld& w, NimboBootstrap& boot)
         {
             // The session was open before the bootstrap started, so the fetch is already done
             // here and the link below must not add another.
             EXPECT_EQ(BootTestWorld::Fetches(), 1);
             auto provider = std::make_shared<FakeExternalAuth>("acct-start");
             EXPECT_TRUE(w.Await(boot.SignInWithExternalProviderAsync(provider, false)));
         },
         1, true},
        {"not signed in at start, later external sign-in",
         {},
         [](BootTestWorld& w, NimboBootstrap& boot)
         {
             // Without a session the start makes no fetch. The external sign-in makes it later.
             EXPECT_EQ(BootTestWorld::Fetches(), 0);
             auto provider = std::make_shared<FakeExternalAuth>("acct-later");
             EXPECT_TRUE(w.Await(boot.SignInWithExternalProviderAsync(provider, false)));
         },
         1,
         true},
        {"anonymous session by the boot, then a link",
         {},
         [](BootTestWorld& w, NimboBootstrap& boot)
         {
             // This session is opened on the cloud directly, not through the bootstrap, so it
             // causes no fetch. The link that follows does.
             w.Await(Engine::Cloud::Auth::SignInAnonymouslyAsync());
             EXPECT_EQ(BootTestWorld::Fetches(), 0);
             auto provider = std::make_shared<FakeExternalAuth>("acct-link");
             EXPECT_TRUE(w.Await(boot.SignInWithExternalProviderAsync(provider, true)));
         },
         1,
         true},
        {"account switch", [](BootTestWorld& w) { LinkAccountToAnotherPlayer(w, "acct-switch"); },
         [](BootTestWorld& w, NimboBootstrap& boot)
         {
             // The account was tied to another player before the bootstrap was created, so signing
             // in with it from this anonymous session has to change players. The change still
             // costs a single fetch.
             w.Await(Engine::Cloud::Auth::SignInAnonymouslyAsync());
             auto provider = std::make_shared<FakeExternalAuth>("acct-switch");
             EXPECT_TRUE(w.Await(boot.SignInWithExternalProviderAsync(provider, true)));
         },
         1, true},
        {"anonymous fallback after a failed token",
         {},
         [](BootTestWorld& w, NimboBootstrap& boot)
         {
             auto provider = std::make_shared<FakeExternalAuth>("acct-fallback");
             // The provider throws instead of giving a token. The sign-in reports false, yet an
             // anonymous session is open afterwards, and that is enough for the remote values to
             // be fetched and applied.
             provider->answers = {FakeExternalAuth::Answer::Throws};
             EXPECT_FALSE(w.Await(boot.SignInWithExternalProviderAsync(provider, true)));
             EXPECT_TRUE(Engine::Cloud::Auth::IsSignedIn());
         },
         1,
         true},
        {"desktop guest path: the boot opens the anonymous session itself",
         {},
         [](BootTestWorld& w, NimboBootstrap&) { w.Await(Engine::Cloud::Auth::SignInAnonymouslyAsync()); },
         0,
         false},
        {"two external sign-ins fetch once",
         {},
         [](BootTestWorld& w, NimboBootstrap& boot)
         {
             auto provider = std::make_shared<FakeExternalAuth>("acct-twice");
             EXPECT_TRUE(w.Await(boot.SignInWithExternalProviderAsync(provider, false)));
             // The capture opens after the first sign-in, so the one skipped line it finds belongs
             // to the second.
             Log::ScopedCapture log;
             EXPECT_TRUE(w.Await(boot.SignInWithExternalProviderAsync(provider, false)));
             EXPECT_EQ(LinesWith(log, "step=REMOTE_CONFIG_SKIPPED | alreadyAttempted=True").size(), 1u);
         },
         1,
         true},
    };
    // Each row has its own world, so neither the fetch counter nor the once-per-run state carries
    // over from the row before.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        BootTestWorld world;
        // Created before the bootstrap, which looks for the orchestrator and the ads factory
        // during its start.
        Slots slots;
        if (row.before)
            row.before(world);
        NimboBootstrap* boot = world.StartBootstrap();
        row.after(world, *boot);
        // Extra frames let a late second fetch show up in the counts below.
        world.Step(5);
        EXPECT_EQ(BootTestWorld::Fetches(), row.fetches);
        EXPECT_EQ(CoinsOf(*world.scoring), row.applied ? remote : authored);
        EXPECT_EQ(slots.orchestrator->cooldown, row.applied ? 90 : 300);
        // Exactly one entry when the values were applied, none otherwise. This also catches a
        // cooldown that was set twice to the same value.
        EXPECT_EQ(slots.orchestrator->sources,
                  row.applied ? std::vector<std::string>{"remote_config"} : std::vector<std::string>{});
        // The flag has to agree with the counter: a run that skipped the fetch for lack of a
        // session has not used up its attempt.
        EXPECT_EQ(boot->RemoteConfigAttempted(), row.fetches == 1);
    }
}

TEST(NimboBootstrapRemoteConfig, NotSignedInAtStartIsAWarningAndAFailedFetchIsNotRetried)
{
    // Sets two outcomes against each other. A fetch skipped for lack of a session can still happen
    // later, while a fetch that failed counts as the one attempt of the run.
    BootTestWorld world;
    Slots slots;
    Log::ScopedCapture log;
    NimboBootstrap* boot = world.StartBootstrap();
    const auto skipped = LinesWith(log, "step=REMOTE_CONFIG_SKIPPED");
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_TRUE(log.Contains(Engine::Core::LogType::Warning, "step=REMOTE_CONFIG_SKIPPED"));
    EXPECT_FALSE(boot->RemoteConfigAttempted());

    // The fault covers one call, so a second fetch would succeed. The authored coins and a count
    // that stays at 1 therefore show that no second fetch was made.
    CloudFaults::Inject("RemoteConfig.Fetch", Fault::Request(Engine::Cloud::CommonErrorCodes::Timeout), 1);
    auto provider = std::make_shared<FakeExternalAuth>("acct-fail");
    // A failed fetch does not fail the sign-in, which still reports true.
    EXPECT_TRUE(world.Await(boot->SignInWithExternalProviderAsync(provider, false)));
    EXPECT_TRUE(log.Contains(Engine::Core::LogType::Warning, "[Nimbo] Remote config preload failed: "));
    EXPECT_TRUE(HasStep(log, "REMOTE_CONFIG_FAILED"));
    EXPECT_EQ(BootTestWorld::Fetches(), 1);
    EXPECT_EQ(CoinsOf(*world.scoring), (WinCoins{50, 30, 15, 5}));

    // A second sign-in would be the chance to retry; the counter stays at 1.
    EXPECT_TRUE(world.Await(boot->SignInWithExternalProviderAsync(provider, false)));
    EXPECT_EQ(BootTestWorld::Fetches(), 1);
}

TEST(NimboBootstrapRemoteConfig, NeitherSwitchOnMeansNoFetchAndAnEmptyKeyKeepsTheAuthoredValue)
{
    {
        BootTestWorld world;
        // Signed in from the start, so a missing session cannot be the reason why nothing is
        // fetched. That leaves the two switches.
        world.StartCloudSignedIn();
        Log::ScopedCapture log;
        world.StartBootstrap(
            [](NimboBootstrap& b)
            {
                b.loadScoringRewardsFromRemoteConfig = false;
                b.loadInterstitialRulesFromRemoteConfig = false;
            });
        EXPECT_EQ(BootTestWorld::Fetches(), 0);
        EXPECT_EQ(LinesWith(log, "alreadyAttempted=False shouldLoadScoring=False shouldLoadInterstitial=False").size(),
                  1u);
    }
    {
        BootTestWorld world;
        Slots slots;
        world.StartCloudSignedIn();
        Log::ScopedCapture log;
        // A key of blanks alone counts as no key, so three stars stay at 50 instead of taking the
        // remote 80. The other values still come from the same fetch, which is why one star drops
        // to 0.
        world.StartBootstrap([](NimboBootstrap& b) { b.rewardWin3StarsKey = "   "; });
        EXPECT_EQ(BootTestWorld::Fetches(), 1);
        EXPECT_EQ(CoinsOf(*world.scoring), (WinCoins{50, 30, 0, 5}));
        EXPECT_EQ(LinesWith(log, "[Nimbo] Remote scoring rewards applied: 3*=50 2*=30 1*=0 0*=5").size(), 1u);
        // The cooldown is the one interstitial value applied. The line also names the
        // outcomes-per-ad key as ignored.
        EXPECT_EQ(LinesWith(log,
                            "[Nimbo] Remote interstitial timeout applied: cooldown_seconds=90 "
                            "key='ads_interstitial_cooldown_seconds' ignored_key='ads_interstitial_outcomes_per_ad'.")
                      .size(),
                  1u);
    }
}

TEST(NimboBootstrapRemoteConfig, WithoutAnOrchestratorTheCooldownIsSkippedAndTheCoinsStillApply)
{
    // There is no Slots object here, so the bootstrap finds neither an orchestrator nor an ads
    // factory. Each gap is traced, and the coins are applied all the same.
    BootTestWorld world;
    world.StartCloudSignedIn();
    Log::ScopedCapture log;
    world.StartBootstrap();
    EXPECT_EQ(CoinsOf(*world.scoring), (WinCoins{80, 30, 0, 5}));
    EXPECT_TRUE(log.Contains(Engine::Core::LogType::Warning,
                             "[Nimbo] Interstitial orchestrator unavailable. Remote interstitial settings skipped."));
    EXPECT_TRUE(HasStep(log, "INTERSTITIAL_ORCHESTRATOR_MISSING"));
    EXPECT_TRUE(HasStep(log, "ADS_FACTORY_MISSING"));
}

// ---- Initialisation ----

TEST(NimboBootstrapInitialize, CallersInTheSameFrameShareOneStart)
{
    BootTestWorld world;
    Slots slots;
    Log::ScopedCapture log;
    // Creating the bootstrap already begins its initialisation, so the two calls below join a
    // start that is under way.
    NimboBootstrap* boot = world.CreateBootstrap();
    // The boot sequence's call comes in the same frame as the creation's, and the external sign-in's soon after.
    Engine::World::Task<> second = boot->InitializeIfNeededAsync(false);
    Engine::World::Task<> third = boot->InitializeIfNeededAsync(false);
    EXPECT_FALSE(second.IsCompleted());
    EXPECT_FALSE(third.IsCompleted());
    world.Await(second);
    // Only the second task was awaited. The third is complete too because both wait for the same
    // start.
    EXPECT_TRUE(third.IsCompleted());
    // Whoever waited sees every registration done.
    EXPECT_TRUE(BootTestWorld::Registered<DIVovoziDozo::Services::Economy::IEconomyService>() != nullptr);
    EXPECT_TRUE(BootTestWorld::Registered<Ads::IAdsService>() != nullptr);
    // One cloud initialisation for three callers.
    EXPECT_EQ(CloudFaults::CallCount("Initialize"), 1);
    const auto steps = TraceSteps(log);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "VANTOR_SERVICES_INIT_DONE"), 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "ECONOMY_SERVICE_REGISTERED"), 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "INITIALIZE_END"), 1);
    EXPECT_EQ(slots.ads->initializations, 1);
    // One line for each caller that joined. The start made by the creation is not among them.
    EXPECT_EQ(LinesWith(log, "INITIALIZE_SKIPPED | Nimbo bootstrap initialization in flight; awaiting it.").size(), 2u);

    // Once the start has finished, a further call takes a different branch: it logs that nothing
    // is left to do and makes no cloud call.
    world.Await(boot->InitializeIfNeededAsync(false));
    EXPECT_EQ(LinesWith(log, "INITIALIZE_SKIPPED | Nimbo bootstrap already initialized.").size(), 1u);
    EXPECT_EQ(CloudFaults::CallCount("Initialize"), 1);
}

TEST(NimboBootstrapInitialize, AFailedStartLetsTheNextCallStartAgain)
{
    BootTestWorld world;
    // The fault is used up by the first call, so the second attempt can succeed without any change
    // to the setup.
    CloudFaults::Inject("Initialize", Fault::Request(Engine::Cloud::CommonErrorCodes::ServiceUnavailable), 1);
    Log::ScopedCapture log;
    NimboBootstrap* boot = world.CreateBootstrap();
    // This call joins the start that is about to fail. It ends together with that start and does
    // not try again by itself, so the count below is still 1.
    Engine::World::Task<> joined = boot->InitializeIfNeededAsync(false);
    world.Await(joined);
    EXPECT_FALSE(boot->IsInitialized());
    EXPECT_EQ(CloudFaults::CallCount("Initialize"), 1);
    EXPECT_TRUE(log.Contains(Engine::Core::LogType::Warning, "[Nimbo] Initialize failed: "));
    EXPECT_TRUE(HasStep(log, "VANTOR_SERVICES_INIT_FAILED"));
    // Registration comes after the cloud is up, so a failed start leaves no economy service
    // behind.
    EXPECT_FALSE(HasStep(log, "ECONOMY_SERVICE_REGISTERED"));

    // The failed start is no longer in flight, so this call begins a new one and the count goes to
    // 2.
    world.Await(boot->InitializeIfNeededAsync(false));
    EXPECT_TRUE(boot->IsInitialized());
    EXPECT_EQ(CloudFaults::CallCount("Initialize"), 2);
    EXPECT_TRUE(HasStep(log, "VANTOR_SERVICES_INIT_DONE"));
}

TEST(NimboBootstrapInitialize, CreationPublishesTheIdsAndTheActiveBoosterConfiguration)
{
    BootTestWorld world;
    Log::ScopedCapture log;
    // The product ids are static. Clearing them first means that the match below can come only
    // from this bootstrap.
    GameAdsProductIds::ResetForTests();
    NimboBootstrap* boot = world.CreateBootstrap(
        [](NimboBootstrap& b)
        {
            // Ids are trimmed before they are published: " COINS " is read back as "COINS", and
            // the environment name below loses its blanks in the same way.
            b.economyCurrencyId = " COINS ";
            b.timeExtendPurchaseId = "";
            b.removeAdsProductIds = {"premium_pass", " "};
            b.environmentNameOverride = "  staging ";
        });
    // Checked before anything is awaited, as the creation itself publishes the configuration and
    // the ids. The environment is checked after the await because it belongs to the
    // initialisation.
    EXPECT_EQ(BoostersConfig::ActiveConfig(), world.boosters.Get());
    EXPECT_EQ(GameEconomySettings::CurrencyId(), "COINS");
    EXPECT_EQ(GameEconomySettings::TimeExtendPurchaseId(), "BUY_EXTENDER_TIME");
    EXPECT_TRUE(GameAdsProductIds::IsRemoveAdsProduct("premium_pass"));
    world.Await(boot->InitializeIfNeededAsync(false));
    EXPECT_EQ(Engine::Cloud::Cloud::EnvironmentName(), "staging");
    EXPECT_TRUE(log.Contains("[Nimbo] Initializing with environment 'staging'."));
    const auto awake = LinesWith(log, "step=AWAKE");
    ASSERT_EQ(awake.size(), 1u);
    EXPECT_NE(awake[0].find(" | allowAnonymousInEditor=True signInAnonymously=True registerEconomyService=True "
                            "registerAdsService=True"),
              std::string::npos);
    EXPECT_EQ(LinesWith(log, "step=NIMBO_CALL | service=Core reason=Inizializza env=staging").size(), 1u);
    const auto begin = LinesWith(log, "step=INITIALIZE_BEGIN");
    // Asserted first because the next check reads the first entry. That entry must show the state
    // before any work: not initialized, and the services uninitialized.
    ASSERT_FALSE(begin.empty());
    EXPECT_NE(begin[0].find("| allowAutoAnonymous=False initialized=False vantorServicesState=Uninitialized"),
              std::string::npos)
        << begin[0];

    // A bootstrap without a configuration clears the active one.
    world.CreateBootstrap([](NimboBootstrap& b) { b.boostersConfig = nullptr; });
    EXPECT_EQ(BoostersConfig::ActiveConfig(), nullptr);
}

TEST(NimboBootstrapInitialize, AdsSettingsFallBackToTheDefaultUnitAndPlacements)
{
    BootTestWorld world;
    Slots slots;
    Log::ScopedCapture log;
    world.StartBootstrap(
        [](NimboBootstrap& b)
        {
            // Shows three treatments side by side. The app id is trimmed to "app-key", the
            // rewarded unit of a single blank is replaced by the default unit, and "inter-1" goes
            // through unchanged.
            b.plexoAppIdAndroid = "  app-key ";
            b.rewardedAdUnitIdAndroid = " ";
            b.rewardedPlacementName = "";
            b.interstitialAdUnitIdAndroid = "inter-1";
            b.verboseAdsLogs = true;
        });
    // The pointer is set when the factory is called, so this must hold before the settings are
    // read.
    ASSERT_TRUE(slots.ads);
    EXPECT_EQ(slots.ads->settings, (PlexoAdsSettings("app-key", "zqtm_android_rewarded_01", "inter-1", "",
                                                     "zqtm_android_rewarded", "end_screen", "main_banner", true)));
    // A blank banner unit is a warning; the ads service is still the ad-mediation one, started once.
    EXPECT_TRUE(log.Contains(Engine::Core::LogType::Warning,
                             "[Nimbo] Banner Ad Unit ID is empty. Banner ads will stay unavailable until configured."));
    EXPECT_TRUE(HasStep(log, "ADS_BANNER_ID_EMPTY"));
    // Compares the pointers, so the registry has to hold the very object the factory returned and
    // not another service of the same kind.
    EXPECT_EQ(BootTestWorld::Registered<Ads::IAdsService>(), slots.ads);
    EXPECT_EQ(slots.ads->initializations, 1);
    EXPECT_EQ(LinesWith(log, "step=ADS_INIT_DONE | provider=Plexo").size(), 1u);
}

// The services each registration leaves in the registry, by interface, as concrete type names.
std::map<std::string, std::string> RegisteredServices()
{
    std::map<std::string, std::string> out;
    auto put = [&](const char* name, const auto& service)
    { out[name] = service ? Engine::Core::TypeRegistry::TypeNameOf(*service) : "<none>"; };
    put("IEconomyService", BootTestWorld::Registered<DIVovoziDozo::Services::Economy::IEconomyService>());
    put("IAnalyticsService", BootTestWorld::Registered<DIVovoziDozo::Services::Analytics::IAnalyticsService>());
    put("IAdsService", BootTestWorld::Registered<Ads::IAdsService>());
    put("IAuthService", BootTestWorld::Registered<Auth::IAuthService>());
    return out;
}

// Boots a world of its own with the core and the cloud bootstrap created in the chosen order. It
// returns type names instead of services, so the result can still be compared after the world is
// gone.
std::map<std::string, std::string> BootInOrder(bool coreFirst, bool withAdsFactory)
{
    BootTestWorld world;
    DIVovoziDozo::CoreModule::RegisterTypes();
    DIVovoziDozo::BootModule::RegisterTypes();
    // Optional because constructing Slots installs the ads factory; it must not be built at all
    // for the run without one.
    std::optional<Slots> slots;
    if (withAdsFactory)
        slots.emplace();
    auto createCore = []
    {
        auto& object = Engine::World::SceneObject::Create("CoreBoot");
        object.AddComponent<DIVovoziDozo::CoreBootstrap>();
    };
    NimboBootstrap* boot = nullptr;
    if (coreFirst)
    {
        createCore();
        boot = world.CreateBootstrap();
    }
    else
    {
        boot = world.CreateBootstrap();
        createCore();
    }
    world.Await(boot->InitializeIfNeededAsync(false));
    // The await covers the cloud bootstrap alone. The extra frames give the core bootstrap time to
    // register its own services.
    world.Step(10);
    return RegisteredServices();
}

TEST(NimboBootstrapInitialize, BothCreationOrdersRegisterTheSameServices)
{
    for (bool withAdsFactory : {false, true})
    {
        SCOPED_TRACE(withAdsFactory ? "with the ad-mediation factory" : "without it");
        const auto coreFirst = BootInOrder(true, withAdsFactory);
        const auto cloudFirst = BootInOrder(false, withAdsFactory);
        // Covers all four interfaces at once. The checks after it pin down which services they
        // are, since two equally wrong boots would also compare equal.
        EXPECT_EQ(coreFirst, cloudFirst);
        EXPECT_EQ(coreFirst.at("IEconomyService"), "NimboEconomyService");
        EXPECT_EQ(coreFirst.at("IAnalyticsService"), "NimboAnalyticsService");
        // The ads service is the one that depends on the factory: without it a null service is
        // registered, so the interface is still filled.
        EXPECT_EQ(coreFirst.at("IAdsService"), withAdsFactory ? "FakeAdsService" : "NullAdsService");
        // Only its presence is checked here; that both orders give the same type follows from the
        // comparison above.
        EXPECT_NE(coreFirst.at("IAuthService"), "<none>");
    }
}

// ---- Economy preload ----

TEST(NimboBootstrapEconomy, ThePreloadRunsOnceAtTheFirstSignedInTrigger)
{
    BootTestWorld world;
    Slots slots;
    // BUY_EXTENDER_TIME is listed twice, once with blanks around it. Trimming makes the two the
    // same id, so together with BUY_TIME_PAUSE the cache ends up with two purchases.
    std::vector<std::string> catalogIds = {" BUY_EXTENDER_TIME ", "", "BUY_TIME_PAUSE", "BUY_EXTENDER_TIME"};
    NimboBootstrap* boot =
        world.StartBootstrap([&](NimboBootstrap& b) { b.storeCatalog = [&] { return catalogIds; }; });
    // The economy data comes from the server's own file. It has to be in place before the sign-in,
    // which sets off the sync that reads it.
    Engine::Cloud::CloudProject::SetEconomyConfiguration(
        Engine::IO::File::ReadAllText(std::string(QLX_ASSETS_DIR) + "/../server/data/economy.json"));
    // Not signed in: no preload, and none at the end of initialisation while that setting is off.
    EXPECT_FALSE(boot->EconomyPreloadAttempted());
    EXPECT_EQ(CloudFaults::CallCount("Economy.SyncConfig"), 0);

    auto provider = std::make_shared<FakeExternalAuth>("acct-economy");
    EXPECT_TRUE(world.Await(boot->SignInWithExternalProviderAsync(provider, false)));
    ASSERT_TRUE(boot->EconomyPreloadAttempted());
    // The sign-in can return before the preload has ended, so the preload has a task of its own to
    // wait for. The cache is read after that.
    world.Await(boot->EconomyPreloadTask());
    EXPECT_EQ(CloudFaults::CallCount("Economy.SyncConfig"), 1);
    EconomyProgressSync::PurchasePtr purchase;
    EXPECT_TRUE(EconomyProgressSync::TryGetCachedVirtualPurchase("BUY_EXTENDER_TIME", purchase));
    EXPECT_TRUE(EconomyProgressSync::TryGetCachedVirtualPurchase("BUY_TIME_PAUSE", purchase));
    EXPECT_EQ(EconomyProgressSync::CachedPurchaseCount(), 2u);
    BoosterEconomyItemPayload payload;
    // The preload fills the booster settings as well as the purchases, so this payload is found
    // without another cloud call.
    EXPECT_TRUE(BoosterEconomyConfigProvider::TryGetCachedPayload("TIME_EXTEND", payload));
    EXPECT_FLOAT_EQ(payload.effectSeconds, 15);

    // The second sign-in is a new trigger with a session open. The sync count stays at 1, also
    // after ten more frames.
    EXPECT_TRUE(world.Await(boot->SignInWithExternalProviderAsync(provider, false)));
    world.Step(10);
    EXPECT_EQ(CloudFaults::CallCount("Economy.SyncConfig"), 1);
}

TEST(NimboBootstrapEconomy, ThePreloadSettingStartsItAtTheEndOfInitialisationWhenSignedIn)
{
    BootTestWorld world;
    // With the session open before the start, the setting alone is enough to begin the preload,
    // and no external sign-in is needed.
    world.StartCloudSignedIn();
    Log::ScopedCapture log;
    NimboBootstrap* boot = world.StartBootstrap([](NimboBootstrap& b) { b.preloadEconomyOnBoot = true; });
    EXPECT_TRUE(HasStep(log, "ECONOMY_PRELOAD_TRIGGERED"));
    EXPECT_TRUE(boot->EconomyPreloadAttempted());
    // The start only sets the preload going, so its task is awaited before the sync is counted.
    world.Await(boot->EconomyPreloadTask());
    EXPECT_EQ(CloudFaults::CallCount("Economy.SyncConfig"), 1);
    // The store catalog comes with the store; until then the step says it has nothing to preload.
    EXPECT_TRUE(HasStep(log, "STORE_CATALOG_PRELOAD_SKIPPED"));
}

} // namespace
} // namespace QLX::Playground::Testing

namespace QLX::Playground::Testing
{
namespace
{

// Every line the bootstrap writes to the trace, over a whole boot with a link and a switch, keeps the trace's
// conventions: upper-case step names, booleans as True/False, details after " | ".
TEST(NimboBootstrapTrace, EveryLineKeepsTheTraceConventions)
{
    BootTestWorld world;
    Slots slots;
    // Opened before the bootstrap is created, so that the lines written during its creation are
    // checked too.
    Log::ScopedCapture log;
    // Ties the account to another player first, which makes the sign-in below go through a switch
    // and write its steps to the trace.
    LinkAccountToAnotherPlayer(world, "acct-trace");
    NimboBootstrap* boot = world.StartBootstrap([](NimboBootstrap& b) { b.preloadEconomyOnBoot = true; });
    world.Await(Engine::Cloud::Auth::SignInAnonymouslyAsync());
    EXPECT_TRUE(
        world.Await(boot->SignInWithExternalProviderAsync(std::make_shared<FakeExternalAuth>("acct-trace"), true)));
    EXPECT_TRUE(
        world.Await(boot->SignInWithExternalProviderAsync(std::make_shared<FakeExternalAuth>("acct-trace"), true)));
    world.Step(10);

    // A step name begins and ends with a capital letter and has only capitals and underscores
    // between, so ADS_INIT_DONE passes and a name ending in an underscore does not. The details
    // are optional, but where the bar stands some text must follow it.
    const std::regex line(R"(^\[BOOT_TLM\]#[0-9a-f]{8} seq=\d+ t=\d+ms frame=\d+ scene='Boot' source=NimboBootstrap )"
                          R"(step=([A-Z][A-Z_]*[A-Z])( \| (.+))?$)");
    // The word boundary limits this to whole values: "=true" is caught, a longer word that starts
    // with it is not.
    const std::regex lowerBool(R"(=(true|false)\b)");
    int lines = 0;
    for (const auto& entry : log.Entries())
    {
        // The blank at the end keeps out a source whose name merely begins the same way.
        if (entry.text.find("source=NimboBootstrap ") == std::string::npos)
            continue;
        ++lines;
        std::smatch match;
        // An assertion, so the test stops at the first malformed line and prints it.
        ASSERT_TRUE(std::regex_match(entry.text, match, line)) << entry.text;
        EXPECT_FALSE(std::regex_search(entry.text, lowerBool)) << entry.text;
    }
    // Without a lower bound the loop would also pass when the filter matched nothing.
    EXPECT_GT(lines, 30);
    const auto steps = TraceSteps(log);
    // Each step must occur somewhere in the trace; their order is not checked here.
    for (const char* step :
         {"AWAKE", "INITIALIZE_BEGIN", "NIMBO_CALL", "VANTOR_SERVICES_INIT_DONE", "ECONOMY_SERVICE_REGISTERED",
          "ADS_INIT_BEGIN", "ADS_INIT_DONE", "REMOTE_CONFIG_BEGIN", "REMOTE_CONFIG_SKIPPED", "REMOTE_CONFIG_END",
          "INITIALIZE_END", "EXTERNAL_SIGNIN_BEGIN", "EXTERNAL_ALREADY_LINKED", "SIGNED_IN_PLAYER",
          "REMOTE_CONFIG_FETCH_DONE", "EXTERNAL_SWITCH_DONE", "EXTERNAL_SIGNIN_DONE"})
        EXPECT_NE(std::find(steps.begin(), steps.end(), step), steps.end()) << step;
    // Signed out at this point because the anonymous session is opened after the start has
    // finished.
    EXPECT_EQ(LinesWith(log, "step=INITIALIZE_END | vantorServicesState=Initialized signedIn=False").size(), 1u);
    EXPECT_EQ(
        LinesWith(log, "step=ECONOMY_SERVICE_REGISTERED | syncEconomyOnBoot=True preloadEconomyOnBoot=True").size(),
        1u);
}

} // namespace
} // namespace QLX::Playground::Testing
