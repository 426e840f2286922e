/*
 * Plays an automation script against the running app, one command at a time, from a per-frame
 * hook. Tick calls Begin once for a command, to resolve its points or start its log watch, then
 * Continue once a frame until that returns true. Input goes out through SyntheticInput, and checks
 * poll until they hold or their time is up. Fail records the reason, skips the rest of the script
 * and quits the app. A debug command can queue further script lines with RunNext; these are parsed
 * in Begin and spliced in by Tick directly after that command.
 */
#include "platform/app/AutomationDriver.h"

#include "platform/app/App.h"
#include "platform/core/DebugCommands.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Time.h"
#include "platform/input/SyntheticInput.h"
#include "platform/math/Scalar.h"
#include "platform/render/Camera.h"
#include "platform/render/Render.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <ctime>

namespace Engine::App
{

namespace
{
// The "[Automation]" tag does more than label the line: both log listeners skip messages that
// contain it. Without it, a failure message quoting the wanted text could satisfy the very check
// it reports on.
std::string Where(const AutomationCommand& command)
{
    return "[Automation] line " + std::to_string(command.line) + ": ";
}
} // namespace

namespace
{
// Enough for any script's expectations; the oldest lines go first.
constexpr std::size_t kExpectLineLimit = 20000;

// Steps listed here end the frame when they complete. A new step that sends synthetic input has to
// be added, or the next command could act in the same frame as its release.
bool IsInput(AutomationStep step)
{
    switch (step)
    {
    case AutomationStep::Tap:
    case AutomationStep::TapPath:
    case AutomationStep::Drag:
    case AutomationStep::Key:
    case AutomationStep::TouchTap:
    case AutomationStep::TouchDrag:
    case AutomationStep::TouchHold:
    case AutomationStep::Hover:
    case AutomationStep::Release:
    case AutomationStep::TapAt:
    case AutomationStep::DragAt:
        return true;
    default:
        return false;
    }
}

// Script lines a debug command asked for while it ran.
std::string& PendingLines()
{
    static std::string lines;
    return lines;
}

AutomationDriver::PointResolver& Resolver()
{
    static AutomationDriver::PointResolver resolver;
    return resolver;
}
} // namespace

// Lines collect until the running Debug step takes them. The closing newline keeps the last line
// of one call from merging with the first line of the next. Text queued outside a debug command is
// lost, since Begin empties the store before it runs one.
void AutomationDriver::RunNext(std::string scriptLines)
{
    PendingLines() += scriptLines;
    if (!PendingLines().empty() && PendingLines().back() != '\n')
        PendingLines() += '\n';
}

void AutomationDriver::SetPointResolver(PointResolver resolver)
{
    Resolver() = std::move(resolver);
}

std::optional<Math::Vector2> AutomationDriver::ResolvePoint(const std::string& name, std::string& error)
{
    if (!Resolver())
    {
        error = "no point named '" + name + "': this app names no points";
        return std::nullopt;
    }
    auto point = Resolver()(name, error);
    // Fills in a message when the resolver returned no point without a reason, so that the failure
    // is not reported blank.
    if (!point && error.empty())
        error = "no point named '" + name + "'";
    return point;
}

AutomationDriver::AutomationDriver(AutomationScript script) : _script(std::move(script))
{
    // The listener shares ownership of the queue and does not capture the driver. It starts with
    // construction, not with the first ExpectLog step, so lines logged before that step is reached
    // can still satisfy it.
    auto lines = std::make_shared<std::deque<std::string>>();
    _expectLines = lines;
    _expectSubscription = Core::Log::MessageReceived
                              .Add(
                                  [lines](const std::string& text, const std::string&, Core::LogType)
                                  {
                                      if (text.find("[Automation]") != std::string::npos)
                                          return;
                                      lines->push_back(text);
                                      if (lines->size() > kExpectLineLimit)
                                          lines->pop_front();
                                  })
                              .Id();
}

// The frame hook captures this, so it must be gone before the driver is. An id of 0 stands for
// nothing registered.
AutomationDriver::~AutomationDriver()
{
    if (_expectSubscription != 0)
        Core::Log::MessageReceived.Remove(Core::Subscription(_expectSubscription));
    StopWatchingLog();
    if (_hook != 0)
        World::FrameHooks::Remove(_hook);
}

// Repeated calls leave the one hook in place. The hook holds the driver's address, so the driver
// must not move while installed.
void AutomationDriver::Install()
{
    if (_hook == 0)
        _hook = World::FrameHooks::Add(World::FramePhase::PlatformEvents, [this] { Tick(); });
}

// Safe to call with no watch active: the id is 0 then and just the pointer is reset. Clearing the
// id prevents a second removal of the same subscription.
void AutomationDriver::StopWatchingLog()
{
    if (_logSubscription != 0)
        Core::Log::MessageReceived.Remove(Core::Subscription(_logSubscription));
    _logSubscription = 0;
    _logSeen.reset();
}

// The clock behind all step durations and timeouts; the CPU figure in Measure is the exception and
// comes from std::clock.
double AutomationDriver::Now() const
{
    return World::Time::UnscaledGameTimeExact();
}

// Finds where a pointer must go to hit an object. A UiRect under a canvas is aimed at through that
// canvas, and anything else, including a UiRect without one, through the main camera. Returns
// nullopt with the reason in error when the object, the camera or a visible direction is missing.
std::optional<Math::Vector2> AutomationDriver::ScreenPointOf(const std::string& path, std::string& error)
{
    World::SceneObject* object = World::FindObject(path);
    if (object == nullptr)
    {
        error = "no active object at path '" + path + "'";
        return std::nullopt;
    }
    if (auto* rect = dynamic_cast<UI::UiRect*>(&object->Transform()))
    {
        UI::Canvas* canvas = object->GetInParent<UI::Canvas>();
        if (canvas != nullptr)
        {
            const auto corners = rect->WorldCorners();
            // The average of the four corners is the centre whatever the pivot or rotation:
            // corners (0,0), (100,0), (100,40) and (0,40) give (50,20).
            Math::Vector3 centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
            return UI::UiSystem::CanvasToScreen(canvas->RootCanvas(), centre);
        }
    }
    const Render::Camera* camera = Render::Camera::Main();
    if (camera == nullptr)
    {
        error = "'" + path + "' is not UI and there is no main camera to aim through";
        return std::nullopt;
    }
    Math::Vector3 world = object->Transform().Position();
    // Prefers the middle of what is drawn, since an object's origin can lie at its edge or outside
    // its visible shape.
    if (const auto* renderer = object->GetInChildren<Render::Renderer>())
        world = renderer->Bounds().center;
    const Math::Vector3 screen = camera->WorldToScreen(world);
    // A point at or behind the camera plane has no meaningful screen position, so x and y are not
    // used.
    if (screen.z <= 0.0f)
    {
        error = "'" + path + "' is behind the main camera";
        return std::nullopt;
    }
    return Math::Vector2(screen.x, screen.y);
}

// Looks for a TextLabel first and a RichTextLabel second, on the object or below it. The bracketed
// placeholders take the place of the text, so a timed-out ExpectText reports what it found
// instead.
std::string AutomationDriver::ShownText(const std::string& path)
{
    World::SceneObject* object = World::FindObject(path);
    if (object == nullptr)
        return "<no active object>";
    if (auto* label = object->GetInChildren<UI::TextLabel>())
        return label->Text();
    if (auto* rich = object->GetInChildren<UI::RichTextLabel>())
        return rich->Text();
    return "<no label>";
}

void AutomationDriver::Fail(const AutomationCommand& command, const std::string& why)
{
    _failure = "line " + std::to_string(command.line) + ": " + why;
    Core::Log::Error(Where(command) + why + "; the script stops and the app quits.");
    // Moves past the last command, so Tick's loop has nothing left to run in the frames before the
    // app has quit.
    _index = _script.Commands().size();
    App::Quit();
}

// Runs once per command, in the same frame as its first Continue. Targets are resolved here and
// kept in _point and _target, so an object that moves during the step does not shift the aim.
void AutomationDriver::Begin(const AutomationCommand& command)
{
    _tick = 0;
    _startTime = Now();
    switch (command.step)
    {
    case AutomationStep::Tap:
        _point = command.from;
        break;
    case AutomationStep::TapPath:
    {
        std::string why;
        const auto point = ScreenPointOf(command.text, why);
        if (!point)
        {
            Fail(command, why);
            return;
        }
        _point = *point;
        break;
    }
    case AutomationStep::TapAt:
    case AutomationStep::DragAt:
    {
        std::string why;
        const auto point = ResolvePoint(command.text, why);
        if (!point)
        {
            Fail(command, why);
            return;
        }
        _point = *point;
        if (command.step == AutomationStep::DragAt)
        {
            const auto target = ResolvePoint(command.target, why);
            if (!target)
            {
                Fail(command, why);
                return;
            }
            _target = *target;
        }
        break;
    }
    case AutomationStep::Screenshot:
        Render::Screenshot(command.text);
        break;
    case AutomationStep::Debug:
    {
        // Drops lines queued earlier, so what is found after the call was requested while this
        // command ran.
        PendingLines().clear();
        if (!Core::DebugCommands::Run(command.text))
        {
            Fail(command, "no debug command '" + command.text + "'");
            return;
        }
        Core::Log::Info(Where(command) + "debug " + command.text);
        std::string lines;
        lines.swap(PendingLines());
        if (!lines.empty())
        {
            std::string why;
            std::optional<AutomationScript> added = AutomationScript::Parse(lines, why);
            if (!added)
            {
                Fail(command, "the steps of debug " + command.text + " do not parse: " + why);
                return;
            }
            std::vector<AutomationCommand> steps = added->Commands();
            // The added steps were numbered within their own small text. Giving them the line of
            // the debug command makes their log and failure messages point into the real script.
            for (AutomationCommand& step : steps)
                step.line = command.line;
            Core::Log::Info(Where(command) + "debug " + command.text + " adds " + std::to_string(steps.size()) +
                            " steps");
            // Held back rather than inserted here, because command refers into the list that would
            // grow and Tick still uses it.
            _inserted = std::move(steps);
        }
        break;
    }
    case AutomationStep::TouchTap:
    case AutomationStep::TouchDrag:
    case AutomationStep::TouchHold:
        // A new finger id per touch step keeps its begin, move and end together and apart from
        // those of an earlier touch.
        ++_finger;
        break;
    case AutomationStep::Quit:
        Core::Log::Info(Where(command) + "quit");
        App::Quit();
        break;
    case AutomationStep::WaitLog:
    {
        // The watch begins with this step, so a line logged earlier does not count. ExpectLog
        // differs: it also searches lines collected before it began.
        StopWatchingLog();
        auto seen = std::make_shared<bool>(false);
        _logSeen = seen;
        // Copied so that the listener does not depend on the command, whose storage belongs to the
        // script's list.
        const std::string wanted = command.text;
        _logSubscription =
            Core::Log::MessageReceived
                .Add(
                    [seen, wanted](const std::string& text, const std::string&, Core::LogType)
                    {
                        if (text.find(wanted) != std::string::npos && text.find("[Automation]") == std::string::npos)
                            *seen = true;
                    })
                .Id();
        break;
    }
    default:
        break;
    }
}

// Advances the command by one frame and returns true when it is complete. After a Fail the result
// is false, which makes Tick return; the command is not resumed because _index is already at the
// end.
bool AutomationDriver::Continue(const AutomationCommand& command)
{
    const int tick = _tick++;
    switch (command.step)
    {
    case AutomationStep::WaitFrames:
        // With frames = 3, ticks 0, 1 and 2 wait and tick 3 completes, so the next command begins
        // three frames later. A count of 0 completes at once.
        return tick >= command.frames;
    case AutomationStep::WaitSeconds:
        return Now() - _startTime >= command.seconds;
    case AutomationStep::Tap:
    case AutomationStep::TapPath:
    case AutomationStep::TapAt:
        // Press and release fall on separate ticks, hence separate frames, so code that samples
        // input once a frame can see the button down.
        if (tick == 0)
        {
            Input::SyntheticInput::MoveMouse(_point.x, _point.y);
            Input::SyntheticInput::PressMouse();
            return false;
        }
        Input::SyntheticInput::ReleaseMouse();
        return true;
    case AutomationStep::Drag:
    case AutomationStep::DragAt:
    {
        const Math::Vector2 from = command.step == AutomationStep::DragAt ? _point : command.from;
        const Math::Vector2 to = command.step == AutomationStep::DragAt ? _target : command.to;
        if (tick == 0)
        {
            _arrived = false;
            Input::SyntheticInput::MoveMouse(from.x, from.y);
            Input::SyntheticInput::PressMouse();
            return false;
        }
        // The release waits for the tick after the arrival, which gives the app a frame with the
        // pointer at the end point and the button still down. With hold set the button stays down
        // for a later Release step.
        if (_arrived)
        {
            if (!command.hold)
                Input::SyntheticInput::ReleaseMouse();
            return true;
        }
        // At least one frame of movement lies between the press and the release.
        const double t = command.seconds > 0.0 ? (Now() - _startTime) / command.seconds : 1.0;
        // Clamping makes a late frame land on the end point instead of beyond it. For a 0.5 s
        // drag, 0.25 s gives f = 0.5 and 0.6 s gives 1.2, cut to 1. A duration of 0 skips the
        // division and arrives on the first move.
        const float f = static_cast<float>(std::clamp(t, 0.0, 1.0));
        const Math::Vector2 at = Math::Vector2::LerpUnclamped(from, to, f);
        Input::SyntheticInput::MoveMouse(at.x, at.y);
        _arrived = f >= 1.0f;
        return false;
    }
    case AutomationStep::Key:
        if (tick == 0)
        {
            Input::SyntheticInput::PressKey(command.key);
            return false;
        }
        Input::SyntheticInput::ReleaseKey(command.key);
        return true;
    case AutomationStep::Hover:
        Input::SyntheticInput::MoveMouse(command.from.x, command.from.y);
        return true;
    case AutomationStep::Release:
        Input::SyntheticInput::ReleaseMouse();
        return true;
    case AutomationStep::TouchTap:
        if (tick == 0)
        {
            Input::SyntheticInput::BeginTouch(_finger, command.from.x, command.from.y);
            return false;
        }
        Input::SyntheticInput::EndTouch(_finger, command.from.x, command.from.y);
        return true;
    case AutomationStep::TouchHold:
        if (tick == 0)
        {
            Input::SyntheticInput::BeginTouch(_finger, command.from.x, command.from.y);
            return false;
        }
        // The first tick has already returned, so even a hold of 0 seconds keeps the finger down
        // for one frame.
        if (Now() - _startTime < command.seconds)
            return false;
        Input::SyntheticInput::EndTouch(_finger, command.from.x, command.from.y);
        return true;
    case AutomationStep::TouchDrag:
    {
        if (tick == 0)
        {
            _arrived = false;
            _point = command.from;
            Input::SyntheticInput::BeginTouch(_finger, command.from.x, command.from.y);
            return false;
        }
        if (_arrived)
        {
            Input::SyntheticInput::EndTouch(_finger, command.to.x, command.to.y);
            return true;
        }
        // Same timing as the mouse drag: begin on the first tick, at least one move, then the end
        // on the tick after f reaches 1.
        const double t = command.seconds > 0.0 ? (Now() - _startTime) / command.seconds : 1.0;
        const float f = static_cast<float>(std::clamp(t, 0.0, 1.0));
        const Math::Vector2 at = Math::Vector2::LerpUnclamped(command.from, command.to, f);
        Input::SyntheticInput::MoveTouch(_finger, at.x, at.y);
        _arrived = f >= 1.0f;
        return false;
    }
    case AutomationStep::ExpectLog:
    {
        auto& lines = *_expectLines;
        const bool found =
            std::any_of(lines.begin(), lines.end(),
                        [&](const std::string& line) { return line.find(command.text) != std::string::npos; });
        if (found)
        {
            // A match uses up the whole backlog, including lines logged after the matching one.
            // The next ExpectLog therefore needs a line logged from here on, and two expected
            // lines that arrive together cannot be checked by two steps in a row.
            lines.clear();
            return true;
        }
        // Tested after the search, so a limit of 0 seconds still gets one look at the collected
        // lines.
        if (Now() - _startTime >= command.seconds)
        {
            Fail(command, "expected a log line holding '" + command.text + "' within " +
                              Core::Format("{0:0.#}", command.seconds) + " s");
        }
        return false;
    }
    case AutomationStep::ExpectText:
    {
        const std::string shown = ShownText(command.target);
        // A substring is enough, and the label is read afresh on each tick, so text that changes
        // within the time limit can still pass.
        if (shown.find(command.text) != std::string::npos)
            return true;
        if (Now() - _startTime >= command.seconds)
        {
            Fail(command, "expected '" + command.target + "' to show '" + command.text + "' within " +
                              Core::Format("{0:0.#}", command.seconds) + " s; it shows '" + shown + "'");
        }
        return false;
    }
    case AutomationStep::WaitScene:
    case AutomationStep::WaitObject:
    case AutomationStep::WaitLog:
    {
        bool holds = false;
        if (command.step == AutomationStep::WaitScene)
            holds = World::Scenes::Active().Name() == command.text;
        else if (command.step == AutomationStep::WaitObject)
            holds = World::FindObject(command.text) != nullptr;
        else
            holds = _logSeen != nullptr && *_logSeen;
        if (holds)
        {
            StopWatchingLog();
            return true;
        }
        if (Now() - _startTime >= command.seconds)
        {
            StopWatchingLog();
            Fail(command, "waited " + Core::Format("{0:0.#}", command.seconds) + " s for '" + command.text + "'");
        }
        return false;
    }
    case AutomationStep::Measure:
    {
        // The first tick starts the clock; each later one closes a frame.
        const double now = Now();
        if (tick == 0)
        {
            _measureCpuStart = std::clock();
            _measureLast = now;
            _measureWorst = 0.0;
            _measureDrawCalls = 0;
            _measureDrawCallsMax = 0;
            return false;
        }
        // Closes the frame that began at the previous tick. With frames = 60, tick 0 starts the
        // clock and ticks 1 to 60 close one frame each, so the totals below are divided by 60 and
        // not 61.
        _measureWorst = std::max(_measureWorst, now - _measureLast);
        _measureLast = now;
        const int drawCalls = Render::LastFrameStats().drawCalls;
        _measureUiBatches = Render::LastFrameStats().uiBatches;
        _measureDrawCalls += drawCalls;
        _measureDrawCallsMax = std::max(_measureDrawCallsMax, drawCalls);
        if (tick < command.frames)
            return false;
        const double elapsed = now - _startTime;
        // The process's CPU time over every thread (a software rasteriser's included): unlike the frame rate it
        // hardly moves when other work shares the machine.
        const double cpu = static_cast<double>(std::clock() - _measureCpuStart) / CLOCKS_PER_SEC;
        // For example, 60 frames in 1.5 s print as 40.0 fps, and 0.9 s of CPU time over them as
        // 15.0 ms a frame.
        Core::Log::Info(Where(command) +
                        Core::Format("measure {0}: {1} frames in {2:0.000} s, {3:0.0} fps, longest frame {4:0.0} ms, "
                                     "draw calls {5:0.0} a frame (at most {6}; {7} interface batches in the last), "
                                     "process CPU {8:0.0} ms a frame",
                                     command.text, command.frames, elapsed,
                                     elapsed > 0.0 ? command.frames / elapsed : 0.0, _measureWorst * 1000.0,
                                     static_cast<double>(_measureDrawCalls) / command.frames, _measureDrawCallsMax,
                                     _measureUiBatches, cpu * 1000.0 / command.frames));
        return true;
    }
    case AutomationStep::Screenshot:
    case AutomationStep::Quit:
    default:
        return true;
    }
}

// Runs as many commands as the frame allows, stopping at the first that is unfinished or has to
// end the frame.
void AutomationDriver::Tick()
{
    // Commands that end without input (waits that are over) let the next one start in the same frame; input
    // commands always end the frame so a press and a release never share one.
    while (_index < _script.Commands().size())
    {
        const AutomationCommand& command = _script.Commands()[_index];
        if (!_started)
        {
            _started = true;
            Begin(command);
            // Begin may have failed and moved _index to the end. Continue must not run then, as it
            // would send input to a point that was not resolved.
            if (Finished())
                return;
        }
        const bool input = IsInput(command.step);
        // Copied now because the step is still needed after the insertion below, when command may
        // dangle.
        const AutomationStep step = command.step;
        if (!Continue(command))
            return;
        ++_index;
        _started = false;
        // _index already points past the debug command, so its steps run next, ahead of the rest.
        // Had the command been at index 4 with two steps to add, they become 5 and 6, and the old
        // 5 moves to 7.
        if (!_inserted.empty())
        {
            // `command` refers into the list that grows here: it is not used after this.
            _script.Insert(_index, _inserted);
            _inserted.clear();
        }
        // A screenshot shows the frame as it ends, so the next command's input waits for the next frame.
        if (input || step == AutomationStep::Quit || step == AutomationStep::Screenshot)
            return;
    }
}

} // namespace Engine::App
