#pragma once

#include "platform/tween/detail/TweenCore.h"

#include <functional>
#include <memory>
#include <vector>

namespace Engine::Tween::detail
{

// A timeline of nested tweens and callbacks. Nested tweens are driven only by their sequence; all of them
// capture their start values when the sequence starts.
class SequenceCore : public TweenCore
{
  public:
    SequenceCore();

    // Each returns false (with a warning) when the tween cannot be nested: empty, killed, already started or
    // already inside a sequence, or the sequence itself.
    bool Append(const std::shared_ptr<TweenCore>& tween);
    bool Join(const std::shared_ptr<TweenCore>& tween);
    bool Insert(float atTime, const std::shared_ptr<TweenCore>& tween);
    void AppendInterval(float seconds);
    void PrependInterval(float seconds);
    void AppendCallback(std::function<void()> callback);
    void InsertCallback(float atTime, std::function<void()> callback);

  protected:
    void Startup() override;
    void Render(float localTime, int cycle, bool forward) override;
    void OnLoopStart() override;
    void OnKilled() override;

  private:
    struct Item
    {
        double start = 0.0;
        std::shared_ptr<TweenCore> tween;
        std::function<void()> callback;
        size_t order = 0;
        double End() const;
    };

    bool CanNest(const std::shared_ptr<TweenCore>& tween) const;
    bool Add(double at, const std::shared_ptr<TweenCore>& tween);
    void Recompute();
    void RenderTween(Item& item, double localTime);

    std::vector<Item> _items;
    double _lastInsertStart = 0.0;
    double _lastRendered = -1.0;
    size_t _nextOrder = 0;
    // Explicit length from intervals, beyond the last item.
    double _length = 0.0;
};

} // namespace Engine::Tween::detail
