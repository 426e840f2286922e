// The sample driver: its service set-up with and without the framework's boot, and the coin counter.
#include "tests/framework/sample/SampleTestSupport.h"

#include "framework/audio/IAudioService.h"
#include "framework/boot/CoreBootstrap.h"
#include "framework/services/auth/GuestAuthService.h"
#include "framework/services/auth/IAuthService.h"
#include "framework/services/save/ILocalSaveProvider.h"
#include "framework/services/save/ISaveService.h"
#include "framework/services/save/ISaveSystem.h"
#include "framework/services/save/JsonLocalSaveProvider.h"
#include "framework/services/save/SaveBlob.h"
#include "framework/services/save/SaveService.h"
#include "framework/services/save/SaveSystemConfiguration.h"
#include "framework/services/save/SaveSystemService.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/io/Json.h"
#include "platform/ui/ActionPointerModule.h"
#include "platform/ui/StandalonePointerModule.h"
#include "platform/ui/UiEventSystem.h"

namespace DIVovoziDozo::Samples::Testing
{
namespace
{

using SaveSystem::ISaveSystem;
using Services::Save::ILocalSaveProvider;
using Services::Save::ISaveService;

// The pointer starts empty and TryGet's result is not looked at, so a service that was not found
// comes back as null for the caller to assert on. Comparing two results with EXPECT_EQ compares
// addresses, which is how the tests below tell a reused service from a newly registered one.
template <class T> std::shared_ptr<T> Registered()
{
    std::shared_ptr<T> found;
    ServicesLocator::TryGet(found);
    return found;
}

class CoreSandboxDriverTest : public SampleWorld
{
  protected:
    // The tests read Active() and the registered services straight after this call, with no frame
    // stepped in between, so that part of the driver's set-up has to run inside AddComponent.
    CoreSandboxDriver* MakeDriver(const std::string& name = "Driver")
    {
        auto& object = Engine::World::SceneObject::Create(name);
        return object.AddComponent<CoreSandboxDriver>();
    }

    // Lets the first-frame sequence (save system, coins, audio) run to its end.
    void StartDriver(CoreSandboxDriver* driver)
    {
        // Two frames pass before the task is fetched, so the driver has had its first frame by
        // then. The two after it let what follows the task's end show up.
        Settle(2);
        RunUntilDone(driver->FirstFrameTask());
        Settle(2);
    }

    // The fixture keeps the Controls, so the returned reference lasts for the test. A second call
    // replaces the object and leaves the earlier reference dangling.
    Controls& MakeControls()
    {
        auto& canvas = Engine::World::SceneObject::Create("Canvas");
        canvas.AddComponent<Engine::UI::Canvas>();
        controls = std::make_unique<Controls>(canvas);
        return *controls;
    }

    // Invokes the click event directly, without a pointer, so layout and hit testing play no part.
    // The frames afterwards let an asynchronous handler finish: the tests pass 1 for some coin
    // clicks and keep the default 6 for saves and loads.
    void Click(Engine::UI::Button* button, int frames = 6)
    {
        button->OnClick().Invoke();
        Settle(frames);
    }

    std::unique_ptr<Controls> controls;
};

TEST_F(CoreSandboxDriverTest, WithoutTheBootItRegistersEveryServiceOnceAndASecondDriverRemovesItself)
{
    // No boot object is created in this scene, so the services found below come from the driver
    // itself.
    StartEmptyScene();
    CoreSandboxDriver* driver = MakeDriver();
    ASSERT_EQ(CoreSandboxDriver::Active(), driver);
    const auto local = Registered<ILocalSaveProvider>();
    const auto save = Registered<ISaveService>();
    const auto system = Registered<ISaveSystem>();
    const auto auth = Registered<Services::Auth::IAuthService>();
    const auto audio = Registered<Audio::IAudioService>();
    ASSERT_TRUE(local && save && system && auth && audio);
    EXPECT_NE(dynamic_cast<Services::Save::SaveService*>(save.get()), nullptr);
    EXPECT_NE(dynamic_cast<SaveSystem::SaveSystemService*>(system.get()), nullptr);
    EXPECT_NE(dynamic_cast<Services::Auth::GuestAuthService*>(auth.get()), nullptr) << "the desktop signs in as guest";

    // A UI event system with the action module only.
    auto* events = Engine::UI::UiEventSystem::Current();
    ASSERT_NE(events, nullptr);
    EXPECT_NE(events->Object().GetComponent<Engine::UI::ActionPointerModule>(), nullptr);
    EXPECT_EQ(events->Object().GetComponent<Engine::UI::StandalonePointerModule>(), nullptr);

    // The returned pointer is dropped on purpose, because this driver's object is expected to be
    // gone within the two frames that follow.
    MakeDriver("SecondDriver");
    Settle(2);
    EXPECT_EQ(CoreSandboxDriver::Active(), driver);
    EXPECT_EQ(Engine::World::FindObject("SecondDriver"), nullptr) << "the second driver's object is gone";
    EXPECT_EQ(Registered<ISaveService>(), save) << "nothing was registered again";
    EXPECT_EQ(Registered<Audio::IAudioService>(), audio);
    StartDriver(driver);
    ASSERT_NE(system->ActiveSlot(), nullptr) << "the save system was initialised with its default slot";
    EXPECT_EQ(system->ActiveSlot()->DisplayName(), "Profile 1");
}

// The boot object must exist before the driver. The pointers taken between the two are the
// reference against which the lookups after MakeDriver are compared.
TEST_F(CoreSandboxDriverTest, WithTheBootItUsesTheServicesTheBootRegistered)
{
    StartEmptyScene();
    auto& boot = Engine::World::SceneObject::Create("Boot");
    boot.AddComponent<CoreBootstrap>();
    const auto save = Registered<ISaveService>();
    const auto system = Registered<ISaveSystem>();
    const auto auth = Registered<Services::Auth::IAuthService>();
    const auto audio = Registered<Audio::IAudioService>();
    ASSERT_TRUE(save && system && auth && audio) << "the boot registers them first";
    CoreSandboxDriver* driver = MakeDriver();
    EXPECT_EQ(Registered<ISaveService>(), save);
    EXPECT_EQ(Registered<ISaveSystem>(), system);
    EXPECT_EQ(Registered<Services::Auth::IAuthService>(), auth);
    EXPECT_EQ(Registered<Audio::IAudioService>(), audio);
    Controls& c = MakeControls();
    StartDriver(driver);
    c.LendTo(*driver);
    // The count goes to 1, is saved, goes to 2, and the load puts it back to 1. The second add is
    // what makes the check count: without it a load that did nothing would also leave 1.
    Click(c.add);
    Click(c.save);
    Click(c.add);
    Click(c.load);
    EXPECT_EQ(driver->CurrentCoins(), 1) << "the boot's save system holds the saved coin";
}

TEST_F(CoreSandboxDriverTest, CoinsAreSavedInTheActiveSlotAndEachSlotKeepsItsOwn)
{
    StartEmptyScene();
    CoreSandboxDriver* driver = MakeDriver();
    Controls& c = MakeControls();
    StartDriver(driver);
    c.LendTo(*driver);
    // The label was created with an empty text, so the currency display is refreshed explicitly
    // before it is read for the first time.
    driver->RefreshCurrencyUi();
    EXPECT_EQ(c.coins->Text(), "Coins: 0");
    // Three adds are saved as 3, two more bring the label to 5, and the load has to bring back 3.
    for (int i = 0; i < 3; ++i)
        Click(c.add, 1);
    Click(c.save);
    EXPECT_TRUE(c.save->Interactable()) << "the button comes back after the save";
    Click(c.add, 1);
    Click(c.add, 1);
    EXPECT_EQ(c.coins->Text(), "Coins: 5");
    Click(c.load);
    EXPECT_EQ(driver->CurrentCoins(), 3);
    EXPECT_EQ(c.coins->Text(), "Coins: 3");

    // A new slot starts without coins; the first slot still has its three.
    auto system = Registered<ISaveSystem>();
    // The id is copied while the first slot is still active, since the create click below changes
    // the active slot. No click on the set button is needed for that: the next load already gives
    // 0 instead of 3.
    const std::string first = system->ActiveSlot()->SlotId();
    Click(c.create);
    Click(c.load);
    EXPECT_EQ(driver->CurrentCoins(), 0);
    // The second slot gets one coin of its own, so that reading 3 after the switch back shows two
    // separate values and not one shared by both slots.
    Click(c.add, 1);
    Click(c.save);
    // Selecting a slot is asynchronous. The load click must wait for it, or it could still read
    // the second slot.
    auto select = system->SetActiveSlotAsync(first);
    RunUntilDone(select);
    Click(c.load);
    EXPECT_EQ(driver->CurrentCoins(), 3);

    // Nothing is written under the sample's own key while a save system exists.
    auto local = Registered<ILocalSaveProvider>();
    // A null result means that the local provider has no entry under this key, although several
    // saves have gone through by now.
    EXPECT_EQ(local->Load(CoreSandboxDriver::SaveKey), nullptr);
}

// A save system whose writes and reads fail, as a full or broken device would.
class FailingSaveSystem : public SaveSystem::SaveSystemService
{
  public:
    using SaveSystemService::SaveSystemService;
    // The counter goes up before the throw, so it counts attempts and not successful writes.
    Engine::World::Task<> SaveJsonAsync(std::string, std::string, Engine::World::CancellationToken) override
    {
        ++saves;
        throw Engine::Core::IOError("disk full");
        // Never reached, but its presence makes the function a coroutine. The exception is then
        // raised inside the coroutine body and handed to the task's promise, as in a real
        // asynchronous write; without this line it would be thrown straight at the caller.
        co_return;
    }
    Engine::World::Task<std::optional<std::string>> LoadRawAsync(Engine::World::CancellationToken) override
    {
        ++loads;
        throw Engine::Core::IOError("unreadable");
        // As in SaveJsonAsync, this unreachable line is what turns the function into a coroutine.
        co_return std::nullopt;
    }
    int saves = 0;
    int loads = 0;
};

TEST_F(CoreSandboxDriverTest, TheSaveSlotPathSwallowsFailuresAndGivesTheButtonsBack)
{
    StartEmptyScene();
    auto local = std::make_shared<Services::Save::JsonLocalSaveProvider>();
    auto save = std::make_shared<Services::Save::SaveService>(local, nullptr, false);
    auto failing = std::make_shared<FailingSaveSystem>(save, local, SaveSystem::SaveSystemConfiguration::Default());
    // All three registrations come before MakeDriver. As with the boot, the driver uses the
    // services it finds, so registering the failing system later would leave the driver with its
    // own.
    ServicesLocator::Register<ILocalSaveProvider>(local);
    ServicesLocator::Register<ISaveService>(save);
    ServicesLocator::Register<ISaveSystem>(failing);
    CoreSandboxDriver* driver = MakeDriver();
    Controls& c = MakeControls();
    StartDriver(driver);
    c.LendTo(*driver);
    // The capture begins after the driver has started, so the checks at the end look only at what
    // is logged from the clicks onwards.
    Engine::Core::Log::ScopedCapture log;
    Click(c.add, 1);
    Click(c.add, 1);
    Click(c.save);
    Click(c.load);
    EXPECT_EQ(failing->saves, 1);
    // This is a lower bound because the counter runs from the object's construction, so a read
    // made while the driver started would be counted too.
    EXPECT_GE(failing->loads, 1);
    // Two adds came before the failed save and load, and neither failure may reset the counter to
    // 0.
    EXPECT_EQ(driver->CurrentCoins(), 2) << "a failed load leaves the counter as it was";
    EXPECT_TRUE(c.save->Interactable());
    EXPECT_TRUE(c.load->Interactable());
    EXPECT_FALSE(log.Contains(Engine::Core::LogType::Error, "")) << "the demo shows no sign of the failure";
    EXPECT_FALSE(log.Contains(Engine::Core::LogType::Exception, ""));
}

} // namespace
} // namespace DIVovoziDozo::Samples::Testing
