#pragma once

#include "platform/math/Vector3.h"
#include "platform/tween/detail/TweenCore.h"

#include <functional>
#include <vector>

namespace Engine::Tween
{
enum class ShakeRandomness
{
    // Each new direction turns up to `randomness` degrees away from the reverse of the last one.
    Full,
    // Half the turn and no strength jitter: a steadier back-and-forth.
    Harmonic,
};
} // namespace Engine::Tween

namespace Engine::Tween::detail
{

// A shake of a Vector3 value (a position, or Euler angles for a rotation shake): a path of vibrato x duration
// random offsets, linear between them, starting and ending exactly on the start value. The path is drawn from
// the engine's shared random generator when the shake starts.
class ShakeCore final : public TweenCore
{
  public:
    struct Settings
    {
        Math::Vector3 strength{1.0f, 1.0f, 1.0f};
        int vibrato = 10;
        float randomness = 90.0f;
        bool fadeOut = true;
        ShakeRandomness mode = ShakeRandomness::Full;
    };

    ShakeCore(std::function<Math::Vector3()> get, std::function<void(const Math::Vector3&)> set, float seconds,
              Settings settings);

    const std::vector<Math::Vector3>& Path() const { return _path; }

  private:
    void Startup() override;
    void Render(float localTime, int cycle, bool forward) override;
    void OnKilled() override;

    std::function<Math::Vector3()> _get;
    std::function<void(const Math::Vector3&)> _set;
    Settings _settings;
    Math::Vector3 _start;
    std::vector<Math::Vector3> _path;
};

} // namespace Engine::Tween::detail
