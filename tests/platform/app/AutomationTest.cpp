/*
 * Tests scripted play sessions: text is parsed into commands, and a driver carries them out over
 * the frames by feeding the mouse, keyboard and touch devices. Parser tests look at the commands
 * and at the line numbers in error messages. Driver tests build a script with Parse, install the
 * driver on a test host and step frames, then read the devices, the log or the driver's Finished,
 * Failed and Failure. A step that fails ends the run and quits the application. The last tests
 * cover the host's own input helpers and the cube primitive.
 */
#include "platform/app/App.h"
#include "platform/app/AutomationDriver.h"
#include "platform/app/AutomationScript.h"
#include "platform/app/CommandLine.h"
#include "platform/app/Primitives.h"
#include "platform/app/TestHost.h"
#include "platform/core/DebugCommands.h"
#include "platform/core/Log.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Mouse.h"
#include "platform/input/Touchscreen.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"

#include <gtest/gtest.h>

using namespace Engine;
using App::AutomationScript;
using App::AutomationStep;

namespace
{
AutomationScript Parse(const std::string& text)
{
    // A script that does not parse fails the test with the parser's message, but an empty script
    // is returned so that the caller can go on without reading an empty optional.
    std::string error;
    auto script = AutomationScript::Parse(text, error);
    EXPECT_TRUE(script.has_value()) << error;
    return script ? *script : AutomationScript();
}

// Loads a scene that builds nothing and runs one frame, so that frames counted later belong to the
// driver.
void LoadEmptyScene(App::TestHost& host)
{
    World::Scenes::Register("AutomationScene", [](World::Scene&) {});
    host.Start("AutomationScene");
    host.Step();
}
} // namespace

TEST(AutomationScriptTest, ParsesEveryCommand)
{
    // The text mixes in what the parser has to skip: a comment line, a comment after a command, a
    // blank line and a Windows line ending after the 1.5.
    const auto script = Parse("# a session\n"
                              "wait frames 3\n"
                              "wait seconds 0.5   # half a second\n"
                              "tap 10 20.5\n"
                              "tap path Canvas/Panel/Play\n"
                              "drag 1 2 3 4\n"
                              "drag 1 2 3 4 1.5\r\n"
                              "key Space\n"
                              "\n"
                              "screenshot out/shot.png\n"
                              "quit\n");
    const auto& c = script.Commands();
    ASSERT_EQ(c.size(), 9u);
    EXPECT_EQ(c[0].step, AutomationStep::WaitFrames);
    EXPECT_EQ(c[0].frames, 3);
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[1].step, AutomationStep::WaitSeconds);
    EXPECT_DOUBLE_EQ(c[1].seconds, 0.5);
    EXPECT_EQ(c[2].step, AutomationStep::Tap);
    EXPECT_FLOAT_EQ(c[2].from.y, 20.5f);
    EXPECT_EQ(c[3].step, AutomationStep::TapPath);
    EXPECT_EQ(c[3].text, "Canvas/Panel/Play");
    EXPECT_EQ(c[4].step, AutomationStep::Drag);
    EXPECT_NEAR(c[4].seconds, 0.3, 1e-6) << "the default drag time";
    EXPECT_NEAR(c[5].seconds, 1.5, 1e-6);
    EXPECT_EQ(c[6].key, Input::Key::Space);
    EXPECT_EQ(c[7].step, AutomationStep::Screenshot);
    EXPECT_EQ(c[7].text, "out/shot.png");
    EXPECT_EQ(c[8].step, AutomationStep::Quit);
    EXPECT_EQ(c[8].line, 11);
}

TEST(AutomationScriptTest, ParsesTouchHoverDebugAndExpectations)
{
    // A debug path and the words of an expect log take the rest of the line, blanks included. A
    // number standing alone at the end of an expect log is split off as its time-out: "Board
    // solved 2.5" becomes "Board solved" and 2.5 s. The endings bookId=3 and count=1/2 are not
    // bare numbers, so they stay in the text.
    const auto script = Parse("touch tap 10 20\n"
                              "touch drag 1 2 3 4 0.5\n"
                              "touch hold 5 6 0.8\n"
                              "hover 7 8\n"
                              "debug Debug/Locked Books/Simulate Chain Double Tap\n"
                              "expect log [LOCKDBG] UnlockSuccess bookId=3\n"
                              "expect log Board solved 2.5\n"
                              "expect log count=1/2\n");
    const auto& c = script.Commands();
    ASSERT_EQ(c.size(), 8u);
    EXPECT_EQ(c[0].step, AutomationStep::TouchTap);
    EXPECT_FLOAT_EQ(c[0].from.y, 20.0f);
    EXPECT_EQ(c[1].step, AutomationStep::TouchDrag);
    EXPECT_FLOAT_EQ(c[1].to.x, 3.0f);
    EXPECT_NEAR(c[1].seconds, 0.5, 1e-6);
    EXPECT_EQ(c[2].step, AutomationStep::TouchHold);
    EXPECT_NEAR(c[2].seconds, 0.8, 1e-6);
    EXPECT_EQ(c[3].step, AutomationStep::Hover);
    EXPECT_EQ(c[4].step, AutomationStep::Debug);
    EXPECT_EQ(c[4].text, "Debug/Locked Books/Simulate Chain Double Tap");
    EXPECT_EQ(c[5].step, AutomationStep::ExpectLog);
    EXPECT_EQ(c[5].text, "[LOCKDBG] UnlockSuccess bookId=3");
    EXPECT_NEAR(c[5].seconds, 5.0, 1e-6) << "the default time-out";
    EXPECT_EQ(c[6].text, "Board solved");
    EXPECT_NEAR(c[6].seconds, 2.5, 1e-6);
    EXPECT_EQ(c[7].text, "count=1/2");
}

TEST(AutomationScriptTest, BadLinesAreRefusedWithTheirNumber)
{
    struct Case
    {
        const char* text;
        const char* fragment;
    };
    // Most lines with an unknown word or the wrong number of arguments are called not a command,
    // while a known form with a bad value names the command that refused it: "tap 10" against "tap
    // ten 20". A touch line with too few arguments says touch needs instead. The word nan is
    // refused although common number parsers accept it, and the row that starts with a line break
    // shows that blank lines count.
    const Case kCases[] = {
        {"jump 1 2", "line 1: not a command"},
        {"wait frames -1", "line 1: wait frames"},
        {"wait frames many", "line 1: wait frames"},
        {"\nwait seconds 99999", "line 2: wait seconds"},
        {"tap 10", "line 1: not a command"},
        {"tap ten 20", "line 1: tap needs"},
        {"drag 1 2 3", "line 1: not a command"},
        {"drag 1 2 3 4 -1", "line 1: drag seconds"},
        {"key warp", "line 1: unknown key 'warp'"},
        {"screenshot", "line 1: not a command"},
        {"quit now", "line 1: not a command"},
        {"tap nan 1", "line 1: tap needs"},
        {"touch tap 1", "line 1: touch needs"},
        {"touch drag 1 2 3 x", "line 1: touch drag needs"},
        {"touch hold 1 2", "line 1: touch needs"},
        {"touch hold 1 2 -3", "line 1: touch hold needs"},
        {"hover 5", "line 1: not a command"},
        {"debug", "line 1: not a command"},
        {"expect log", "line 1: not a command"},
        {"expect log Done 99999", "line 1: expect log needs"},
        {"measure frames 0 home", "line 1: measure frames"},
        {"measure frames 10", "line 1: not a command"},
    };
    for (const Case& c : kCases)
    {
        std::string error;
        EXPECT_FALSE(AutomationScript::Parse(c.text, error).has_value()) << c.text;
        // Looks for a part of the message, so the rest of its wording can change without breaking
        // the table.
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.text << " -> " << error;
    }
    std::string error;
    // A file that cannot be opened is reported through the same error string as a bad line.
    EXPECT_FALSE(AutomationScript::Load("/nonexistent/script.txt", error).has_value());
    EXPECT_FALSE(error.empty());
}

TEST(AutomationScriptTest, CommandLineTakesAScript)
{
    const auto line = App::CommandLine::Parse(std::vector<std::string>{"--headless", "--script", "run.txt"});
    ASSERT_TRUE(line.IsValid()) << line.error;
    EXPECT_EQ(line.script, "run.txt");
    EXPECT_FALSE(App::CommandLine::Parse(std::vector<std::string>{"--script"}).IsValid());
}

TEST(AutomationDriverTest, TapsPressInOneFrameAndReleaseInTheNext)
{
    App::TestHost host;
    LoadEmptyScene(host);
    // Expected frame by frame: the wait takes frame 1, the mouse goes down in frame 2 and up in
    // frame 3, and Escape goes down in frame 4. The key's release and the quit fit into the two
    // frames after that.
    App::AutomationDriver driver(Parse("wait frames 1\ntap 100 200\nkey escape\nquit\n"));
    driver.Install();
    host.Step();
    auto* mouse = Input::Mouse::Current();
    // There may be no mouse device yet, as no input has been sent; that counts as not pressed.
    EXPECT_TRUE(mouse == nullptr || !mouse->LeftButton().IsPressed()) << "still waiting";
    host.Step();
    // Fetched again, since the first lookup may have found no mouse before the tap created input.
    mouse = Input::Mouse::Current();
    ASSERT_NE(mouse, nullptr);
    EXPECT_TRUE(mouse->LeftButton().WasPressedThisFrame());
    EXPECT_FLOAT_EQ(mouse->Position().ReadValue().x, 100.0f);
    EXPECT_FLOAT_EQ(mouse->Position().ReadValue().y, 200.0f);
    // The same position but no longer pressed: press and release in a single frame would be missed
    // by code that polls the button once a frame.
    host.Step();
    EXPECT_FALSE(mouse->LeftButton().IsPressed());
    host.Step();
    ASSERT_NE(Input::Keyboard::Current(), nullptr);
    EXPECT_TRUE(Input::Keyboard::Current()->GetKey(Input::Key::Escape).IsPressed());
    EXPECT_FALSE(host.HasQuit());
    host.Step(2);
    EXPECT_TRUE(host.HasQuit());
    EXPECT_TRUE(driver.Finished());
    EXPECT_FALSE(driver.Failed());
}

TEST(AutomationDriverTest, DragsMoveEveryFrameBetweenPressAndRelease)
{
    App::TestHost host;
    LoadEmptyScene(host);
    App::AutomationDriver driver(Parse("drag 0 0 100 50 0.1\n"));
    driver.Install();
    std::vector<float> xs;
    // A drag of 0.1 s is about six frames at 60 a second. The limit of twelve keeps the loop from
    // running on if the driver does not finish.
    for (int i = 0; i < 12 && !driver.Finished(); ++i)
    {
        host.Step();
        auto* mouse = Input::Mouse::Current();
        ASSERT_NE(mouse, nullptr);
        // Positions are collected while the button is down. The first must be the start and the
        // last the end, so the pointer has to arrive before it is let go.
        if (mouse->LeftButton().IsPressed())
            xs.push_back(mouse->Position().ReadValue().x);
    }
    EXPECT_TRUE(driver.Finished());
    ASSERT_GE(xs.size(), 3u);
    EXPECT_FLOAT_EQ(xs.front(), 0.0f);
    EXPECT_FLOAT_EQ(xs.back(), 100.0f);
    // Sorted values mean that the pointer does not move backwards on its way from 0 to 100.
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    host.Step();
    EXPECT_FALSE(Input::Mouse::Current()->LeftButton().IsPressed());
}

TEST(AutomationDriverTest, TouchStepsUseAFingerAndHoverMovesTheMouseWithoutAPress)
{
    App::TestHost host;
    LoadEmptyScene(host);
    App::AutomationDriver driver(Parse("touch tap 100 200\ntouch hold 300 400 0.25\ntouch drag 0 0 90 0 0.1\n"
                                       "hover 50 60\n"));
    driver.Install();
    std::vector<std::string> seen;
    // Watches from the Update phase, where the pressed and released flags hold for the current
    // frame. Reading them from inside a frame records each press and release with its position.
    const auto hook = World::FrameHooks::Add(
        World::FramePhase::Update,
        [&]
        {
            auto* touch = Input::Touchscreen::Current();
            if (touch == nullptr)
                return;
            auto& primary = touch->PrimaryTouch();
            if (primary.Press().WasPressedThisFrame())
                seen.push_back("down " + std::to_string(static_cast<int>(primary.Position().ReadValue().x)));
            if (primary.Press().WasReleasedThisFrame())
                seen.push_back("up " + std::to_string(static_cast<int>(primary.Position().ReadValue().x)));
        });
    int heldFrames = 0;
    for (int i = 0; i < 60 && !driver.Finished(); ++i)
    {
        host.Step();
        auto* touch = Input::Touchscreen::Current();
        if (touch != nullptr && touch->PrimaryTouch().Press().IsPressed() &&
            touch->PrimaryTouch().Position().ReadValue().x == 300.0f)
            ++heldFrames;
    }
    host.Step();
    // The hook refers to local variables of this test, so it is taken out before they go.
    World::FrameHooks::Remove(hook);
    EXPECT_TRUE(driver.Finished());
    EXPECT_FALSE(driver.Failed());
    // The tap and the hold lift where they came down; the drag comes down at 0 and lifts at its
    // end, 90.
    EXPECT_EQ(seen, (std::vector<std::string>{"down 100", "up 100", "down 300", "up 300", "down 0", "up 90"}));
    // 0.25 s at 60 frames a second.
    EXPECT_GE(heldFrames, 15);
    EXPECT_LE(heldFrames, 17);
    auto* mouse = Input::Mouse::Current();
    ASSERT_NE(mouse, nullptr);
    // The hover step follows the touches and moves the mouse with the button up.
    EXPECT_EQ(mouse->Position().ReadValue(), Math::Vector2(50, 60));
    EXPECT_FALSE(mouse->LeftButton().IsPressed());
}

TEST(AutomationDriverTest, DebugRunsACommandAndAnUnknownOneFailsTheRun)
{
    App::TestHost host;
    LoadEmptyScene(host);
    // The command registry is shared by the whole process, so it is emptied before the test and
    // again at its end. The second reset also drops a handler that points at the local counter.
    Core::DebugCommands::ResetForTests();
    int runs = 0;
    Core::DebugCommands::Register("Debug/Count Me", [&] { ++runs; });
    App::AutomationDriver driver(Parse("debug Debug/Count Me\ndebug Debug/Missing\nkey space\n"));
    driver.Install();
    host.Step(3);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(driver.Failed());
    EXPECT_NE(driver.Failure().find("line 2: no debug command 'Debug/Missing'"), std::string::npos);
    EXPECT_TRUE(host.HasQuit());
    Core::DebugCommands::ResetForTests();
}

TEST(AutomationDriverTest, ADebugCommandsStepsRunRightAfterItInTheirOrder)
{
    App::TestHost host;
    LoadEmptyScene(host);
    Core::DebugCommands::ResetForTests();
    std::vector<std::string> order;
    // RunNext puts its steps in front of what is left of the script. Plan adds A and B, and C,
    // already waiting in the script, comes after both.
    Core::DebugCommands::Register("Debug/Plan", [] { App::AutomationDriver::RunNext("debug Debug/A\ndebug Debug/B"); });
    Core::DebugCommands::Register("Debug/A", [&] { order.push_back("A"); });
    Core::DebugCommands::Register("Debug/B", [&] { order.push_back("B"); });
    Core::DebugCommands::Register("Debug/C", [&] { order.push_back("C"); });
    App::AutomationDriver driver(Parse("debug Debug/Plan\ndebug Debug/C\n"));
    driver.Install();
    // Plan, A, B and C are four debug steps but finish within three frames, so a debug step need
    // not take up a frame of its own.
    host.Step(3);
    EXPECT_FALSE(driver.Failed()) << driver.Failure();
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C"}));
    Core::DebugCommands::ResetForTests();
}

TEST(AutomationDriverTest, StepsThatDoNotParseFailTheRunAtTheDebugLine)
{
    App::TestHost host;
    LoadEmptyScene(host);
    Core::DebugCommands::ResetForTests();
    Core::DebugCommands::Register("Debug/Bad Plan", [] { App::AutomationDriver::RunNext("jump 1 2\n"); });
    App::AutomationDriver driver(Parse("wait frames 1\ndebug Debug/Bad Plan\nkey space\n"));
    driver.Install();
    host.Step(4);
    EXPECT_TRUE(driver.Failed());
    EXPECT_NE(driver.Failure().find("line 2: the steps of debug Debug/Bad Plan do not parse"), std::string::npos)
        << driver.Failure();
    Core::DebugCommands::ResetForTests();
}

TEST(AutomationScriptTest, ATapPathTakesTheRestOfTheLineSpacesIncluded)
{
    std::string error;
    // The blanks, the colon and the number at the end all belong to the path. Unlike in an expect
    // line, the last word is not taken as a time.
    const auto script = App::AutomationScript::Parse("tap path Canvas/Dropdown List/Item 2: 3\n", error);
    ASSERT_TRUE(script.has_value()) << error;
    ASSERT_EQ(script->Commands().size(), 1u);
    EXPECT_EQ(script->Commands()[0].step, App::AutomationStep::TapPath);
    EXPECT_EQ(script->Commands()[0].text, "Canvas/Dropdown List/Item 2: 3");
}

TEST(AutomationDriverTest, ExpectLogPassesOnLinesSinceThePreviousExpectationAndFailsAfterItsTime)
{
    App::TestHost host;
    LoadEmptyScene(host);
    // This matches the first expectation word for word, but it is logged before the driver is
    // built and must not satisfy it.
    Core::Log::Info("ready once");
    App::AutomationDriver driver(Parse("expect log ready once\nexpect log ready once 0.5\nquit\n"));
    // Logged before the driver existed: not seen.
    Core::Log::Info("written after the driver");
    driver.Install();
    host.Step(1);
    // Still waiting, neither failed nor passed: the line logged since then does not hold the
    // words.
    EXPECT_TRUE(driver.Failed() == false);
    // The words may stand anywhere in the line, so this one satisfies the first expectation.
    Core::Log::Info("now ready once");
    host.Step(1);
    // The first expectation took it; the second one needs a new line and gives up after half a second.
    host.Advance(0.3);
    EXPECT_FALSE(driver.Failed());
    host.Advance(0.4);
    EXPECT_TRUE(driver.Failed());
    EXPECT_NE(driver.Failure().find("line 2: expected a log line holding 'ready once' within 0.5 s"), std::string::npos)
        << driver.Failure();
    EXPECT_TRUE(host.HasQuit());
}

TEST(AutomationScriptTest, ExpectTextTakesAPathWordsAndAnOptionalTimeOut)
{
    // The first word is the path and the rest is the text to find. A number at the end becomes the
    // time-out if some text is left without it: "Livello 2 4" gives "Livello 2" and 4 s, while
    // "250" on its own stays text with the default of 5 s.
    const auto script = Parse("expect text HomeCanvas/Coins 250\nexpect text Panel/Title Livello 2 4\n");
    const auto& c = script.Commands();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].step, AutomationStep::ExpectText);
    EXPECT_EQ(c[0].target, "HomeCanvas/Coins");
    EXPECT_EQ(c[0].text, "250") << "a lone number is the text, not a time-out";
    EXPECT_DOUBLE_EQ(c[0].seconds, 5.0);
    EXPECT_EQ(c[1].text, "Livello 2");
    EXPECT_DOUBLE_EQ(c[1].seconds, 4.0);
    // Refused for lack of a path, for lack of text and for a time-out out of range.
    for (const char* bad : {"expect text", "expect text Coins", "expect text Coins 250 99999"})
    {
        std::string error;
        EXPECT_FALSE(AutomationScript::Parse(bad, error).has_value()) << bad;
        EXPECT_NE(error.find("line 1:"), std::string::npos) << bad << ": " << error;
    }
}

TEST(AutomationDriverTest, ExpectTextWaitsForTheLabelUnderThePathToShowTheWords)
{
    App::TestHost host;
    LoadEmptyScene(host);
    auto& canvasObject = World::SceneObject::Create("Canvas");
    canvasObject.AddComponent<UI::Canvas>();
    auto& coins = World::SceneObject::Create("Coins", canvasObject);
    auto& value = World::SceneObject::Create("Value", coins);
    // The label sits on a child of the object named in the script, so the driver has to search
    // below Coins and not just on it.
    auto* label = value.AddComponent<UI::TextLabel>();
    label->SetText("100");
    App::AutomationDriver driver(Parse("expect text Canvas/Coins 250 1\nquit\n"));
    driver.Install();
    host.Step(2);
    EXPECT_FALSE(driver.Failed()) << "it waits for the label to change";
    label->SetText("250");
    // Two frames are enough to see the new text and carry out the quit, well inside the time-out
    // of 1 s.
    host.Step(2);
    EXPECT_FALSE(driver.Failed());
    EXPECT_TRUE(host.HasQuit());
    // A path without an active object gives a fixed marker text and no error, so it can be quoted
    // in a failure message like any shown text.
    EXPECT_EQ(App::AutomationDriver::ShownText("Canvas/Missing"), "<no active object>");
}

TEST(AutomationDriverTest, ExpectTextFailsAfterItsTimeWithWhatTheLabelShows)
{
    App::TestHost host;
    LoadEmptyScene(host);
    auto& canvasObject = World::SceneObject::Create("Canvas");
    canvasObject.AddComponent<UI::Canvas>();
    World::SceneObject::Create("Coins", canvasObject).AddComponent<UI::TextLabel>()->SetText("120");
    App::AutomationDriver failing(Parse("expect text Canvas/Coins 250 0.5\nquit\n"));
    failing.Install();
    // Twice the time-out, so the step has certainly given up. The message then quotes both the
    // wanted and the shown text, which tells a late change from a wrong value.
    host.Advance(1.0);
    EXPECT_TRUE(failing.Failed());
    EXPECT_NE(failing.Failure().find("line 1: expected 'Canvas/Coins' to show '250' within 0.5 s; it shows '120'"),
              std::string::npos)
        << failing.Failure();
}

TEST(AutomationDriverTest, MeasureCountsItsFramesThenLogsTheirRate)
{
    App::TestHost host;
    LoadEmptyScene(host);
    // Set up before the driver runs, so the logged measurement lands in the captured entries.
    Core::Log::ScopedCapture capture;
    App::AutomationDriver driver(Parse("measure frames 6 home\nquit\n"));
    driver.Install();
    // Gives the first matching line, or an empty string while the measurement is still running.
    auto measured = [&]
    {
        for (const auto& entry : capture.Entries())
            if (entry.text.find("measure home:") != std::string::npos)
                return entry.text;
        return std::string();
    };
    // The first of these six frames just starts the clock, so five have been counted when they are
    // over and nothing is logged yet.
    host.Step(6, 0.05);
    EXPECT_EQ(measured(), "") << "one frame starts the clock, six more are counted";
    host.Step(1, 0.05);
    // Six frames of 50 ms: 20 frames a second, none longer than 50 ms; the empty scene draws nothing.
    EXPECT_NE(measured().find("measure home: 6 frames in 0.300 s, 20.0 fps, longest frame 50.0 ms, draw calls 0.0"),
              std::string::npos)
        << measured();
    EXPECT_FALSE(driver.Failed());
}

TEST(AutomationDriverTest, PathsAimAtUiRectsAndRendererBounds)
{
    App::TestHost host;
    LoadEmptyScene(host);
    auto& canvasObject = World::SceneObject::Create("Canvas");
    canvasObject.AddComponent<UI::Canvas>();
    auto& button = World::SceneObject::Create("Play", canvasObject);
    button.AddComponent<UI::Image>();
    // A reference cast throws std::bad_cast if the object does not carry a UiRect, so a wrong
    // transform type stops the test here.
    auto& rect = dynamic_cast<UI::UiRect&>(button.Transform());
    // With anchors and pivot both at the corner, the offset is the rectangle's own corner and the
    // size offset its full size. The middle is then 100 + 200 / 2 = 200 across and 300 + 80 / 2 =
    // 340 up, the point a tap on this path should aim at.
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetPivot({0, 0});
    rect.SetAnchorOffset({100, 300});
    rect.SetSizeOffset({200, 80});
    host.Step();
    std::string error;
    auto point = App::AutomationDriver::ScreenPointOf("Canvas/Play", error);
    ASSERT_TRUE(point.has_value()) << error;
    EXPECT_NEAR(point->x, 200.0f, 0.5f);
    EXPECT_NEAR(point->y, 340.0f, 0.5f);

    auto& cameraObject = World::SceneObject::Create("Main Camera");
    cameraObject.SetTag("MainCamera");
    // Ten units back with no turn, the camera has the box at the origin straight ahead. Its centre
    // therefore falls on the middle of the screen, 540 by 960, for a host screen of 1080 by 1920.
    cameraObject.Transform().SetPosition({0, 0, -10});
    cameraObject.AddComponent<Render::Camera>();
    // An object with a renderer and no UI rectangle: its aim point comes from the bounds as seen
    // by the camera.
    auto& book = World::SceneObject::Create("Book");
    auto* renderer = book.AddComponent<Render::MeshRenderer>();
    renderer->SetMesh(Render::Mesh::CreateBox({1, 1, 1}, {0, 0, 0}));
    point = App::AutomationDriver::ScreenPointOf("Book", error);
    ASSERT_TRUE(point.has_value()) << error;
    EXPECT_NEAR(point->x, 540.0f, 0.5f);
    EXPECT_NEAR(point->y, 960.0f, 0.5f);
}

TEST(AutomationDriverTest, AMissingObjectStopsTheScriptAndQuits)
{
    App::TestHost host;
    LoadEmptyScene(host);
    App::AutomationDriver driver(Parse("tap path Nowhere/Button\nkey space\n"));
    driver.Install();
    // A missing object fails the tap at once instead of being waited for, and the message holds
    // both the line and the path.
    host.Step(2);
    EXPECT_TRUE(driver.Failed());
    EXPECT_NE(driver.Failure().find("line 1"), std::string::npos);
    EXPECT_NE(driver.Failure().find("Nowhere/Button"), std::string::npos);
    EXPECT_TRUE(host.HasQuit()) << "a failed step never lets a scripted run pass";
}

TEST(TestHostInputTest, TapDragAndKeyHelpersDriveTheDevices)
{
    App::TestHost host;
    LoadEmptyScene(host);
    int presses = 0;
    int releases = 0;
    Math::Vector2 last;
    // Watch the devices the way game code polls them, once per frame.
    const auto hook = World::FrameHooks::Add(World::FramePhase::Update,
                                             [&]
                                             {
                                                 auto* mouse = Input::Mouse::Current();
                                                 if (mouse == nullptr)
                                                     return;
                                                 presses += mouse->LeftButton().WasPressedThisFrame() ? 1 : 0;
                                                 releases += mouse->LeftButton().WasReleasedThisFrame() ? 1 : 0;
                                                 last = mouse->Position().ReadValue();
                                             });
    // The helper runs the frames it needs, so the press and the release have both been seen by the
    // hook when it returns.
    host.Tap({30, 40});
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(last, Math::Vector2(30, 40));
    host.Drag({0, 0}, {300, 0}, 0.1);
    // The counters are not reset between calls: the tap made one press and the drag makes the
    // second.
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(releases, 2);
    EXPECT_EQ(last, Math::Vector2(300, 0));
    // An unknown path is reported by the return value, and no press is sent.
    EXPECT_FALSE(host.TapPath("Missing"));
    EXPECT_EQ(presses, 2) << "nothing pressed for a path that is not there";
    host.Key(Input::Key::Space);
    // Key also lets go before it returns, so a test need not release it.
    EXPECT_FALSE(Input::Keyboard::Current()->GetKey(Input::Key::Space).IsPressed());
    // Taken out before the counters it refers to go out of scope.
    World::FrameHooks::Remove(hook);
}

TEST(PrimitivesTest, ACubeHasMeshRendererMaterialAndUnitCollider)
{
    App::TestHost host;
    LoadEmptyScene(host);
    World::SceneObject& cube = App::Primitives::CreatePrimitive(App::PrimitiveType::Cube);
    EXPECT_EQ(cube.Name(), "Cube");
    auto* renderer = cube.GetComponent<Render::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->Mesh(), Render::Mesh::Cube());
    EXPECT_EQ(renderer->Material(), Render::Material::DefaultLit());
    auto* collider = cube.GetComponent<Physics::BoxCollider>();
    ASSERT_NE(collider, nullptr);
    // The cube is not scaled, so the bounds show the collider's own size of one unit a side.
    EXPECT_EQ(collider->Bounds().Size(), Math::Vector3(1, 1, 1));
}
