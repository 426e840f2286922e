#pragma once

#include "platform/app/AutomationScript.h"
#include "platform/engine/FrameHooks.h"

#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::App
{

// Replays an automation script in either runner: at the start of every frame it issues the next command's
// synthetic input (taps, drags and hovers with the mouse, touch taps, drags and holds with a finger, keys on the
// keyboard), which the frame's input step then sees. A tap presses in one frame and releases in the next; a drag
// presses, moves every frame for its duration and releases; a hold stays down for its time. A command that cannot run
// (no object at a path, no camera to aim through) logs an error, stops the script and quits the app, so a scripted run
// never passes by accident.
class AutomationDriver
{
  public:
    explicit AutomationDriver(AutomationScript script);
    ~AutomationDriver();
    AutomationDriver(const AutomationDriver&) = delete;
    AutomationDriver& operator=(const AutomationDriver&) = delete;

    // Steps in FramePhase::PlatformEvents from now on; removed with the driver.
    void Install();
    // One frame's work (the hook calls it).
    void Tick();

    bool Finished() const { return _index >= _script.Commands().size(); }
    bool Failed() const { return !_failure.empty(); }
    const std::string& Failure() const { return _failure; }

    // The screen point a "tap path" aims at: the centre of the object's UI rectangle, or of its renderer's bounds
    // (or its position) through the main camera. None, with the reason, when it cannot be found or seen.
    static std::optional<Math::Vector2> ScreenPointOf(const std::string& path, std::string& error);
    // What an "expect text" reads: the text of the label on the active object at the path or the first among its
    // active children; a bracketed note when there is no such object or label.
    static std::string ShownText(const std::string& path);

    // How "tap at" and "drag at" names become screen points, registered by the app (none: those steps fail).
    using PointResolver = std::function<std::optional<Math::Vector2>(const std::string& name, std::string& error)>;
    static void SetPointResolver(PointResolver resolver);
    static std::optional<Math::Vector2> ResolvePoint(const std::string& name, std::string& error);

    // Lets a debug command run by the script add steps that only the running app can know (the drags that solve
    // the board it shows): script lines that run right after that command. Ignored outside a "debug" step; lines
    // that do not parse fail the run.
    static void RunNext(std::string scriptLines);

  private:
    void Begin(const AutomationCommand& command);
    // True when the current command is done this frame.
    bool Continue(const AutomationCommand& command);
    void Fail(const AutomationCommand& command, const std::string& why);
    double Now() const;
    void StopWatchingLog();

    AutomationScript _script;
    std::size_t _index = 0;
    bool _started = false;
    int _tick = 0;
    double _startTime = 0.0;
    Math::Vector2 _point;
    Math::Vector2 _target;
    bool _arrived = false;
    std::string _failure;
    World::FrameHookId _hook = 0;
    // Lines logged since the current "wait log" began held its text.
    std::shared_ptr<bool> _logSeen;
    std::uint64_t _logSubscription = 0;
    // Lines logged since the previous "expect log" (or the script's start), for the next one.
    std::shared_ptr<std::deque<std::string>> _expectLines;
    std::uint64_t _expectSubscription = 0;
    // Steps the current debug command added, put in once it is done.
    std::vector<AutomationCommand> _inserted;
    // Each touch command uses a finger of its own.
    std::int64_t _finger = 0;
    // The frames a "measure" step has counted so far.
    double _measureLast = 0.0;
    double _measureWorst = 0.0;
    std::int64_t _measureDrawCalls = 0;
    int _measureDrawCallsMax = 0;
    int _measureUiBatches = 0;
    std::clock_t _measureCpuStart = 0;
};

} // namespace Engine::App
