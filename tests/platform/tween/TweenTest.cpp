/*
 * Checks the life of a single tween: when it reads its start, how easing, delay and loops map time
 * to a value, and in what order it completes and dies. The fixture supplies one float as the usual
 * target and counts the writes to it, so tests can also tell that nothing was written. Time
 * advances through explicit updates. The first one only applies position 0, so most tests open
 * with a zero-length frame. A tween that completes is killed as well, unless auto-kill is turned
 * off.
 */
#include "platform/tween/Tweens.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Engine::Tween;

namespace
{

class TweenTest : public ::testing::Test
{
  protected:
    // Live tweens hold a pointer to this fixture, so they have to go before it is destroyed.
    void TearDown() override { Tweens::KillAll(); }

    static void Frame(float dt) { Tweens::Update(dt, dt); }
    static void Frames(int n, float dt)
    {
        for (int i = 0; i < n; ++i)
        {
            Frame(dt);
        }
    }

    // Every tween made here drives the same value, so a test that loops over cases resets it and
    // kills the old tween before making the next.
    Tween FloatTween(float end, float duration)
    {
        return Tweens::To([this] { return value; },
                          [this](float v)
                          {
                              value = v;
                              ++writes;
                          },
                          end, duration);
    }

    float value = 0.0f;
    int writes = 0;
};

TEST_F(TweenTest, StartsAtTheFirstStepAndAdvancesFromTheNext)
{
    Tween t = FloatTween(10.0f, 1.0f).SetEase(Ease::Linear);
    value = 2.0f; // read as the start value at the first step, not at creation
    EXPECT_EQ(writes, 0);
    // The 0.5 s passed here is not counted. Time starts with the next frame, where 0.25 s gives 2
    // + 8 * 0.25 = 4.
    Frame(0.5f);
    EXPECT_EQ(value, 2.0f) << "the first step applies position 0 only";
    EXPECT_EQ(writes, 1);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(value, 4.0f);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(value, 6.0f);
    EXPECT_TRUE(t.IsPlaying());
}

TEST_F(TweenTest, SampledValuesFollowTheEase)
{
    struct Case
    {
        Ease ease;
        float at;
        float expected;
    };
    // With a range of 0 to 10, an expected value is ten times the eased fraction: InCubic at 0.5
    // is 0.125, giving 1.25. The Back eases leave the range, so values above 10 and below 0 are
    // right. The last case runs past the end and has to stop at 10.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 2.5f},      {Ease::InQuad, 0.5f, 2.5f},    {Ease::OutQuad, 0.5f, 7.5f},
        {Ease::InCubic, 0.5f, 1.25f},     {Ease::OutCubic, 0.5f, 8.75f}, {Ease::OutBack, 0.5f, 10.876975f},
        {Ease::InBack, 0.5f, -0.876975f}, {Ease::InOutSine, 0.5f, 5.0f}, {Ease::Flash, 1.0f / 3.0f, 10.0f},
        {Ease::Linear, 2.0f, 10.0f},
    };
    for (const auto& c : cases)
    {
        value = 0.0f;
        Tween t = FloatTween(10.0f, 1.0f).SetEase(c.ease);
        Frame(0.0f);
        Frame(c.at);
        EXPECT_NEAR(value, c.expected, 1e-4f) << "ease " << static_cast<int>(c.ease) << " at " << c.at;
        t.Kill();
    }
}

TEST_F(TweenTest, DefaultEaseIsOutQuad)
{
    FloatTween(10.0f, 1.0f);
    Frame(0.0f);
    // OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75. Linear would give 5.
    Frame(0.5f);
    EXPECT_FLOAT_EQ(value, 7.5f);
}

TEST_F(TweenTest, CompletesExactlyOnTheEndAndFiresCompleteThenKill)
{
    std::vector<std::string> calls;
    Tween t = FloatTween(10.0f, 1.0f)
                  .SetEase(Ease::OutBack)
                  .OnComplete([&] { calls.push_back("complete"); })
                  .OnKill([&] { calls.push_back("kill"); });
    Frame(0.0f);
    // 0.9 s in total, just short of the end; the next frame reaches 1.2 s. OutBack runs above its
    // target on the way, so the exact 10 shows that the end value itself is written.
    Frames(3, 0.3f);
    EXPECT_TRUE(calls.empty());
    Frame(0.3f);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"complete", "kill"}));
    EXPECT_FALSE(t.IsActive());
    // A finished tween must not fire its callbacks again.
    Frames(3, 0.3f);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(TweenTest, ZeroDurationCompletesAtItsFirstStep)
{
    int completed = 0;
    // With no duration the start step is also the last: it writes the end value, completes and
    // kills the tween.
    FloatTween(5.0f, 0.0f).OnComplete([&] { ++completed; });
    Frame(0.0f);
    EXPECT_EQ(value, 5.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, DelayWaitsAndStartValuesAreReadWhenItEnds)
{
    FloatTween(10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    Frame(0.0f);
    Frame(0.25f);
    EXPECT_EQ(writes, 0);
    // Changed during the delay to show that the start value is read when the delay ends, not at
    // the start step.
    value = 4.0f;
    // Time left over after the delay counts at once: 0.25 + 0.5 - 0.5 leaves 0.25 s of motion in
    // this same frame.
    Frame(0.5f); // 0.25 s past the delay
    EXPECT_FLOAT_EQ(value, 4.0f + 6.0f * 0.25f);
}

TEST_F(TweenTest, UnscaledTweensRunWhileScaledTimeIsFrozen)
{
    float scaled = 0.0f;
    float unscaled = 0.0f;
    Tweens::To([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    Tweens::To([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.0f, 1.0f)
        .SetEase(Ease::Linear)
        .UseUnscaledTime();
    Tweens::Update(0.0f, 0.0f);
    // The first argument is scaled time and the second unscaled, so only the tween that asked for
    // unscaled time moves.
    Tweens::Update(0.0f, 0.5f);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
}

TEST_F(TweenTest, KillStopsWhereItStands)
{
    struct Case
    {
        bool complete;
        float expectedValue;
        std::vector<std::string> expectedCalls;
    };
    // Killing halfway leaves 5 and fires only the kill callback. With the complete flag, the tween
    // first jumps to 10 and reports completion.
    const Case cases[] = {
        {false, 5.0f, {"kill"}},
        {true, 10.0f, {"complete", "kill"}},
    };
    for (const auto& c : cases)
    {
        value = 0.0f;
        std::vector<std::string> calls;
        Tween t = FloatTween(10.0f, 1.0f)
                      .SetEase(Ease::Linear)
                      .OnComplete([&] { calls.push_back("complete"); })
                      .OnKill([&] { calls.push_back("kill"); });
        Frame(0.0f);
        Frame(0.5f);
        t.Kill(c.complete);
        EXPECT_FLOAT_EQ(value, c.expectedValue);
        EXPECT_EQ(calls, c.expectedCalls);
        EXPECT_FALSE(t.IsActive());
        Frame(0.5f);
        EXPECT_FLOAT_EQ(value, c.expectedValue) << "a killed tween never writes again";
        // A handle to a dead tween may still be used; the call has no effect.
        t.Kill();
        EXPECT_EQ(calls, c.expectedCalls) << "killing twice fires nothing";
    }
}

TEST_F(TweenTest, DestroyedTargetEndsTheTweenWithoutCompleting)
{
    bool alive = true;
    int target = 0;
    int completed = 0;
    int killed = 0;
    Tween t = FloatTween(10.0f, 1.0f)
                  .SetTarget(&target, [&] { return alive; })
                  .OnComplete([&] { ++completed; })
                  .OnKill([&] { ++killed; });
    Frame(0.0f);
    Frame(0.25f);
    const int writesBefore = writes;
    alive = false;
    Frame(0.25f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(writes, writesBefore);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
}

TEST_F(TweenTest, KillByTargetKillsOnlyThatTargetsTweens)
{
    int a = 0;
    int b = 0;
    Tween ta1 = FloatTween(1.0f, 1.0f).SetTarget(&a);
    Tween ta2 = FloatTween(1.0f, 1.0f).SetTarget(&a);
    Tween tb = FloatTween(1.0f, 1.0f).SetTarget(&b);
    // Returns how many tweens were killed. A null target, as tested at the end, matches none.
    EXPECT_EQ(Tweens::Kill(&a), 2);
    EXPECT_FALSE(ta1.IsActive());
    EXPECT_FALSE(ta2.IsActive());
    EXPECT_TRUE(tb.IsActive());
    EXPECT_EQ(Tweens::Kill(nullptr), 0);
}

TEST_F(TweenTest, LoopsRestartYoyoAndIncrement)
{
    struct Case
    {
        int loops;
        LoopType type;
        float at;
        float expected;
        bool active;
    };
    // One large frame may cross several loops. Yoyo at 1.25 is 0.25 into the way back, hence 7.5,
    // and two yoyo loops end at 0. Incremental adds 10 per loop, so 2.5 loops give 25. Restart at
    // 7.75 keeps only the 0.75 of the current loop.
    const Case cases[] = {
        {2, LoopType::Restart, 1.5f, 5.0f, true},
        {2, LoopType::Restart, 2.0f, 10.0f, false},
        {2, LoopType::Yoyo, 1.25f, 7.5f, true},
        {2, LoopType::Yoyo, 2.0f, 0.0f, false},
        {3, LoopType::Incremental, 2.5f, 25.0f, true},
        {3, LoopType::Incremental, 3.0f, 30.0f, false},
        {-1, LoopType::Incremental, 10.25f, 102.5f, true},
        {-1, LoopType::Restart, 7.75f, 7.5f, true},
    };
    for (const auto& c : cases)
    {
        value = 0.0f;
        int completed = 0;
        Tween t =
            FloatTween(10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] { ++completed; });
        Frame(0.0f);
        Frame(c.at);
        EXPECT_NEAR(value, c.expected, 1e-3f) << c.loops << " loops, type " << static_cast<int>(c.type);
        EXPECT_EQ(t.IsActive(), c.active);
        EXPECT_EQ(completed, c.active ? 0 : 1);
        t.Kill();
    }
}

TEST_F(TweenTest, InfiniteLoopsNeverComplete)
{
    int completed = 0;
    Tween t = FloatTween(360.0f, 1.0f)
                  .SetEase(Ease::Linear)
                  .SetLoops(-1, LoopType::Incremental)
                  .OnComplete([&] { ++completed; });
    Frame(0.0f);
    // Forty frames of 0.25 s make ten loops of 360 each.
    Frames(40, 0.25f);
    EXPECT_NEAR(value, 3600.0f, 1e-2f);
    // An endless tween has no end to jump to, so Complete leaves it running and fires nothing.
    t.Complete();
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(std::isinf(t.Duration(true)));
}

TEST_F(TweenTest, RewindRestoresTheStartAndPausesRestartPlaysAgain)
{
    Tween t = FloatTween(10.0f, 1.0f).SetEase(Ease::Linear).AutoKill(false);
    value = 1.0f;
    Frame(0.0f);
    // Runs to 1.25 s, past the end. The tween completes but stays usable because auto-kill is off.
    Frames(5, 0.25f);
    EXPECT_EQ(value, 10.0f);
    EXPECT_TRUE(t.IsActive()) << "auto-kill off keeps a completed tween";
    EXPECT_FALSE(t.IsPlaying());
    t.Rewind();
    EXPECT_EQ(value, 1.0f);
    EXPECT_FALSE(t.IsPlaying());
    Frame(0.5f);
    EXPECT_EQ(value, 1.0f) << "rewound tweens are paused";
    t.Restart();
    EXPECT_TRUE(t.IsPlaying());
    // After Restart the frame counts in full, with no new start step: 1 + 9 * 0.5 = 5.5.
    Frame(0.5f);
    EXPECT_FLOAT_EQ(value, 5.5f);
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes)
{
    Tween t = FloatTween(10.0f, 1.0f).SetEase(Ease::Linear);
    Frame(0.0f);
    Frame(0.25f);
    t.Pause();
    // Paused time is dropped, not saved up, so the value goes on from 2.5 once playing again.
    Frame(0.5f);
    EXPECT_FLOAT_EQ(value, 2.5f);
    t.Play();
    Frame(0.25f);
    EXPECT_FLOAT_EQ(value, 5.0f);
}

TEST_F(TweenTest, ThrowingCallbackIsLoggedAndOthersGoOn)
{
    Engine::Core::Log::ScopedCapture log;
    int other = 0;
    // Zero durations make both tweens complete within one update. The exception from the first
    // must be caught and logged there, or the second would not get its turn.
    FloatTween(1.0f, 0.0f).OnComplete([] { throw std::runtime_error("boom"); });
    Tweens::To([] { return 0.0f; }, [](float) {}, 1.0f, 0.0f).OnComplete([&] { ++other; });
    EXPECT_NO_THROW(Frame(0.0f));
    EXPECT_EQ(other, 1);
    EXPECT_TRUE(log.Contains(Engine::Core::LogType::Error, "[Tween] OnComplete"));
}

TEST_F(TweenTest, DelayedCallRunsOnceAfterItsDelay)
{
    int calls = 0;
    Tweens::Delay(0.5f, [&] { ++calls; });
    Frame(0.0f);
    Frame(0.4f);
    EXPECT_EQ(calls, 0);
    // The total is 0.6 s, past the 0.5 s delay, so the call is made once and later frames don't
    // repeat it.
    Frame(0.2f);
    EXPECT_EQ(calls, 1);
    Frame(1.0f);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, TweensMadeInACallbackStartNextFrame)
{
    float second = 0.0f;
    int secondWrites = 0;
    FloatTween(1.0f, 0.0f)
        .OnComplete(
            [&]
            {
                Tweens::To([&] { return second; },
                           [&](float v)
                           {
                               second = v;
                               ++secondWrites;
                           },
                           1.0f, 1.0f);
            });
    // The new tween is created while the update is under way and must not be stepped in that same
    // update. The next frame is its start step, so it writes once with its start value, whatever
    // time is passed.
    Frame(0.0f);
    EXPECT_EQ(secondWrites, 0);
    Frame(0.1f);
    EXPECT_EQ(secondWrites, 1);
    EXPECT_EQ(second, 0.0f);
}

} // namespace
