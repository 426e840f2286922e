// The sample's save-slot controls on the framework's real save system.
#include "tests/framework/sample/SampleTestSupport.h"

#include "framework/services/save/ILocalSaveProvider.h"
#include "framework/services/save/ISaveService.h"
#include "framework/services/save/ISaveSystem.h"
#include "framework/services/save/JsonLocalSaveProvider.h"
#include "framework/services/save/SaveService.h"
#include "framework/services/save/SaveSlotInfo.h"
#include "framework/services/save/SaveSystemConfiguration.h"
#include "framework/services/save/SaveSystemService.h"

namespace DIVovoziDozo::Samples::Testing
{
namespace
{

using SaveSystem::ISaveSystem;

// Runs the sample's slot controls against a real save system and compares what the controls show
// with what that system holds. A test either builds a system without slots or takes the registered
// one, which starts with a default slot.
class SlotControlsTest : public SampleWorld
{
  protected:
    // A save system that starts without slots (no default slot), so the empty state can be seen.
    void StartWithoutDefaultSlot()
    {
        StartEmptyScene();
        auto local = std::make_shared<Services::Save::JsonLocalSaveProvider>();
        auto save = std::make_shared<Services::Save::SaveService>(local, nullptr, false);
        const SaveSystem::SaveSystemConfiguration configuration(
            "divovozidozo/save-system/meta", "divovozidozo/save-system/slots/", false, true, "Profile 1", false);
        // The save service and the save system share one local provider, and all three are
        // registered before the driver starts, so the controls and the test work on the same
        // slots.
        system = std::make_shared<SaveSystem::SaveSystemService>(save, local, configuration);
        ServicesLocator::Register<Services::Save::ILocalSaveProvider>(local);
        ServicesLocator::Register<Services::Save::ISaveService>(save);
        ServicesLocator::Register<ISaveSystem>(system);
        StartDriver();
    }

    // Does not create a scene: a test that calls it directly must call StartEmptyScene first,
    // while StartWithoutDefaultSlot has already done so.
    void StartDriver()
    {
        auto& canvas = Engine::World::SceneObject::Create("Canvas");
        canvas.AddComponent<Engine::UI::Canvas>();
        controls = std::make_unique<Controls>(canvas);
        driver = Engine::World::SceneObject::Create("Driver").AddComponent<CoreSandboxDriver>();
        Settle(2);
        RunUntilDone(driver->FirstFrameTask());
        controls->LendTo(*driver);
        // Keeps a system built by StartWithoutDefaultSlot; otherwise the test picks up the one
        // found in the locator once the driver has started.
        if (!system)
            ServicesLocator::TryGet(system);
    }

    // The extra steps let the slot operation finish and the controls refresh before the caller
    // checks them.
    void Click(Engine::UI::Button* button)
    {
        button->OnClick().Invoke();
        Settle(6);
    }

    std::string Caption() const { return controls->slots->CaptionText()->Text(); }

    std::shared_ptr<ISaveSystem> system;
    std::unique_ptr<Controls> controls;
    CoreSandboxDriver* driver = nullptr;
};

// With an empty list there is nothing to select, activate or delete, so those controls are off
// while the name field and the create button stay usable.
TEST_F(SlotControlsTest, WithoutSlotsOnlyCreateIsOffered)
{
    StartWithoutDefaultSlot();
    Controls& c = *controls;
    ASSERT_TRUE(system->Slots().empty());
    EXPECT_EQ(Caption(), "<no slots>");
    EXPECT_FALSE(c.slots->Interactable());
    EXPECT_FALSE(c.setActive->Interactable());
    EXPECT_FALSE(c.remove->Interactable());
    EXPECT_TRUE(c.create->Interactable());
    EXPECT_TRUE(c.slotName->Interactable());
    EXPECT_EQ(c.slotDetails->Text(), "Slot Details: <create a slot to begin>");
    EXPECT_EQ(c.activeSlot->Text(), "Active Slot: <none>");
}

TEST_F(SlotControlsTest, CreatingWithABlankNameGivesTheDefaultNameSelectsItAndEmptiesTheField)
{
    StartWithoutDefaultSlot();
    Controls& c = *controls;
    c.slotName->SetText("Archive");
    Click(c.create);
    // Spaces alone count as blank. One slot exists already, so the generated name carries the
    // number 2.
    c.slotName->SetText("   ");
    Click(c.create);
    // Stops the test before the lines below index into a list that is too short.
    ASSERT_EQ(system->Slots().size(), 2u);
    EXPECT_EQ(system->Slots()[0]->DisplayName(), "Archive");
    EXPECT_EQ(system->Slots()[1]->DisplayName(), "Profile 2");
    EXPECT_EQ(system->ActiveSlot()->SlotId(), system->Slots()[1]->SlotId()) << "the new slot becomes active";
    // The value is a zero-based index, so 1 stands for the second slot.
    EXPECT_EQ(c.slots->Value(), 1) << "and is selected";
    EXPECT_EQ(c.slotName->Text(), "");
    EXPECT_EQ(c.activeSlot->Text(), "Active Slot: Profile 2");
    const std::string id = system->Slots()[1]->SlotId();
    // The caption tells slots apart by the first six characters of this 32-character ID.
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(Caption(), "Profile 2 (" + id.substr(0, 6) + ")");
    EXPECT_TRUE(c.create->Interactable()) << "the button comes back";
}

TEST_F(SlotControlsTest, SelectingAnotherSlotOffersSetActiveAndShowsItsTimeStamps)
{
    StartEmptyScene();
    StartDriver();
    Controls& c = *controls;
    ASSERT_EQ(system->Slots().size(), 1u) << "the default slot";
    // The new slot becomes both active and selected, which is why the set-active button is off two
    // lines below.
    Click(c.create);
    ASSERT_EQ(system->Slots().size(), 2u);
    EXPECT_FALSE(c.setActive->Interactable()) << "the active slot is selected";

    // Selecting is not activating: the second slot stays active, so the selection now differs from
    // it and the button comes on.
    c.slots->SetValue(0);
    Settle(1);
    EXPECT_TRUE(c.setActive->Interactable());
    const auto firstSlot = system->Slots()[0];
    const auto& first = *firstSlot;
    // The expected text runs the slot's own time stamps through the sample's formatter, so it
    // holds in whatever time zone the test runs.
    EXPECT_EQ(c.slotDetails->Text(),
              "Slot Details:\nCreated: " + CoreSandboxDriver::FormatTimestamp(first.CreatedAtUnix()) +
                  "\nUpdated: " + CoreSandboxDriver::FormatTimestamp(first.UpdatedAtUnix()) +
                  "\nLast Used: " + CoreSandboxDriver::FormatTimestamp(first.LastUsedAtUnix()));

    Click(c.setActive);
    EXPECT_EQ(system->ActiveSlot()->SlotId(), first.SlotId());
    EXPECT_EQ(c.slots->Value(), 0);
    EXPECT_FALSE(c.setActive->Interactable());

    // Out-of-range values read as the nearest slot.
    c.slots->SetValueSilently(7);
    // Two slots allow the values 0 and 1, so 7 ends up as 1.
    EXPECT_EQ(c.slots->Value(), 1) << "the dropdown clamps it";
    // Deletes the selected slot, not the active one: index 1 is selected here while the slot at
    // index 0 is active, and the active slot has to survive.
    Click(c.remove);
    ASSERT_EQ(system->Slots().size(), 1u);
    EXPECT_EQ(system->Slots()[0]->SlotId(), first.SlotId()) << "the last slot was the one deleted";
}

TEST_F(SlotControlsTest, TimeStampsAreLocalTimeToTheMinute)
{
    // 2026-12-27 03:30:59 UTC.
    const std::string text = CoreSandboxDriver::FormatTimestamp(1798342259);
    // Ten characters of date, a space and five of time make 16, as in "2026-12-27 03:30".
    ASSERT_EQ(text.size(), 16u) << text;
    // Safe to check in local time: the moment lies days before the end of the year, so no time
    // zone offset moves it into another one.
    EXPECT_EQ(text.substr(0, 4), "2026");
    EXPECT_EQ(text[4], '-');
    EXPECT_EQ(text[10], ' ');
    EXPECT_EQ(text[13], ':');
    // Searching from index 14 skips the colon between hours and minutes at 13, so a hit would mean
    // that seconds were printed.
    EXPECT_EQ(text.find(':', 14), std::string::npos) << "no seconds";
}

} // namespace
} // namespace DIVovoziDozo::Samples::Testing
