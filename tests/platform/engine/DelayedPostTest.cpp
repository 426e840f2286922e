/*
 * Checks that a DelayedPost answers later through the frame loop and never inside the call to
 * After. Pending answers belong to the instance that posted them, so cancelling or destroying it
 * drops its own and no others. Steps on the manual clock decide when each answer is due.
 */
#include "EngineFixture.h"

#include "platform/engine/DelayedPost.h"

#include <limits>
#include <string>
#include <vector>

using namespace Engine::World;
using Strings = std::vector<std::string>;

class DelayedPostTest : public EngineTest
{
};

TEST_F(DelayedPostTest, NoDelayAnswersOnTheNextFrameNotAtOnce)
{
    // Values that give no usable delay, including NaN and infinity, count as zero; otherwise such
    // an answer might never come.
    const double kNoDelays[] = {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity()};
    for (double seconds : kNoDelays)
    {
        SCOPED_TRACE(seconds);
        DelayedPost posts;
        int runs = 0;
        posts.After(seconds, [&runs] { ++runs; });
        EXPECT_EQ(runs, 0);
        Step(2);
        EXPECT_EQ(runs, 1);
    }
}

TEST_F(DelayedPostTest, DelayedAnswerWaitsForItsTime)
{
    DelayedPost posts;
    int runs = 0;
    posts.After(0.5, [&runs] { ++runs; });
    // 0.3 s is short of 0.5. Three more steps reach 1.2 s, and the answer must still have run only
    // once.
    Step(1, 0.3);
    EXPECT_EQ(runs, 0);
    Step(3, 0.3);
    EXPECT_EQ(runs, 1);
}

TEST_F(DelayedPostTest, CancelDropsOnlyThisInstancesPendingAnswers)
{
    DelayedPost mine;
    DelayedPost other;
    Strings ran;
    mine.After(0.0, [&ran] { ran.push_back("mine now"); });
    mine.After(0.2, [&ran] { ran.push_back("mine later"); });
    other.After(0.0, [&ran] { ran.push_back("other now"); });
    other.After(0.2, [&ran] { ran.push_back("other later"); });
    mine.Cancel();
    // Cancel does not close the instance: a post made afterwards still runs, in its turn behind
    // the other instance's.
    mine.After(0.0, [&ran] { ran.push_back("mine after reset"); });
    Step(4, 0.1);
    EXPECT_EQ(ran, (Strings{"other now", "mine after reset", "other later"}));
}

TEST_F(DelayedPostTest, AnswersOfADestroyedInstanceAreDropped)
{
    int runs = 0;
    {
        DelayedPost posts;
        posts.After(0.0, [&runs] { ++runs; });
        posts.After(0.1, [&runs] { ++runs; });
    }
    Step(4, 0.1);
    EXPECT_EQ(runs, 0);
}
