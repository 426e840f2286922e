/*
 * Boots CoreBootstrap in a test host and checks which sign-in, analytics, ads and tutorial
 * services it registers, and in what order it initialises them. Registration happens as soon as
 * the component is activated, while initialisation and the BootCompleted event need host frames,
 * so tests look in the locator before stepping and at the log after it. Recording services and the
 * event subscription write to one shared log, which makes the order visible. The locator, the bus,
 * the registrars and the required-service list are process-wide and are cleared between tests or
 * rounds.
 */
#include "framework/boot/CoreBootstrap.h"

#include "tests/framework/sceneflow/SceneFlowTestSupport.h"

#include "framework/boot/BootModule.h"
#include "framework/core/CoreModule.h"
#include "framework/core/DIVovoziDozoSettings.h"
#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "framework/sceneflow/SceneFlowBootstrap.h"
#include "framework/services/ServicesModule.h"
#include "framework/services/ads/AdsServiceRegistrar.h"
#include "framework/services/ads/NullAdsService.h"
#include "framework/services/analytics/AnalyticsServiceRegistrar.h"
#include "framework/services/analytics/NimboAnalyticsService.h"
#include "framework/services/analytics/NullAnalyticsService.h"
#include "framework/services/auth/AuthPlatformSettings.h"
#include "framework/services/auth/GuestAuthService.h"
#include "framework/services/auth/IAuthService.h"
#include "framework/services/tutorial/ITutorialService.h"
#include "framework/services/tutorial/TutorialTriggerDefinition.h"
#include "platform/app/TestHost.h"
#include "platform/assets/Asset.h"
#include "platform/assets/Resources.h"
#include "platform/cloud/Cloud.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/TaskCompletionSource.h"
#include "platform/prefs/Preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace DIVovoziDozo
{
namespace
{

using SettingsRef = Engine::Assets::AssetRef<DIVovoziDozoSettings>;
namespace Analytics = Services::Analytics;
namespace Ads = Services::Ads;
namespace Auth = Services::Auth;

// Returns the service registered under T, or null when there is none. T is the interface used at
// registration; tests that care about the concrete class cast the result themselves.
template <class T> std::shared_ptr<T> Find()
{
    std::shared_ptr<T> found;
    ServicesLocator::TryGet(found);
    return found;
}

// An analytics or ads service that records when it is initialised and can fail or wait.
template <class Base> class RecordingService : public Base
{
  public:
    // Points at the fixture's log and is not owned. It has to be set before the boot starts,
    // because InitializeAsync writes through it without a check.
    std::vector<std::string>* log = nullptr;
    std::string name;
    // Throws and Faults are two different failures: with Throws the exception leaves the call
    // itself and no task is returned, with Faults the call returns normally and the error sits in
    // the task. The boot has to survive both.
    enum class Mode
    {
        Completes,
        Throws,
        Faults,
        Waits
    } mode = Mode::Completes;
    // Used only in Waits mode: the task stays unfinished until the test sets the result.
    Engine::World::TaskCompletionSource<> pending;

    Engine::World::Task<> InitializeAsync(Engine::World::CancellationToken) override
    {
        // Logged before the mode is acted on, so an initialisation that fails or hangs still
        // leaves its entry.
        log->push_back(name);
        switch (mode)
        {
        case Mode::Throws:
            throw Engine::Core::InvalidOperationError("init broke");
        case Mode::Faults:
            return Engine::World::Task<>::FromException(Engine::Core::InvalidOperationError("init failed"));
        case Mode::Waits:
            return pending.Task();
        // Reached by Completes, the default mode.
        default:
            return Engine::World::Task<>::CompletedTask();
        }
    }
};

// Everything except initialisation is inherited from the null service, so the boot can treat this
// as a full analytics service.
class RecordingAnalytics : public RecordingService<Analytics::NullAnalyticsService>
{
};
// The same recorder over the null ads service. The two classes differ in their base, so each can
// be registered under its own interface.
class RecordingAds : public RecordingService<Ads::NullAdsService>
{
};

// Sets up clean shared state and a running host with an empty scene. Tests create the bootstrap
// themselves, because several must register services before it or replace them right after it.
class CoreBootstrapServicesTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        EventBus::ResetForTests();
        ServicesLocator::ResetForTests();
        CoreModule::ResetStatics();
        Services::ServicesModule::ResetStatics();
        CoreModule::RegisterTypes();
        BootModule::RegisterTypes();
        Services::ServicesModule::RegisterTypes();
        // With an empty resource folder, a bootstrap given null settings finds no settings asset
        // and has to fall back on its defaults.
        const std::string empty = host.DataFolder() + "/EmptyResources";
        std::filesystem::create_directories(empty);
        Engine::Assets::Resources::SetRoot(empty);
        Engine::World::Scenes::Register("CoreBootServicesScene", [](Engine::World::Scene&) {});
        host.Start("CoreBootServicesScene");
        host.Step();
        // The event goes into the same log as the recorders' names, so a single list shows whether
        // it came after the initialisations.
        completedSubscription = EventBus::Subscribe<CoreBootstrap::BootCompleted>(
            [this](const CoreBootstrap::BootCompleted&) { log.push_back("BootCompleted"); });
    }
    void TearDown() override
    {
        ServicesLocator::ResetForTests();
        EventBus::ResetForTests();
        CoreModule::ResetStatics();
        Services::ServicesModule::ResetStatics();
        // One test adds a required service to a list that outlives the fixture. Left in place, it
        // would count in later tests too.
        SceneFlow::SceneFlowBootstrap::ClearRequiredServices();
        Engine::Assets::Resources::SetRoot("");
    }

    // Creation runs at once; the start-time sequence on the next frame.
    CoreBootstrap* CreateBootstrap(DIVovoziDozoSettings* settings)
    {
        auto& object = Engine::World::SceneObject::Create("Boot");
        // Inactive until _settings is assigned, because activation runs the registration at once
        // and reads the settings then.
        object.SetActive(false);
        auto* boot = object.AddComponent<CoreBootstrap>();
        boot->_settings = settings;
        object.SetActive(true);
        return boot;
    }

    // What the cloud bootstrap does with analytics: its factory, then the registrar.
    static void CloudBootstrapEnsuresAnalytics()
    {
        Analytics::AnalyticsServiceRegistrar::RegisterFactory(
            [] { return std::make_shared<Analytics::NimboAnalyticsService>(); });
        Analytics::AnalyticsServiceRegistrar::EnsureRegistered(true);
    }

    Engine::App::TestHost host;
    std::vector<std::string> log;
    // Declared after the log, so it is destroyed before it: members go in reverse order, and the
    // handler writes to that log.
    Engine::Core::Subscription completedSubscription;
};

TEST_F(CoreBootstrapServicesTest, SignInAnalyticsAndAdsAsTheSettingsAllow)
{
    struct Case
    {
        const char* name;
        // When false, the bootstrap gets a null pointer and configure is left empty. An empty
        // std::function throws when called, so the loop calls it only when this is true.
        bool withSettings;
        std::function<void(DIVovoziDozoSettings&)> configure;
        bool signIn;
        bool analytics;
        bool ads;
    };
    // Each switch is turned off alone, which shows that it removes its own service and leaves the
    // other two in place.
    const std::vector<Case> cases = {
        {"no settings asset: every switch on", false, {}, true, true, true},
        {"fresh settings", true, [](DIVovoziDozoSettings&) {}, true, true, true},
        {"sign-in off", true, [](DIVovoziDozoSettings& s) { s._registerAuthService = false; }, false, true, true},
        {"analytics off", true, [](DIVovoziDozoSettings& s) { s._registerAnalyticsService = false; }, true, false,
         true},
        {"ads off", true, [](DIVovoziDozoSettings& s) { s._registerAdsService = false; }, true, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Services from the previous row would be kept by the next boot, so a row that expects
        // none would wrongly find one.
        ServicesLocator::ResetForTests();
        SettingsRef settings;
        if (c.withSettings)
        {
            settings = Engine::Assets::Asset::Create<DIVovoziDozoSettings>();
            c.configure(*settings);
        }
        // No frame is stepped after this: the checks below rely on registration being complete
        // when the call returns.
        CreateBootstrap(settings.Get());
        EXPECT_EQ(Find<Auth::IAuthService>() != nullptr, c.signIn);
        EXPECT_EQ(Find<Analytics::IAnalyticsService>() != nullptr, c.analytics);
        EXPECT_EQ(Find<Ads::IAdsService>() != nullptr, c.ads);
        // The concrete class is checked only where a service is expected, since the lookup gives
        // null in the other rows.
        if (c.signIn)
            EXPECT_NE(std::dynamic_pointer_cast<Auth::GuestAuthService>(Find<Auth::IAuthService>()), nullptr)
                << "no Play Games on this platform";
        if (c.analytics)
            EXPECT_NE(std::dynamic_pointer_cast<Analytics::NimboAnalyticsService>(Find<Analytics::IAnalyticsService>()),
                      nullptr)
                << "the cloud-backed analytics found by name";
        if (c.ads)
            EXPECT_EQ(Find<Ads::IAdsService>()->ProviderName(), "None");
    }
}

TEST_F(CoreBootstrapServicesTest, TheSignInSettingsAssetReachesTheRegistrar)
{
    auto settings = Engine::Assets::Asset::Create<DIVovoziDozoSettings>();
    auto auth = Engine::Assets::Asset::Create<Auth::AuthPlatformSettings>();
    auth->_android._enableGooglePlayGames = false;
    settings->_authPlatformSettings = auth.Get();
    // The capture has to exist before the bootstrap is created, because the registrar writes its
    // message during creation.
    Engine::Core::Log::ScopedCapture capture;
    CreateBootstrap(settings.Get());
    // The message is the real proof that the asset arrived. A guest service alone would prove
    // nothing, as this platform ends up with one even without the asset.
    EXPECT_TRUE(capture.Contains("[DIVOVOZIDOZO_AUTH_TRACE] GPG disabled in AuthPlatformSettings."));
    EXPECT_NE(std::dynamic_pointer_cast<Auth::GuestAuthService>(Find<Auth::IAuthService>()), nullptr);
}

TEST_F(CoreBootstrapServicesTest, BothCreationOrdersEndWithTheCloudBackedAnalytics)
{
    for (const bool coreFirst : {true, false})
    {
        SCOPED_TRACE(coreFirst ? "core boot first" : "cloud bootstrap first");
        ServicesLocator::ResetForTests();
        // Drops the factory registered in the first round, so that in the second round the cloud
        // bootstrap really is the first to supply it.
        Analytics::AnalyticsServiceRegistrar::ResetForTests();
        if (coreFirst)
        {
            // In this order the boot registers analytics before the cloud factory is known, and
            // the later call must leave a cloud-backed service in place. In the other order the
            // boot meets a service that is already there.
            CreateBootstrap(nullptr);
            CloudBootstrapEnsuresAnalytics();
        }
        else
        {
            CloudBootstrapEnsuresAnalytics();
            CreateBootstrap(nullptr);
        }
        const auto analytics = Find<Analytics::IAnalyticsService>();
        ASSERT_NE(analytics, nullptr);
        EXPECT_EQ(analytics->ProviderName(), "Nimbo.Analytics");
    }
}

TEST_F(CoreBootstrapServicesTest, StartInitialisesAnalyticsThenAdsThenPublishesBootCompleted)
{
    struct Case
    {
        const char* name;
        std::function<void(DIVovoziDozoSettings&)> configure;
        RecordingAnalytics::Mode analyticsMode;
        std::vector<std::string> expected;
    };
    // Both failure rows expect the same list as the successful one: a broken analytics start must
    // hold back neither ads nor the completion event. In the last two rows the service is
    // registered but its start is switched off, so only its own entry is missing.
    const std::vector<Case> cases = {
        {"both",
         [](DIVovoziDozoSettings&) {},
         RecordingAnalytics::Mode::Completes,
         {"analytics", "ads", "BootCompleted"}},
        {"analytics throws at once",
         [](DIVovoziDozoSettings&) {},
         RecordingAnalytics::Mode::Throws,
         {"analytics", "ads", "BootCompleted"}},
        {"analytics task faults",
         [](DIVovoziDozoSettings&) {},
         RecordingAnalytics::Mode::Faults,
         {"analytics", "ads", "BootCompleted"}},
        {"ads not initialised at start",
         [](DIVovoziDozoSettings& s) { s._initializeAdsOnStart = false; },
         RecordingAnalytics::Mode::Completes,
         {"analytics", "BootCompleted"}},
        {"analytics not initialised at start",
         [](DIVovoziDozoSettings& s) { s._initializeAnalyticsOnStart = false; },
         RecordingAnalytics::Mode::Completes,
         {"ads", "BootCompleted"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ServicesLocator::ResetForTests();
        // The log belongs to the fixture and would otherwise still hold the previous row's
        // entries.
        log.clear();
        auto analytics = std::make_shared<RecordingAnalytics>();
        analytics->log = &log;
        analytics->name = "analytics";
        analytics->mode = c.analyticsMode;
        auto ads = std::make_shared<RecordingAds>();
        ads->log = &log;
        ads->name = "ads";
        // Registered before the bootstrap exists. The boot keeps what it finds, so the recorders
        // take the place of the services it would create.
        ServicesLocator::Register<Analytics::IAnalyticsService>(analytics);
        ServicesLocator::Register<Ads::IAdsService>(ads);
        auto settings = Engine::Assets::Asset::Create<DIVovoziDozoSettings>();
        c.configure(*settings);
        CreateBootstrap(settings.Get());
        // Checked before any frame runs, so it concerns registration alone.
        EXPECT_EQ(Find<Analytics::IAnalyticsService>(), analytics) << "a registered service is kept";
        // Initialisation starts only with these frames. The local settings reference stays in
        // scope until they are done.
        host.Step(3);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(CoreBootstrapServicesTest, BootCompletedWaitsForAnInitialisationStillRunning)
{
    auto analytics = std::make_shared<RecordingAnalytics>();
    analytics->log = &log;
    analytics->name = "analytics";
    // The analytics task stays open until the test completes it, which holds the boot sequence at
    // its first step.
    analytics->mode = RecordingAnalytics::Mode::Waits;
    ServicesLocator::Register<Analytics::IAnalyticsService>(analytics);
    auto ads = std::make_shared<RecordingAds>();
    ads->log = &log;
    ads->name = "ads";
    CreateBootstrap(nullptr);
    // Another boot component replaces the ads service before the start: the one registered then is initialised.
    ServicesLocator::Register<Ads::IAdsService>(ads);
    // Three frames are enough for a complete boot in the other tests, so after five the missing
    // entries can only mean that the sequence is waiting.
    host.Step(5);
    EXPECT_EQ(log, (std::vector<std::string>{"analytics"}));
    // Completing the task lets the sequence go on in the following frames. The ads entry then
    // comes from the replacement, since the service the boot registered does not write to this
    // log.
    analytics->pending.SetResult();
    host.Step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"analytics", "ads", "BootCompleted"}));
}

TEST_F(CoreBootstrapServicesTest, TutorialsSeenBelongToTheSignedInPlayer)
{
    CreateBootstrap(nullptr);
    auto tutorials = Find<Services::Tutorial::ITutorialService>();
    auto auth = Find<Auth::IAuthService>();
    ASSERT_TRUE(tutorials && auth);
    // The result is taken without stepping the host, so the guest sign-in has to complete within
    // the call. The identity is kept because its user id is part of the preference key.
    const Auth::PlayerIdentityPtr guest = auth->SignInAsync({}).Result();
    tutorials->SetDefinitions({Services::Tutorial::TutorialTriggerDefinition("intro", "level.started", true, 0)});
    std::vector<std::string> shown;
    tutorials->TutorialMatched().Add([&shown](const Services::Tutorial::TutorialMatchedEvent& e)
                                     { shown.push_back(e.TutorialId()); });
    ASSERT_TRUE(tutorials->RaiseTrigger("level.started"));
    ASSERT_TRUE(tutorials->TryMarkSeen("intro"));
    // The key ends in the player's own id: for an id of "p1" it would be
    // "divovozidozo.tutorial.seen.p1". The next check makes sure nothing was written to the shared
    // guest scope instead.
    EXPECT_TRUE(Engine::Prefs::Preferences::HasKey("divovozidozo.tutorial.seen." + guest->UserId()));
    EXPECT_FALSE(Engine::Prefs::Preferences::HasKey("divovozidozo.tutorial.seen.guest"));
    EXPECT_FALSE(tutorials->RaiseTrigger("level.started")) << "seen by this player";

    // Nobody signed in: the shared guest scope, which has seen nothing.
    auth->SignOutAsync({}).Result();
    // The same trigger was refused a moment ago. It matches again because signing out changes
    // whose seen list is consulted.
    EXPECT_TRUE(tutorials->RaiseTrigger("level.started"));
}

TEST_F(CoreBootstrapServicesTest, TheFlowHostsServiceWaitSeesTheRealSignIn)
{
    // Audio is somebody else's step: count it as found, so only save and sign-in decide.
    SceneFlow::SceneFlowBootstrap::AddRequiredService("audio", [] { return true; });
    auto config = SceneFlow::Testing::MakeConfig(SceneFlow::AppState::MainMenu,
                                                 {SceneFlow::Testing::State(SceneFlow::AppState::MainMenu, "Menu")});
    // The time-out is far longer than the few frames waited below, so a flow that starts only by
    // timing out can be told from one that found its services.
    config->SetServiceInitTimeoutSeconds(5.0f);
    SceneFlow::Testing::RegisterPlainScene("Menu");
    // The scene builder captures this reference by value, so it holds the config itself when it
    // runs later, during the load.
    Engine::Assets::AssetRef<SceneFlow::SceneFlowConfig> table = config;
    Engine::World::Scenes::Register("FlowBoot",
                                    [table](Engine::World::Scene&)
                                    {
                                        auto& object = Engine::World::SceneObject::Create("Framework");
                                        object.AddComponent<CoreBootstrap>();
                                        object.AddComponent<SceneFlow::SceneFlowBootstrap>()->_config = table.Get();
                                        // The flow goes on to load the "Menu" scene, and the
                                        // object carrying both components has to survive that
                                        // change.
                                        Engine::World::Scenes::MarkPersistent(object);
                                    });
    Engine::World::Scenes::LoadAsync("FlowBoot");
    host.Step(2);
    auto* flow = Engine::World::FindFirst<SceneFlow::SceneFlowBootstrap>();
    ASSERT_NE(flow, nullptr);
    // Stops at the first frame in which the controller is ready and gives up after 20, so a flow
    // that hangs fails the check below instead of blocking the test.
    for (int i = 0; i < 20 && !flow->IsControllerInitialised(); ++i)
        host.Step();
    EXPECT_TRUE(flow->IsControllerInitialised()) << "started within frames, not after the 5 s time-out";
    EXPECT_NE(Find<Auth::IAuthService>(), nullptr);
}

} // namespace
} // namespace DIVovoziDozo
