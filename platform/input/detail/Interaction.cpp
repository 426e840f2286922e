/*
 * Turns interaction strings such as "Hold(duration=0.4)" into small state machines and runs them.
 * ParseList splits the text and reads the entries, then CreateInteraction picks a machine by name
 * and bounds its parameters. From then on Process takes actuation changes and Tick takes the
 * passing time, and both append transitions to the caller's list. A machine starts at the press
 * point and lets go only below the release point, so a value between the two changes nothing.
 * Process and Tick must be given times from the same clock, since they are subtracted from each
 * other.
 */
#include "platform/input/detail/Interaction.h"

#include "platform/core/Strings.h"
#include "platform/input/detail/InputLog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace Engine::Input::detail
{
namespace
{

class DefaultButtonInteraction final : public Interaction
{
  public:
    void Process(float actuation, double, const InputSettings& settings, Transitions& out) override
    {
        // _pressed makes this fire once per press: further values above the press point add
        // nothing until the control has dropped below the release point.
        if (!_pressed && actuation >= PressPoint(settings))
        {
            _pressed = true;
            out.push_back(Transition::Started);
            out.push_back(Transition::PerformedAndStay);
        }
        else if (_pressed && actuation < ReleasePoint(settings))
        {
            _pressed = false;
            out.push_back(Transition::Canceled);
        }
    }
    void Reset() override { _pressed = false; }

  private:
    bool _pressed = false;
};

// Performs on the press, on the release or on both, depending on behavior. Started comes with the
// press in all three modes, so a release-only press can be seen as under way before it performs.
class PressInteraction final : public Interaction
{
  public:
    // 0 press only, 1 release only, 2 press and release.
    int behavior = 0;

    void Process(float actuation, double, const InputSettings& settings, Transitions& out) override
    {
        if (!_waitingForRelease && actuation >= PressPoint(settings))
        {
            _waitingForRelease = true;
            out.push_back(Transition::Started);
            if (behavior != 1)
            {
                out.push_back(Transition::PerformedAndStay);
            }
        }
        else if (_waitingForRelease && actuation < ReleasePoint(settings))
        {
            _waitingForRelease = false;
            // Mode 0 has already performed on the press, so its release only ends it. Modes 1 and
            // 2 perform here, which for mode 2 is the second time in one press.
            out.push_back(behavior == 0 ? Transition::Canceled : Transition::Performed);
        }
    }
    void Reset() override { _waitingForRelease = false; }
    // Only release-only mode has an open outcome while held; the other two have performed by then.
    bool IsPending() const override { return behavior == 1 && _waitingForRelease; }

  private:
    bool _waitingForRelease = false;
};

// Performs once the control has stayed down for the duration. Process only notes the press and the
// release; the hold itself completes in Tick, because a control held still gives no change to
// process.
class HoldInteraction final : public Interaction
{
  public:
    std::optional<float> duration;

    void Process(float actuation, double time, const InputSettings& settings, Transitions& out) override
    {
        if (_state == State::Waiting && actuation >= PressPoint(settings))
        {
            _state = State::Pressed;
            _pressTime = time;
            out.push_back(Transition::Started);
        }
        else if (_state != State::Waiting && actuation < ReleasePoint(settings))
        {
            _state = State::Waiting;
            out.push_back(Transition::Canceled);
        }
    }
    void Tick(double time, const InputSettings& settings, Transitions& out) override
    {
        // The switch to Performed keeps later ticks of the same press from performing again.
        if (_state == State::Pressed && time - _pressTime >= duration.value_or(settings.defaultHoldTime))
        {
            _state = State::Performed;
            out.push_back(Transition::PerformedAndStay);
        }
    }
    void Reset() override { _state = State::Waiting; }
    bool IsPending() const override { return _state == State::Pressed; }

  private:
    enum class State
    {
        Waiting,
        Pressed,
        Performed,
    };
    State _state = State::Waiting;
    double _pressTime = 0.0;
};

// Performs on release if the press was short enough. A press of exactly the duration still counts:
// Process accepts an equal time and Tick times out only beyond it.
class TapInteraction final : public Interaction
{
  public:
    std::optional<float> duration;

    void Process(float actuation, double time, const InputSettings& settings, Transitions& out) override
    {
        if (_state == State::Waiting && actuation >= PressPoint(settings))
        {
            _state = State::Pressed;
            _pressTime = time;
            out.push_back(Transition::Started);
        }
        else if (_state != State::Waiting && actuation < ReleasePoint(settings))
        {
            // Read before the state is overwritten. After a timeout the cancel has already been
            // sent, so that release must add no second one.
            const bool wasPressed = _state == State::Pressed;
            _state = State::Waiting;
            if (wasPressed)
            {
                out.push_back(time - _pressTime <= Duration(settings) ? Transition::Performed : Transition::Canceled);
            }
        }
    }
    void Tick(double time, const InputSettings& settings, Transitions& out) override
    {
        if (_state == State::Pressed && time - _pressTime > Duration(settings))
        {
            // Held too long: no tap; the rest of this press is ignored.
            _state = State::TimedOut;
            out.push_back(Transition::Canceled);
        }
    }
    void Reset() override { _state = State::Waiting; }
    bool IsPending() const override { return _state == State::Pressed; }

  private:
    float Duration(const InputSettings& settings) const { return duration.value_or(settings.defaultTapTime); }

    enum class State
    {
        Waiting,
        Pressed,
        TimedOut,
    };
    State _state = State::Waiting;
    double _pressTime = 0.0;
};

// Performs after tapCount short presses with short pauses between them. With a count of 2 the path
// is Waiting, Pressed, Released, Pressed and back to Waiting, with one Started at the first press
// and one Performed at the last release.
class MultiTapInteraction final : public Interaction
{
  public:
    int tapCount = 2;
    std::optional<float> tapTime;
    std::optional<float> tapDelay;

    void Process(float actuation, double time, const InputSettings& settings, Transitions& out) override
    {
        const bool pressed = actuation >= PressPoint(settings);
        const bool released = actuation < ReleasePoint(settings);
        switch (_state)
        {
        case State::Waiting:
            if (pressed)
            {
                _state = State::Pressed;
                // The count is cleared here and not in Reset or on a cancel, so a new series must
                // begin through this step or the late press below.
                _taps = 0;
                _pressTime = time;
                out.push_back(Transition::Started);
            }
            break;
        case State::Pressed:
            if (released)
            {
                // Catches a slow tap whose release arrives before a Tick has seen the timeout. The
                // control is already up, so the machine can go straight to Waiting.
                if (time - _pressTime > TapTime(settings))
                {
                    _state = State::Waiting;
                    out.push_back(Transition::Canceled);
                    break;
                }
                // With tapCount 2 the first release makes _taps 1 and waits for another press; the
                // second makes it 2 and performs.
                if (++_taps >= tapCount)
                {
                    _state = State::Waiting;
                    out.push_back(Transition::Performed);
                    break;
                }
                _state = State::Released;
                _releaseTime = time;
            }
            break;
        case State::Released:
            if (pressed)
            {
                if (time - _releaseTime > TapDelay(settings))
                {
                    // Too late for this series: it ends, and this press begins a new one.
                    out.push_back(Transition::Canceled);
                    _taps = 0;
                    out.push_back(Transition::Started);
                }
                _state = State::Pressed;
                _pressTime = time;
            }
            break;
        // The series was canceled while the control was still down. Waiting for the release keeps
        // the same long press from starting a new series.
        case State::TimedOut:
            if (released)
            {
                _state = State::Waiting;
            }
            break;
        }
    }
    void Tick(double time, const InputSettings& settings, Transitions& out) override
    {
        // Two limits run here, one for each half of a tap: a press held too long needs a release
        // before the next series, while a pause that is too long can go back to Waiting at once.
        if (_state == State::Pressed && time - _pressTime > TapTime(settings))
        {
            _state = State::TimedOut;
            out.push_back(Transition::Canceled);
        }
        else if (_state == State::Released && time - _releaseTime > TapDelay(settings))
        {
            _state = State::Waiting;
            out.push_back(Transition::Canceled);
        }
    }
    // Drops the series without sending a transition; the old times and count do no harm because
    // the next first press sets them again.
    void Reset() override { _state = State::Waiting; }
    bool IsPending() const override { return _state == State::Pressed || _state == State::Released; }

  private:
    float TapTime(const InputSettings& settings) const { return tapTime.value_or(settings.defaultTapTime); }
    float TapDelay(const InputSettings& settings) const { return tapDelay.value_or(settings.multiTapDelayTime); }

    enum class State
    {
        Waiting,
        Pressed,
        Released,
        TimedOut,
    };
    State _state = State::Waiting;
    int _taps = 0;
    double _pressTime = 0.0;
    double _releaseTime = 0.0;
};

std::string Trim(const std::string& text)
{
    return Core::Strings::Trim(text, " \t\n\v\f\r");
}

// Reads a whole text as a finite number, with true and false as 1 and 0. On failure out may
// already be changed: "0.5s" stores 0.5 and still returns false.
bool ParseNumber(const std::string& text, float& out)
{
    const std::string trimmed = Trim(text);
    if (trimmed == "true" || trimmed == "True")
    {
        out = 1.0f;
        return true;
    }
    if (trimmed == "false" || trimmed == "False")
    {
        out = 0.0f;
        return true;
    }
    const char* first = trimmed.data();
    const char* last = first + trimmed.size();
    // std::from_chars accepts a minus sign but no leading plus, so the plus is stepped over.
    if (first != last && *first == '+')
    {
        ++first;
    }
    auto [ptr, ec] = std::from_chars(first, last, out);
    // The end check refuses trailing text, and the finite check refuses "inf" and "nan", which
    // from_chars does read.
    return ec == std::errc() && ptr == last && std::isfinite(out);
}

// Reads one "Name" or "Name(key=value,...)" entry. A false result can leave out partly filled, so
// the caller must drop it, as ParseList does.
bool ParseEntry(const std::string& raw, NameAndParameters& out)
{
    const std::string entry = Trim(raw);
    const size_t open = entry.find('(');
    if (open == std::string::npos)
    {
        out.name = entry;
        return !entry.empty() && entry.find(')') == std::string::npos;
    }
    if (entry.back() != ')')
    {
        return false;
    }
    out.name = Trim(entry.substr(0, open));
    if (out.name.empty())
    {
        return false;
    }
    // Takes off the name and both parentheses: "Press(behavior=1)" has 17 characters with '(' at
    // 5, which leaves 17 - 5 - 2 = 10 for "behavior=1".
    const std::string inner = entry.substr(open + 1, entry.size() - open - 2);
    size_t pos = 0;
    while (pos <= inner.size())
    {
        size_t comma = inner.find(',', pos);
        if (comma == std::string::npos)
        {
            comma = inner.size();
        }
        const std::string item = Trim(inner.substr(pos, comma - pos));
        pos = comma + 1;
        // Empty items are allowed, so "Name()" and a trailing comma are both read without error.
        if (item.empty())
        {
            if (comma == inner.size())
            {
                break;
            }
            continue;
        }
        const size_t eq = item.find('=');
        float value = 0.0f;
        // One parameter without '=' or with an unreadable value rejects the whole entry, not just
        // that parameter.
        if (eq == std::string::npos || !ParseNumber(item.substr(eq + 1), value))
        {
            return false;
        }
        out.parameters.emplace_back(Trim(item.substr(0, eq)), value);
    }
    return true;
}

// Splits on commas outside parentheses (and on ';' which some files use between entries).
std::vector<std::string> SplitTopLevel(const std::string& text)
{
    // In "Press(behavior=1,pressPoint=0.5),Hold" the first comma is at depth 1 and stays in its
    // part; the second is at depth 0 and splits.
    std::vector<std::string> parts;
    std::string current;
    int depth = 0;
    for (char c : text)
    {
        if (c == '(')
        {
            ++depth;
        }
        else if (c == ')')
        {
            --depth;
        }
        // A stray ')' takes the depth below zero, and separators still split there, so the entries
        // after it are read on their own.
        if ((c == ',' || c == ';') && depth <= 0)
        {
            parts.push_back(current);
            current.clear();
            continue;
        }
        current.push_back(c);
    }
    parts.push_back(current);
    return parts;
}

} // namespace

std::optional<float> NameAndParameters::Get(const std::string& key) const
{
    // The first match wins when a key is given twice, and keys are compared with case.
    for (const auto& [name, value] : parameters)
    {
        if (name == key)
        {
            return value;
        }
    }
    return std::nullopt;
}

std::vector<NameAndParameters> NameAndParameters::ParseList(const std::string& text, const std::string& context)
{
    std::vector<NameAndParameters> list;
    if (Trim(text).empty())
    {
        return list;
    }
    for (const std::string& part : SplitTopLevel(text))
    {
        // Doubled or trailing separators leave empty parts, which are passed over without a
        // warning.
        if (Trim(part).empty())
        {
            continue;
        }
        NameAndParameters entry;
        if (!ParseEntry(part, entry))
        {
            LogWarning("Cannot read '" + Trim(part) + "' in " + context + "; it is ignored.");
            continue;
        }
        list.push_back(std::move(entry));
    }
    return list;
}

namespace
{

// Parameters come from action files: a float is held to the int range before it becomes an int.
int ClampedInt(std::optional<float> value, int fallback, int low, int high)
{
    if (!value)
        return fallback;
    // Converting a float outside the int range is undefined in C++, so the clamp has to come
    // before the cast. The cast then cuts off the fraction: 2.9 gives 2.
    return static_cast<int>(std::clamp(*value, static_cast<float>(low), static_cast<float>(high)));
}

// A time of a day or more is as good as never; a negative one as none at all.
std::optional<float> ClampedSeconds(std::optional<float> value)
{
    // An absent value stays absent, so the machine falls back to the settings' default each time
    // it asks.
    if (!value)
        return value;
    return std::clamp(*value, 0.0f, 86400.0f);
}

} // namespace

std::unique_ptr<Interaction> CreateInteraction(const NameAndParameters& spec, const std::string& context)
{
    std::unique_ptr<Interaction> result;
    if (spec.name == "Press")
    {
        auto press = std::make_unique<PressInteraction>();
        // The range is one wider than the valid modes on each side, so a bad value stays
        // recognizable after clamping: 7 becomes 3 and then mode 0, instead of passing for mode 2.
        const int behavior = ClampedInt(spec.Get("behavior"), 0, -1, 3);
        press->behavior = behavior >= 0 && behavior <= 2 ? behavior : 0;
        result = std::move(press);
    }
    else if (spec.name == "Hold")
    {
        auto hold = std::make_unique<HoldInteraction>();
        hold->duration = ClampedSeconds(spec.Get("duration"));
        result = std::move(hold);
    }
    else if (spec.name == "Tap")
    {
        auto tap = std::make_unique<TapInteraction>();
        tap->duration = ClampedSeconds(spec.Get("duration"));
        result = std::move(tap);
    }
    else if (spec.name == "MultiTap")
    {
        auto multi = std::make_unique<MultiTapInteraction>();
        // At least one tap is required; a count of 0 becomes 1.
        multi->tapCount = ClampedInt(spec.Get("tapCount"), 2, 1, 1000);
        multi->tapTime = ClampedSeconds(spec.Get("tapTime"));
        multi->tapDelay = ClampedSeconds(spec.Get("tapDelay"));
        result = std::move(multi);
    }
    else
    {
        LogWarning("Unknown interaction '" + spec.name + "' in " + context + "; it is ignored.");
        return nullptr;
    }
    // A press point of zero or less is left out and the default applies, since a point of 0 would
    // be met by a control at rest.
    if (auto pressPoint = spec.Get("pressPoint"); pressPoint && *pressPoint > 0.0f)
    {
        result->pressPoint = *pressPoint;
    }
    return result;
}

std::unique_ptr<Interaction> CreateDefaultButtonInteraction()
{
    return std::make_unique<DefaultButtonInteraction>();
}

} // namespace Engine::Input::detail
