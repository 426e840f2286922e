/*
 * Follows gameplay input from its JSON description, through the wrapper and the QLXGameplayInput
 * component, to what happens on the board. The early tests compare the description with the
 * wrapper and drive its callbacks with a synthetic mouse. The middle ones check when the component
 * resolves and enables its actions. The last ones play a level with touches and keys and read the
 * result from the layout and the smart-swap state. Synthetic input is always followed by host
 * steps before its effect is checked, and pressed buttons and touches are released again so that
 * they do not leak into the next stage.
 */
#include "InteractionFixture.h"

#include "platform/engine/Find.h"
#include "platform/input/Action.h"
#include "platform/input/ActionAsset.h"
#include "platform/input/ActionMap.h"
#include "platform/input/CallbackContext.h"
#include "platform/io/File.h"

#include <nlohmann/json.hpp>

#include <set>

using namespace QLX::Runtime;
using Engine::Input::Action;

namespace
{

// Keeps every callback in order as "Name:phase", with the phase as a number, so a test can count
// one phase of one action or all phases together.
struct RecordingReceiver : QLXGameplay::IBoardActions
{
    std::vector<std::string> calls;
    void Record(const char* name, const Engine::Input::CallbackContext& c)
    {
        calls.push_back(std::string(name) + ":" + std::to_string(static_cast<int>(c.phase)));
    }
    void OnPoint(const Engine::Input::CallbackContext& c) override { Record("Point", c); }
    void OnPrimaryPress(const Engine::Input::CallbackContext& c) override { Record("PrimaryPress", c); }
    void OnPrimaryRelease(const Engine::Input::CallbackContext& c) override { Record("PrimaryRelease", c); }
    void OnDragDelta(const Engine::Input::CallbackContext& c) override { Record("DragDelta", c); }
    void OnHold(const Engine::Input::CallbackContext& c) override { Record("Hold", c); }
    void OnSecondaryTap(const Engine::Input::CallbackContext& c) override { Record("SecondaryTap", c); }
};

// Searching backwards from position 0 can only match at the start, so this is a starts-with test.
// "Point:" counts every phase of Point, while "PrimaryPress:3" counts a single phase.
int Count(const std::vector<std::string>& calls, const std::string& prefix)
{
    int n = 0;
    for (const auto& call : calls)
        n += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

} // namespace

// The wrapper carries exactly the authored description, and that description holds the three maps, thirteen actions
// and thirty-three bindings with unique ids.
TEST_F(InteractionTest, TheDescriptionIsOneAuthoredFileWithEveryActionAndBinding)
{
    const std::string file =
        Engine::IO::File::ReadAllText(Engine::Assets::Resources::Root() + "/Input/QLXGameplay.inputactions");
    // The embedded text must equal the file character for character, so editing only one of them
    // fails here, even if the JSON means the same.
    EXPECT_EQ(std::string(QLXGameplay::Json()), file);

    const auto json = nlohmann::json::parse(file);
    EXPECT_EQ(json["version"], 1);
    EXPECT_EQ(json["name"], "QLXGameplay");
    // Each id goes into the set and also raises the counter. A repeated id leaves the set smaller
    // than the counter; with 3 maps, 13 actions and 33 bindings both should reach 49.
    std::set<std::string> ids;
    int ided = 0;
    std::vector<std::string> actions;
    size_t bindings = 0;
    for (const auto& map : json["maps"])
    {
        ids.insert(map["id"].get<std::string>());
        ++ided;
        for (const auto& action : map["actions"])
        {
            // Names are collected in file order as "Map/Action" and later compared as a sequence,
            // so reordering actions in the description without reordering QualifiedNames fails
            // too.
            actions.push_back(map["name"].get<std::string>() + "/" + action["name"].get<std::string>());
            EXPECT_FALSE(action["initialStateCheck"].get<bool>());
            ids.insert(action["id"].get<std::string>());
            ++ided;
        }
        for (const auto& binding : map["bindings"])
        {
            EXPECT_EQ(binding["name"], "");
            EXPECT_FALSE(binding["isComposite"].get<bool>());
            EXPECT_FALSE(binding["isPartOfComposite"].get<bool>());
            ids.insert(binding["id"].get<std::string>());
            ++ided;
            ++bindings;
        }
    }
    EXPECT_EQ(static_cast<int>(ids.size()), ided);
    const auto& names = QLXGameplayInput::QualifiedNames();
    EXPECT_EQ(actions, std::vector<std::string>(names.begin(), names.end()));
    EXPECT_EQ(bindings, 33u);
    // This is an assertion because the lines below index the schemes directly; their order is
    // checked as well.
    ASSERT_EQ(json["controlSchemes"].size(), 3u);
    EXPECT_EQ(json["controlSchemes"][0]["name"], "KeyboardMouse");
    EXPECT_TRUE(json["controlSchemes"][0]["devices"][1]["isOptional"].get<bool>());
    EXPECT_EQ(json["controlSchemes"][1]["name"], "Touch");
    EXPECT_EQ(json["controlSchemes"][2]["name"], "Gamepad");
}

TEST_F(InteractionTest, TheWrapperFindsItsMapsAndActionsAndRegistersEachReceiverOnce)
{
    QLXGameplay wrapper;
    EXPECT_EQ(wrapper.Actions().size(), 13u);
    EXPECT_EQ(wrapper.m_Board->Name(), "Board");
    EXPECT_EQ(wrapper.m_Board_PrimaryRelease->Interactions(), "Press(behavior=1)");
    EXPECT_EQ(wrapper.m_Board_Hold->Interactions(), "Hold(duration=0.3)");
    EXPECT_EQ(wrapper.m_MetaUI_Cancel->QualifiedName(), "MetaUI/Cancel");
    EXPECT_EQ(wrapper.m_KeyboardMouseSchemeIndex, -1);

    RecordingReceiver receiver;
    auto board = wrapper.Board();
    // Adding the same receiver twice must leave one registration, and null none at all. Otherwise
    // a single press would be recorded twice further down.
    board.AddCallbacks(&receiver);
    board.AddCallbacks(&receiver);
    board.AddCallbacks(nullptr);
    EXPECT_EQ(wrapper.BoardCallbackCount(), 1u);
    RecordingReceiver stranger;
    // Removing a receiver that was never added must not disturb the registered one.
    board.RemoveCallbacks(&stranger);
    EXPECT_EQ(wrapper.BoardCallbackCount(), 1u);

    board.Enable();
    EXPECT_TRUE(board.Enabled());
    Engine::Input::SyntheticInput::MoveMouse(100, 200);
    Engine::Input::SyntheticInput::PressMouse();
    host.Step(1);
    Engine::Input::SyntheticInput::ReleaseMouse();
    host.Step(1);
    // One registration: the press performs once, the release performs once.
    EXPECT_EQ(Count(receiver.calls, "PrimaryPress:3"), 1);
    EXPECT_EQ(Count(receiver.calls, "PrimaryRelease:3"), 1);
    // Pointer moves may report more than one phase, so only a lower bound is checked.
    EXPECT_GE(Count(receiver.calls, "Point:"), 1);

    board.RemoveCallbacks(&receiver);
    // The map stays enabled here, so the silence after the next press comes from the removal
    // alone. Clearing first discards the calls recorded earlier.
    receiver.calls.clear();
    Engine::Input::SyntheticInput::PressMouse();
    host.Step(1);
    EXPECT_TRUE(receiver.calls.empty());
    Engine::Input::SyntheticInput::ReleaseMouse();
    host.Step(1);
    board.Disable();
    EXPECT_FALSE(board.Enabled());
}

TEST_F(InteractionTest, AGameplayInputResolvesItsActionsFromTheDescriptionAndReferencesWin)
{
    LoadEmptyScene();
    auto actions = Engine::Assets::Resources::Load<Engine::Input::InputActionAsset>(QLXGameplay::ResourcePath);
    ASSERT_TRUE(actions);
    // A reference for Undo only, to another copy of the description.
    auto other = Engine::Input::InputActionAsset::CreateFromJson(QLXGameplay::Json(), "Other");
    // The same JSON gives this copy the same names but different Action objects, so comparing
    // pointers shows which asset an action came from.
    auto undo = Engine::Input::InputActionReference::Create(other.Get(), "QoL/Undo");

    auto& object = Engine::World::SceneObject::Create("Input");
    // The object stays inactive while its fields are filled. On an active object the component
    // would resolve its actions before they were set, as the next test shows.
    object.SetActive(false);
    auto* component = object.AddComponent<QLXGameplayInput>();
    component->gameplayActions = actions;
    component->undoAction = undo;
    object.SetActive(true);
    ASSERT_EQ(QLXGameplayInput::Instance(), component);
    EXPECT_EQ(component->Undo(), other->FindAction("QoL/Undo"));
    // Hint has no reference of its own and falls back to the shared asset, so one reference
    // replaces one action only.
    EXPECT_EQ(component->Hint(), actions->FindAction("QoL/Hint"));
    std::vector<Action*> resolved = {component->Point(),     component->PrimaryPress(), component->PrimaryRelease(),
                                     component->DragDelta(), component->Hold(),         component->SecondaryTap(),
                                     component->Hint(),      component->Undo(),         component->SmartSwapToggle(),
                                     component->Pause(),     component->Retry(),        component->Confirm(),
                                     component->Cancel()};
    // The list mixes Undo from the other asset with twelve actions from the shared one, so
    // enabling and disabling must reach both.
    for (Action* action : resolved)
    {
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->Enabled()) << action->QualifiedName();
    }

    component->SetEnabled(false);
    for (Action* action : resolved)
        EXPECT_FALSE(action->Enabled()) << action->QualifiedName();
    component->SetEnabled(true);
    for (Action* action : resolved)
        EXPECT_TRUE(action->Enabled()) << action->QualifiedName();

    // A second one destroys its own object and leaves the first in place.
    auto& second = Engine::World::SceneObject::Create("Input2");
    second.AddComponent<QLXGameplayInput>();
    // The step lets the destruction of the second object take effect before it is searched for by
    // name.
    host.Step(1);
    EXPECT_EQ(QLXGameplayInput::Instance(), component);
    EXPECT_EQ(Engine::World::FindObject("Input2"), nullptr);
    EXPECT_TRUE(Logged("[QLXGameplayInput] Duplicate instance detected, destroying the newest one."));
}

TEST_F(InteractionTest, WithoutAnActionsObjectEveryActionIsAbsentUntilRefreshed)
{
    LoadEmptyScene();
    auto& object = Engine::World::SceneObject::Create("Input");
    auto* component = object.AddComponent<QLXGameplayInput>();
    EXPECT_EQ(component->Point(), nullptr);
    EXPECT_EQ(component->Cancel(), nullptr);
    component->gameplayActions =
        Engine::Assets::Resources::Load<Engine::Input::InputActionAsset>(QLXGameplay::ResourcePath);
    // Assigning the asset is not enough: the component keeps the result of its earlier resolution
    // until RefreshReferences, which also enables what it finds.
    EXPECT_EQ(component->Point(), nullptr);
    component->RefreshReferences();
    ASSERT_NE(component->Point(), nullptr);
    EXPECT_TRUE(component->Point()->Enabled());
}

// On a touch screen every primary-touch press held 0.4 s toggles smart swap, 0.8 s is a pause, and a triple tap
// undoes the swap just made: kept as designed, pinned here so a change is a decision.
TEST_F(InteractionTest, TouchHoldsToggleSmartSwapAndPauseAndATripleTapUndoes)
{
    Build(Level(TestLayouts::TwoSwapsAway()));
    using Engine::Input::SyntheticInput;
    int pauses = 0;
    input->Pause()->Performed.Add([&](const Engine::Input::CallbackContext&) { ++pauses; });
    ASSERT_FALSE(stage.Controller->SmartSwapEnabled());

    // A finger held still on empty wall for 0.5 s: smart swap turns on, no pause yet.
    SyntheticInput::BeginTouch(1, 60.0f, 1800.0f);
    // Half a second lies between the two thresholds, 0.4 s for smart swap and 0.8 s for pause.
    host.Advance(0.5);
    EXPECT_TRUE(stage.Controller->SmartSwapEnabled());
    EXPECT_EQ(pauses, 0);
    // The same touch now totals 0.9 s, which passes the pause threshold once.
    host.Advance(0.4);
    EXPECT_EQ(pauses, 1);
    SyntheticInput::EndTouch(1, 60.0f, 1800.0f);
    host.Step(1);

    // A drag held 0.4 s or longer toggles it as well.
    const Engine::Math::Vector2 from = ScreenOf(0);
    const Engine::Math::Vector2 to = ScreenOf(2);
    SyntheticInput::BeginTouch(2, from.x, from.y);
    host.Step(1);
    // Thirty moves of one step each keep the finger down long enough to count as a hold. The last
    // one has i / 30 = 1 and so ends exactly on the target.
    for (int i = 1; i <= 30; ++i)
    {
        const auto at = Engine::Math::Vector2::LerpUnclamped(from, to, i / 30.0f);
        SyntheticInput::MoveTouch(2, at.x, at.y);
        host.Step(1);
    }
    // Smart swap was on from the first hold, so this second toggle turns it off, and it does so
    // before the finger lifts.
    EXPECT_FALSE(stage.Controller->SmartSwapEnabled());
    SyntheticInput::EndTouch(2, to.x, to.y);
    host.Step(1);
    // Swapping slots 0 and 2 must have worked, or there would be nothing for the taps below to
    // undo.
    ASSERT_EQ(Layout(), TestLayouts::OneSwapAway());
    ASSERT_EQ(stage.Controller->SwapsPerformed(), 1);

    // Three quick taps on empty wall undo that swap.
    host.Advance(1.0);
    // Each tap uses a new touch id and lasts two steps, with two steps between taps, all at the
    // same point.
    for (int i = 0; i < 3; ++i)
    {
        SyntheticInput::BeginTouch(10 + i, 60.0f, 1800.0f);
        host.Step(2);
        SyntheticInput::EndTouch(10 + i, 60.0f, 1800.0f);
        host.Step(2);
    }
    EXPECT_EQ(Layout(), TestLayouts::TwoSwapsAway());
}

TEST_F(InteractionTest, KeysRouteTheQualityOfLifeActions)
{
    Build(Level(TestLayouts::TwoSwapsAway()));
    host.Key(Engine::Input::Key::T);
    EXPECT_TRUE(stage.Controller->SmartSwapEnabled());
    host.Key(Engine::Input::Key::T);
    EXPECT_FALSE(stage.Controller->SmartSwapEnabled());
    // Clicking one book and then another makes the same swap as dragging between them, here slots
    // 0 and 2.
    Click(ScreenOf(0));
    Click(ScreenOf(2));
    ASSERT_EQ(Layout(), TestLayouts::OneSwapAway());
    host.Key(Engine::Input::Key::Z);
    EXPECT_EQ(Layout(), TestLayouts::TwoSwapsAway());

    // Locked input: the keys change nothing.
    const int32_t lock = interaction->AcquireInputLock("AutoShelf");
    host.Key(Engine::Input::Key::T);
    EXPECT_FALSE(stage.Controller->SmartSwapEnabled());
    interaction->ReleaseInputLock(lock);
    host.Key(Engine::Input::Key::T);
    // One press after the release turns smart swap on, so the press made under the lock was
    // dropped and not stored. Had it been replayed, two toggles would have left it off.
    EXPECT_TRUE(stage.Controller->SmartSwapEnabled());
}
