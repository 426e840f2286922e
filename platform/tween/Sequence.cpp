/*
 * Forwards timeline-building calls on a sequence handle to the shared sequence core, which does
 * the placing. Each call resolves that core through Seq() first, so on an empty handle or one
 * holding a plain tween it changes nothing and still returns the handle for chaining.
 */
#include "platform/tween/Sequence.h"

#include "platform/tween/detail/SequenceCore.h"

namespace Engine::Tween
{

Sequence::Sequence(std::shared_ptr<detail::TweenCore> core) : Tween(std::move(core)) {}

detail::SequenceCore* Sequence::Seq() const
{
    // The constructor accepts any tween core, so the kind is checked here; the static_cast below
    // is valid just because of this test.
    if (!_core || !_core->IsSequence())
    {
        return nullptr;
    }
    return static_cast<detail::SequenceCore*>(_core.get());
}

Sequence& Sequence::Append(const Tween& tween)
{
    if (auto* seq = Seq())
    {
        // An empty tween handle is passed on as a null core.
        seq->Append(tween.Core());
    }
    return *this;
}

Sequence& Sequence::Join(const Tween& tween)
{
    if (auto* seq = Seq())
    {
        seq->Join(tween.Core());
    }
    return *this;
}

Sequence& Sequence::Insert(float atTime, const Tween& tween)
{
    if (auto* seq = Seq())
    {
        seq->Insert(atTime, tween.Core());
    }
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds)
{
    if (auto* seq = Seq())
    {
        seq->AppendInterval(seconds);
    }
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds)
{
    if (auto* seq = Seq())
    {
        seq->PrependInterval(seconds);
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback)
{
    if (auto* seq = Seq())
    {
        seq->AppendCallback(std::move(callback));
    }
    return *this;
}

Sequence& Sequence::InsertCallback(float atTime, std::function<void()> callback)
{
    if (auto* seq = Seq())
    {
        seq->InsertCallback(atTime, std::move(callback));
    }
    return *this;
}

} // namespace Engine::Tween
