// The sample's sign-in status and buttons, and the cloud push of its coin record after a platform sign-in.
#include "tests/framework/sample/SampleTestSupport.h"

#include "tests/framework/services/SaveFakes.h"

#include "framework/services/auth/AuthSignedInEvent.h"
#include "framework/services/auth/AuthSignedOutEvent.h"
#include "framework/services/auth/GuestAuthService.h"
#include "framework/services/auth/IAuthService.h"
#include "framework/services/save/CloudSaveSettings.h"
#include "framework/services/save/ICloudSaveProvider.h"
#include "framework/services/save/ILocalSaveProvider.h"
#include "framework/services/save/ISaveService.h"
#include "framework/services/save/JsonLocalSaveProvider.h"
#include "framework/services/save/SaveBlobFactory.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

#include <algorithm>

namespace DIVovoziDozo::Samples::Testing
{

using Services::Auth::AuthProvider;
using Services::Auth::PlayerIdentity;
using Services::Auth::PlayerIdentityPtr;

// A platform sign-in as Play Games would give it; its name is what the sample reads the provider from.
class FakeGooglePlayGamesAuth : public Services::Auth::IAuthService
{
  public:
    // Hands out the shared pointer itself, so the fake, the event's subscribers and the test all
    // look at one identity.
    PlayerIdentityPtr Current() const override { return current; }
    bool IsAvailable() override { return true; }
    // Sets current before it publishes, so a subscriber that asks Current() from inside its
    // handler already finds the new identity. Each call builds a fresh identity under the fixed ID
    // g-123, with the name displayName holds at that moment.
    Engine::World::Task<PlayerIdentityPtr> SignInAsync(Engine::World::CancellationToken) override
    {
        // Counted so that a test can prove that one click led to one sign-in.
        ++signIns;
        current = std::make_shared<PlayerIdentity>(std::string("g-123"), displayName, std::string(),
                                                   AuthProvider::GooglePlayGames, true);
        EventBus::Publish(Services::Auth::AuthSignedInEvent(AuthProvider::GooglePlayGames, current));
        co_return current;
    }
    // The mirror of the sign-in: current is emptied first, so a handler of the signed-out event
    // already sees nobody signed in.
    Engine::World::Task<> SignOutAsync(Engine::World::CancellationToken) override
    {
        current = nullptr;
        EventBus::Publish(Services::Auth::AuthSignedOutEvent(AuthProvider::GooglePlayGames));
        co_return;
    }

    // Null while nobody is signed in. Tests read it directly to see the effect of the sign-out
    // button.
    PlayerIdentityPtr current;
    // Read when the sign-in runs, so a test that wants another name must set it before the click;
    // an identity already built keeps its old one.
    std::string displayName = "Ada";
    int signIns = 0;
};

namespace
{

// Puts the sample's driver and its controls into an empty scene and works them through their
// buttons. Services a test wants to replace are registered before StartDriver, so that the driver
// meets them from its first frame on. CloudPushTest builds on the same steps.
class SignInTest : public SampleWorld
{
  protected:
    // The order matters to the tests: the scene and canvas come first, then the driver, whose
    // first-frame task is run to its end before the controls are lent to it. The tests read labels
    // and button states right after this returns.
    void StartDriver()
    {
        StartEmptyScene();
        auto& canvas = Engine::World::SceneObject::Create("Canvas");
        canvas.AddComponent<Engine::UI::Canvas>();
        controls = std::make_unique<Controls>(canvas);
        driver = Engine::World::SceneObject::Create("Driver").AddComponent<CoreSandboxDriver>();
        Settle(2);
        RunUntilDone(driver->FirstFrameTask());
        controls->LendTo(*driver);
    }

    // Raises the click event directly, with no pointer input involved. The six settling steps give
    // the coroutine behind the button time to finish, so callers can check the outcome on the next
    // line.
    void Click(Engine::UI::Button* button)
    {
        button->OnClick().Invoke();
        Settle(6);
    }

    // The caption is a label on a child of the button. Needs StartDriver first, since controls is
    // null until then.
    std::string LoginLabel() const { return controls->login->Object().GetInChildren<Engine::UI::TextLabel>()->Text(); }

    std::unique_ptr<Controls> controls;
    // Not owned here: the component belongs to the scene object made in StartDriver, and the
    // pointer is null before that.
    CoreSandboxDriver* driver = nullptr;
};

// Registers no auth service of its own, so it shows what the sample does when left to its default,
// which the status text names as Guest.
TEST_F(SignInTest, AGuestSignsInAndTheSignOutButtonStaysHidden)
{
    StartDriver();
    Controls& c = *controls;
    EXPECT_EQ(c.authStatus->Text(), "Guest: <not signed in>");
    EXPECT_EQ(LoginLabel(), "LOGIN (Guest)");
    EXPECT_FALSE(c.signOut->Object().ActiveSelf()) << "no sign-out for the guest service";
    // The name used while nobody is signed in. The platform test below expects "Player" instead
    // for somebody who is signed in under an empty name.
    EXPECT_EQ(driver->DisplayName(), "Librarian");

    Click(c.login);
    auto auth = ServicesLocator::Get<Services::Auth::IAuthService>();
    // Has to stop the test on failure, because the next line dereferences the identity.
    ASSERT_NE(auth->Current(), nullptr);
    const PlayerIdentity& guest = *auth->Current();
    // Built from the live identity, as the test does not fix the guest's name or ID in advance.
    EXPECT_EQ(c.authStatus->Text(), "Guest: " + guest.DisplayName() + "\nID: " + guest.UserId());
    EXPECT_FALSE(c.signOut->Object().ActiveSelf());
    EXPECT_TRUE(c.login->Interactable());
}

TEST_F(SignInTest, APlatformServiceNamesItsProviderAndSignsInAndOut)
{
    // The test keeps its own pointer beside the one in the locator, so it can read signIns and
    // current afterwards.
    auto platform = std::make_shared<FakeGooglePlayGamesAuth>();
    // Must come before the click, as the fake copies the name into the identity during sign-in.
    platform->displayName = "";
    ServicesLocator::Register<Services::Auth::IAuthService>(platform);
    StartDriver();
    Controls& c = *controls;
    EXPECT_EQ(LoginLabel(), "LOGIN (Google Play Games)") << "read from the service's type name";
    EXPECT_FALSE(c.signOut->Object().ActiveSelf()) << "nobody signed in yet";

    Click(c.login);
    EXPECT_EQ(platform->signIns, 1);
    EXPECT_EQ(c.authStatus->Text(), "Google Play Games: \nID: g-123") << "an empty name stays empty in the status";
    // The two places treat an empty name differently: the status line prints it as it is, while
    // DisplayName falls back to "Player".
    EXPECT_EQ(driver->DisplayName(), "Player");
    EXPECT_TRUE(c.signOut->Object().ActiveSelf());
    EXPECT_TRUE(c.signOut->Interactable());

    // Signing out has to bring back the state from before the click: no identity, the placeholder
    // text and a hidden button.
    Click(c.signOut);
    EXPECT_EQ(platform->current, nullptr);
    EXPECT_EQ(c.authStatus->Text(), "Google Play Games: <not signed in>");
    EXPECT_FALSE(c.signOut->Object().ActiveSelf());
}

// Adds a counting cloud provider and a local coin record to the sign-in fixture, so a test can
// tell how often the record went up and with what content.
class CloudPushTest : public SignInTest
{
  protected:
    // Call before StartDriver, so that the driver starts with sync switched on and a provider
    // registered. Authentication is not required in these cloud settings, which leaves the sign-in
    // event as the thing under test.
    void EnableCloudSync()
    {
        cloudSettings = Engine::Assets::Asset::Create<Services::Save::CloudSaveSettings>();
        cloudSettings->_requireAuthentication = false;
        settings = Engine::Assets::Asset::Create<DIVovoziDozoSettings>();
        settings->_enableCloudSync = true;
        settings->_cloudSaveSettings = cloudSettings.Get();
        // Takes a bare pointer, so the fixture holds both assets in members to keep them
        // referenced while the test runs.
        DIVovoziDozoSettings::SetActive(settings.Get());
        cloud = std::make_shared<DIVovoziDozo::Testing::CountingCloudProvider>();
        ServicesLocator::Register<Services::Save::ICloudSaveProvider>(cloud);
    }

    // A coin record already on the device under the sample's key.
    void StoreLocalRecord()
    {
        auto local = std::make_shared<Services::Save::JsonLocalSaveProvider>();
        ServicesLocator::Register<Services::Save::ILocalSaveProvider>(local);
        // Written before the driver exists. The push test later compares the cloud copy with this
        // exact payload, so both literals must change together.
        local->Save(CoreSandboxDriver::SaveKey, Services::Save::SaveBlobFactory::Create(R"({"coins":7})", 0));
    }

    Engine::Assets::AssetRef<Services::Save::CloudSaveSettings> cloudSettings;
    Engine::Assets::AssetRef<DIVovoziDozoSettings> settings;
    std::shared_ptr<DIVovoziDozo::Testing::CountingCloudProvider> cloud;
};

// Counts the pushes at three moments: after the start (0), after a guest event (0) and after a
// platform sign-in (1).
TEST_F(CloudPushTest, APlatformSignInPushesTheCoinRecordAndAGuestSignInNever)
{
    EnableCloudSync();
    StoreLocalRecord();
    auto platform = std::make_shared<FakeGooglePlayGamesAuth>();
    ServicesLocator::Register<Services::Auth::IAuthService>(platform);
    StartDriver();
    // Counts trace entries equal to "cloud:" followed by the sample's key, so traffic under other
    // keys does not disturb the numbers.
    auto pushesOfKey = [this] {
        return std::count(cloud->trace.begin(), cloud->trace.end(), std::string("cloud:") + CoreSandboxDriver::SaveKey);
    };
    EXPECT_EQ(pushesOfKey(), 0) << "no record read through the save service yet, so nothing went up at start";

    // A guest sign-in event starts nothing.
    EventBus::Publish(Services::Auth::AuthSignedInEvent(
        AuthProvider::Guest, std::make_shared<PlayerIdentity>(std::string("guest-1"), std::string("Guest"),
                                                              std::string(), AuthProvider::Guest, true)));
    // Gives a wrongly started push time to reach the trace; without the wait a count of 0 would
    // prove nothing.
    Settle(10);
    EXPECT_EQ(pushesOfKey(), 0);

    // Goes through the fake service, which publishes the signed-in event with the Google Play
    // Games provider.
    Click(controls->login);
    Settle(10);
    EXPECT_EQ(pushesOfKey(), 1) << "the record under the sample's key went up once";
    // Checked first because operator[] on the next line would insert an empty entry for a missing
    // key, and that would then be dereferenced.
    ASSERT_EQ(cloud->store.count(CoreSandboxDriver::SaveKey), 1u);
    EXPECT_EQ(cloud->store[CoreSandboxDriver::SaveKey]->PayloadJson(), R"({"coins":7})");
}

// With sync enabled but a foreign ISaveService registered, the sample must log a warning and push
// nothing, even after a platform sign-in.
TEST_F(CloudPushTest, ASaveServiceOfAnotherKindGetsNoCloudProvider)
{
    EnableCloudSync();
    // A save service that is not the framework's own.
    struct OtherSaveService : Services::Save::ISaveService
    {
        Engine::World::Task<Services::Save::SaveBlobPtr> LoadMergedAsync(std::string,
                                                                         Engine::World::CancellationToken) override
        {
            co_return nullptr;
        }
        Engine::World::Task<> SaveAsync(std::string, Services::Save::SaveBlobPtr,
                                        Engine::World::CancellationToken) override
        {
            co_return;
        }
        // Counts calls instead of pushing, so the last check can show that the sample left this
        // service alone.
        Engine::World::Task<> PushLocalToCloudAsync(std::string, Engine::World::CancellationToken) override
        {
            ++pushes;
            co_return;
        }
        int pushes = 0;
    };
    auto other = std::make_shared<OtherSaveService>();
    ServicesLocator::Register<Services::Save::ISaveService>(other);
    // Takes back the provider that EnableCloudSync registered: the settings still ask for sync,
    // but the locator has no cloud provider when the driver starts.
    ServicesLocator::Unregister<Services::Save::ICloudSaveProvider>();
    // Opened before StartDriver, so a warning logged during the start is caught as well as one
    // logged at sign-in.
    Engine::Core::Log::ScopedCapture log;
    auto platform = std::make_shared<FakeGooglePlayGamesAuth>();
    ServicesLocator::Register<Services::Auth::IAuthService>(platform);
    StartDriver();
    Click(controls->login);
    Settle(10);
    EXPECT_TRUE(log.Contains(Engine::Core::LogType::Warning,
                             "[DIVovoziDozo] Cloud sync unavailable: SaveService implementation mismatch."));
    EXPECT_EQ(other->pushes, 0);
}

} // namespace
} // namespace DIVovoziDozo::Samples::Testing
