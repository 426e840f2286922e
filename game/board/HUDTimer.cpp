/*
 * Counts a level's time down and turns it into label text, a background colour, events and tick
 * sounds. A configured level resets the state; after that each frame goes through UpdateCountdown
 * to Advance, and a changed whole second goes through Show, which drives labels, thresholds and
 * ticks in that order. RecomputeRunning derives _isRunning from the ended flag, the time left and
 * both kinds of pause. Time away is measured between two UTC readings and fed through the same
 * Advance, so expiry has a single path.
 */
#include "game/board/HUDTimer.h"

#include "framework/audio/IAudioRuntime.h"

#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <cmath>

namespace QLX::Runtime
{

namespace
{

// Rounds up, so 0.2 s left still shows as 1 and a positive time left never shows as 0.
int32_t CeilToInt(float value)
{
    return static_cast<int32_t>(std::ceil(value));
}

} // namespace

HUDTimer::HUDTimer() = default;

HUDTimer::~HUDTimer()
{
    // The events hold handlers bound to this object, so they must be gone before it is. After an
    // earlier Unsubscribe the remembered refs are null and this does nothing.
    Unsubscribe();
}

const Engine::Core::FieldList& HUDTimer::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<HUDTimer>()
                                                    .Add("loader", &HUDTimer::loader)
                                                    .Add("boardController", &HUDTimer::boardController)
                                                    .Add("timerLabel", &HUDTimer::timerLabel)
                                                    .Add("tmpTimerLabel", &HUDTimer::tmpTimerLabel)
                                                    .Add("background", &HUDTimer::background)
                                                    .Add("startColor", &HUDTimer::startColor)
                                                    .Add("warningColor", &HUDTimer::warningColor)
                                                    .Add("dangerColor", &HUDTimer::dangerColor)
                                                    .Add("warningThresholdPercent", &HUDTimer::warningThresholdPercent)
                                                    .Add("dangerThresholdPercent", &HUDTimer::dangerThresholdPercent)
                                                    .Add("timerTickEvent", &HUDTimer::timerTickEvent)
                                                    .Add("timerTickOptions", &HUDTimer::timerTickOptions);
    return list;
}

void HUDTimer::OnCreate()
{
    if (!timerLabel)
    {
        timerLabel = GetComponent<Engine::UI::TextLabel>();
    }
    if (!tmpTimerLabel)
    {
        tmpTimerLabel = GetComponent<Engine::UI::RichTextLabel>();
    }
    if (!background)
    {
        background = GetComponent<Engine::UI::Image>();
    }
    // The loader is settled before the controller, because the controller is looked up on the
    // loader's object.
    if (!loader)
    {
        loader = Engine::World::FindFirst<LevelRuntimeLoader>();
    }
    if (!boardController && loader)
    {
        boardController = loader->GetComponent<BoardController>();
    }
}

void HUDTimer::OnUpdate()
{
    UpdateCountdown(Engine::World::Time::Delta());
}

std::string HUDTimer::FormatTime(int32_t wholeSeconds)
{
    const int32_t value = std::max(wholeSeconds, 0);
    return Engine::Core::Format("{0:00}:{1:00}", value / 60, value % 60);
}

bool HUDTimer::IsPaused() const
{
    // An ended countdown does not count as paused, even with pause time or a manual pause left
    // over.
    return !_ended && (_pauseRemaining > 0.0f || _manualPauseCount > 0);
}

void HUDTimer::OnEnable()
{
    Subscribe();
}

void HUDTimer::OnDisable()
{
    Unsubscribe();
    // Drops a pending snapshot, so time away is not charged if the timer is disabled before the
    // app returns.
    _backgroundSnapshotActive = false;
}

void HUDTimer::Subscribe()
{
    // The remembered target keeps a repeated call from adding the handler twice.
    if (LevelRuntimeLoader* target = loader.Get(); target != nullptr && !_subscribedLoader)
    {
        target->LevelConfigured.Add(this, &HUDTimer::OnLevelConfigured);
        _subscribedLoader = target;
    }
    if (BoardController* target = boardController.Get(); target != nullptr && !_subscribedController)
    {
        target->BoardEvaluated.Add(this, &HUDTimer::OnBoardEvaluated);
        _subscribedController = target;
    }
}

void HUDTimer::Unsubscribe()
{
    // Removes from the remembered targets rather than the public refs, which may have been pointed
    // elsewhere since Subscribe.
    if (auto* subscribed = _subscribedLoader.Get())
    {
        subscribed->LevelConfigured.Remove(this, &HUDTimer::OnLevelConfigured);
    }
    _subscribedLoader = nullptr;
    if (auto* subscribed = _subscribedController.Get())
    {
        subscribed->BoardEvaluated.Remove(this, &HUDTimer::OnBoardEvaluated);
    }
    _subscribedController = nullptr;
}

void HUDTimer::OnLevelConfigured(const std::shared_ptr<const LevelRuntimeConfig>& config)
{
    if (!config)
    {
        return;
    }
    const int32_t seconds = config->TimeSeconds();
    _pauseRemaining = 0.0f;
    _manualPauseCount = 0;
    _ended = false;
    _backgroundSnapshotActive = false;
    _warningActive = false;
    // A level of 0 seconds or less stays stopped but is not marked as ended.
    _isRunning = seconds > 0;
    _timeRemaining = static_cast<float>(seconds);
    // At least 1, because ApplyThresholds divides by it. Added time does not change it, so the
    // fractions stay relative to the configured time.
    _totalTime = static_cast<float>(std::max(seconds, 1));
    WarningStateChanged.Raise(false);
    _dangerActive = false;
    // A new level always shows its time, even when the previous level ended on the same whole second.
    _lastWholeSecond = -1;
    Show(seconds);
}

void HUDTimer::OnBoardEvaluated(const BoardValidationResult& result)
{
    if (!result.IsSolved())
    {
        return;
    }
    // The time left is kept as it was: that positive remainder is how ReviveWithExtraTime tells a
    // solved board from an expired countdown.
    _isRunning = false;
    _ended = true;
    _backgroundSnapshotActive = false;
}

void HUDTimer::UpdateCountdown(float deltaTime)
{
    // Time away is charged once, when the app returns; frames that keep running meanwhile (an unfocused window)
    // must not count it a second time.
    if (_backgroundSnapshotActive)
    {
        return;
    }
    // A timed pause runs out even while a manual pause is held. The frame that ends it spends
    // nothing on the countdown: with 0.010 s of pause left and a 0.016 s frame, the extra 0.006 s
    // is dropped.
    if (_pauseRemaining > 0.0f)
    {
        _pauseRemaining -= deltaTime;
        if (_pauseRemaining <= 0.0f)
        {
            _pauseRemaining = 0.0f;
            RecomputeRunning();
        }
        return;
    }
    if (_isRunning)
    {
        Advance(deltaTime);
    }
}

void HUDTimer::Pause()
{
    ++_manualPauseCount;
    RecomputeRunning();
}

void HUDTimer::Resume()
{
    // Clamped at 0, so a surplus Resume cannot cancel a later Pause.
    _manualPauseCount = std::max(_manualPauseCount - 1, 0);
    RecomputeRunning();
}

void HUDTimer::PauseFor(float seconds)
{
    if (seconds <= 0.0f || _ended)
    {
        return;
    }
    // Overlapping calls add up: 5 s and then 3 s pause for 8 s. UpdateCountdown or
    // ApplyBackgroundTime works this off and then calls RecomputeRunning.
    _pauseRemaining += seconds;
    _isRunning = false;
}

void HUDTimer::AddTime(float seconds)
{
    if (seconds <= 0.0f || _ended)
    {
        return;
    }
    _timeRemaining += seconds;
    Show(CeilToInt(_timeRemaining));
}

bool HUDTimer::ReviveWithExtraTime(float seconds)
{
    if (seconds <= 0.0f)
    {
        return false;
    }
    if (!_ended)
    {
        // Before the end this is plain added time and pauses stay in force, so true does not mean
        // that the countdown is running.
        AddTime(seconds);
        return true;
    }
    if (_timeRemaining > 0.0f)
    {
        return false;
    }
    _pauseRemaining = 0.0f;
    _manualPauseCount = 0;
    _ended = false;
    _backgroundSnapshotActive = false;
    _timeRemaining = std::max(_timeRemaining, 0.0f) + seconds;
    Show(CeilToInt(_timeRemaining));
    RecomputeRunning();
    return _isRunning;
}

void HUDTimer::RecomputeRunning()
{
    _isRunning = !_ended && _timeRemaining > 0.0f && _pauseRemaining <= 0.0f && _manualPauseCount == 0;
}

void HUDTimer::Advance(float seconds)
{
    if (seconds <= 0.0f || !_isRunning || _ended)
    {
        return;
    }
    _timeRemaining -= seconds;
    if (_timeRemaining > 0.0f)
    {
        Show(CeilToInt(_timeRemaining));
        return;
    }
    // The state is final before any event goes out. TimerExpired comes last, so a handler can call
    // ReviveWithExtraTime, which needs the ended flag set and no time left.
    _timeRemaining = 0.0f;
    _ended = true;
    _isRunning = false;
    Show(0);
    TimerExpired.Raise();
}

void HUDTimer::Show(int32_t wholeSeconds)
{
    // Advance calls this every frame, but the text, events and thresholds are only worked through
    // when the whole second changes.
    if (wholeSeconds == _lastWholeSecond)
    {
        return;
    }
    const int32_t previous = _lastWholeSecond;
    // Recorded before the event is raised, so a nested call with the same second returns at once.
    _lastWholeSecond = wholeSeconds;
    _displayText = FormatTime(wholeSeconds);
    WriteLabels();
    TimerUpdated.Raise(wholeSeconds);
    ApplyThresholds();
    TryTick(previous, wholeSeconds);
}

void HUDTimer::WriteLabels()
{
    if (auto* label = timerLabel.Get())
    {
        label->SetText(_displayText);
    }
    if (auto* label = tmpTimerLabel.Get())
    {
        label->SetText(_displayText);
    }
}

void HUDTimer::ApplyBackground()
{
    auto* image = background.Get();
    if (image == nullptr)
    {
        return;
    }
    switch (_band)
    {
    case Band::Danger:
        image->SetColor(dangerColor);
        break;
    case Band::Warning:
        image->SetColor(warningColor);
        break;
    case Band::Start:
        image->SetColor(startColor);
        break;
    }
}

void HUDTimer::ApplyThresholds()
{
    // Without a running countdown the band falls back to Start. This path raises the event each
    // time it is taken, while the one below raises it only on a change.
    if (!_isRunning || _totalTime <= 0.0f)
    {
        _warningActive = false;
        WarningStateChanged.Raise(false);
        _dangerActive = false;
        _band = Band::Start;
        ApplyBackground();
        return;
    }
    const float fraction = _timeRemaining / _totalTime;
    // The bands do not overlap. With the default thresholds and a 100 s level, 20 s left gives 0.2
    // and Warning, 10 s gives 0.1 and Danger. Entering Danger therefore also raises
    // WarningStateChanged with false.
    const bool danger = fraction <= dangerThresholdPercent;
    const bool warning = fraction > dangerThresholdPercent && fraction <= warningThresholdPercent;
    _dangerActive = danger;
    if (warning != _warningActive)
    {
        _warningActive = warning;
        WarningStateChanged.Raise(warning);
    }
    _band = danger ? Band::Danger : (warning ? Band::Warning : Band::Start);
    ApplyBackground();
}

void HUDTimer::TryTick(int32_t previous, int32_t current)
{
    DIVovoziDozo::Audio::IAudioRuntime* runtime = nullptr;
    // Ticks belong to a falling count only: previous is -1 for the first time shown after a level
    // is configured, and added time makes current larger than previous. The audio runtime is asked
    // for last, once all else allows a tick.
    if (_ended || _pauseRemaining > 0.0f || current <= 0 || current >= previous || previous < 0 ||
        _manualPauseCount > 0 || !timerTickEvent || !timerTickEvent->IsValid() ||
        !DIVovoziDozo::Audio::AudioRuntimeUtility::TryGetRuntime(runtime))
    {
        return;
    }
    // Tests crossings rather than exact values, since a long frame or time away can skip seconds.
    // A step from 31 to 30 ticks, 11 to 10 ticks, 45 to 44 does not, and a jump from 70 to 25
    // crosses two marks but plays one sound.
    const bool crossesHalfMinute = previous >= 31 && current <= 30;
    const bool crossesMinute = previous >= 61 && current <= 60;
    const bool lastTen = previous <= 60 && current <= 10;
    if (crossesHalfMinute || crossesMinute || lastTen)
    {
        runtime->PlayOneShot2D(timerTickEvent->EventPath(), timerTickOptions);
    }
}

void HUDTimer::OnAppPause(bool paused)
{
    if (paused)
    {
        TakeBackgroundSnapshot();
    }
    else
    {
        ApplyBackgroundSnapshot();
    }
}

void HUDTimer::OnAppFocus(bool focused)
{
    if (focused)
    {
        ApplyBackgroundSnapshot();
    }
    else
    {
        TakeBackgroundSnapshot();
    }
}

void HUDTimer::TakeBackgroundSnapshot()
{
    // Losing focus and being paused can both report one absence. The first snapshot is kept, so
    // the span runs from the earlier signal.
    if (_backgroundSnapshotActive || _ended || _timeRemaining <= 0.0f)
    {
        return;
    }
    _backgroundSnapshotUtc = Engine::Core::Clock::UtcNow();
    _backgroundSnapshotActive = true;
}

void HUDTimer::ApplyBackgroundSnapshot()
{
    if (!_backgroundSnapshotActive)
    {
        return;
    }
    const double elapsed = (Engine::Core::Clock::UtcNow() - _backgroundSnapshotUtc).TotalSeconds();
    // Cleared before the time is charged, so a second return signal for the same absence finds
    // nothing to charge.
    _backgroundSnapshotActive = false;
    // A clock set back while away gives a negative span, which charges nothing.
    if (elapsed > 0.0 && !_ended && _timeRemaining > 0.0f)
    {
        ApplyBackgroundTime(static_cast<float>(elapsed));
    }
}

void HUDTimer::ApplyBackgroundTime(float elapsed)
{
    // The timed pause absorbs time away first: with 5 s of pause left and 12 s away, 5 s end the
    // pause and 7 s are charged to the countdown.
    if (_pauseRemaining > 0.0f)
    {
        const float absorbed = std::min(_pauseRemaining, elapsed);
        _pauseRemaining -= absorbed;
        if (_pauseRemaining <= 0.0f)
        {
            _pauseRemaining = 0.0f;
            RecomputeRunning();
        }
        elapsed -= absorbed;
    }
    // Time spent in the background while paused by hand is not charged.
    if (elapsed <= 0.0f || _manualPauseCount > 0)
    {
        return;
    }
    if (!_ended && _timeRemaining > 0.0f && _pauseRemaining <= 0.0f)
    {
        // Advance ignores a stopped countdown, so the flag has to be set before the call.
        _isRunning = true;
        Advance(elapsed);
    }
    else
    {
        _isRunning = false;
    }
}

} // namespace QLX::Runtime
