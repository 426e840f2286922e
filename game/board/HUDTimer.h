#pragma once

#include "game/board/BoardController.h"
#include "game/board/BoardValidationResult.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"

#include "framework/audio/AudioRefs.h"
#include "framework/audio/AudioTypes.h"
#include "platform/assets/AssetRef.h"

#include "platform/core/DateTime.h"
#include "platform/core/Event.h"
#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/math/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TextLabel.h"

#include <cstdint>
#include <memory>
#include <string>

namespace QLX::Runtime
{

// The level's countdown: shows the time left as "mm:ss" (the ceiling of the time left), colours its background as
// time runs low, ticks at a few moments, and raises TimerExpired when time is up. Manual pauses nest, a timed pause
// adds up, added time extends the level, and wall-clock time spent in the background is charged on return unless
// the countdown is paused by hand.
class HUDTimer : public Engine::World::Component
{
  public:
    // Which background colour the thresholds chose.
    enum class Band
    {
        Start,
        Warning,
        Danger,
    };

    HUDTimer();
    ~HUDTimer() override;

    // Settings. Without a loader the first active one in the scene is taken; without a controller, the one on the
    // loader's object.
    Engine::World::Ref<LevelRuntimeLoader> loader;
    Engine::World::Ref<BoardController> boardController;
    // The labels that show the time and the background coloured by the thresholds; the ones on the same object
    // when none is set.
    Engine::World::Ref<Engine::UI::TextLabel> timerLabel;
    Engine::World::Ref<Engine::UI::RichTextLabel> tmpTimerLabel;
    Engine::World::Ref<Engine::UI::Image> background;
    Engine::Math::Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
    Engine::Math::Color warningColor{1.0f, 0.65f, 0.0f, 1.0f};
    Engine::Math::Color dangerColor{0.94f, 0.27f, 0.2f, 1.0f};
    // Fractions of the level's time, not percentages.
    float warningThresholdPercent = 0.3f;
    float dangerThresholdPercent = 0.15f;
    // The tick sound; none means no tick. Played as a 2D one-shot through the audio runtime.
    Engine::Assets::AssetRef<DIVovoziDozo::Audio::AudioEventRef> timerTickEvent;
    DIVovoziDozo::Audio::AudioPlaybackOptions timerTickOptions = DIVovoziDozo::Audio::AudioPlaybackOptions::Default();

    void Pause();
    void Resume();
    void PauseFor(float seconds);
    void AddTime(float seconds);
    // After expiry: clears every pause and runs again with the extra time; false when the board was solved.
    bool ReviveWithExtraTime(float seconds);

    bool IsRunning() const { return _isRunning; }
    bool IsPaused() const;
    bool IsWarningActive() const { return _warningActive; }
    bool IsDangerActive() const { return _dangerActive; }
    float TimeRemaining() const { return _timeRemaining; }
    // The text the labels show and the band of the background's colour.
    const std::string& DisplayText() const { return _displayText; }
    Band BackgroundBand() const { return _band; }

    // "mm:ss" with at least two digits each; negative values count as 0 (125 -> "02:05", 6000 -> "100:00").
    static std::string FormatTime(int32_t wholeSeconds);

    Engine::Core::Event<int32_t> TimerUpdated;
    Engine::Core::Event<> TimerExpired;
    Engine::Core::Event<bool> WarningStateChanged;

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    // The countdown runs on the game's scaled time.
    void OnUpdate() override;
    void OnAppPause(bool paused) override;
    void OnAppFocus(bool focused) override;

  private:
    void UpdateCountdown(float deltaTime);
    void OnLevelConfigured(const std::shared_ptr<const LevelRuntimeConfig>& config);
    void OnBoardEvaluated(const BoardValidationResult& result);
    void RecomputeRunning();
    void Advance(float seconds);
    void Show(int32_t wholeSeconds);
    void ApplyThresholds();
    void TryTick(int32_t previous, int32_t current);
    void WriteLabels();
    void ApplyBackground();
    void TakeBackgroundSnapshot();
    void ApplyBackgroundSnapshot();
    void ApplyBackgroundTime(float elapsed);
    void Subscribe();
    void Unsubscribe();

    float _timeRemaining = 0.0f;
    int32_t _lastWholeSecond = -1;
    bool _warningActive = false;
    bool _dangerActive = false;
    float _totalTime = 1.0f;
    float _pauseRemaining = 0.0f;
    int32_t _manualPauseCount = 0;
    bool _ended = false;
    bool _backgroundSnapshotActive = false;
    Engine::Core::DateTime _backgroundSnapshotUtc;
    bool _isRunning = false;
    std::string _displayText;
    Band _band = Band::Start;
    Engine::World::Ref<LevelRuntimeLoader> _subscribedLoader;
    Engine::World::Ref<BoardController> _subscribedController;
};

} // namespace QLX::Runtime
