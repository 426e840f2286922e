/*
 * Checks how the event system turns mouse, touch and key input into handler calls: which object is
 * hit, which handlers are called and in what order, and when a press becomes a click or a drag.
 * Tests either count a button's clicks or let Recorder and DragTaker components write to one
 * shared call log, which SetUp empties before each test. Input is queued through SyntheticInput
 * and takes effect at the next Step; the Tap and TouchTap helpers cover a whole press and release.
 * Hit order is checked directly through RaycastAll, whose first result is the front-most object.
 */
#include "UiTestSupport.h"

#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/UiGroup.h"

#include <string>
#include <vector>

using namespace Engine;
using Engine::Input::SyntheticInput;

namespace
{
std::vector<std::string>& Calls()
{
    // One log for all handlers keeps the order of calls across different objects. It outlives a
    // single test, so it has to be cleared between them.
    static std::vector<std::string> calls;
    return calls;
}

// Records every pointer event it gets as "<tag>:<event>".
class Recorder : public UI::UiComponent,
                 public UI::IPointerEnterHandler,
                 public UI::IPointerExitHandler,
                 public UI::IPointerDownHandler,
                 public UI::IPointerUpHandler,
                 public UI::IPointerClickHandler
{
  public:
    std::string tag;
    void OnPointerEnter(UI::PointerEventData&) override { Calls().push_back(tag + ":enter"); }
    void OnPointerExit(UI::PointerEventData&) override { Calls().push_back(tag + ":exit"); }
    void OnPointerDown(UI::PointerEventData&) override { Calls().push_back(tag + ":down"); }
    void OnPointerUp(UI::PointerEventData&) override { Calls().push_back(tag + ":up"); }
    void OnPointerClick(UI::PointerEventData&) override { Calls().push_back(tag + ":click"); }
};

// Takes drags (as a scroll view would).
class DragTaker : public UI::UiComponent,
                  public UI::IBeginDragHandler,
                  public UI::IDragHandler,
                  public UI::IEndDragHandler
{
  public:
    void OnBeginDrag(UI::PointerEventData&) override { Calls().push_back("drag:begin"); }
    void OnDrag(UI::PointerEventData&) override { Calls().push_back("drag:move"); }
    void OnEndDrag(UI::PointerEventData&) override { Calls().push_back("drag:end"); }
};

Recorder& AddRecorder(World::SceneObject& object, const std::string& tag)
{
    // One object may carry several recorders, and the tag tells their entries apart.
    auto* r = object.AddComponent<Recorder>();
    r->tag = tag;
    return *r;
}

int Count(const std::string& call)
{
    int n = 0;
    for (const auto& c : Calls())
        n += c == call ? 1 : 0;
    return n;
}
} // namespace

class EventSystemTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Calls().clear();
    }
};

TEST_F(EventSystemTest, TapOnAButtonFiresItsListenerThroughTheInputDevices)
{
    MakeEventSystem();
    auto& canvas = MakeCanvas();
    auto& button = MakeWidget<UI::Button>(canvas, "Play", {540, 960});
    int clicks = 0;
    button.OnClick().AddListener([&] { ++clicks; });

    struct Case
    {
        const char* name;
        bool touch;
        float x, y;
        int expected;
    };
    // The button is 200 x 100 around (540, 960), covering x 440 to 640 and y 910 to 1010. (441,
    // 911) is just inside its lower left corner, while x = 700 and y = 1100 are outside.
    const Case cases[] = {
        {"mouse on", false, 540, 960, 1}, {"mouse edge", false, 441, 911, 1}, {"mouse off", false, 700, 960, 0},
        {"touch on", true, 560, 980, 1},  {"touch off", true, 540, 1100, 0},
    };
    for (const Case& c : cases)
    {
        clicks = 0;
        if (c.touch)
            TouchTap(1, c.x, c.y);
        else
            Tap(c.x, c.y);
        EXPECT_EQ(clicks, c.expected) << c.name;
    }

    // Not interactable (itself or through a group): no click.
    clicks = 0;
    button.SetInteractable(false);
    Tap(540, 960);
    button.SetInteractable(true);
    canvas.AddComponent<UI::UiGroup>()->SetInteractable(false);
    Tap(540, 960);
    EXPECT_EQ(clicks, 0);
}

TEST_F(EventSystemTest, AClickThatSwitchesInputOffEndsItsDispatchSafely)
{
    // A button that opens a full-screen ad turns every event system off from inside its click.
    auto& events = MakeEventSystem();
    auto& canvas = MakeCanvas();
    auto& button = MakeWidget<UI::Button>(canvas, "WatchAd", {540, 960});
    AddRecorder(button.Object(), "ad");
    int clicks = 0;
    button.OnClick().AddListener(
        [&]
        {
            ++clicks;
            // Both the event system and its module go off while the click is still being
            // dispatched, so the code that called this listener must cope with its own system
            // being disabled when control returns.
            events.SetEnabled(false);
            events.GetComponent<UI::StandalonePointerModule>()->SetEnabled(false);
        });
    Tap(540, 960);
    EXPECT_EQ(clicks, 1);
    // Switching off sends the pending exit. Without it the button would go on believing that a
    // pointer is over it.
    EXPECT_EQ(Count("ad:exit"), 1) << "the pointer left what it hovered when input went off";

    Tap(540, 960);
    EXPECT_EQ(clicks, 1) << "nothing reaches the game while input is off";
    events.SetEnabled(true);
    events.GetComponent<UI::StandalonePointerModule>()->SetEnabled(true);
    Tap(540, 960);
    EXPECT_EQ(clicks, 2) << "and it works again once given back";
}

TEST_F(EventSystemTest, ClickNeedsTheReleaseOverThePressedHandlerAndNoDrag)
{
    MakeEventSystem();
    auto& canvas = MakeCanvas();
    auto& list = MakeWidget(canvas, "List", {540, 960}, {800, 800});
    list.Object().AddComponent<DragTaker>();
    // The list's lower left corner is at (140, 560), so the item is centred on (540, 960), and
    // presses there hit the item rather than the list behind it.
    auto& button = MakeWidget<UI::Button>(list.Object(), "Item", {400, 400});
    int clicks = 0;
    button.OnClick().AddListener([&] { ++clicks; });

    // Press on the item, release outside it.
    SyntheticInput::MoveMouse(540, 960);
    SyntheticInput::PressMouse();
    Step();
    // This point is off the item, whose top is at 1010, but still on the list. The move and the
    // release fall in the same Step, and no drag starts from them: the count of drag:begin is
    // still zero further down.
    SyntheticInput::MoveMouse(540, 1300);
    SyntheticInput::ReleaseMouse();
    Step();
    EXPECT_EQ(clicks, 0);

    // A move under the threshold still clicks.
    SyntheticInput::MoveMouse(540, 960);
    SyntheticInput::PressMouse();
    Step();
    // Six pixels each way is a distance of about 8.5, under the threshold of 10.
    SyntheticInput::MoveMouse(546, 966);
    Step();
    SyntheticInput::ReleaseMouse();
    Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Count("drag:begin"), 0);

    // Beyond 10 pixels the list's drag takes the press over and the click is cancelled.
    SyntheticInput::MoveMouse(540, 960);
    SyntheticInput::PressMouse();
    Step();
    // A move of 15 pixels starts the drag. Both this point and the next are still over the item,
    // so it is the drag that cancels the click and not a release elsewhere.
    SyntheticInput::MoveMouse(540, 975);
    Step();
    SyntheticInput::MoveMouse(540, 990);
    Step();
    SyntheticInput::ReleaseMouse();
    Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Count("drag:begin"), 1);
    EXPECT_GE(Count("drag:move"), 1);
    EXPECT_EQ(Count("drag:end"), 1);
}

TEST_F(EventSystemTest, EventsBubbleToTheFirstHandlerAndReachEveryHandlerThereInAttachOrder)
{
    MakeEventSystem();
    auto& canvas = MakeCanvas();
    auto& panel = MakeWidget(canvas, "Panel", {540, 960}, {600, 600});
    AddRecorder(panel.Object(), "panel");
    auto& child = MakeWidget(panel.Object(), "Child", {300, 300});
    AddRecorder(child.Object(), "a");
    AddRecorder(child.Object(), "b");
    auto& plain = MakeWidget(panel.Object(), "Plain", {100, 100}, {50, 50});
    (void)plain;

    Tap(540, 960);
    // Enter reaches the child and its ancestor, while down, up and click stop at the child because
    // it handles them. There is no exit, since the pointer stays where it tapped.
    const std::vector<std::string> expected = {"a:enter", "b:enter", "panel:enter", "a:down", "b:down",
                                               "a:up",    "b:up",    "a:click",     "b:click"};
    EXPECT_EQ(Calls(), expected);

    // A graphic without handlers passes down/up/click to the first ancestor with them; enter goes to every
    // ancestor newly under the pointer and exit to those it left.
    Calls().clear();
    // The panel's lower left corner is (240, 660), so this is (340, 760), the centre of Plain. The
    // panel gets no second enter because the pointer never left it.
    Tap(-300 + 540 + 100, -300 + 960 + 100);
    const std::vector<std::string> bubbled = {"a:exit", "b:exit", "panel:down", "panel:up", "panel:click"};
    EXPECT_EQ(Calls(), bubbled);

    // A disabled handler component gets nothing; the other one on the object still does.
    Calls().clear();
    // Components come back in attach order, so index 0 is the recorder tagged "a".
    child.Object().GetComponents<Recorder>()[0]->SetEnabled(false);
    Tap(540, 960);
    EXPECT_EQ(Count("a:click"), 0);
    EXPECT_EQ(Count("b:click"), 1);
}

TEST_F(EventSystemTest, RaycastOrderFollowsCanvasSortingThenHierarchyAndGroups)
{
    auto& es = MakeEventSystem();
    auto& low = MakeCanvas("Low", 0);
    auto& high = MakeCanvas("High", 5);
    auto& lowBack = MakeWidget(low, "LowBack", {540, 960});
    auto& lowFront = MakeWidget(low, "LowFront", {540, 960});
    auto& highOnly = MakeWidget(high, "HighOnly", {540, 960});
    Step();

    // Casts again on each call without a Step, so the changes below have to show up in hit testing
    // at once.
    auto names = [&]
    {
        std::vector<std::string> out;
        for (const auto& r : es.RaycastAll({540, 960}))
            out.push_back(r.object->Name());
        return out;
    };
    // Within one canvas the later sibling lies in front, so LowFront comes before LowBack.
    EXPECT_EQ(names(), (std::vector<std::string>{"HighOnly", "LowFront", "LowBack"}));

    // Sorting order beats creation; a nested canvas with its own sorting goes by its own order.
    high.GetComponent<UI::Canvas>()->SetSortingOrder(-1);
    EXPECT_EQ(names(), (std::vector<std::string>{"LowFront", "LowBack", "HighOnly"}));
    lowBack.Object().AddComponent<UI::Canvas>()->SetOwnSorting(true);
    lowBack.Object().GetComponent<UI::Canvas>()->SetSortingOrder(10);
    // A nested canvas answers through its own raycaster; the lines below show that its widget is
    // no longer hit once that raycaster is disabled.
    lowBack.Object().AddComponent<UI::UiRaycaster>();
    EXPECT_EQ(names(), (std::vector<std::string>{"LowBack", "LowFront", "HighOnly"}));

    // A group that does not block raycasts hides its subtree from hits; raycast target off hides a graphic; a
    // disabled canvas takes nothing; a disabled raycaster answers for nothing.
    lowFront.Object().AddComponent<UI::UiGroup>()->SetBlocksRaycasts(false);
    highOnly.SetTakesRaycasts(false);
    EXPECT_EQ(names(), (std::vector<std::string>{"LowBack"}));
    lowBack.Object().GetComponent<UI::UiRaycaster>()->SetEnabled(false);
    EXPECT_TRUE(names().empty());
    // The raycaster is switched back on first, so that the empty result can be put down to the
    // disabled canvas alone.
    lowBack.Object().GetComponent<UI::UiRaycaster>()->SetEnabled(true);
    lowBack.Object().GetComponent<UI::Canvas>()->SetEnabled(false);
    EXPECT_TRUE(names().empty());

    // A fully transparent graphic still takes raycasts.
    highOnly.SetTakesRaycasts(true);
    highOnly.SetColor({1, 1, 1, 0});
    // The two widgets of the low canvas are still shut out by the settings above, which leaves
    // this one as the single possible hit.
    EXPECT_EQ(names(), (std::vector<std::string>{"HighOnly"}));
}

TEST_F(EventSystemTest, OnlyTheCurrentEventSystemDispatches)
{
    auto& first = MakeEventSystem("First");
    auto& second = MakeEventSystem("Second");
    // Creating a second event system does not displace the first; the current one changes through
    // SetCurrent or when it is disabled.
    EXPECT_EQ(UI::UiEventSystem::Current(), &first);
    UI::UiEventSystem::SetCurrent(&second);
    EXPECT_EQ(UI::UiEventSystem::Current(), &second);
    EXPECT_EQ(UI::UiEventSystem::All().size(), 2u);

    auto& canvas = MakeCanvas();
    auto& button = MakeWidget<UI::Button>(canvas, "B", {540, 960});
    int clicks = 0;
    button.OnClick().AddListener([&] { ++clicks; });
    Tap(540, 960);
    // Exactly one click: if both systems dispatched, the same tap would count twice.
    EXPECT_EQ(clicks, 1);

    second.SetEnabled(false);
    EXPECT_EQ(UI::UiEventSystem::Current(), &first);
    // The first system is current again but now has no working input module, so the tap goes
    // nowhere.
    first.GetComponent<UI::PointerModule>()->SetEnabled(false);
    Tap(540, 960);
    EXPECT_EQ(clicks, 1);
    World::DestroyNow(first.Object());
    // The second system still exists but is disabled, so it does not take over as the current one.
    EXPECT_EQ(UI::UiEventSystem::Current(), nullptr);
}

TEST_F(EventSystemTest, PointerOverUiCountsGraphicsOnly)
{
    auto& es = MakeEventSystem();
    auto& canvas = MakeCanvas();
    MakeWidget(canvas, "Panel", {540, 960});
    SyntheticInput::MoveMouse(540, 960);
    Step();
    EXPECT_TRUE(es.IsPointerOverUi());
    SyntheticInput::MoveMouse(100, 100);
    Step();
    EXPECT_FALSE(es.IsPointerOverUi());

    // The mouse stays at (100, 100), away from the panel, so the results below come from the touch
    // alone. Without an id the query takes touches into account as well.
    SyntheticInput::BeginTouch(7, 540, 960);
    Step();
    EXPECT_TRUE(es.IsPointerOverUi());
    EXPECT_TRUE(es.IsPointerOverUi(7));
    SyntheticInput::EndTouch(7, 540, 960);
    Step();
    EXPECT_TRUE(es.IsPointerOverUi()) << "the frame the finger lifts still counts";
    Step();
    EXPECT_FALSE(es.IsPointerOverUi());
}

TEST_F(EventSystemTest, SubmitClicksTheSelectedButtonAndHandlerErrorsAreLogged)
{
    MakeEventSystem();
    auto& canvas = MakeCanvas();
    auto& button = MakeWidget<UI::Button>(canvas, "B", {540, 960});
    int clicks = 0;
    button.OnClick().AddListener([&] { ++clicks; });
    button.Select();
    // Pressing and releasing Enter over two steps must count as one submit, not one for each
    // frame.
    SyntheticInput::PressKey(Input::Key::Enter);
    Step();
    SyntheticInput::ReleaseKey(Input::Key::Enter);
    Step();
    EXPECT_EQ(clicks, 1);

    // The counting listener stays attached, so both run on the next tap: the count still goes up,
    // and the exception ends in the log instead of leaving Step.
    button.OnClick().AddListener([] { throw std::runtime_error("listener broke"); });
    Core::Log::ScopedCapture capture;
    Tap(540, 960);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(capture.Contains(Core::LogType::Exception, "listener broke"));
    // The throwing listener is still attached for this second tap, so the press and click state
    // must have survived the first failure.
    Tap(540, 960);
    EXPECT_EQ(clicks, 3) << "the engine carries on after a failing handler";
}
