/*
 * Checks UI widgets by driving them much as a player would, with simulated taps, mouse moves, key
 * presses and frame steps, and then reading back their state. Text sent through UI::TextEditing
 * reaches the field that a tap has focused, drags and wheel turns reach the scroll view, and
 * popups open either directly or through a template that a button click instantiates. Drags,
 * inertia and popup animations advance with frames, so their results are read after Step. Text
 * editing, the clipboard, the time scale and the templates are reached through static calls and
 * not through a widget.
 */
#include "UiTestSupport.h"

#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/KitPopup.h"
#include "platform/ui/KitPopupOpener.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/TextureImage.h"
#include "platform/ui/UiGroup.h"

using namespace Engine;
using Engine::Input::SyntheticInput;

// Resets the static text editing and clipboard state around the tests, so that focus or copied
// text from one test cannot change the result of the next.
class WidgetTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        UI::TextEditing::ResetForTests();
        UI::Clipboard::ResetForTests();
    }
    void TearDown() override
    {
        // Runs before the base teardown, the reverse of the order in SetUp. The clipboard is left
        // alone here because the next SetUp resets it.
        UI::TextEditing::ResetForTests();
        UiTest::TearDown();
    }
};

TEST_F(WidgetTest, InputFieldContentTypes)
{
    struct Case
    {
        UI::InputContentType type;
        // Zero means no limit. Otherwise the result is cut to that many characters, and a decimal
        // point counts as one of them.
        int limit;
        const char* typed;
        const char* expected;
    };
    // A minus is kept only as the first character, and a decimal takes a single point: -1.5.2x
    // loses its second point and the letter and gives -1.52, while 7- gives 7. Standard text keeps
    // multi-byte UTF-8 characters but drops newline and tab.
    const Case cases[] = {
        {UI::InputContentType::Standard, 0, "Livello 3 \xC3\xA8 \xE2\x86\x92 ok", "Livello 3 \xC3\xA8 \xE2\x86\x92 ok"},
        {UI::InputContentType::Standard, 5, "abcdefgh", "abcde"},
        {UI::InputContentType::Integer, 0, "-12a3-4", "-1234"},
        {UI::InputContentType::Integer, 0, "7-", "7"},
        {UI::InputContentType::Decimal, 0, "-1.5.2x", "-1.52"},
        {UI::InputContentType::Decimal, 3, "12.75", "12."},
        {UI::InputContentType::Standard, 0, "line\nbreak\ttab", "linebreaktab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UI::TextInput::Sanitize(c.typed, c.type, c.limit), c.expected) << c.typed;
}

// The edits go to the static channel and not to the widget, so the field must be focused by a tap
// first. The two listeners record how many notifications arrive and in which order, not just the
// final text.
TEST_F(WidgetTest, InputFieldEditsThroughTheTextEditingChannel)
{
    MakeEventSystem();
    auto& canvas = MakeCanvas();
    auto& input = MakeWidget<UI::TextInput>(canvas, "Seed", {540, 960}, {400, 80});
    auto& text = MakeRect(input.Object(), "Text");
    auto* label = text.AddComponent<UI::TextLabel>();
    input.SetTextComponent(label);
    auto& hint = MakeRect(input.Object(), "Placeholder");
    auto* placeholder = hint.AddComponent<UI::TextLabel>();
    placeholder->SetText("Seed...");
    input.SetPlaceholder(placeholder);
    input.SetContentType(UI::InputContentType::Integer);
    std::vector<std::string> changes;
    std::vector<std::string> ends;
    input.OnValueChanged().AddListener([&](const std::string& s) { changes.push_back(s); });
    input.OnEndEdit().AddListener([&](const std::string& s) { ends.push_back(s); });
    // The placeholder label is enabled while the field is empty and disabled once it holds text.
    EXPECT_TRUE(placeholder->Enabled());

    Tap(540, 960);
    ASSERT_TRUE(input.IsFocused());
    EXPECT_TRUE(UI::TextEditing::WantsTextInput());
    // The x is filtered out, so 42 is reported first. Left puts the caret between 4 and 2, where
    // the 9 goes in to make 492. Moving the caret reports no change.
    UI::TextEditing::AddText("4x2");
    UI::TextEditing::PressKey(UI::EditKey::Left);
    UI::TextEditing::AddText("9");
    Step();
    EXPECT_EQ(input.Text(), "492");
    EXPECT_EQ(changes, (std::vector<std::string>{"42", "492"}));
    EXPECT_FALSE(placeholder->Enabled());
    // The caret still stands after the 9, so Backspace removes that digit and not the 2. Enter
    // then ends the edit and drops the focus.
    UI::TextEditing::PressKey(UI::EditKey::Backspace);
    UI::TextEditing::PressKey(UI::EditKey::Enter);
    Step();
    EXPECT_EQ(input.Text(), "42");
    EXPECT_FALSE(input.IsFocused());
    EXPECT_EQ(ends, std::vector<std::string>{"42"});
    EXPECT_EQ(label->Text(), "42");

    // Escape restores the text the edit started with; paste goes through the content type.
    Tap(540, 960);
    // The letter is dropped and 77 lands behind 42, which shows that focusing the field again put
    // the caret at the end of its text.
    UI::Clipboard::SetText("7a7");
    UI::TextEditing::PressKey(UI::EditKey::Paste);
    Step();
    EXPECT_EQ(input.Text(), "4277");
    UI::TextEditing::PressKey(UI::EditKey::Escape);
    Step();
    EXPECT_EQ(input.Text(), "42");
    // Emptied first, because the paste above also notified this listener; after that, an empty
    // list proves the silent setter did not.
    changes.clear();
    input.SetTextSilently("5");
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(input.Text(), "5");
}

TEST_F(WidgetTest, ScrollViewDragsWithinItsClampAndWheelScrolls)
{
    MakeEventSystem();
    auto& canvas = MakeCanvas();
    auto& view = MakeWidget<UI::ScrollView>(canvas, "List", {540, 960}, {600, 400});
    auto& content = MakeRect(view.Object(), "Content");
    auto& contentRect = AsRect(content);
    // Content is anchored to the top edge and stretched across the width, with its pivot at its
    // own top. An offset of y = 0 therefore means scrolled to the top, and a growing y moves the
    // content up. With 1000 units of content in a 400 high view, 600 units can be scrolled.
    contentRect.SetAnchors({0, 1}, {1, 1});
    contentRect.SetPivot({0.5f, 1});
    contentRect.SetSizeOffset({0, 1000});
    contentRect.SetAnchorOffset({0, 0});
    view.SetContent(&contentRect);
    Step();
    // The fraction runs from 1 at the top to 0 at the bottom.
    EXPECT_FLOAT_EQ(view.VerticalFraction(), 1.0f);

    SyntheticInput::MoveMouse(540, 900);
    SyntheticInput::PressMouse();
    Step();
    // Six moves of 50 units: the first only starts the drag, the other five carry the content.
    for (int y = 950; y <= 1200; y += 50)
    {
        SyntheticInput::MoveMouse(540, static_cast<float>(y));
        Step();
    }
    // The drag starts where the pointer passed the threshold (950) and follows it from there.
    EXPECT_NEAR(contentRect.AnchorOffset().y, 250.0f, 1e-3);
    EXPECT_NEAR(view.VerticalFraction(), 1.0f - 250.0f / 600.0f, 1e-3);
    SyntheticInput::ReleaseMouse();
    Step();
    EXPECT_GT(contentRect.AnchorOffset().y, 250.0f) << "inertia";

    // Inertia carries on, but never past the bottom of the content.
    Step(120);
    EXPECT_LE(contentRect.AnchorOffset().y, 600.0f + 1e-3f);
    EXPECT_GE(view.VerticalFraction(), 0.0f);

    view.SetVerticalFraction(1.0f);
    EXPECT_NEAR(contentRect.AnchorOffset().y, 0.0f, 1e-3);
    // The pointer is put back over the view, since the drag left it at y = 1200.
    SyntheticInput::MoveMouse(540, 960);
    SyntheticInput::ScrollMouse(0, -2);
    Step();
    EXPECT_NEAR(contentRect.AnchorOffset().y, 2 * view.ScrollSensitivity(), 1e-3);
    // Five notches up against the two just scrolled down would overshoot by three.
    SyntheticInput::ScrollMouse(0, 5);
    Step();
    EXPECT_NEAR(contentRect.AnchorOffset().y, 0.0f, 1e-3) << "clamped at the top";
}

TEST_F(WidgetTest, KitPopupOpensWithBackgroundAndClosesAfterItsAnimation)
{
    auto& canvas = MakeCanvas();
    auto& panel = MakeRect(canvas, "Panel", {600, 400});
    auto& popupObject = MakeRect(panel, "Popup", {300, 200});
    auto* popup = popupObject.AddComponent<UI::KitPopup>();
    // Starts inactive so that Open has to activate the object itself.
    popupObject.SetActive(false);
    Step();

    // A stopped clock proves that the popup animates on unscaled time; on scaled time it would
    // stay at its first frame.
    World::Time::SetTimeScale(0.0f);
    popup->Open();
    EXPECT_TRUE(popupObject.ActiveSelf());
    EXPECT_TRUE(popup->IsOpen());
    World::SceneObject* background = popup->BackgroundObject();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->Transform().SiblingIndex() + 1, popupObject.Transform().SiblingIndex());
    EXPECT_TRUE(background->GetComponent<UI::TextureImage>()->TakesRaycasts());
    Step();
    // Full screen whatever the popup's parent is.
    const auto corners = AsRect(*background).WorldCorners();
    EXPECT_NEAR(corners[0].x, 0.0f, 0.5f);
    EXPECT_NEAR(corners[2].y, 1920.0f, 0.5f);

    // The animation starts at the frame's tween step and then runs 0.2 s of unscaled time (the scale is 0).
    auto* group = popupObject.GetComponent<UI::UiGroup>();
    EXPECT_NEAR(popupObject.Transform().LocalScale().x, 0.85f, 1e-4);
    EXPECT_NEAR(group->Alpha(), 0.0f, 1e-4);
    // Twelve steps cover the 0.2 s, so six are halfway. A linear run from 0.85 to 1 would stand at
    // 0.925 here.
    Step(6);
    EXPECT_GT(popupObject.Transform().LocalScale().x, 0.9f);
    EXPECT_LT(popupObject.Transform().LocalScale().x, 1.0f);
    Step(6);
    EXPECT_NEAR(popupObject.Transform().LocalScale().x, 1.0f, 1e-4);
    EXPECT_NEAR(group->Alpha(), 1.0f, 1e-4);
    EXPECT_NEAR(background->GetComponent<UI::TextureImage>()->Color().a, 0.6f, 1e-4);

    // IsOpen turns false at once, while the object and its background live on until the closing
    // animation ends: five steps fall within its 0.15 s, ten reach past it.
    popup->Close();
    EXPECT_FALSE(popup->IsOpen());
    Step(5);
    EXPECT_FALSE(popupObject.IsPendingDestroy());
    EXPECT_NE(popup->BackgroundObject(), nullptr);
    Step(5);
    // The popup is gone by now, so the checks go through its surviving parents and not through
    // popup or popupObject.
    EXPECT_EQ(canvas.Transform().FindByPath("Panel/Popup"), nullptr) << "destroyed after 0.15 s";
    EXPECT_EQ(panel.Transform().ChildCount(), 0);

    // DestroyOnClose off: deactivated instead, ready to open again.
    auto& keep = MakeRect(panel, "Keep", {300, 200});
    auto* kept = keep.AddComponent<UI::KitPopup>();
    kept->SetDestroyOnClose(false);
    kept->SetBackground(false);
    kept->Open();
    EXPECT_EQ(kept->BackgroundObject(), nullptr);
    // One step to start the animation and twelve to finish it.
    Step(13);
    kept->Close();
    Step(10);
    EXPECT_FALSE(keep.ActiveSelf());
    EXPECT_FALSE(keep.IsPendingDestroy());
    EXPECT_NEAR(keep.Transform().LocalScale().x, 1.0f, 1e-4);
    // The time scale is global, so it is put back for the tests that follow.
    World::Time::SetTimeScale(1.0f);
}

TEST_F(WidgetTest, KitPopupOpenerOpensItsTemplateOnClickWhileEnabled)
{
    // The function builds the popup on the root it is given when the template is instantiated.
    World::Templates::Register("Test Popup",
                               [](World::SceneObject& root)
                               {
                                   UI::UiRect::Ensure(root).SetSizeOffset({300, 200});
                                   root.AddComponent<UI::Image>();
                                   root.AddComponent<UI::KitPopup>();
                               });
    MakeEventSystem();
    auto& canvas = MakeCanvas();
    auto& button = MakeWidget<UI::Button>(canvas, "Open", {540, 300});
    auto* opener = button.Object().AddComponent<UI::KitPopupOpener>();
    opener->SetPopupTemplate(World::TemplateRef("Test Popup"));
    Tap(540, 300);
    // The instance is named after its template with a (Clone) suffix and sits directly under the
    // canvas, not under the button that holds the opener.
    World::Transform* popup = canvas.Transform().FindChild("Test Popup(Clone)");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->Object().GetComponent<UI::KitPopup>()->IsOpen());

    opener->SetEnabled(false);
    // The first popup is still under the canvas, so the count is compared with a snapshot and not
    // with a fixed number.
    const int before = canvas.Transform().ChildCount();
    Tap(540, 300);
    EXPECT_EQ(canvas.Transform().ChildCount(), before);
}
