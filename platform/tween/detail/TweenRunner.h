#pragma once

#include <memory>
#include <vector>

namespace Engine::Tween::detail
{

class TweenCore;

// Owns the root tweens between frames and advances them in the tween step. Main thread only.
class TweenRunner
{
  public:
    static TweenRunner& Instance();

    void Add(std::shared_ptr<TweenCore> tween);
    void Step(float scaledDelta, float unscaledDelta);
    int KillTarget(const void* key, bool complete);
    int KillAll();
    int ActiveCount() const;

    // Drives one tween outside the step (Complete, Restart, Rewind on the handle).
    static void Finish(TweenCore& tween);
    static void StartAndApplyZero(TweenCore& tween);

  private:
    void Advance(TweenCore& tween, double delta);
    void Prune();

    std::vector<std::shared_ptr<TweenCore>> _tweens;
};

} // namespace Engine::Tween::detail
