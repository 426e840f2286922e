#pragma once

#include "platform/tween/detail/TweenCore.h"

#include <functional>
#include <utility>

namespace Engine::Tween::detail
{

// A tween of one value read and written through accessors: floats, vectors and colours (any type with +, - and
// scaling by a float). The start value is read when the tween starts; `endValue` is an offset when relative.
template <class T> class ValueTweenCore : public TweenCore
{
  public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    ValueTweenCore(Getter get, Setter set, T end, float seconds)
        : getter(std::move(get)), setter(std::move(set)), endValue(end)
    {
        duration = seconds;
    }

    Getter getter;
    Setter setter;
    T endValue;
    T startValue{};
    T changeValue{};

  protected:
    void Startup() override
    {
        if (!getter)
        {
            return;
        }
        startValue = getter();
        changeValue = relative ? endValue : endValue - startValue;
        AdjustChange();
    }

    // Rotation tweens pick their way around the circle here.
    virtual void AdjustChange() {}
    virtual void Apply(const T& value)
    {
        if (setter)
        {
            setter(value);
        }
    }

    void Render(float localTime, int cycle, bool /*forward*/) override
    {
        if (!TargetIsAlive())
        {
            return;
        }
        float factor = EasedProgress(localTime);
        if (loopType == LoopType::Incremental)
        {
            factor += static_cast<float>(cycle);
        }
        if (factor == 1.0f && loopType != LoopType::Incremental)
        {
            // Exactly the end value, free of rounding in start + change.
            Apply(relative ? startValue + changeValue : endValue);
            return;
        }
        if (factor == 0.0f)
        {
            Apply(startValue);
            return;
        }
        Apply(startValue + changeValue * factor);
    }

    void OnKilled() override
    {
        getter = nullptr;
        setter = nullptr;
        ReleaseAccessors();
    }
    virtual void ReleaseAccessors() {}
};

} // namespace Engine::Tween::detail
