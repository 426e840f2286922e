/*
 * Checks how a JSON description becomes an ActionAsset, and how names and control paths are looked
 * up. Tests that need a full description each parse kDescription into an asset of their own, so
 * enabling or subscribing in one leaves the others alone. Two of them go on to drive the asset: a
 * SyntheticInput call raises the input and the following Frame lets the actions respond. Some
 * entries can't be fully used, and the expected results show that these are reported or skipped
 * while the rest still loads.
 */
#include "InputTestSupport.h"

#include "platform/core/Errors.h"
#include "platform/core/Log.h"

using namespace Engine::Input;
using namespace InputTest;

namespace
{

// Two maps in the shape of the game's gameplay description, with ids and the usual extra fields.
const char* kDescription = R"JSON({
  "version": 1,
  "name": "Sample",
  "maps": [
    {"name": "Board", "id": "0f9b1c7e-0000-4000-8000-000000000001",
     "actions": [
       {"name": "Point", "type": "PassThrough", "id": "a1", "expectedControlType": "Vector2", "processors": "",
        "interactions": "", "initialStateCheck": false},
       {"name": "PrimaryRelease", "type": "Button", "id": "a2", "expectedControlType": "Button", "processors": "",
        "interactions": "Press(behavior=1)", "initialStateCheck": false},
       {"name": "Hold", "type": "Button", "id": "a3", "expectedControlType": "Button", "processors": "",
        "interactions": "Hold(duration=0.3)", "initialStateCheck": false}
     ],
     "bindings": [
       {"name": "", "id": "b1", "path": "<Pointer>/position", "interactions": "", "processors": "",
        "groups": "KeyboardMouse", "action": "Point", "isComposite": false, "isPartOfComposite": false},
       {"name": "", "id": "b2", "path": "<Pointer>/press", "interactions": "Press(behavior=1)", "processors": "",
        "groups": "KeyboardMouse", "action": "PrimaryRelease", "isComposite": false, "isPartOfComposite": false},
       {"name": "", "id": "b3", "path": "<Touchscreen>/primaryTouch/press", "interactions": "Press(behavior=1)",
        "processors": "", "groups": "Touch", "action": "PrimaryRelease", "isComposite": false,
        "isPartOfComposite": false},
       {"name": "", "id": "b4", "path": "<Pointer>/press", "interactions": "Hold(duration=0.3)", "processors": "",
        "groups": "KeyboardMouse", "action": "Hold", "isComposite": false, "isPartOfComposite": false},
       {"name": "WASD", "id": "b5", "path": "2DVector", "interactions": "", "processors": "", "groups": "",
        "action": "Point", "isComposite": true, "isPartOfComposite": false}
     ]},
    {"name": "QoL", "id": "0f9b1c7e-0000-4000-8000-000000000002", "extra": {"ignored": true},
     "actions": [
       {"name": "Undo", "type": "Button", "id": "a4", "expectedControlType": "Button", "processors": "",
        "interactions": "", "initialStateCheck": false}
     ],
     "bindings": [
       {"name": "", "id": "b6", "path": "<Keyboard>/z", "interactions": "", "processors": "Sparkle(x=2)",
        "groups": "KeyboardMouse", "action": "Undo", "isComposite": false, "isPartOfComposite": false},
       {"name": "", "id": "b7", "path": "<Touchscreen>/primaryTouch/press", "interactions": "MultiTap(tapCount=3)",
        "processors": "", "groups": "Touch", "action": "Undo", "isComposite": false, "isPartOfComposite": false},
       {"name": "", "id": "b8", "path": "<Joystick>/trigger", "interactions": "", "processors": "",
        "groups": "", "action": "Undo", "isComposite": false, "isPartOfComposite": false}
     ]}
  ],
  "controlSchemes": [
    {"name": "KeyboardMouse", "bindingGroup": "KeyboardMouse",
     "devices": [{"devicePath": "<Keyboard>", "isOptional": false, "isOR": false},
                 {"devicePath": "<Mouse>", "isOptional": true, "isOR": false}]},
    {"name": "Touch", "bindingGroup": "Touch", "devices": [{"devicePath": "<Touchscreen>", "isOptional": false}]}
  ]
})JSON";

class ActionAssetTest : public InputFixture
{
};

TEST_F(ActionAssetTest, ReadsMapsActionsBindingsAndSchemes)
{
    // Capturing has to begin before the text is parsed, because the warnings checked at the end
    // are about bindings in kDescription.
    Engine::Core::Log::ScopedCapture log;
    auto asset = ActionAsset::FromJson(kDescription);
    EXPECT_EQ(asset->Version(), 1);
    EXPECT_EQ(asset->Name(), "Sample");
    ASSERT_EQ(asset->Maps().size(), 2u);
    EXPECT_EQ(asset->Maps()[0]->Name(), "Board");
    EXPECT_EQ(asset->Maps()[0]->Id(), "0f9b1c7e-0000-4000-8000-000000000001");
    ASSERT_EQ(asset->AllActions().size(), 4u);
    Action* point = asset->FindAction("Board/Point");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->Type(), ActionType::PassThrough);
    EXPECT_EQ(point->ExpectedControlType(), "Vector2");
    EXPECT_EQ(point->QualifiedName(), "Board/Point");
    EXPECT_EQ(asset->FindAction("Board/PrimaryRelease")->Interactions(), "Press(behavior=1)");
    // b6 names an unknown processor and b8 an unknown control path, yet both are counted along
    // with b7: such a binding is reported and kept, not dropped.
    EXPECT_EQ(asset->FindAction("QoL/Undo")->Bindings().size(), 3u);
    ASSERT_EQ(asset->ControlSchemes().size(), 2u);
    EXPECT_EQ(asset->ControlSchemes()[0].bindingGroup, "KeyboardMouse");
    ASSERT_EQ(asset->ControlSchemes()[0].devices.size(), 2u);
    EXPECT_TRUE(asset->ControlSchemes()[0].devices[1].isOptional);

    // The first warning is due to the composite b5, the second to b6, and the third is expected
    // for b8 with its Joystick trigger.
    EXPECT_TRUE(log.Contains(Engine::Core::LogType::Warning, "Composite bindings are not supported"));
    EXPECT_TRUE(log.Contains(Engine::Core::LogType::Warning, "Unknown processor 'Sparkle'"));
    EXPECT_TRUE(log.Contains(Engine::Core::LogType::Warning, "Unknown control path"));
}

TEST_F(ActionAssetTest, LookUpsAnswerNoneOrThrowAsAsked)
{
    auto asset = ActionAsset::FromJson(kDescription);
    struct Case
    {
        const char* path;
        bool found;
    };
    // A path is either map and action or a bare action name, and case doesn't matter. Board/Undo
    // isn't found although QoL has an Undo, since a map given in the path limits the search to
    // that map. An empty path gives null, like an unknown name.
    const Case cases[] = {{"Board/Point", true}, {"QoL/Undo", true},       {"Undo", true},     {"board/point", true},
                          {"Board/Undo", false}, {"Missing/Point", false}, {"Nothing", false}, {"", false}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(asset->FindAction(c.path) != nullptr, c.found) << c.path;
    }
    // The two look-ups have opposite defaults: FindAction returns null for a missing name unless
    // its second argument is true, while FindActionMap throws unless it is false.
    EXPECT_THROW(asset->FindAction("Board/Nope", true), Engine::Core::KeyNotFoundError);
    EXPECT_NE(asset->FindActionMap("QoL"), nullptr);
    EXPECT_THROW(asset->FindActionMap("Meta"), Engine::Core::KeyNotFoundError);
    EXPECT_EQ(asset->FindActionMap("Meta", false), nullptr);
}

TEST_F(ActionAssetTest, EachAssetIsIndependent)
{
    // Both assets come from the same text and so carry the same map, action and binding ids; those
    // ids must not link state between them.
    auto first = ActionAsset::FromJson(kDescription);
    auto second = ActionAsset::FromJson(kDescription);
    first->FindActionMap("QoL")->Enable();
    EXPECT_TRUE(first->FindAction("QoL/Undo")->Enabled());
    EXPECT_FALSE(second->FindAction("QoL/Undo")->Enabled());
    int firstCalls = 0;
    int secondCalls = 0;
    first->FindAction("QoL/Undo")->Performed.Add([&](const CallbackContext&) { ++firstCalls; });
    second->FindAction("QoL/Undo")->Performed.Add([&](const CallbackContext&) { ++secondCalls; });
    // Z reaches Undo through b6, whose processor is unknown, so the one call expected also shows
    // that such a binding still drives its action.
    SyntheticInput::PressKey(Key::Z);
    Frame();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
}

// PrimaryRelease is bound to the pointer press (b2) and to the primary touch press (b3), and a
// first finger drives the same PrimaryPress control through both. The action must treat them as
// one press, or a single lift would perform twice.
TEST_F(ActionAssetTest, ReleaseBoundTwiceOnOneFingerPerformsOnce)
{
    auto asset = ActionAsset::FromJson(kDescription);
    asset->FindActionMap("Board")->Enable();
    Recorder release(*asset->FindAction("Board/PrimaryRelease"));
    SyntheticInput::BeginTouch(1, 10.0f, 10.0f);
    Frame();
    SyntheticInput::EndTouch(1, 10.0f, 10.0f);
    Frame();
    // The whole list is compared, so an extra call fails the test. The touch starts the action in
    // the first frame at 0.0, and Press(behavior=1) holds performed back until the lift, one
    // kFrame later.
    EXPECT_EQ(release.calls, (std::vector<Call>{{"started", 0.0}, {"performed", kFrame}}));
}

TEST_F(ActionAssetTest, MalformedTextIsAJsonError)
{
    // The array and the quoted string are valid JSON, but a description has to be an object at its
    // root, so they raise the same error as broken text.
    const char* bad[] = {"", "{", "[1,2]", "\"text\"", "{\"maps\": [}"};
    for (const char* text : bad)
    {
        EXPECT_THROW(ActionAsset::FromJson(text), Engine::Core::JsonError) << text;
    }
    // Wrong kinds of members are skipped, not fatal.
    auto asset = ActionAsset::FromJson(R"({"maps": [{"name": 3, "actions": "no", "bindings": [1, null]}, 7]})");
    // Of the two entries in maps, the number 7 is passed over and the object is kept, even with a
    // numeric name. Its actions value is a string and so yields an empty list.
    ASSERT_EQ(asset->Maps().size(), 1u);
    EXPECT_TRUE(asset->Maps()[0]->Actions().empty());
}

TEST_F(ActionAssetTest, ControlPathsResolve)
{
    struct Case
    {
        const char* path;
        std::vector<ControlId> expected;
    };
    // Order counts in the comparison: a Pointer path gives the mouse control first, then the
    // touchscreen one. Device and key names ignore case. The last four resolve to nothing: no
    // control name, an unknown key, a device without its brackets, and a touch path asked of
    // Pointer instead of Touchscreen.
    const Case cases[] = {
        {"<Pointer>/position",
         {ControlId::Of(MouseControl::Position), ControlId::Of(TouchscreenControl::PrimaryPosition)}},
        {"<Pointer>/press", {ControlId::Of(MouseControl::LeftButton), ControlId::Of(TouchscreenControl::PrimaryPress)}},
        {"<Touchscreen>/secondaryTouch/press", {ControlId::Of(TouchscreenControl::SecondaryPress)}},
        {"<Mouse>/rightButton", {ControlId::Of(MouseControl::RightButton)}},
        {"<keyboard>/H", {ControlId::Of(Key::H)}},
        {"<Keyboard>/escape", {ControlId::Of(Key::Escape)}},
        {"<Keyboard>/f12", {ControlId::Of(Key::F12)}},
        {"<Gamepad>/buttonSouth", {ControlId::Of(GamepadButton::South)}},
        {"<Gamepad>/dpad/left", {ControlId::Of(GamepadButton::DpadLeft)}},
        {"<Gamepad>/leftStick", {ControlId::Of(GamepadAxis::LeftStick)}},
        {"<Keyboard>/", {}},
        {"<Keyboard>/notakey", {}},
        {"Keyboard/h", {}},
        {"<Pointer>/primaryTouch/press", {}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ControlPath::Resolve(c.path), c.expected) << c.path;
    }
    // The reverse direction gives a leading slash and a bare device name, not the bracketed form
    // that Resolve takes.
    EXPECT_EQ(ControlPath::PathOf(ControlId::Of(TouchscreenControl::SecondaryPress)),
              "/Touchscreen/secondaryTouch/press");
}

} // namespace
