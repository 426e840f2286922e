#pragma once

#include "platform/input/InputSettings.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Input::detail
{

enum class Transition
{
    Started,
    // Performed, then back to waiting.
    Performed,
    // Performed and stays so until a later cancel or perform.
    PerformedAndStay,
    Canceled,
};

using Transitions = std::vector<Transition>;

// One interaction instance on one bound control: a small state machine fed with the control's actuation (0..1
// for buttons, the magnitude for vectors) at each change, and ticked at each input update for its timeouts.
// Times are seconds on the input clock.
class Interaction
{
  public:
    virtual ~Interaction() = default;

    // The interaction's own press point; none takes the settings' default.
    std::optional<float> pressPoint;

    virtual void Process(float actuation, double time, const InputSettings& settings, Transitions& out) = 0;
    virtual void Tick(double /*time*/, const InputSettings& /*settings*/, Transitions& /*out*/) {}
    virtual void Reset() = 0;
    // Started and waiting for its outcome (not performed yet): it may take over when the driving one cancels.
    virtual bool IsPending() const { return false; }

  protected:
    float PressPoint(const InputSettings& settings) const
    {
        return pressPoint.value_or(settings.defaultButtonPressPoint);
    }
    float ReleasePoint(const InputSettings& settings) const { return settings.ReleasePoint(PressPoint(settings)); }
};

// A parsed "Name(param=value,...)" entry of an interactions or processors string.
struct NameAndParameters
{
    std::string name;
    std::vector<std::pair<std::string, float>> parameters;

    std::optional<float> Get(const std::string& key) const;
    // "Press(behavior=1),Hold" -> two entries. Malformed entries are skipped with a warning naming `context`.
    static std::vector<NameAndParameters> ParseList(const std::string& text, const std::string& context);
};

// Null (and a warning naming `context`) for an unknown interaction name.
std::unique_ptr<Interaction> CreateInteraction(const NameAndParameters& spec, const std::string& context);
// The interaction of a button action without any: press -> started + performed, release -> canceled.
std::unique_ptr<Interaction> CreateDefaultButtonInteraction();

} // namespace Engine::Input::detail
