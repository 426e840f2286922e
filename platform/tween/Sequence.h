#pragma once

#include "platform/tween/Tween.h"

#include <functional>

namespace Engine::Tween
{

// A tween made of tweens and callbacks on one timeline. Build it before it starts (it starts in the first tween
// step after it was made); nested tweens are then driven by it alone. Duration = the end of the last item.
class Sequence : public Tween
{
  public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<detail::TweenCore> core);

    // At the current end.
    Sequence& Append(const Tween& tween);
    // At the start of the item added just before.
    Sequence& Join(const Tween& tween);
    Sequence& Insert(float atTime, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    // Fires when the playhead reaches it; callbacks at one time fire in the order they were added.
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atTime, std::function<void()> callback);

  private:
    detail::SequenceCore* Seq() const;
};

} // namespace Engine::Tween
