#pragma once

#include "platform/engine/Component.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine::Anim
{

// One call made on a visual effect, as recorded for tests.
struct VisualEffectCall
{
    enum class Kind
    {
        Play,
        Stop,
        Event,
    };
    Kind kind = Kind::Play;
    // The event name for Event calls.
    std::string name;

    friend bool operator==(const VisualEffectCall&, const VisualEffectCall&) = default;
};

// Stands in for a GPU visual effect: it drives the particle systems of its subtree (inactive ones included) and
// records every call. Play and events whose name contains "play" (any case: "OnPlay", "PlayBurst") start them;
// Stop and events containing "stop" stop their emission and let living particles play out. Other events are only
// recorded.
class VisualEffect : public World::Component
{
  public:
    void Play();
    void Stop();
    void SendEvent(std::string_view name);

    const std::vector<VisualEffectCall>& Calls() const { return _calls; }
    void ClearCalls() { _calls.clear(); }

  private:
    void PlayParticles();
    void StopParticles();

    std::vector<VisualEffectCall> _calls;
};

} // namespace Engine::Anim
