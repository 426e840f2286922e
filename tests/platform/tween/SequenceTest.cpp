/*
 * Checks how a sequence lays tweens, gaps and callbacks on one timeline and plays them back,
 * including nesting, loops, kill, complete and rewind. A test builds a sequence, then feeds time
 * in by hand, so results don't depend on a real clock. The first update after building is a start
 * step: it reads start values and applies time 0, and later updates advance from there. That is
 * why playback here begins with a zero-length frame. Running tweens are shared between tests
 * through the static Tweens interface, so teardown has to empty it.
 */
#include "platform/tween/Tweens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine::Tween;

namespace
{

class SequenceTest : public ::testing::Test
{
  protected:
    // The tweens hold references to locals of the test body, which are gone by now. One left
    // running would be stepped by the next test's updates and write through a dead reference.
    void TearDown() override { Tweens::KillAll(); }
    // The two arguments are scaled and unscaled time; passing the same value keeps the two clocks
    // in step.
    static void Frame(float dt) { Tweens::Update(dt, dt); }

    // Captures v by reference, so v has to outlive the tween. Linear easing makes the expected
    // values plain fractions of the duration.
    static Tween Linear(float& v, float end, float duration)
    {
        return Tweens::To([&v] { return v; }, [&v](float x) { v = x; }, end, duration).SetEase(Ease::Linear);
    }
};

TEST_F(SequenceTest, AppendJoinInsertAndIntervalsPlaceItems)
{
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
    Sequence s = Tweens::NewSequence();
    s.Append(Linear(a, 1.0f, 1.0f));        // 0..1
    s.AppendInterval(0.5f);                 // 1..1.5
    s.Append(Linear(b, 1.0f, 1.0f));        // 1.5..2.5
    s.Join(Linear(c, 1.0f, 0.5f));          // 1.5..2
    s.Insert(0.25f, Linear(d, 1.0f, 0.5f)); // 0.25..0.75
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);

    struct Sample
    {
        float step;
        float a, b, c, d;
    };
    // Worked example at 1.75 s: b began at 1.5 and is 0.25 of the way through its 1 s, while c
    // began with it but lasts 0.5 s and so is at 0.5. Join shares the start of the last appended
    // item, and Insert takes an absolute time without moving the end at which Append continues.
    const Sample samples[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},   {0.5f, 0.5f, 0.0f, 0.0f, 0.5f},  {0.5f, 1.0f, 0.0f, 0.0f, 1.0f},
        {0.75f, 1.0f, 0.25f, 0.5f, 1.0f}, {0.5f, 1.0f, 0.75f, 1.0f, 1.0f}, {0.25f, 1.0f, 1.0f, 1.0f, 1.0f},
    };
    float time = 0.0f;
    for (const auto& sample : samples)
    {
        Frame(sample.step);
        time += sample.step;
        EXPECT_FLOAT_EQ(a, sample.a) << "at " << time;
        EXPECT_FLOAT_EQ(b, sample.b) << "at " << time;
        EXPECT_FLOAT_EQ(c, sample.c) << "at " << time;
        EXPECT_FLOAT_EQ(d, sample.d) << "at " << time;
    }
    // Reaching the end also kills the sequence, because auto-kill is left on.
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, CallbacksFireWhenReachedInInsertionOrder)
{
    std::vector<std::string> calls;
    float a = 0.0f;
    Sequence s = Tweens::NewSequence();
    s.AppendCallback([&] { calls.push_back("start"); });
    s.Append(Linear(a, 1.0f, 1.0f).OnComplete([&] { calls.push_back("a done"); }));
    s.AppendCallback([&] { calls.push_back("end 1"); });
    s.AppendCallback([&] { calls.push_back("end 2"); });
    s.InsertCallback(0.5f, [&] { calls.push_back("half"); });
    s.OnComplete([&] { calls.push_back("complete"); });
    s.OnKill([&] { calls.push_back("kill"); });

    Frame(0.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"start"}));
    Frame(0.6f);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "half"}));
    // This frame runs from 0.6 to 1.2 s and crosses the end at 1.0. The item's own completion and
    // both end callbacks fall on that same moment, so the order they were added decides, and the
    // sequence's complete and kill come last.
    Frame(0.6f);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "half", "a done", "end 1", "end 2", "complete", "kill"}));
}

TEST_F(SequenceTest, StartValuesOfAllItemsAreReadWhenTheSequenceStarts)
{
    float v = 0.0f;
    Sequence s = Tweens::NewSequence();
    s.Append(Linear(v, 10.0f, 1.0f));
    s.Append(Linear(v, 20.0f, 1.0f));
    Frame(0.0f);
    // At 1.5 s the second item is halfway from 0 to 20, which gives 10. Had it started from the
    // first item's end it would be at 15.
    Frame(1.5f);
    // The second item started from the value read at the sequence start (0), not from 10.
    EXPECT_FLOAT_EQ(v, 10.0f);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(v, 20.0f);
}

TEST_F(SequenceTest, NestedSequencesAndTheirCallbacksRun)
{
    std::vector<std::string> calls;
    float a = 0.0f;
    float b = 0.0f;
    Sequence inner = Tweens::NewSequence();
    inner.Append(Linear(b, 1.0f, 1.0f));
    inner.AppendCallback([&] { calls.push_back("inner end"); });
    Sequence outer = Tweens::NewSequence();
    outer.Append(Linear(a, 1.0f, 1.0f));
    // Appending hands the inner sequence to the outer one, which drives it from then on; its local
    // time 0 becomes 1.0 on the outer timeline.
    outer.Append(inner);
    outer.AppendCallback([&] { calls.push_back("outer end"); });
    EXPECT_FLOAT_EQ(outer.Duration(), 2.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 1) << "only the outer sequence runs by itself";

    Frame(0.0f);
    Frame(1.5f);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_TRUE(calls.empty());
    // Both callbacks sit at 2.0 s on the outer timeline. The inner sequence was appended first, so
    // its callback fires first.
    Frame(0.5f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"inner end", "outer end"}));
}

TEST_F(SequenceTest, KillingASequenceKillsItsItemsWithoutCompleting)
{
    std::vector<std::string> calls;
    float a = 0.0f;
    Tween item = Linear(a, 1.0f, 1.0f)
                     .OnKill([&] { calls.push_back("item kill"); })
                     .OnComplete([&] { calls.push_back("item complete"); });
    Sequence s = Tweens::NewSequence();
    s.Append(item);
    s.AppendCallback([&] { calls.push_back("callback"); });
    s.OnComplete([&] { calls.push_back("complete"); });
    s.OnKill([&] { calls.push_back("kill"); });
    Frame(0.0f);
    Frame(0.5f);
    // Killing halfway leaves a at 0.5 and skips the pending callback. Items are killed before the
    // sequence reports its own kill.
    s.Kill();
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_EQ(calls, (std::vector<std::string>{"item kill", "kill"}));
    EXPECT_FALSE(item.IsActive());
    Frame(1.0f);
    EXPECT_FLOAT_EQ(a, 0.5f);
}

TEST_F(SequenceTest, CompleteJumpsToTheEndFiringEveryCallback)
{
    std::vector<std::string> calls;
    float a = 0.0f;
    Sequence s = Tweens::NewSequence();
    s.Append(Linear(a, 1.0f, 1.0f));
    s.AppendCallback([&] { calls.push_back("callback"); });
    s.OnComplete([&] { calls.push_back("complete"); });
    Frame(0.0f);
    // Called at time 0, so the whole timeline is still ahead: the item has to land on its end
    // value and the callback has to fire before completion is reported.
    s.Complete();
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"callback", "complete"}));
}

TEST_F(SequenceTest, RewindRestoresEveryItemInReverse)
{
    float v = 3.0f;
    Sequence s = Tweens::NewSequence();
    s.Append(Linear(v, 10.0f, 1.0f));
    s.Append(Linear(v, 20.0f, 1.0f));
    // Without this the sequence would be killed on completing, and there would be nothing left to
    // rewind.
    s.AutoKill(false);
    Frame(0.0f);
    Frame(2.0f);
    EXPECT_FLOAT_EQ(v, 20.0f);
    s.Rewind();
    EXPECT_FLOAT_EQ(v, 3.0f);
}

TEST_F(SequenceTest, RestartLoopsReplayCallbacksAndItems)
{
    int calls = 0;
    float a = 0.0f;
    Sequence s = Tweens::NewSequence();
    s.AppendCallback([&] { ++calls; });
    s.Append(Linear(a, 1.0f, 1.0f));
    s.SetLoops(3, LoopType::Restart);
    Frame(0.0f);
    EXPECT_EQ(calls, 1);
    // 1.25 s is 0.25 s into the second loop, so the callback at the loop's start has fired again
    // and a has begun again from 0.
    Frame(1.25f);
    EXPECT_EQ(calls, 2);
    EXPECT_FLOAT_EQ(a, 0.25f);
    // Time 3.25 passes the third loop's start at 2.0 and the end at 3.0 in one frame, so the
    // callback fires once more and a stays on its end value.
    Frame(2.0f);
    EXPECT_EQ(calls, 3);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, ATweenCanOnlyBeNestedOnce)
{
    float a = 0.0f;
    Tween t = Linear(a, 1.0f, 1.0f);
    Sequence s1 = Tweens::NewSequence();
    Sequence s2 = Tweens::NewSequence();
    s1.Append(t);
    // The tween already belongs to s1, so this append is ignored and s2 stays empty.
    s2.Append(t);
    EXPECT_FLOAT_EQ(s1.Duration(), 1.0f);
    EXPECT_FLOAT_EQ(s2.Duration(), 0.0f);
    // A sequence can't contain itself; the call leaves the duration unchanged.
    s1.Append(s1);
    EXPECT_FLOAT_EQ(s1.Duration(), 1.0f);
    t.Kill(); // ignored: the sequence drives it
    EXPECT_TRUE(t.IsActive());
}

TEST_F(SequenceTest, PrependIntervalShiftsEverything)
{
    float a = 0.0f;
    Sequence s = Tweens::NewSequence();
    s.Append(Linear(a, 1.0f, 1.0f));
    // Moves the item from 0..1 to 0.5..1.5, so at 1.0 s it is only halfway.
    s.PrependInterval(0.5f);
    EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
    Frame(0.0f);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(a, 0.0f);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(a, 0.5f);
}

} // namespace
