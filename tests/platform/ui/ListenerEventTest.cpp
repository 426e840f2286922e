/*
 * Checks how UI events hold and call their listeners, first on a bare event and then through the
 * button, slider and toggle that raise one. Listeners come in two kinds: authored ones name a
 * target component and a method by string, while run-time ones are a member pointer or a lambda.
 * Counter is the usual target, and its two fields record what reached it. The later tests change a
 * widget's value by setter or by synthetic mouse, then compare the notifications collected in a
 * local vector with the widget's final state.
 */
#include "UiTestSupport.h"

#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Instantiate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UiEvent.h"

using namespace Engine;

namespace
{
// A target for authored listeners, reachable by method name.
class Counter : public World::Component
{
  public:
    // Raised by both Hit and OnSomething, so the count tells how many calls arrived but not which
    // method took them.
    int hits = 0;
    float last = 0.0f;
    void Hit() { ++hits; }
    void Take(float v) { last = v; }
    // Left out of Fields below, so tests reach it by member pointer and not by name.
    void OnSomething() { ++hits; }

    static const Core::FieldList& Fields()
    {
        // Built once, on the first call, and shared afterwards. The string given here is what
        // AddAuthoredListener is passed, so renaming "Hit" or "Take" means changing the tests too.
        static const Core::FieldList list =
            Core::FieldList::Of<Counter>().Method("Hit", &Counter::Hit).Method("Take", &Counter::Take);
        return list;
    }
};

void RegisterCounter()
{
    // Runs in the set-up of each test, so within one process the same type and name are registered
    // repeatedly.
    Core::TypeRegistry::Register<Counter>("Tests.UI.Counter", "Tests").Bases<World::Component>().Factory();
}
} // namespace

class ListenerEventTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        RegisterCounter();
    }
};

TEST_F(ListenerEventTest, IdentityRulesForAddAndRemove)
{
    auto& object = World::SceneObject::Create("Target");
    auto* counter = object.AddComponent<Counter>();
    UI::UiEvent<> event;

    struct Case
    {
        const char* name;
        // A plain function pointer, so the table's lambdas cannot capture; the event and the
        // counter come in as arguments instead.
        void (*steps)(UI::UiEvent<>&, Counter*);
        int expectedHits;
    };
    const Case cases[] = {
        {"remove then add leaves one",
         [](UI::UiEvent<>& e, Counter* c)
         {
             e.AddListener(c, &Counter::OnSomething);
             e.RemoveListener(c, &Counter::OnSomething);
             e.AddListener(c, &Counter::OnSomething);
         },
         1},
        {"remove drops every matching entry",
         [](UI::UiEvent<>& e, Counter* c)
         {
             // The same pair is added twice and makes two entries. One removal has to take both:
             // dropping just the first would leave 1 hit instead of 0.
             e.AddListener(c, &Counter::OnSomething);
             e.AddListener(c, &Counter::OnSomething);
             e.RemoveListener(c, &Counter::OnSomething);
         },
         0},
        {"another member is another listener",
         [](UI::UiEvent<>& e, Counter* c)
         {
             // Same target, different members. Removing Hit must leave OnSomething, which accounts
             // for the one hit.
             e.AddListener(c, &Counter::OnSomething);
             e.AddListener(c, &Counter::Hit);
             e.RemoveListener(c, &Counter::Hit);
         },
         1},
        {"removing an unknown listener does nothing",
         [](UI::UiEvent<>& e, Counter* c)
         {
             e.AddListener(c, &Counter::Hit);
             e.RemoveListener(c, &Counter::OnSomething);
         },
         1},
        {"a lambda goes by its token",
         [](UI::UiEvent<>& e, Counter* c)
         {
             // A lambda offers no target and member to compare, so AddListener's return value
             // identifies it. The second lambda does the same work but is a separate entry and
             // survives the removal.
             auto token = e.AddListener([c] { c->Hit(); });
             e.AddListener([c] { c->Hit(); });
             e.RemoveListener(token);
         },
         1},
    };
    for (const Case& c : cases)
    {
        // A fresh event and a zeroed count keep the rows independent; otherwise the listener left
        // by the first row would still fire in the second, which expects 0.
        event = UI::UiEvent<>();
        counter->hits = 0;
        c.steps(event, counter);
        event.Invoke();
        EXPECT_EQ(counter->hits, c.expectedHits) << c.name;
    }
}

TEST_F(ListenerEventTest, AuthoredListenersComeFirstAndSurviveRunTimeRemoval)
{
    auto& object = World::SceneObject::Create("Target");
    auto* counter = object.AddComponent<Counter>();
    auto& canvas = MakeCanvas();
    auto& button = MakeWidget<UI::Button>(canvas, "B", {540, 960});

    std::vector<std::string> order;
    button.OnClick().AddAuthoredListener(counter, "Hit");
    // The text is built when the listener runs, so the number in it shows whether Hit has already
    // been called: 1 if the authored listener went first, 0 if not.
    button.OnClick().AddListener([&] { order.push_back("run-time hits=" + std::to_string(counter->hits)); });
    button.Press();
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0], "run-time hits=1") << "authored listeners run before run-time ones";

    // Despite its name this clears run-time listeners only. The next press still raises hits from
    // 1 to 2, while order stays at one entry.
    button.OnClick().RemoveAllListeners();
    button.Press();
    EXPECT_EQ(counter->hits, 2);
    EXPECT_EQ(order.size(), 1u);
    EXPECT_EQ(button.OnClick().AuthoredCount(), 1);

    // Replacing the event object drops both kinds.
    button.OnClick().AddListener([&] { order.push_back("again"); });
    button.SetOnClick(UI::UiEvent<>());
    button.Press();
    EXPECT_EQ(counter->hits, 2);
    EXPECT_EQ(order.size(), 1u);

    // A dead target or an unknown method is skipped with one warning.
    UI::UiEvent<> event;
    event.AddAuthoredListener(counter, "NoSuchMethod");
    // Capture starts after the listener is added, so only warnings from the two Invoke calls
    // count. A total of 1 means the second call stayed quiet.
    Core::Log::ScopedCapture capture;
    event.Invoke();
    event.Invoke();
    int warnings = 0;
    for (const auto& entry : capture.Entries())
        warnings += entry.type == Core::LogType::Warning ? 1 : 0;
    EXPECT_EQ(warnings, 1);
}

TEST_F(ListenerEventTest, AuthoredListenersTakeConstantOrEventArguments)
{
    auto& object = World::SceneObject::Create("Target");
    auto* counter = object.AddComponent<Counter>();
    UI::UiEvent<float> event;
    // Event passes on the value given to Invoke, here 0.25.
    event.AddAuthoredListener(counter, "Take", UI::ListenerArgument::Event);
    event.Invoke(0.25f);
    EXPECT_FLOAT_EQ(counter->last, 0.25f);
    UI::UiEvent<float> constant;
    // Constant ignores the value given to Invoke: Take receives the stored 0.75, not 0.1.
    constant.AddAuthoredListener(counter, "Take", UI::ListenerArgument::Constant, 0.75f);
    constant.Invoke(0.1f);
    EXPECT_FLOAT_EQ(counter->last, 0.75f);
}

TEST_F(ListenerEventTest, ClonesKeepAuthoredListenersRepointedAndDropRunTimeOnes)
{
    auto& root = MakeCanvas("Popup");
    // The target sits on the root being cloned, so the copy contains a counterpart for the
    // authored listener to be pointed at.
    auto* counter = root.AddComponent<Counter>();
    auto& button = MakeWidget<UI::Button>(root, "B", {540, 960});
    button.OnClick().AddAuthoredListener(counter, "Hit");
    int runTime = 0;
    button.OnClick().AddListener([&] { ++runTime; });

    auto& clone = World::Instantiate(root);
    auto* cloneButton = clone.GetInChildren<UI::Button>();
    auto* cloneCounter = clone.GetComponent<Counter>();
    ASSERT_NE(cloneButton, nullptr);
    ASSERT_NE(cloneCounter, nullptr);
    // Pressing the clone must reach the clone's own Counter. The original's count staying at 0
    // proves the target was repointed, and runTime staying at 0 proves the lambda was not carried
    // over.
    cloneButton->Press();
    EXPECT_EQ(cloneCounter->hits, 1);
    EXPECT_EQ(counter->hits, 0);
    EXPECT_EQ(runTime, 0);
    // Cloning must leave the original as it was, with both of its listeners working.
    button.Press();
    EXPECT_EQ(counter->hits, 1);
    EXPECT_EQ(runTime, 1);
}

TEST_F(ListenerEventTest, SliderValuesClampRoundAndNotifyOnlyOnChange)
{
    auto& canvas = MakeCanvas();
    auto& slider = MakeWidget<UI::Slider>(canvas, "S", {540, 960}, {400, 40});
    std::vector<float> seen;
    slider.OnValueChanged().AddListener([&](float v) { seen.push_back(v); });
    slider.SetMin(0.0f);
    slider.SetMax(10.0f);

    struct Case
    {
        const char* name;
        bool integers;
        bool silent;
        float set;
        float expected;
        bool notified;
    };
    // The rows share one slider and depend on their order: "same value" is silent because the row
    // before it already set 2.5. With whole numbers on, a half goes to the even neighbour, so 2.5
    // gives 2 and 3.5 gives 4.
    const Case cases[] = {
        {"inside", false, false, 2.5f, 2.5f, true},
        {"same value", false, false, 2.5f, 2.5f, false},
        {"above max clamps", false, false, 12.0f, 10.0f, true},
        {"below min clamps", false, false, -3.0f, 0.0f, true},
        {"silent", false, true, 4.0f, 4.0f, false},
        {"whole rounds half to even (down)", true, false, 2.5f, 2.0f, true},
        {"whole rounds half to even (up)", true, false, 3.5f, 4.0f, true},
        {"whole silent", true, true, 7.2f, 7.0f, false},
    };
    for (const Case& c : cases)
    {
        slider.SetIntegers(c.integers);
        // Cleared after SetIntegers, so a notification caused by switching the mode would not be
        // counted for the row.
        seen.clear();
        if (c.silent)
            slider.SetValueSilently(c.set);
        else
            slider.SetValue(c.set);
        EXPECT_FLOAT_EQ(slider.Value(), c.expected) << c.name;
        EXPECT_EQ(!seen.empty(), c.notified) << c.name;
        // Compares the last value sent with the expected one. When nothing was sent it compares
        // the expected value with itself, which avoids calling back() on an empty vector.
        EXPECT_FLOAT_EQ(seen.empty() ? c.expected : seen.back(), c.expected) << c.name;
    }
    slider.SetIntegers(false);
    slider.SetValue(5.0f);
    // Fraction is the position within the range: 5 between 0 and 10 gives 0.5.
    EXPECT_FLOAT_EQ(slider.Fraction(), 0.5f);
}

TEST_F(ListenerEventTest, SliderRemoveListenerRemovesExactlyTheOneGiven)
{
    auto& canvas = MakeCanvas();
    auto& slider = MakeWidget<UI::Slider>(canvas, "S", {540, 960}, {400, 40});
    auto& object = World::SceneObject::Create("Target");
    // Two components of one type on one object, added with the same member pointer, so the target
    // pointer alone tells the entries apart.
    auto* a = object.AddComponent<Counter>();
    auto* b = object.AddComponent<Counter>();
    slider.OnValueChanged().AddListener(a, &Counter::Take);
    slider.OnValueChanged().AddListener(b, &Counter::Take);
    slider.OnValueChanged().RemoveListener(a, &Counter::Take);
    slider.SetValue(0.5f);
    EXPECT_FLOAT_EQ(a->last, 0.0f);
    EXPECT_FLOAT_EQ(b->last, 0.5f);
}

TEST_F(ListenerEventTest, SliderFollowsThePointerAndMovesItsFill)
{
    // The other tests call the widgets directly; this one goes through pointer input, which is
    // handled during Step.
    MakeEventSystem();
    auto& canvas = MakeCanvas();
    auto& slider = MakeWidget<UI::Slider>(canvas, "S", {540, 960}, {400, 40});
    auto& fill = MakeRect(slider.Object(), "Fill", {0, 0});
    slider.SetFillRect(&AsRect(fill));
    std::vector<float> seen;
    slider.OnValueChanged().AddListener([&](float v) { seen.push_back(v); });

    // The slider is 400 wide and centred on x = 540, so it spans 340 to 740. A press at 440 is 100
    // / 400 = 0.25 along it, and dragging to 640 gives 0.75.
    Input::SyntheticInput::MoveMouse(440, 960);
    Input::SyntheticInput::PressMouse();
    Step();
    EXPECT_NEAR(slider.Value(), 0.25f, 1e-4);
    Input::SyntheticInput::MoveMouse(640, 960);
    Step();
    EXPECT_NEAR(slider.Value(), 0.75f, 1e-4);
    // Far past the right end, yet the held drag keeps control and the value stops at 1.
    Input::SyntheticInput::MoveMouse(2000, 960);
    Step();
    Input::SyntheticInput::ReleaseMouse();
    Step();
    EXPECT_FLOAT_EQ(slider.Value(), 1.0f);
    // One notification for each of the three positions; the release adds none.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_FLOAT_EQ(AsRect(fill).AnchorMax().x, 1.0f);
}

TEST_F(ListenerEventTest, TogglesNotifyOnChangeAndGroupsKeepOneOn)
{
    auto& canvas = MakeCanvas();
    auto* group = canvas.AddComponent<UI::ToggleGroup>();
    auto& a = MakeWidget<UI::Toggle>(canvas, "A", {300, 960});
    auto& b = MakeWidget<UI::Toggle>(canvas, "B", {700, 960});
    std::vector<std::string> seen;
    a.OnValueChanged().AddListener([&](bool on) { seen.push_back(std::string("a=") + (on ? "1" : "0")); });
    b.OnValueChanged().AddListener([&](bool on) { seen.push_back(std::string("b=") + (on ? "1" : "0")); });

    a.SetIsOn(true);
    // Already on, so this second call sends nothing.
    a.SetIsOn(true);
    EXPECT_EQ(seen, (std::vector<std::string>{"a=1"}));
    // Off and on again without a notification; a ends up on, which the group steps below rely on.
    a.SetOnSilently(false);
    a.SetOnSilently(true);
    EXPECT_EQ(seen.size(), 1u);

    a.SetGroup(group);
    b.SetGroup(group);
    seen.clear();
    // The group switches a off before b's listener hears of the change, so "a=0" comes ahead of
    // "b=1".
    b.SetIsOn(true);
    EXPECT_FALSE(a.IsOn());
    EXPECT_EQ(seen, (std::vector<std::string>{"a=0", "b=1"}));
    seen.clear();
    // Refused while the group does not allow switching off: the state stays on and no listener is
    // called.
    b.SetIsOn(false);
    EXPECT_TRUE(b.IsOn()) << "the last toggle on stays on";
    EXPECT_TRUE(seen.empty());
    group->SetAllowSwitchOff(true);
    b.SetIsOn(false);
    EXPECT_FALSE(b.IsOn());
}
