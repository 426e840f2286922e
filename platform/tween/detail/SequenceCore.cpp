/*
 * Builds a timeline of nested tweens and callbacks and plays it as one tween. Append, Join and
 * Insert end in Add, which checks the tween and takes it over; Recompute then restores the time
 * order of _items and the total duration that later appends build on. Render compares the new time
 * with _lastRendered to decide which callbacks fire and which nested tweens move. Edits are
 * refused after startup or a kill.
 */
#include "platform/tween/detail/SequenceCore.h"

#include "platform/tween/detail/TweenLog.h"

#include <algorithm>

namespace Engine::Tween::detail
{

SequenceCore::SequenceCore() : TweenCore(true)
{
    // A sequence runs its items on their own eases; its own time is linear unless asked otherwise.
    ease = Ease::Linear;
}

double SequenceCore::Item::End() const
{
    return tween ? start + tween->FullDuration() : start;
}

bool SequenceCore::CanNest(const std::shared_ptr<TweenCore>& tween) const
{
    if (!tween)
    {
        LogWarning("A sequence cannot take an empty tween.");
        return false;
    }
    if (tween->killed || tween->startupDone || tween->parent != nullptr)
    {
        LogWarning("A tween that is killed, started or already nested cannot be added to a sequence.");
        return false;
    }
    // The walk up the parents also rejects an outer sequence that already holds this one, which
    // would make a cycle.
    for (const TweenCore* p = this; p != nullptr; p = p->parent)
    {
        if (p == tween.get())
        {
            LogWarning("A sequence cannot contain itself.");
            return false;
        }
    }
    if (killed || startupDone)
    {
        LogWarning("A sequence cannot change once it has started or been killed.");
        return false;
    }
    return true;
}

bool SequenceCore::Add(double at, const std::shared_ptr<TweenCore>& tween)
{
    if (!CanNest(tween))
    {
        return false;
    }
    // FullDuration of an infinite tween is infinity, which would make this sequence's duration
    // infinite too.
    if (tween->IsInfinite())
    {
        LogWarning("Infinite loops are not allowed inside a sequence; the nested tween plays once.");
        tween->loops = 1;
    }
    // A nested tween's delay places it later on the sequence's timeline.
    const double start = std::max(0.0, at) + std::max(0.0f, tween->delay);
    // The delay has moved into start: added at 2 with delay 0.5, the tween begins at 2.5.
    tween->delay = 0.0f;
    tween->autoKill = false;
    // A set parent makes the runner skip and prune this tween, so _items has to hold the shared
    // pointer.
    tween->parent = this;
    _items.push_back(Item{start, tween, nullptr, _nextOrder++});
    // Join uses this start, delay included, so a tween joined without a delay begins together with
    // the delayed one.
    _lastInsertStart = start;
    Recompute();
    return true;
}

bool SequenceCore::Append(const std::shared_ptr<TweenCore>& tween)
{
    return Add(duration, tween);
}

bool SequenceCore::Join(const std::shared_ptr<TweenCore>& tween)
{
    return Add(_lastInsertStart, tween);
}

bool SequenceCore::Insert(float atTime, const std::shared_ptr<TweenCore>& tween)
{
    return Add(atTime, tween);
}

void SequenceCore::AppendInterval(float seconds)
{
    if (startupDone || killed)
    {
        return;
    }
    // _length keeps the gap through Recompute: with duration 3 and 1 second added it is 4, and the
    // next Append starts there.
    _length = static_cast<double>(duration) + std::max(0.0f, seconds);
    Recompute();
}

void SequenceCore::PrependInterval(float seconds)
{
    if (startupDone || killed || seconds <= 0.0f)
    {
        return;
    }
    for (auto& item : _items)
    {
        item.start += seconds;
    }
    // Moves with the items so that a later Join still lines up with the last added tween.
    _lastInsertStart += seconds;
    _length += seconds;
    Recompute();
}

void SequenceCore::AppendCallback(std::function<void()> callback)
{
    InsertCallback(duration, std::move(callback));
}

void SequenceCore::InsertCallback(float atTime, std::function<void()> callback)
{
    if (startupDone || killed || !callback)
    {
        return;
    }
    _items.push_back(Item{std::max(0.0, static_cast<double>(atTime)), nullptr, std::move(callback), _nextOrder++});
    Recompute();
}

void SequenceCore::Recompute()
{
    double end = _length;
    for (const auto& item : _items)
    {
        end = std::max(end, item.End());
    }
    duration = static_cast<float>(end);
    // Items in time order; at one time in insertion order.
    std::stable_sort(_items.begin(), _items.end(),
                     [](const Item& a, const Item& b)
                     { return a.start < b.start || (a.start == b.start && a.order < b.order); });
}

void SequenceCore::Startup()
{
    // Start values are read in the order the tweens were added, not in time order. After Insert(2,
    // A) and Insert(0, B) the list holds B, A, yet A starts up first.
    std::vector<TweenCore*> byInsertion;
    for (auto& item : _items)
    {
        if (item.tween)
        {
            byInsertion.push_back(item.tween.get());
        }
    }
    std::sort(byInsertion.begin(), byInsertion.end(),
              [this](TweenCore* a, TweenCore* b)
              {
                  auto orderOf = [this](TweenCore* t)
                  {
                      for (const auto& item : _items)
                      {
                          if (item.tween.get() == t)
                          {
                              return item.order;
                          }
                      }
                      return size_t{0};
                  };
                  return orderOf(a) < orderOf(b);
              });
    for (TweenCore* tween : byInsertion)
    {
        tween->DoStartup();
    }
}

void SequenceCore::RenderTween(Item& item, double localTime)
{
    TweenCore& tween = *item.tween;
    if (tween.killed)
    {
        return;
    }
    // A large step can pass the item's end; the clamp then puts the tween exactly on it.
    tween.Goto(std::clamp(localTime, 0.0, tween.FullDuration()));
    if (tween.completed)
    {
        tween.FireComplete();
    }
    else
    {
        // Moving back off the end arms OnComplete again for the next pass.
        tween.completeFired = false;
    }
}

void SequenceCore::Render(float localTime, int /*cycle*/, bool forward)
{
    // Linear time is used as it is: going through normalised time would blur item boundaries.
    const bool linear = ease == Ease::Linear && !customEase;
    const double t = linear ? static_cast<double>(localTime) : static_cast<double>(EasedProgress(localTime)) * duration;
    const double prev = _lastRendered;
    _lastRendered = t;
    // An ease that dips back makes t smaller than prev even while time runs forward, and that step
    // is handled as a backward one.
    if (forward && t >= prev)
    {
        // Copy the callbacks due: a callback may kill this sequence, which clears the items.
        for (size_t i = 0; i < _items.size(); ++i)
        {
            Item& item = _items[i];
            if (item.start > t)
            {
                break;
            }
            if (item.callback)
            {
                // Fires for starts in (prev, t]: stepping from 0.5 to 1 and then to 1.5 runs a
                // callback at 1 once.
                if (item.start > prev)
                {
                    auto fn = item.callback;
                    InvokeSafely(fn, "sequence callback");
                    if (killed)
                    {
                        return;
                    }
                }
                continue;
            }
            if (item.End() >= prev)
            {
                RenderTween(item, t - item.start);
            }
        }
        return;
    }
    // Backwards: undo in reverse order so the earliest item's start values win.
    for (size_t i = _items.size(); i-- > 0;)
    {
        Item& item = _items[i];
        // Picks tweens that overlap the stretch from t to prev; callbacks are passed over when
        // going back.
        if (item.tween && item.start < prev && item.End() >= t)
        {
            RenderTween(item, t - item.start);
        }
    }
}

void SequenceCore::OnLoopStart()
{
    // Before a Restart loop repeats, a backward render to 0 puts the targets back on their start
    // values.
    if (startupDone && loopType == LoopType::Restart && _lastRendered > 0.0)
    {
        Render(0.0f, 0, false);
    }
    // Below zero, so that a callback at time 0 passes the start > prev test again.
    _lastRendered = -1.0;
    for (auto& item : _items)
    {
        if (item.tween)
        {
            item.tween->ResetPlayhead();
        }
    }
}

void SequenceCore::OnKilled()
{
    // Nested onKill callbacks run below, so the list is taken out first and they find this
    // sequence empty.
    auto items = std::move(_items);
    _items.clear();
    for (auto& item : items)
    {
        if (item.tween)
        {
            item.tween->MarkKilled();
        }
    }
}

} // namespace Engine::Tween::detail
