#pragma once

#include "platform/input/Key.h"
#include "platform/math/Vector2.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::App
{

enum class AutomationStep
{
    WaitFrames,
    WaitSeconds,
    Tap,
    TapPath,
    Drag,
    Key,
    Screenshot,
    Quit,
    // Waits until a condition holds, at most `seconds` of real time (the step fails after that).
    WaitScene,
    WaitObject,
    WaitLog,
    // A finger on the touch screen: a tap (down one frame, up the next), a drag, a hold for `seconds`.
    TouchTap,
    TouchDrag,
    TouchHold,
    // The mouse moves to a point without a press.
    Hover,
    // Runs the engine's debug command of that name; an unknown name fails the run.
    Debug,
    // A log line holding the text was written since the script's previous "expect log" (or its start), or is
    // within `seconds` of real time; otherwise the run fails.
    ExpectLog,
    // Taps and drags aimed at points the app names ("slot:3"): the app registers how names become screen points.
    TapAt,
    DragAt,
    // Lifts the mouse button a drag ending in "hold" left down.
    Release,
    // The active object at the path shows a text holding the words (its own label, or the first one among its
    // children), now or within `seconds` of real time; otherwise the run fails.
    ExpectText,
    // Counts the next `frames` frames and logs their rate, their longest frame and their draw calls under the
    // label in `text` (a timing run's figures; nothing is asserted).
    Measure,
};

struct AutomationCommand
{
    AutomationStep step = AutomationStep::WaitFrames;
    // 1-based line in the script, for messages.
    int line = 0;
    int frames = 0;
    double seconds = 0.0;
    // Screen pixels from the bottom-left.
    Math::Vector2 from;
    Math::Vector2 to;
    // The object path of "tap path" and "wait object", the file of "screenshot", the scene of "wait scene", the
    // text of "wait log", the point names of "tap at" and "drag at" (`text`, then `target`).
    std::string text;
    std::string target;
    Input::Key key = Input::Key::None;
    // A drag that ends with "hold" keeps the button down (for a look mid-drag) until "release".
    bool hold = false;
};

// A replayable input session, one command a line ('#' starts a comment):
//   wait frames N | wait seconds S | tap X Y | tap path A/B/C | drag X1 Y1 X2 Y2 [SECONDS] | key NAME |
//   screenshot FILE | quit |
//   wait scene NAME [SECONDS] | wait object A/B/C [SECONDS] | wait log TEXT... |
//   touch tap X Y | touch drag X1 Y1 X2 Y2 [SECONDS] | touch hold X Y SECONDS | hover X Y | debug NAME... |
//   expect log TEXT... [SECONDS] | expect text A/B/C TEXT... [SECONDS] | tap at NAME | drag at NAME1 NAME2 [SECONDS] |
//   release | measure frames N LABEL
// Either drag may end with "hold": the button stays down at the end until "release".
// The three condition waits go on as soon as the active scene has that name, an active object is at that path, or
// a log line holding the text has been written since the wait began; each fails after SECONDS (default 30) of real
// time, so an end-to-end script never sleeps for a guessed time nor hangs.
// Positions are screen pixels from the bottom-left; "tap path" (the path is the rest of the line, spaces included)
// taps the centre of the object at that hierarchy path
// (its UI rectangle, or its renderer's bounds through the main camera); key names are the input module's ("space",
// "escape", "a", "f1", ...). "expect log" takes a trailing number as its time-out (default 5 s); a text that must
// end in a number is written with a time-out after it; "expect text" reads what a label shows (a coin count, a level
// number), with the same trailing time-out.
class AutomationScript
{
  public:
    // None, with "line N: ..." in `error`, when a line is not a command.
    static std::optional<AutomationScript> Parse(std::string_view text, std::string& error);
    static std::optional<AutomationScript> Load(const std::string& path, std::string& error);

    const std::vector<AutomationCommand>& Commands() const { return _commands; }
    // Puts commands in before the one at `at` (at the end when `at` is past it).
    void Insert(std::size_t at, const std::vector<AutomationCommand>& commands);

  private:
    std::vector<AutomationCommand> _commands;
};

} // namespace Engine::App
