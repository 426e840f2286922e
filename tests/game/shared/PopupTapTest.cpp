/*
 * Builds small canvases and taps them by object path, to check that a popup can be answered and
 * that it keeps taps from what lies behind it. The helpers put objects under a parent, lay them
 * out and give them what a tap needs: a canvas with a raycaster and an image to hit. Each test
 * then lets the host step once, taps, and reads counters, the clipboard or the object's active
 * state. Clipboard and isolation state outlive a test, so the fixture resets them.
 */
#include "game/shared/BootLoginFailurePopup.h"
#include "game/shared/PopupInputIsolationScope.h"

#include "platform/app/TestHost.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Image.h"
#include "platform/ui/KitPopup.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/StandalonePointerModule.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace QLX::Playground::UI
{
namespace
{

using Engine::UI::Button;
using Engine::UI::Image;
using Engine::World::SceneObject;

// The parent chain and the names form the paths given to TapPath, such as "PopupCanvas/Panel/Ok",
// so renaming an object means changing its path too.
SceneObject& Child(SceneObject& parent, const std::string& name)
{
    SceneObject& object = SceneObject::Create(name);
    object.Transform().SetParent(&parent.Transform(), false);
    return object;
}

// Centred on the parent, `offset` from its centre.
void Place(SceneObject& object, Engine::Math::Vector2 offset, Engine::Math::Vector2 size)
{
    auto& rect = Engine::UI::UiRect::Ensure(object);
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetSizeOffset(size);
    rect.SetAnchorOffset(offset);
}

// Anchors on opposite corners with no size offset make the rectangle as large as its parent.
void Stretch(SceneObject& object)
{
    auto& rect = Engine::UI::UiRect::Ensure(object);
    rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect.SetSizeOffset({0.0f, 0.0f});
}

// The raycaster lets the canvas take taps; a higher order puts it in front, as 100 for a popup
// over 0 for the scene.
SceneObject& MakeCanvas(const std::string& name, int order)
{
    SceneObject& object = SceneObject::Create(name);
    auto* canvas = object.AddComponent<Engine::UI::Canvas>();
    canvas->SetSortingOrder(order);
    object.AddComponent<Engine::UI::CanvasScaler>();
    object.AddComponent<Engine::UI::UiRaycaster>();
    return object;
}

// The image gives the button an area to hit. At 140 high, buttons placed at -100 and -300 leave a
// gap of 60, so a tap cannot land on both.
Button* MakeButton(SceneObject& parent, const std::string& name, Engine::Math::Vector2 offset)
{
    SceneObject& object = Child(parent, name);
    Place(object, offset, {360.0f, 140.0f});
    object.AddComponent<Image>();
    return object.AddComponent<Button>();
}

class PopupTapTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        Engine::UI::UiSystem::Install();
        Engine::World::Scenes::Register("TapScene", [](Engine::World::Scene&) {});
        host.Start("TapScene");
        host.Step();
        Engine::UI::Clipboard::ResetForTests();
        // The event system and its pointer module pass taps on to the canvases; the test for the
        // boot popup switches the former off again.
        SceneObject& events = SceneObject::Create("EventSystem");
        eventSystem = events.AddComponent<Engine::UI::UiEventSystem>();
        events.AddComponent<Engine::UI::StandalonePointerModule>();
    }
    void TearDown() override
    {
        PopupInputIsolationScope::ResetForTests();
        Engine::UI::Clipboard::ResetForTests();
    }

    Engine::App::TestHost host;
    Engine::UI::UiEventSystem* eventSystem = nullptr;
};

TEST_F(PopupTapTest, APlayerCanAnswerTheBootFailurePopupEvenWithInputSwitchedOff)
{
    // A boot scene whose input set-up went wrong: event system and the popup canvas's raycaster are off.
    SceneObject& canvas = MakeCanvas("PopupCanvas", 10);
    SceneObject& root = Child(canvas, "BootLoginFailurePopup");
    Stretch(root);
    // The popup is wired up while inactive, as a hidden popup would be, and it is Show that has to
    // bring it up.
    root.SetActive(false);
    SceneObject& background = Child(root, "PopupBackground");
    Stretch(background);
    background.AddComponent<Image>();
    auto* popup = root.AddComponent<BootLoginFailurePopup>();
    SceneObject& message = Child(root, "Message");
    Place(message, {0.0f, 200.0f}, {800.0f, 200.0f});
    popup->messageLabel = message.AddComponent<Engine::UI::RichTextLabel>();
    popup->continueButton = MakeButton(root, "Continue", {0.0f, -100.0f});
    popup->cancelButton = MakeButton(root, "Cancel", {0.0f, -300.0f});
    popup->forceCanvasSorting = true;
    // Both are off before Show, so the taps below can succeed only if the popup turns input on
    // again.
    eventSystem->SetEnabled(false);
    canvas.GetComponent<Engine::UI::UiRaycaster>()->SetEnabled(false);
    host.Step();

    int updates = 0;
    // The second callback is the one that Cancel runs in this layout; the first is null, as
    // Continue stays hidden.
    popup->Configure(
        "Update required (code 7)", nullptr, [&] { ++updates; }, false, true);
    popup->Show();
    host.Step();
    EXPECT_FALSE(host.TapPath("PopupCanvas/BootLoginFailurePopup/Continue")) << "hidden in the update layout";
    // Tapping the message copies its text to the clipboard.
    ASSERT_TRUE(host.TapPath("PopupCanvas/BootLoginFailurePopup/Message"));
    EXPECT_EQ(Engine::UI::Clipboard::GetText(), "Update required (code 7)");
    // Cancel runs the action once and closes the popup, which leaves its root inactive.
    ASSERT_TRUE(host.TapPath("PopupCanvas/BootLoginFailurePopup/Cancel"));
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(root.ActiveSelf());
}

TEST_F(PopupTapTest, TapsBehindAnIsolatedPopupGoNowhereUntilItIsReleased)
{
    SceneObject& scene = MakeCanvas("SceneCanvas", 0);
    int sceneTaps = 0;
    // This button lies around y = -500, while the panel reaches from 100 to 500. The panel does
    // not cover it, so a tap that fails to arrive was stopped by the isolation and not by
    // something in front.
    MakeButton(scene, "Play", {0.0f, -500.0f})->OnClick().AddListener([&] { ++sceneTaps; });
    SceneObject& popupCanvas = MakeCanvas("PopupCanvas", 100);
    SceneObject& panel = Child(popupCanvas, "Panel");
    Place(panel, {0.0f, 300.0f}, {600.0f, 400.0f});
    panel.AddComponent<Image>();
    int popupTaps = 0;
    MakeButton(panel, "Ok", {0.0f, 0.0f})->OnClick().AddListener([&] { ++popupTaps; });
    auto* scope = popupCanvas.AddComponent<PopupInputIsolationScope>();
    host.Step();

    // The raycaster handed over belongs to the popup's own canvas, which must go on taking taps
    // while the scene's does not.
    scope->Initialize(popupCanvas.GetComponent<Engine::UI::UiRaycaster>());
    host.TapPath("SceneCanvas/Play");
    EXPECT_EQ(sceneTaps, 0) << "the scene does not take taps under the popup";
    ASSERT_TRUE(host.TapPath("PopupCanvas/Panel/Ok"));
    EXPECT_EQ(popupTaps, 1);

    // The same tap as before now arrives, so the release restores the scene's input.
    scope->Release();
    ASSERT_TRUE(host.TapPath("SceneCanvas/Play"));
    EXPECT_EQ(sceneTaps, 1);
}

} // namespace
} // namespace QLX::Playground::UI
