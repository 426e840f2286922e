/*
 * Checks two message popups, one for failed logins and one for general confirmation, by building
 * their objects by hand and invoking the button events directly. Both take texts and callbacks
 * through Configure, or through a data object passed to Show, and then accept one answer until
 * they are armed again. They differ in what arms them and in how they treat foreign listeners: the
 * login popup needs a new Configure and drops listeners set in the scene, while the confirm popup
 * is armed by showing, keeps such listeners and remembers its last data. The clipboard is shared
 * state and is reset around the login tests.
 */
#include "game/shared/BootLoginFailurePopup.h"
#include "game/shared/GenericConfirmPopup.h"

#include "platform/app/TestHost.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Image.h"
#include "platform/ui/KitPopup.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/StandalonePointerModule.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QLX::Playground::UI
{
namespace
{

using Engine::Core::LogType;
using Engine::UI::Button;
using Engine::UI::Image;
using Engine::UI::RichTextLabel;
using Engine::World::SceneObject;

SceneObject& Child(SceneObject& parent, const std::string& name)
{
    SceneObject& object = SceneObject::Create(name);
    object.Transform().SetParent(&parent.Transform(), false);
    return object;
}

// Gives the button an image of its own and a label on a child object, because the raycast filter
// test looks at both: each has to keep taking touches along with the button.
Button* MakeButton(SceneObject& parent, const std::string& name)
{
    SceneObject& object = Child(parent, name);
    object.AddComponent<Image>();
    Child(object, "Label").AddComponent<RichTextLabel>();
    return object.AddComponent<Button>();
}

// Builds the popup under a canvas with a raycaster, since Show looks upwards for the canvas and
// may switch the raycaster on. The optional kit popup is left unset, so closing means deactivating
// the root unless a test adds one.
class BootLoginFailurePopupTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        Engine::UI::UiSystem::Install();
        Engine::World::Scenes::Register("BootPopupScene", [](Engine::World::Scene&) {});
        host.Start("BootPopupScene");
        host.Step();
        Engine::UI::Clipboard::ResetForTests();

        canvasObject = &SceneObject::Create("PopupCanvas");
        canvas = canvasObject->AddComponent<Engine::UI::Canvas>();
        raycaster = canvasObject->AddComponent<Engine::UI::UiRaycaster>();
        root = &Child(*canvasObject, "BootLoginFailurePopup");
        // The root must be inactive before the popup component is added: a popup that becomes
        // active without Configure logs warnings and switches itself off.
        root->SetActive(false);
        // Background and decoration belong to no button and are not the message, so they stand for
        // the graphics that the raycast filter silences.
        background = Child(*root, "PopupBackground").AddComponent<Image>();
        decoration = Child(*root, "Decoration").AddComponent<Image>();
        popup = root->AddComponent<BootLoginFailurePopup>();
        popup->messageLabel = Child(*root, "Message").AddComponent<RichTextLabel>();
        popup->continueButton = MakeButton(*root, "Continue");
        popup->cancelButton = MakeButton(*root, "Cancel");
        popup->cancelButtonAlt = MakeButton(*root, "CancelAlt");
    }
    void TearDown() override { Engine::UI::Clipboard::ResetForTests(); }

    Engine::App::TestHost host;
    SceneObject* canvasObject = nullptr;
    Engine::UI::Canvas* canvas = nullptr;
    Engine::UI::UiRaycaster* raycaster = nullptr;
    SceneObject* root = nullptr;
    Image* background = nullptr;
    Image* decoration = nullptr;
    BootLoginFailurePopup* popup = nullptr;
};

TEST_F(BootLoginFailurePopupTest, MandatoryUpdateAnswersOnceWhicheverCancelIsTapped)
{
    // Both passes use the same popup, so the second one also shows that a new Configure lifts the
    // guard left by the first answer.
    for (const bool useAlt : {false, true})
    {
        SCOPED_TRACE(useAlt ? "alternative cancel first" : "cancel first");
        int updates = 0;
        // Both callbacks raise the same counter, so the test checks how many answers arrive and
        // not which callback gave them. With these two flags the continue button is hidden and
        // both cancel buttons stay.
        popup->Configure(
            "A new version is required.", [&] { ++updates; }, [&] { ++updates; }, false, true);
        popup->Show();
        EXPECT_TRUE(root->ActiveInHierarchy());
        EXPECT_FALSE(popup->continueButton->Object().ActiveSelf());
        EXPECT_TRUE(popup->cancelButton->Object().ActiveSelf());
        EXPECT_TRUE(popup->cancelButtonAlt->Object().ActiveSelf());
        EXPECT_EQ(popup->messageLabel->Text(), "A new version is required.");

        Button* first = useAlt ? popup->cancelButtonAlt.Get() : popup->cancelButton.Get();
        Button* second = useAlt ? popup->cancelButton.Get() : popup->cancelButtonAlt.Get();
        first->OnClick().Invoke();
        EXPECT_EQ(updates, 1);
        EXPECT_FALSE(root->ActiveSelf()) << "closed (no kit popup: deactivated)";
        // Invoking the event reaches the handler even though the root is already inactive, so it
        // is the guard, not the closed state, that keeps the count at 1.
        second->OnClick().Invoke();
        EXPECT_EQ(updates, 1) << "one answer per Configure";
    }
}

TEST_F(BootLoginFailurePopupTest, ContinueAndCancelCallTheirOwnCallbackAndShareTheGuard)
{
    std::vector<std::string> calls;
    popup->Configure(
        "Login failed", [&] { calls.push_back("continue"); }, [&] { calls.push_back("cancel"); });
    EXPECT_TRUE(popup->continueButton->Object().ActiveSelf());
    popup->Show();
    popup->continueButton->OnClick().Invoke();
    // Continue has used up the single answer, so this tap adds nothing and the list still holds
    // one entry.
    popup->cancelButton->OnClick().Invoke();
    EXPECT_EQ(calls, std::vector<std::string>{"continue"});
    // Configuring again arms the popup anew. The null cancel callback must be tolerated: the tap
    // closes the popup and the list stays as it was.
    popup->Configure(
        "Login failed", [&] { calls.push_back("continue"); }, nullptr);
    popup->Show();
    popup->cancelButton->OnClick().Invoke();
    EXPECT_FALSE(root->ActiveSelf()) << "no callback given: still closes";
    EXPECT_EQ(calls, std::vector<std::string>{"continue"});
}

TEST_F(BootLoginFailurePopupTest, ConfigureDropsListenersSetInTheScene)
{
    int sceneAction = 0;
    // Added before Configure, which clears the button's event before wiring its own handler. The
    // confirm popup does the opposite and keeps such listeners.
    popup->continueButton->OnClick().AddListener([&] { ++sceneAction; });
    popup->Configure("x", nullptr, nullptr);
    popup->Show();
    popup->continueButton->OnClick().Invoke();
    EXPECT_EQ(sceneAction, 0);
}

TEST_F(BootLoginFailurePopupTest, TappingTheMessageCopiesExactlyWhatIsShown)
{
    // The first text has markup, which must reach the clipboard with its tags; the second is empty
    // and must still be copied.
    for (const std::string& message : {std::string("Error 42: <b>sign-in</b> refused"), std::string()})
    {
        // The old text makes the empty case meaningful: if the tap skipped empty messages, "stale"
        // would remain.
        Engine::UI::Clipboard::SetText("stale");
        popup->Configure(message, nullptr, nullptr);
        popup->Show();
        ASSERT_NE(popup->CopyButton(), nullptr);
        // The label itself is the touch target, so it has to take raycasts, and with no transition
        // a tap does not change its look.
        EXPECT_EQ(popup->CopyButton()->TargetGraphic(), popup->messageLabel.Get());
        EXPECT_EQ(popup->CopyButton()->Transition(), Engine::UI::SelectableTransition::None);
        EXPECT_TRUE(popup->messageLabel->TakesRaycasts());
        Engine::Core::Log::ScopedCapture log;
        popup->CopyButton()->OnClick().Invoke();
        EXPECT_EQ(Engine::UI::Clipboard::GetText(), popup->messageLabel->Text());
        EXPECT_EQ(Engine::UI::Clipboard::GetText(), message);
        // By the second pass Configure has run twice on this popup. A listener added on each call
        // would log two lines here instead of one.
        EXPECT_EQ(log.Count(LogType::Log), 1u) << "subscribed once however often it is configured";
        EXPECT_TRUE(log.Contains("[BootLoginFailurePopup] Copied login report to clipboard."));
    }
}

TEST_F(BootLoginFailurePopupTest, RefusesToShowOrStayActiveUnconfigured)
{
    {
        // The inner block ends this capture before the next one begins, so the warnings from Show
        // and those from direct activation are checked apart.
        Engine::Core::Log::ScopedCapture log;
        popup->Show();
        EXPECT_FALSE(root->ActiveSelf());
        EXPECT_TRUE(log.Contains(LogType::Warning, "[BootLoginFailurePopup] Show called before Configure. Ignoring."));
        EXPECT_TRUE(log.Contains(LogType::Warning, "[BootLoginFailurePopup] Show stack:\n"));
    }
    Engine::Core::Log::ScopedCapture log;
    // Activating the object directly goes round Show, so the popup needs a second check of its own
    // when it becomes active.
    root->SetActive(true);
    EXPECT_FALSE(root->ActiveSelf());
    EXPECT_TRUE(log.Contains(LogType::Warning, "[BootLoginFailurePopup] Activated without Configure. Disabling."));
    EXPECT_TRUE(log.Contains(LogType::Warning, "[BootLoginFailurePopup] Activate stack:\n"));
}

TEST_F(BootLoginFailurePopupTest, ShowLiftsTheCanvasAndLimitsWhatCatchesTouches)
{
    popup->forceCanvasSorting = true;
    popup->useRaycastFilter = true;
    // Switched off first, so that finding it on afterwards proves that Show did it. The background
    // check below serves the same purpose for the filter.
    raycaster->SetEnabled(false);
    EXPECT_TRUE(background->TakesRaycasts());
    popup->Configure("x", nullptr, nullptr);
    popup->Show();
    // The test never assigned this field; Show filled it in from the popup's parents.
    EXPECT_EQ(popup->popupCanvas.Get(), canvas) << "the nearest canvas above";
    EXPECT_TRUE(canvas->OwnSorting());
    EXPECT_EQ(canvas->SortingOrder(), 2000);
    EXPECT_TRUE(raycaster->Enabled());
    // The filter leaves the message and the buttons with their labels touchable. Images outside
    // them stop taking raycasts, so they cannot catch a tap meant for something else.
    EXPECT_FALSE(background->TakesRaycasts());
    EXPECT_FALSE(decoration->TakesRaycasts());
    EXPECT_TRUE(popup->messageLabel->TakesRaycasts());
    EXPECT_TRUE(popup->cancelButton->GetComponent<Image>()->TakesRaycasts());
    EXPECT_TRUE(popup->cancelButton->Object().GetInChildren<RichTextLabel>()->TakesRaycasts());
}

TEST_F(BootLoginFailurePopupTest, ShowSwitchesInputBackOn)
{
    SceneObject& systemObject = SceneObject::Create("EventSystem");
    auto* system = systemObject.AddComponent<Engine::UI::UiEventSystem>();
    auto* module = systemObject.AddComponent<Engine::UI::StandalonePointerModule>();
    // Module, event system and raycaster are all off, and a tap needs each of them, so Show has to
    // switch on all three.
    module->SetEnabled(false);
    system->SetEnabled(false);
    raycaster->SetEnabled(false);
    popup->Configure("x", nullptr, nullptr);
    popup->Show();
    EXPECT_TRUE(system->Enabled());
    // The existing system must become the current one again, not be replaced by a new one.
    EXPECT_EQ(Engine::UI::UiEventSystem::Current(), system);
    EXPECT_TRUE(module->Enabled());
    EXPECT_TRUE(raycaster->Enabled());
}

TEST_F(BootLoginFailurePopupTest, TheKitPopupOpensAndClosesIt)
{
    auto* kit = root->AddComponent<Engine::UI::KitPopup>();
    // Keeps the objects alive after closing, so that the kit can still be asked whether it is
    // open.
    kit->SetDestroyOnClose(false);
    popup->popup = kit;
    popup->Configure("x", nullptr, nullptr);
    popup->Show();
    EXPECT_TRUE(kit->IsOpen());
    // With a kit popup assigned, the answer closes the popup through the kit, even though no
    // callback was given.
    popup->cancelButton->OnClick().Invoke();
    EXPECT_FALSE(kit->IsOpen());
}

// Builds the confirm popup without a canvas, as these tests look only at texts, callbacks and
// visibility. The root stays inactive until a test shows it, so labels and buttons are assigned
// before the first showing.
class GenericConfirmPopupTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        Engine::UI::UiSystem::Install();
        Engine::World::Scenes::Register("ConfirmScene", [](Engine::World::Scene&) {});
        host.Start("ConfirmScene");
        host.Step();
        root = &SceneObject::Create("GenericConfirmPopup");
        root->SetActive(false);
        popup = root->AddComponent<GenericConfirmPopup>();
        popup->titleLabel = Child(*root, "Title").AddComponent<RichTextLabel>();
        popup->primaryLabel = Child(*root, "Primary").AddComponent<RichTextLabel>();
        popup->secondaryLabel = Child(*root, "Secondary").AddComponent<RichTextLabel>();
        popup->confirmLabel = Child(*root, "ConfirmText").AddComponent<RichTextLabel>();
        popup->cancelLabel = Child(*root, "CancelText").AddComponent<RichTextLabel>();
        popup->confirmButton = MakeButton(*root, "Confirm");
        popup->cancelButton = MakeButton(*root, "Cancel");
        popup->cancelButtonAlt = MakeButton(*root, "Close");
    }

    Engine::App::TestHost host;
    SceneObject* root = nullptr;
    GenericConfirmPopup* popup = nullptr;
};

TEST_F(GenericConfirmPopupTest, AShowingWithoutContextRepeatsTheLastData)
{
    std::vector<std::string> calls;
    // Shown and hidden first so that there is older data to confuse with the newer: a "Reset"
    // title or a "first" call later would mean the wrong set was remembered.
    popup->Show(GenericConfirmPopupData(
        "Reset", "Reset progress?", "", "Yes", "No", [&] { calls.push_back("first"); }, nullptr));
    popup->HideImmediate();
    popup->Show(GenericConfirmPopupData(
        "Quit", "Leave the game?", "Progress is saved.", "Quit", "Stay", [&] { calls.push_back("second"); },
        [&] { calls.push_back("stay"); }));
    popup->HideImmediate();
    // An empty std::any carries no data, so the popup applies what it was last given, callbacks
    // included, although hiding had dropped them.
    popup->Show(std::any{});
    EXPECT_EQ(popup->titleLabel->Text(), "Quit");
    EXPECT_EQ(popup->primaryLabel->Text(), "Leave the game?");
    EXPECT_EQ(popup->secondaryLabel->Text(), "Progress is saved.");
    EXPECT_EQ(popup->confirmLabel->Text(), "Quit");
    EXPECT_EQ(popup->cancelLabel->Text(), "Stay");
    popup->confirmButton->OnClick().Invoke();
    EXPECT_EQ(calls, std::vector<std::string>{"second"});
    EXPECT_FALSE(root->ActiveSelf()) << "completed and hidden";
}

TEST_F(GenericConfirmPopupTest, SecondaryLabelVisibility)
{
    struct Case
    {
        bool hideWhenEmpty;
        std::string text;
        bool visible;
    };
    // An empty text hides the label only if the flag asks for it; a filled one shows it even with
    // the flag on. The text is set in all three cases.
    for (const Case& c : std::vector<Case>{{true, "", false}, {false, "", true}, {true, "More", true}})
    {
        SCOPED_TRACE(c.text + (c.hideWhenEmpty ? " hide" : " show"));
        popup->hideSecondaryWhenEmpty = c.hideWhenEmpty;
        popup->Configure("T", "P", c.text, "Y", "N", nullptr, nullptr);
        // Configure alone applies the data, without Show. The root is inactive here, so the
        // label's own flag is checked, not its state in the hierarchy.
        EXPECT_EQ(popup->secondaryLabel->Object().ActiveSelf(), c.visible);
        EXPECT_EQ(popup->secondaryLabel->Text(), c.text);
    }
}

TEST_F(GenericConfirmPopupTest, OneAnswerPerShowingAndSceneListenersStay)
{
    int confirms = 0;
    int cancels = 0;
    int sceneListener = 0;
    popup->cancelButtonAlt->OnClick().AddListener([&] { ++sceneListener; });
    // With closing on cancel off the popup stays open after the answer, so the later taps test the
    // guard on an open popup.
    popup->closeOnCancel = false;
    popup->Configure(
        "T", "P", "", "Y", "N", [&] { ++confirms; }, [&] { ++cancels; });
    popup->Show(std::any{});
    popup->cancelButtonAlt->OnClick().Invoke();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(sceneListener, 1);
    EXPECT_TRUE(root->ActiveSelf()) << "closing on cancel is off: it stays open";
    // The guard covers all three buttons: a cancel through the alternative button also blocks
    // confirm and the plain cancel.
    popup->confirmButton->OnClick().Invoke();
    popup->cancelButton->OnClick().Invoke();
    EXPECT_EQ(confirms, 0) << "further taps are ignored until it shows again";
    EXPECT_EQ(cancels, 1);

    // Showing again arms the popup although it was not hidden in between. The second Show must not
    // add another handler, so one tap takes the count from 1 to 2.
    popup->Show(std::any{});
    popup->Show(std::any{});
    popup->cancelButton->OnClick().Invoke();
    EXPECT_EQ(cancels, 2) << "wired once however often it shows";
}

TEST_F(GenericConfirmPopupTest, HidingDropsTheCallbacksUntilDataIsAppliedAgain)
{
    int confirms = 0;
    popup->Configure(
        "T", "P", "", "Y", "N", [&] { ++confirms; }, nullptr);
    popup->Show(std::any{});
    popup->HideImmediate();
    // No answer has been given yet, so the guard is not what stops this tap: hiding has dropped
    // the callback.
    popup->confirmButton->OnClick().Invoke();
    EXPECT_EQ(confirms, 0) << "a hidden popup holds no callbacks";
    popup->Show(std::any{});
    popup->confirmButton->OnClick().Invoke();
    EXPECT_EQ(confirms, 1) << "the remembered data brings them back";
}

} // namespace
} // namespace QLX::Playground::UI
