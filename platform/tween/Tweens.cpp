#include "platform/tween/Tweens.h"

#include "platform/tween/detail/SequenceCore.h"
#include "platform/tween/detail/TweenRunner.h"

namespace Engine::Tween
{

using detail::TweenRunner;

Tween Tweens::Register(std::shared_ptr<detail::TweenCore> core)
{
    TweenRunner::Instance().Add(core);
    return Tween(std::move(core));
}

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration)
{
    std::function<void(const float&)> set;
    if (setter)
    {
        set = [setter = std::move(setter)](const float& v) { setter(v); };
    }
    return To<float>(std::move(getter), std::move(set), end, duration);
}

Sequence Tweens::NewSequence()
{
    auto core = std::make_shared<detail::SequenceCore>();
    TweenRunner::Instance().Add(core);
    return Sequence(std::move(core));
}

Tween Tweens::Delay(float delay, std::function<void()> callback, bool unscaled)
{
    Sequence s = NewSequence();
    s.AppendInterval(delay);
    s.OnComplete(std::move(callback));
    s.UseUnscaledTime(unscaled);
    return s;
}

int Tweens::Kill(const void* target, bool complete)
{
    return TweenRunner::Instance().KillTarget(target, complete);
}

int Tweens::KillAll()
{
    return TweenRunner::Instance().KillAll();
}

int Tweens::ActiveCount()
{
    return TweenRunner::Instance().ActiveCount();
}

void Tweens::Update(float scaledDelta, float unscaledDelta)
{
    TweenRunner::Instance().Step(scaledDelta, unscaledDelta);
}

} // namespace Engine::Tween
