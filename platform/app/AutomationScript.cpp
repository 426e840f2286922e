/*
 * Turns script text into a list of commands that can be run later. The text is cut into lines,
 * each line into words, and the words are matched against the known command forms by verb, keyword
 * and word count. Numbers, ranges and key names are checked here, while object paths, scene names,
 * point names and log texts are stored as written. The first line that fits no form rejects the
 * whole script, so a caller gets a complete list or an error. Steps can still be spliced into a
 * parsed list afterwards.
 */
#include "platform/app/AutomationScript.h"

#include "platform/core/Parse.h"
#include "platform/core/Strings.h"
#include "platform/io/File.h"

#include <cmath>

namespace Engine::App
{

namespace
{
// A drag without a duration takes this long: slow enough for drag thresholds, quick enough for a script.
constexpr double kDefaultDragSeconds = 0.3;
// Longer waits are almost certainly typos (and would hang a scripted run).
constexpr double kMaxWaitSeconds = 3600.0;
// Bounds both "wait frames" and "measure frames"; it fits an int, which the narrowing cast for
// "measure" relies on.
constexpr int kMaxWaitFrames = 1000000;
constexpr double kDefaultConditionSeconds = 30.0;
constexpr double kDefaultExpectSeconds = 5.0;

// Joins the words of the half-open range [from, to) with single spaces; an empty range gives an
// empty string. Runs of blanks in the script are therefore lost: "wait log a", three spaces, "b"
// looks for "a b".
std::string Join(const std::vector<std::string>& w, std::size_t from, std::size_t to)
{
    std::string text;
    for (std::size_t i = from; i < to; ++i)
        text += (i > from ? " " : "") + w[i];
    return text;
}

// Splits at spaces and tabs only. There is no quoting, so a command that takes text with spaces
// has to join its words again. A blank line gives an empty list.
std::vector<std::string> Words(std::string_view line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        // Trailing blanks leave start at the end of the line; without this test they would add an
        // empty word, and a line of blanks would no longer count as empty.
        if (i > start)
            words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

// Infinity and NaN are refused because NaN compares false with everything: it would slip through
// range checks such as s < 0 || s > kMaxWaitSeconds.
bool Number(const std::string& word, float& out)
{
    return Core::TryParseFloat(word, out) && std::isfinite(out);
}

// Needs at least one word. The words come by value because a trailing "hold" is removed from them.
// The branches are tried in order, so keyword forms stand before the numeric forms with the same
// word count. On failure `why` holds the reason and `c` may be half filled, so the caller must
// drop it. The failing returns use the comma operator: they set `why`, then return false.
bool ParseCommand(std::vector<std::string> w, AutomationCommand& c, std::string& why)
{
    const std::string verb = Core::Strings::ToLowerInvariant(w[0]);
    // Taken off before any word count is looked at, so both mouse drags accept it without forms of
    // their own. "drag 0 0 50 50 hold" has six words and becomes the five-word drag; left in
    // place, "hold" would be read as the seconds and refused.
    if (verb == "drag" && w.size() > 2 && Core::Strings::ToLowerInvariant(w.back()) == "hold")
    {
        c.hold = true;
        w.pop_back();
    }
    if (verb == "release" && w.size() == 1)
    {
        c.step = AutomationStep::Release;
        return true;
    }
    if (verb == "wait" && w.size() == 3 && Core::Strings::ToLowerInvariant(w[1]) == "frames")
    {
        std::int32_t n = 0;
        if (!Core::TryParseInt32(w[2], n) || n < 0 || n > kMaxWaitFrames)
            return why = "wait frames needs a whole number from 0 to " + std::to_string(kMaxWaitFrames), false;
        c.step = AutomationStep::WaitFrames;
        c.frames = n;
        return true;
    }
    if (verb == "wait" && w.size() == 3 && Core::Strings::ToLowerInvariant(w[1]) == "seconds")
    {
        float s = 0;
        if (!Number(w[2], s) || s < 0 || s > kMaxWaitSeconds)
            return why = "wait seconds needs a number from 0 to 3600", false;
        c.step = AutomationStep::WaitSeconds;
        c.seconds = s;
        return true;
    }
    // Everything after "log" is the text, a trailing number included: "wait log loaded 5" waits
    // for "loaded 5" with the default time-out.
    if (verb == "wait" && w.size() >= 3 && Core::Strings::ToLowerInvariant(w[1]) == "log")
    {
        const std::string text = Join(w, 2, w.size());
        c.step = AutomationStep::WaitLog;
        c.text = text;
        c.seconds = kDefaultConditionSeconds;
        return true;
    }
    // The name or path is a single word here, since a fourth word is read as the time-out.
    if (verb == "wait" && (w.size() == 3 || w.size() == 4) &&
        (Core::Strings::ToLowerInvariant(w[1]) == "scene" || Core::Strings::ToLowerInvariant(w[1]) == "object"))
    {
        float s = static_cast<float>(kDefaultConditionSeconds);
        if (w.size() == 4 && (!Number(w[3], s) || s <= 0 || s > kMaxWaitSeconds))
            return why = "wait " + w[1] + " needs a time-out from 0 to 3600 seconds", false;
        c.step =
            Core::Strings::ToLowerInvariant(w[1]) == "scene" ? AutomationStep::WaitScene : AutomationStep::WaitObject;
        c.text = w[2];
        c.seconds = s;
        return true;
    }
    // Has to come before "tap X Y": "tap at slot:3" also has three words, and there "at" would be
    // refused as a number.
    if (verb == "tap" && w.size() == 3 && Core::Strings::ToLowerInvariant(w[1]) == "at")
    {
        c.step = AutomationStep::TapAt;
        c.text = w[2];
        return true;
    }
    // Has to come before the numeric drag, because "drag at a b 0.5" has five words too.
    if (verb == "drag" && (w.size() == 4 || w.size() == 5) && Core::Strings::ToLowerInvariant(w[1]) == "at")
    {
        float s = static_cast<float>(kDefaultDragSeconds);
        if (w.size() == 5 && (!Number(w[4], s) || s < 0 || s > kMaxWaitSeconds))
            return why = "drag at seconds must be a number from 0 to 3600", false;
        c.step = AutomationStep::DragAt;
        c.text = w[2];
        c.target = w[3];
        c.seconds = s;
        return true;
    }
    if (verb == "tap" && w.size() >= 3 && Core::Strings::ToLowerInvariant(w[1]) == "path")
    {
        // Object names may hold spaces ("Dropdown List/Viewport/Content/Item 2: 3"): the path is the rest of the line.
        c.step = AutomationStep::TapPath;
        c.text = Join(w, 2, w.size());
        return true;
    }
    if (verb == "tap" && w.size() == 3)
    {
        if (!Number(w[1], c.from.x) || !Number(w[2], c.from.y))
            return why = "tap needs X Y in pixels, or path A/B/C", false;
        c.step = AutomationStep::Tap;
        return true;
    }
    if (verb == "drag" && (w.size() == 5 || w.size() == 6))
    {
        if (!Number(w[1], c.from.x) || !Number(w[2], c.from.y) || !Number(w[3], c.to.x) || !Number(w[4], c.to.y))
            return why = "drag needs X1 Y1 X2 Y2 in pixels and optionally seconds", false;
        // The default stands when there is no sixth word. Zero seconds is accepted.
        float s = static_cast<float>(kDefaultDragSeconds);
        if (w.size() == 6 && (!Number(w[5], s) || s < 0 || s > kMaxWaitSeconds))
            return why = "drag seconds must be a number from 0 to 3600", false;
        c.step = AutomationStep::Drag;
        c.seconds = s;
        return true;
    }
    // From here a touch command with a second word is settled inside this block, so a wrong kind
    // or word count gets the touch message instead of the general one.
    if (verb == "touch" && w.size() >= 2)
    {
        const std::string kind = Core::Strings::ToLowerInvariant(w[1]);
        if (kind == "tap" && w.size() == 4)
        {
            if (!Number(w[2], c.from.x) || !Number(w[3], c.from.y))
                return why = "touch tap needs X Y in pixels", false;
            c.step = AutomationStep::TouchTap;
            return true;
        }
        if (kind == "drag" && (w.size() == 6 || w.size() == 7))
        {
            if (!Number(w[2], c.from.x) || !Number(w[3], c.from.y) || !Number(w[4], c.to.x) || !Number(w[5], c.to.y))
                return why = "touch drag needs X1 Y1 X2 Y2 in pixels and optionally seconds", false;
            float s = static_cast<float>(kDefaultDragSeconds);
            if (w.size() == 7 && (!Number(w[6], s) || s < 0 || s > kMaxWaitSeconds))
                return why = "touch drag seconds must be a number from 0 to 3600", false;
            c.step = AutomationStep::TouchDrag;
            c.seconds = s;
            return true;
        }
        if (kind == "hold" && w.size() == 5)
        {
            // Unlike a drag, a hold has no default duration; the word count makes the seconds
            // compulsory.
            float s = 0;
            if (!Number(w[2], c.from.x) || !Number(w[3], c.from.y) || !Number(w[4], s) || s < 0 || s > kMaxWaitSeconds)
                return why = "touch hold needs X Y in pixels and seconds from 0 to 3600", false;
            c.step = AutomationStep::TouchHold;
            c.seconds = s;
            return true;
        }
        return why = "touch needs tap X Y, drag X1 Y1 X2 Y2 [S] or hold X Y S", false;
    }
    if (verb == "hover" && w.size() == 3)
    {
        if (!Number(w[1], c.from.x) || !Number(w[2], c.from.y))
            return why = "hover needs X Y in pixels", false;
        c.step = AutomationStep::Hover;
        return true;
    }
    if (verb == "debug" && w.size() >= 2)
    {
        c.step = AutomationStep::Debug;
        c.text = Join(w, 1, w.size());
        return true;
    }
    if (verb == "expect" && w.size() >= 3 && Core::Strings::ToLowerInvariant(w[1]) == "log")
    {
        float s = static_cast<float>(kDefaultExpectSeconds);
        std::size_t end = w.size();
        // The number is taken as a time-out only if some text remains before it. "expect log 5"
        // has three words and looks for "5"; "expect log score 10 2" looks for "score 10" for up
        // to 2 seconds.
        if (w.size() >= 4 && Number(w.back(), s))
        {
            if (s < 0 || s > kMaxWaitSeconds)
                return why = "expect log needs a time-out from 0 to 3600 seconds", false;
            end = w.size() - 1;
        }
        c.step = AutomationStep::ExpectLog;
        c.text = Join(w, 2, end);
        c.seconds = s;
        return true;
    }
    if (verb == "expect" && w.size() >= 4 && Core::Strings::ToLowerInvariant(w[1]) == "text")
    {
        float s = static_cast<float>(kDefaultExpectSeconds);
        std::size_t end = w.size();
        // One word more than "expect log" needs, because the path takes one. "expect text
        // HUD/Coins 250" expects "250" with the default time-out; adding a 2 at the end keeps
        // "250" and sets 2 seconds.
        if (w.size() >= 5 && Number(w.back(), s))
        {
            if (s < 0 || s > kMaxWaitSeconds)
                return why = "expect text needs a time-out from 0 to 3600 seconds", false;
            end = w.size() - 1;
        }
        c.step = AutomationStep::ExpectText;
        c.target = w[2];
        c.text = Join(w, 3, end);
        c.seconds = s;
        return true;
    }
    if (verb == "key" && w.size() == 2)
    {
        const auto key = Input::Keys::FromName(w[1]);
        if (!key)
            return why = "unknown key '" + w[1] + "'", false;
        c.step = AutomationStep::Key;
        c.key = *key;
        return true;
    }
    if (verb == "screenshot" && w.size() == 2)
    {
        c.step = AutomationStep::Screenshot;
        c.text = w[1];
        return true;
    }
    if (verb == "measure" && w.size() == 4 && Core::Strings::ToLowerInvariant(w[1]) == "frames")
    {
        std::int64_t n = 0;
        // Zero is refused here, though "wait frames" accepts it.
        if (!Core::TryParseInt64(w[2], n) || n < 1 || n > kMaxWaitFrames)
            return why = "measure frames needs a whole number from 1 to " + std::to_string(kMaxWaitFrames), false;
        c.step = AutomationStep::Measure;
        c.frames = static_cast<int>(n);
        c.text = w[3];
        return true;
    }
    if (verb == "quit" && w.size() == 1)
    {
        c.step = AutomationStep::Quit;
        return true;
    }
    // Reached by unknown verbs and also by known ones with a word count no form has, such as "tap
    // 10".
    why = "not a command (wait frames N, wait seconds S, wait scene NAME [S], wait object A/B/C [S], wait log TEXT, "
          "tap X Y, tap path A/B/C, tap at NAME, drag X1 Y1 X2 Y2 [S], drag at NAME1 NAME2 [S], touch tap X Y, touch "
          "drag X1 Y1 X2 Y2 [S], "
          "touch hold X Y S, hover X Y, release, key NAME, debug NAME, expect log TEXT [S], expect text A/B/C TEXT "
          "[S], screenshot FILE, measure frames N LABEL, quit)";
    return false;
}
} // namespace

// Stops at the first bad line and returns none. Text with no commands gives an empty script, not
// an error; `error` is left alone on success.
std::optional<AutomationScript> AutomationScript::Parse(std::string_view text, std::string& error)
{
    AutomationScript script;
    int number = 0;
    std::size_t start = 0;
    // The last line ends at text.size(), which moves start one past it and ends the loop. For "a"
    // and "b" split by a newline (size 3), start goes 0, 2, 4.
    while (start <= text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // A '#' cuts the line wherever it stands, so no text, path or name in a script can contain
        // one.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        // Windows line ends leave a carriage return, which Words does not treat as a blank: it
        // would stick to the last word and "quit" would not match.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::vector<std::string> words = Words(line);
        if (words.empty())
            continue;
        AutomationCommand command;
        // Blank and comment lines are counted as well, so the number matches what an editor shows.
        command.line = number;
        std::string why;
        if (!ParseCommand(words, command, why))
        {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
        script._commands.push_back(std::move(command));
    }
    return script;
}

std::optional<AutomationScript> AutomationScript::Load(const std::string& path, std::string& error)
{
    std::string text;
    try
    {
        text = IO::File::ReadAllText(path);
    }
    catch (const std::exception& e)
    {
        error = e.what();
        return std::nullopt;
    }
    auto script = Parse(text, error);
    if (!script)
        error = path + ": " + error;
    return script;
}

// The new commands keep their order and their own line numbers. The vector may reallocate, so
// references into Commands() must not be used afterwards, and Commands() of this same script must
// not be passed in.
void AutomationScript::Insert(std::size_t at, const std::vector<AutomationCommand>& commands)
{
    // An iterator past the end would be undefined behaviour, so a position too large means append.
    if (at > _commands.size())
        at = _commands.size();
    _commands.insert(_commands.begin() + static_cast<std::ptrdiff_t>(at), commands.begin(), commands.end());
}

} // namespace Engine::App
