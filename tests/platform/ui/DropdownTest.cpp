/*
 * Checks a dropdown's value rules and the life of its list: opening it, choosing an item, closing
 * it from outside and fading it out. BuildDropdown assembles the object tree by hand, with a
 * caption, an inactive template holding a scroll view and one sample item, for either the plain or
 * the rich label type. Showing the dropdown creates a separate list object under it and a blocker
 * under the canvas; hiding it changes the expanded state at once but removes both objects after a
 * fade. The tests therefore step through frames before they check that these are gone.
 */
#include "UiTestSupport.h"

#include "platform/engine/Find.h"
#include "platform/engine/Time.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RichDropdown.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"

using namespace Engine;

namespace
{
// A dropdown 400 x 80 centred on the screen with a 300-high list template below it and 60-high items.
template <class D, class L> D& BuildDropdown(World::SceneObject& canvas)
{
    auto& object = World::SceneObject::Create("Dropdown", canvas);
    object.AddComponent<UI::Image>();
    auto* dropdown = object.AddComponent<D>();
    auto& rect = UI::UiRect::Ensure(object);
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetSizeOffset({400, 80});
    rect.SetAnchorOffset({540, 960});

    auto& caption = World::SceneObject::Create("Label", object);
    dropdown->SetCaptionText(caption.AddComponent<L>());
    UI::UiRect::Ensure(caption).StretchToFill();

    auto& templ = World::SceneObject::Create("Template", object);
    templ.AddComponent<UI::Image>();
    auto* scroll = templ.AddComponent<UI::ScrollView>();
    auto& templRect = UI::UiRect::Ensure(templ);
    // Stretched along the dropdown's bottom edge with the pivot at its own top, the template hangs
    // directly below. The dropdown covers y 920 to 1000, so the template covers 620 to 920.
    templRect.SetAnchors({0, 0}, {1, 0});
    templRect.SetPivot({0.5f, 1});
    templRect.SetSizeOffset({0, 300});
    templRect.SetAnchorOffset({0, 0});

    auto& viewport = World::SceneObject::Create("Viewport", templ);
    viewport.AddComponent<UI::Image>();
    viewport.AddComponent<UI::Mask>()->SetShowMaskImage(false);
    UI::UiRect::Ensure(viewport).StretchToFill();
    auto& content = World::SceneObject::Create("Content", viewport);
    auto& contentRect = UI::UiRect::Ensure(content);
    // The content hangs from the viewport's top edge and starts one item high, so the first item
    // is flush with the top of the list.
    contentRect.SetAnchors({0, 1}, {1, 1});
    contentRect.SetPivot({0.5f, 1});
    contentRect.SetSizeOffset({0, 60});
    contentRect.SetAnchorOffset({0, 0});
    scroll->SetViewport(&UI::UiRect::Ensure(viewport));
    scroll->SetContent(&contentRect);

    auto& item = World::SceneObject::Create("Item", content);
    item.AddComponent<UI::Image>();
    item.AddComponent<UI::Toggle>();
    auto& itemRect = UI::UiRect::Ensure(item);
    itemRect.SetAnchors({0, 1}, {1, 1});
    itemRect.SetPivot({0.5f, 1});
    itemRect.SetSizeOffset({0, 60});
    itemRect.SetAnchorOffset({0, 0});
    auto& itemLabel = World::SceneObject::Create("Item Label", item);
    dropdown->SetItemText(itemLabel.AddComponent<L>());
    UI::UiRect::Ensure(itemLabel).StretchToFill();

    dropdown->SetTemplate(&templRect);
    // The template is a pattern for the list and must not show or take taps itself, so it is
    // switched off once its parts are wired up.
    templ.SetActive(false);
    dropdown->AddOptions(std::vector<std::string>{"Alpha", "Beta", "Gamma"});
    return *dropdown;
}
} // namespace

class DropdownTest : public UiTest
{
};

TEST_F(DropdownTest, ValueEventsWithAndWithoutNotification)
{
    auto& canvas = MakeCanvas();
    auto& dropdown = BuildDropdown<UI::Dropdown, UI::TextLabel>(canvas);
    std::vector<int> seen;
    dropdown.OnValueChanged().AddListener([&](int v) { seen.push_back(v); });

    struct Case
    {
        const char* name;
        bool silent;
        int set;
        int expected;
        bool notified;
    };
    // The cases run in order on one dropdown, each starting from the value the last one left.
    // Setting 7 clamps to 2, which the silent case has already set, so no event follows; -3 clamps
    // to 0, which is a change and does notify.
    const Case cases[] = {
        {"change", false, 1, 1, true},
        {"same", false, 1, 1, false},
        {"silent", true, 2, 2, false},
        {"clamped to the last", false, 7, 2, false},
        {"clamped to the first", false, -3, 0, true},
    };
    for (const Case& c : cases)
    {
        seen.clear();
        if (c.silent)
            dropdown.SetValueSilently(c.set);
        else
            dropdown.SetValue(c.set);
        EXPECT_EQ(dropdown.Value(), c.expected) << c.name;
        EXPECT_EQ(!seen.empty(), c.notified) << c.name;
    }
    EXPECT_EQ(dropdown.CaptionText()->Text(), "Alpha");

    // Changing the options keeps the value, clamped at the caption refresh.
    dropdown.SetValue(2);
    seen.clear();
    // The value 2 no longer fits the single option and drops to 0, but without an event, unlike a
    // clamped SetValue.
    dropdown.SetOptions({{"Only", {}}});
    EXPECT_EQ(dropdown.Value(), 0);
    EXPECT_EQ(dropdown.CaptionText()->Text(), "Only");
    EXPECT_TRUE(seen.empty());
}

TEST_F(DropdownTest, ShowBuildsTheListAndChoosingAnItemNotifiesAndHides)
{
    MakeEventSystem();
    auto& canvas = MakeCanvas();
    auto& dropdown = BuildDropdown<UI::RichDropdown, UI::RichTextLabel>(canvas);
    std::vector<int> seen;
    dropdown.OnValueChanged().AddListener([&](int v) { seen.push_back(v); });
    Step();

    Tap(540, 960);
    ASSERT_TRUE(dropdown.IsExpanded());
    World::Transform* listTransform = dropdown.Transform().FindChild("Dropdown List");
    ASSERT_NE(listTransform, nullptr);
    World::SceneObject& list = listTransform->Object();
    EXPECT_EQ(dropdown.List(), &list);
    auto* listCanvas = list.GetComponent<UI::Canvas>();
    ASSERT_NE(listCanvas, nullptr);
    // Its own high sorting order puts the list above the rest of the UI. As a separate canvas it
    // also needs its own raycaster for its items to be hit.
    EXPECT_TRUE(listCanvas->OwnSorting());
    EXPECT_EQ(listCanvas->SortingOrder(), 30000);
    EXPECT_NE(list.GetComponent<UI::UiRaycaster>(), nullptr);
    EXPECT_TRUE(list.ActiveInHierarchy());

    const auto toggles = list.GetAllInChildren<UI::Toggle>();
    ASSERT_EQ(toggles.size(), 3u);
    EXPECT_TRUE(toggles[0]->IsOn());
    EXPECT_FALSE(toggles[1]->IsOn());
    // Item names carry the option's index, counted from zero, and its text.
    EXPECT_EQ(toggles[2]->Object().Name(), "Item 2: Gamma");
    EXPECT_EQ(toggles[2]->Object().GetInChildren<UI::RichTextLabel>()->Text(), "Gamma");
    EXPECT_NE(canvas.Transform().FindChild("Blocker"), nullptr);

    // The list fades in, then the third item (centred 150 below the list's top) is tapped.
    Step(12);
    // Time is stopped before the choice, so a fade that ran on scaled time would never finish and
    // the list would stay.
    World::Time::SetTimeScale(0.0f);
    // The list's top is at 920 and items are 60 high, so the third one is centred 60 + 60 + 30 =
    // 150 below it, at 770.
    Tap(540, 920 - 150);
    EXPECT_EQ(dropdown.Value(), 2);
    EXPECT_EQ(seen, std::vector<int>{2});
    // The dropdown counts as closed from the moment of the choice, even though the list object
    // stays until its fade ends.
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_EQ(dropdown.CaptionText()->Text(), "Gamma");

    // Hide fades for 0.15 s of unscaled time (the time scale is 0), then list and blocker go.
    ASSERT_NE(dropdown.Transform().FindChild("Dropdown List"), nullptr);
    Step(6);
    EXPECT_NE(dropdown.Transform().FindChild("Dropdown List"), nullptr);
    Step(6);
    EXPECT_EQ(dropdown.Transform().FindChild("Dropdown List"), nullptr);
    EXPECT_EQ(canvas.Transform().FindChild("Blocker"), nullptr);
    // The time scale is global, so it is put back for whatever runs next.
    World::Time::SetTimeScale(1.0f);
}

TEST_F(DropdownTest, TheBlockerClosesTheListWithoutChoosing)
{
    MakeEventSystem();
    auto& canvas = MakeCanvas();
    auto& dropdown = BuildDropdown<UI::Dropdown, UI::TextLabel>(canvas);
    int events = 0;
    dropdown.OnValueChanged().AddListener([&](int) { ++events; });
    dropdown.Show();
    EXPECT_TRUE(dropdown.IsExpanded());
    Step(12);
    // This point is outside both the dropdown and its list, so the tap falls on the blocker, which
    // closes the list and leaves the value alone.
    Tap(100, 1800);
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_EQ(events, 0);
    Step(15);
    EXPECT_EQ(dropdown.List(), nullptr);

    // Not interactable: no list.
    dropdown.SetInteractable(false);
    dropdown.Show();
    EXPECT_FALSE(dropdown.IsExpanded());
}
