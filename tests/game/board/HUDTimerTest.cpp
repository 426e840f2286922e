/*
 * Runs the HUD countdown in a test scene and checks its text, colour bands, tick sounds, pauses,
 * revives and handling of time spent in the background. The fixture builds one object with the
 * level loader and board controller and another with the labels, image and timer. A test pushes a
 * level through the loader, which starts the countdown at once, then lets simulated seconds pass
 * and compares the timer's state with what its events recorded. Ticks are caught by an audio
 * service that notes the displayed text when a sound is requested, so the service has to be
 * registered before the scene runs.
 */
#include "game/board/HUDTimer.h"

#include "framework/audio/AudioRefs.h"
#include "framework/audio/AudioService.h"
#include "framework/audio/FmodAudioBackend.h"
#include "framework/audio/VantorAudioBackend.h"
#include "framework/core/ServicesLocator.h"
#include "game/board/BoardController.h"
#include "game/board/LevelRuntimeLoader.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/Middleware.h"
#include "platform/engine/AppCallbacks.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TextLabel.h"
#include "tests/game/board/BoardSceneFixture.h"
#include "tests/game/board/BoardTestBooks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace QLX::Runtime;
using namespace BoardTestBooks;

namespace
{

// The audio service on the middleware backend, telling each 2D one-shot to the test before it plays.
class TickListeningAudio : public DIVovoziDozo::Audio::AudioService
{
  public:
    // The base service gets an empty first argument and a null last one, so a one-shot is played
    // from its path on the given backend. The callback is moved into the member after the base is
    // built.
    explicit TickListeningAudio(std::function<void(const std::string&)> onPlay)
        : AudioService({}, std::make_shared<DIVovoziDozo::Audio::FmodAudioBackend>(), nullptr),
          _onPlay(std::move(onPlay))
    {
    }
    DIVovoziDozo::Audio::AudioInstanceHandle PlayOneShot2D(const std::string& path,
                                                           const DIVovoziDozo::Audio::AudioPlaybackOptions& o) override
    {
        // The callback runs before the base call, so a request is recorded whatever the backend
        // then makes of the path.
        _onPlay(path);
        return AudioService::PlayOneShot2D(path, o);
    }

  private:
    std::function<void(const std::string&)> _onPlay;
};

Engine::Assets::AssetRef<DIVovoziDozo::Audio::AudioEventRef> TickEvent()
{
    auto ref = Engine::Assets::Asset::Create<DIVovoziDozo::Audio::AudioEventRef>();
    ref->eventReference = "event:/SFX/Timer/Tick";
    return ref;
}

// One shelf with two slots. The start {1, 0} against the goal {0, 1} leaves the board exactly one
// swap of slots 0 and 1 from solved; startSolved makes start and goal equal. The vectors hold two
// entries each to match the 1 x 1 x 2 dimensions.
std::shared_ptr<const LevelRuntimeConfig> TimedLevel(int seconds, bool startSolved = false)
{
    const auto catalog = Numbered({Book(1), Book(2)});
    const std::vector<int32_t> start = startSolved ? std::vector<int32_t>{0, 1} : std::vector<int32_t>{1, 0};
    return std::make_shared<const LevelRuntimeConfig>(LevelRuntimeConfig::Params{
        .seed = 1,
        .dimensions = BoardDimensions(1, 1, 2),
        .primaryRule = RuleId::None,
        .secondaryRule = RuleId::Volumes,
        .timeSeconds = seconds,
        .catalog = catalog,
        .startLayout = start,
        .goalLayout = Identity(2),
        .visuals = std::vector<BookVisualDescriptor>(2),
        .lockedBooks = std::vector<bool>(2, false),
        .blockedSlots = std::vector<bool>(2, false),
    });
}

// The level object (loader, controller) and the HUD's countdown, which finds both by itself.
class TimerFixture : public BoardSceneTest
{
  protected:
    void SetUp() override
    {
        BoardSceneTest::SetUp();
        tick = TickEvent();
        DIVovoziDozo::ServicesLocator::Register<DIVovoziDozo::Audio::IAudioService>(
            std::make_shared<TickListeningAudio>(
                [this](const std::string& path)
                {
                    // Recording the text instead of the path ties each sound to the second on
                    // display. It also pins the order inside the timer: the new value has to be
                    // written before the tick is played, or the entries would be one second too
                    // high. The callback reads the timer member, so no tick may come before the
                    // scene callback has set it.
                    ticks.push_back(timer->DisplayText());
                    EXPECT_EQ(path, "event:/SFX/Timer/Tick");
                }));
        LoadScene(
            [this]
            {
                auto& level = Engine::World::SceneObject::Create("Level");
                level.AddComponent<LevelRuntimeLoader>();
                controller = level.AddComponent<BoardController>();
                auto& hud = Engine::World::SceneObject::Create("HUD");
                plainLabel = hud.AddComponent<Engine::UI::TextLabel>();
                richLabel = hud.AddComponent<Engine::UI::RichTextLabel>();
                image = hud.AddComponent<Engine::UI::Image>();
                timer = hud.AddComponent<HUDTimer>();
                // Set while the scene is being built, so the event is in place before the first
                // level arrives.
                timer->timerTickEvent = tick;
            });
        // The subscriptions below dereference the timer, so a scene that failed to build has to
        // stop here. They are added after loading, which means the vectors hold only what happens
        // from this point on.
        ASSERT_NE(timer, nullptr);
        timer->TimerUpdated.Add([this](int v) { shown.push_back(v); });
        timer->TimerExpired.Add([this] { ++expired; });
        timer->WarningStateChanged.Add([this](bool on) { warnings.push_back(on); });
    }

    void TearDown() override
    {
        // The registered service holds a callback that captures this fixture, so it is dropped
        // before the fixture goes away and before the base class tears the scene down.
        DIVovoziDozo::ServicesLocator::ResetForTests();
        Engine::Audio::AudioMixer::ResetForTests();
        BoardSceneTest::TearDown();
    }

    // The push reaches the enabled loader synchronously: tests read the display right after this
    // call without running a frame.
    void Start(int seconds) { LevelRuntimeLoader::PushPreview(TimedLevel(seconds)); }
    void Run(float seconds) { RunSeconds(seconds); }

    BoardController* controller = nullptr;
    HUDTimer* timer = nullptr;
    Engine::UI::TextLabel* plainLabel = nullptr;
    Engine::UI::RichTextLabel* richLabel = nullptr;
    Engine::UI::Image* image = nullptr;
    std::vector<int> shown;
    std::vector<bool> warnings;
    std::vector<std::string> ticks;
    Engine::Assets::AssetRef<DIVovoziDozo::Audio::AudioEventRef> tick;
    int expired = 0;
};

float RenderedRms(int frames)
{
    const std::vector<float> out = Engine::Audio::AudioMixer::Render(frames);
    double sum = 0.0;
    for (float v : out)
        sum += static_cast<double>(v) * v;
    // Empty output counts as silence; without the check the division would be 0 by 0.
    return out.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(out.size())));
}

} // namespace

TEST(HUDTimerFormat, MinutesAndSecondsWithTwoDigits)
{
    struct Case
    {
        int seconds;
        const char* text;
    };
    // 125 s is 2 x 60 + 5. Minutes are not folded into hours and grow past two digits, so 6000 s
    // reads 100:00, and negative input is clamped to zero.
    for (const Case& c : {Case{125, "02:05"}, Case{6000, "100:00"}, Case{-5, "00:00"}, Case{0, "00:00"},
                          Case{59, "00:59"}, Case{90, "01:30"}})
    {
        EXPECT_EQ(HUDTimer::FormatTime(c.seconds), c.text) << c.seconds;
    }
}

TEST_F(TimerFixture, DisplayShowsTheCeilingOfTheTimeLeft)
{
    Start(90);
    EXPECT_EQ(timer->DisplayText(), "01:30");
    EXPECT_EQ(plainLabel->Text(), "01:30");
    EXPECT_EQ(richLabel->Text(), "01:30");
    EXPECT_TRUE(timer->IsRunning());
    // 89.75 s are left, and the ceiling still shows 90. The display drops to 89 only when the full
    // second has passed, so a level begins on its own number and 00:00 appears only when nothing
    // is left.
    Run(0.25f);
    EXPECT_EQ(timer->DisplayText(), "01:30");
    Run(0.75f);
    EXPECT_EQ(timer->DisplayText(), "01:29");
    EXPECT_EQ(plainLabel->Text(), "01:29");
    // The update event follows the whole second shown, not the frame: one entry for the start and
    // one for the single change.
    EXPECT_EQ(shown, (std::vector<int>{90, 89}));
}

TEST_F(TimerFixture, ExpiresOnceAtZero)
{
    Start(2);
    Run(1.9f);
    EXPECT_EQ(timer->DisplayText(), "00:01");
    EXPECT_EQ(expired, 0);
    // 1.9 s leave 0.1 s, shown as 1. Another 0.2 s overshoots zero by 0.1 s, yet the time left is
    // clamped to 0 and the event comes once; the further second below must not raise it again.
    Run(0.2f);
    EXPECT_EQ(timer->DisplayText(), "00:00");
    EXPECT_EQ(expired, 1);
    EXPECT_FALSE(timer->IsRunning());
    Run(1.0f);
    EXPECT_EQ(expired, 1);
    EXPECT_FLOAT_EQ(timer->TimeRemaining(), 0.0f);
}

// Zero seconds means a level without a limit, not one that is already over: the display reads
// 00:00, but the countdown never starts and so never expires.
TEST_F(TimerFixture, LevelWithoutTimeNeverCountsDown)
{
    Start(0);
    EXPECT_FALSE(timer->IsRunning());
    EXPECT_EQ(timer->DisplayText(), "00:00");
    Run(5.0f);
    EXPECT_EQ(expired, 0);
}

TEST_F(TimerFixture, WarningAndDangerBandsFollowTheFractionLeft)
{
    Start(100);
    // Starting the level may itself report a warning state, so the record is emptied to leave only
    // the changes made by the steps.
    warnings.clear();
    struct Step
    {
        float run;
        int shownValue;
        HUDTimer::Band band;
        bool warning;
        bool danger;
    };
    // With 100 s the seconds left equal the percentage left, and the runs add up: 69 leaves 31, 1
    // more leaves 30, then 16, 15 and 5. The pairs 31/30 and 16/15 sit on both sides of each limit
    // and show that 30 % already belongs to the warning band and 15 % to danger.
    const Step steps[] = {
        {69.0f, 31, HUDTimer::Band::Start, false, false},  {1.0f, 30, HUDTimer::Band::Warning, true, false},
        {14.0f, 16, HUDTimer::Band::Warning, true, false}, {1.0f, 15, HUDTimer::Band::Danger, false, true},
        {10.0f, 5, HUDTimer::Band::Danger, false, true},
    };
    for (const Step& s : steps)
    {
        Run(s.run);
        SCOPED_TRACE(timer->DisplayText());
        EXPECT_EQ(shown.back(), s.shownValue);
        EXPECT_EQ(timer->BackgroundBand(), s.band);
        EXPECT_EQ(timer->IsWarningActive(), s.warning);
        EXPECT_EQ(timer->IsDangerActive(), s.danger);
        const Engine::Math::Color expected =
            s.danger ? timer->dangerColor : (s.warning ? timer->warningColor : timer->startColor);
        EXPECT_EQ(image->Color(), expected);
    }
    // Warning and danger exclude each other, so entering danger at 15 switches the warning off.
    // That gives two events over five steps, with none for steps that stay in their band.
    EXPECT_EQ(warnings, (std::vector<bool>{true, false}));
}

TEST_F(TimerFixture, TicksAtTheMinuteTheHalfMinuteAndTheLastTenSeconds)
{
    Start(100);
    Run(100.0f);
    EXPECT_EQ(expired, 1);
    // Twelve ticks: one at 60, one at 30 and one for each second from 10 down to 1. Reaching zero
    // raises the expiry event and no tick.
    EXPECT_EQ(ticks, (std::vector<std::string>{"01:00", "00:30", "00:10", "00:09", "00:08", "00:07", "00:06", "00:05",
                                               "00:04", "00:03", "00:02", "00:01"}));
}

TEST_F(TimerFixture, NoTickWithoutEventOrWhilePausedByHand)
{
    timer->timerTickEvent = nullptr;
    Start(12);
    // 12 s become 9, passing the marks at 10 and 9 without a sound because no event is assigned.
    Run(3.0f);
    EXPECT_TRUE(ticks.empty());
    timer->timerTickEvent = tick;
    timer->Pause();
    // This call leaves the time at 9. One second after Resume the tick reads 00:08, and adding 5
    // gives 00:13; had a second been taken off here, those values would be 00:07 and 00:12.
    timer->AddTime(-1.0f);
    Run(3.0f);
    EXPECT_TRUE(ticks.empty());
    timer->Resume();
    Run(1.0f);
    EXPECT_EQ(ticks, (std::vector<std::string>{"00:08"}));
    // Added time raises the value and never ticks.
    timer->AddTime(5.0f);
    EXPECT_EQ(timer->DisplayText(), "00:13");
    EXPECT_EQ(ticks.size(), 1u);
}

TEST_F(TimerFixture, TheTickIsTheShippedClockEventHeardThroughTheMiddleware)
{
    Engine::Audio::AudioMixer::ResetForTests();
    // The banks are loaded and their samples flushed before the countdown starts, because the tick
    // is measured in the very first frames rendered after it is played.
    Engine::Audio::Middleware::LoadBank("Master", true);
    Engine::Audio::Middleware::LoadBank("SFX", true);
    Engine::Audio::Middleware::FlushSampleLoading();
    Start(12);
    Run(1.0f);
    // Output is rendered and thrown away so that the next measurement covers only fresh sound.
    // With 11 s left no tick is due, so that stretch has to be exactly silent.
    RenderedRms(48000);
    EXPECT_TRUE(ticks.empty());
    EXPECT_FLOAT_EQ(RenderedRms(4800), 0.0f) << "no tick above ten seconds in a short level";
    Run(1.0f);
    ASSERT_EQ(ticks, std::vector<std::string>{"00:10"});
    EXPECT_GT(RenderedRms(4800), 0.01f) << "the tick is audible";
    // Lets the tick ring out before the check that nothing of it is left, which would catch an
    // event that loops.
    RenderedRms(48000);
    EXPECT_FLOAT_EQ(RenderedRms(4800), 0.0f) << "and short";
}

TEST_F(TimerFixture, NoTickWithoutAnAudioRuntime)
{
    DIVovoziDozo::ServicesLocator::Register<DIVovoziDozo::Audio::IAudioService>(
        std::make_shared<DIVovoziDozo::Audio::AudioService>(
            Engine::Assets::AssetRef<DIVovoziDozo::Audio::AudioCatalog>(),
            std::make_shared<DIVovoziDozo::Audio::VantorAudioBackend>(), nullptr));
    // 12 s minus 5 s passes the marks at 10, 9, 8 and 7 with this backend, and the last second
    // reaches 6 with no service registered. The countdown has to carry on in both situations.
    Start(12);
    Run(5.0f);
    EXPECT_TRUE(ticks.empty()) << "the engine backend has no event path: the tick is silent";
    DIVovoziDozo::ServicesLocator::ResetForTests();
    Run(1.0f);
    EXPECT_TRUE(ticks.empty()) << "no audio service at all";
}

TEST_F(TimerFixture, ManualPausesNest)
{
    Start(60);
    timer->Pause();
    timer->Pause();
    // Two pauses need two resumes, so the first Resume leaves the countdown standing.
    timer->Resume();
    EXPECT_TRUE(timer->IsPaused());
    EXPECT_FALSE(timer->IsRunning());
    Run(5.0f);
    EXPECT_EQ(timer->DisplayText(), "01:00");
    timer->Resume();
    EXPECT_TRUE(timer->IsRunning());
    // A surplus Resume must not be counted. If the depth went to -1, the Pause below would only
    // bring it back to 0 and the countdown would keep running.
    timer->Resume();
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_FALSE(timer->IsPaused());
    timer->Pause();
    EXPECT_FALSE(timer->IsRunning());
}

TEST_F(TimerFixture, TimedPausesAddUpAndEndByThemselves)
{
    Start(60);
    timer->PauseFor(15.0f);
    timer->PauseFor(15.0f);
    // Zero seconds add nothing, so the total is 15 + 15 = 30 s. After 29.9 s the pause still
    // holds, and 0.2 s more ends it without a Resume.
    timer->PauseFor(0.0f);
    EXPECT_TRUE(timer->IsPaused());
    Run(29.9f);
    EXPECT_EQ(timer->DisplayText(), "01:00");
    EXPECT_TRUE(timer->IsPaused());
    Run(0.2f);
    EXPECT_FALSE(timer->IsPaused());
    EXPECT_TRUE(timer->IsRunning());
    // Whether or not the 0.1 s beyond the pause is charged, the result is the same: 59.0 and 58.9
    // both show as 59.
    Run(1.0f);
    EXPECT_EQ(timer->DisplayText(), "00:59");
}

TEST_F(TimerFixture, SolvingTheBoardStopsTheCountdownForGood)
{
    Start(60);
    BoardValidationResult result;
    // Turns {1, 0} into the goal {0, 1}. From then on added time, timed pauses and revives are
    // refused, so the time left stays at 60.
    ASSERT_TRUE(controller->TrySwap(0, 1, result));
    ASSERT_TRUE(result.IsSolved());
    EXPECT_FALSE(timer->IsRunning());
    Run(5.0f);
    EXPECT_EQ(timer->DisplayText(), "01:00");
    timer->AddTime(10.0f);
    timer->PauseFor(10.0f);
    EXPECT_FALSE(timer->IsPaused());
    EXPECT_FLOAT_EQ(timer->TimeRemaining(), 60.0f);
    EXPECT_FALSE(timer->ReviveWithExtraTime(30.0f));
    EXPECT_EQ(expired, 0);
}

TEST_F(TimerFixture, ReviveAfterExpiryRunsAgainAndCanExpireAgain)
{
    Start(3);
    timer->PauseFor(1.0f);
    // 3 s of level plus the 1 s timed pause make 4 s, so 4.1 s is just past expiry.
    Run(4.1f);
    ASSERT_EQ(expired, 1);
    // A pause made by hand after expiry must not hold back the revive: the accepted call clears
    // it, sets 30 s and runs. A revive of zero seconds is refused and changes nothing.
    timer->Pause();
    EXPECT_FALSE(timer->ReviveWithExtraTime(0.0f));
    EXPECT_TRUE(timer->ReviveWithExtraTime(30.0f));
    EXPECT_EQ(timer->DisplayText(), "00:30");
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_FALSE(timer->IsPaused());
    Run(30.1f);
    EXPECT_EQ(expired, 2);
    // Before expiry a revive only adds time.
    Start(10);
    EXPECT_TRUE(timer->ReviveWithExtraTime(5.0f));
    EXPECT_EQ(timer->DisplayText(), "00:15");
}

TEST_F(TimerFixture, BackgroundTimeIsChargedOnReturn)
{
    struct Case
    {
        const char* name;
        int levelSeconds;
        float timedPause;
        bool pausedByHand;
        double away;
        float expectedLeft;
        int expectedExpired;
    };
    // Time left is the level time minus the absence, after any timed pause has used up its share.
    // Plain: 60 - 20 = 40. With a 5 s pause: 60 - (20 - 5) = 45. A pause by hand shields the whole
    // absence, and 10 - 60 is clamped to 0 with one expiry.
    const Case cases[] = {
        {"plain", 60, 0.0f, false, 20.0, 40.0f, 0},
        {"timed pause absorbs first", 60, 5.0f, false, 20.0, 45.0f, 0},
        {"paused by hand is not charged", 60, 0.0f, true, 20.0, 60.0f, 0},
        {"expires at once", 10, 0.0f, false, 60.0, 0.0f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        expired = 0;
        // The timer is shared by the cases, so each new level also has to clear old pauses. The
        // last case follows the one paused by hand and could not expire if that pause carried
        // over.
        Start(c.levelSeconds);
        if (c.timedPause > 0.0f)
        {
            timer->PauseFor(c.timedPause);
        }
        if (c.pausedByHand)
        {
            timer->Pause();
        }
        // One absence reports both a focus loss and an app pause, and both end on return. It must
        // be charged once: counted twice, the plain case would end at 20 instead of 40. The clock
        // moves without any frames, as it does while an app is suspended.
        Engine::World::AppCallbacks::SendFocus(false);
        Engine::World::AppCallbacks::SendPause(true);
        clock->AdvanceSeconds(c.away);
        Engine::World::AppCallbacks::SendPause(false);
        Engine::World::AppCallbacks::SendFocus(true);
        EXPECT_FLOAT_EQ(timer->TimeRemaining(), c.expectedLeft);
        EXPECT_EQ(expired, c.expectedExpired);
        EXPECT_FALSE(timer->IsPaused() && !c.pausedByHand);
    }
}

TEST_F(TimerFixture, FramesWhileUnfocusedDoNotChargeTheSameTimeTwice)
{
    Start(60);
    Engine::World::AppCallbacks::SendFocus(false);
    // The desktop keeps running frames while the window is merely unfocused; those 10 s of wall time are charged
    // once, on return, not also by the frames.
    Run(10.0f);
    Engine::World::AppCallbacks::SendFocus(true);
    // 60 - 10 = 50. If the frames had counted down as well, 40 would be left.
    EXPECT_FLOAT_EQ(timer->TimeRemaining(), 50.0f);
    // Disabling drops a held timestamp.
    Engine::World::AppCallbacks::SendFocus(false);
    // The focus loss above stored a time. Disabling forgets it, so the 30 s that follow are not
    // charged when focus comes back.
    timer->SetEnabled(false);
    clock->AdvanceSeconds(30.0);
    timer->SetEnabled(true);
    Engine::World::AppCallbacks::SendFocus(true);
    EXPECT_FLOAT_EQ(timer->TimeRemaining(), 50.0f);
}

TEST_F(TimerFixture, NewLevelWithTheSameTimeShowsItAgain)
{
    Start(20);
    // Leaves 2.5 s, shown as 3. That is 12.5 % of the level and therefore in the danger band.
    Run(17.5f);
    ASSERT_EQ(shown.back(), 3);
    ASSERT_TRUE(timer->IsDangerActive());
    ASSERT_EQ(timer->BackgroundBand(), HUDTimer::Band::Danger);
    shown.clear();
    // The new level starts on the whole second the last one showed: it is still written and coloured afresh.
    Start(3);
    // A timer that only compared whole seconds would see 3 again and skip the update, keeping the
    // danger colour although the new level has all of its time left.
    EXPECT_EQ(shown, (std::vector<int>{3}));
    EXPECT_EQ(timer->DisplayText(), "00:03");
    EXPECT_FALSE(timer->IsDangerActive());
    EXPECT_EQ(timer->BackgroundBand(), HUDTimer::Band::Start);
}
