#pragma once

#include "framework/audio/AudioRefs.h"
#include "framework/audio/AudioTypes.h"
#include "platform/assets/AssetRef.h"
#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"
#include "platform/engine/Task.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine::UI
{
class Button;
class TextLabel;
} // namespace Engine::UI

namespace Engine::World
{
class SceneObject;
}

namespace Engine::Anim
{
class ParticleSystem;
}

namespace Engine::Tween
{
class TweenComponent;
}

namespace QLX::Runtime
{
class BoardController;
class BoardInteractionController;
class BoardValidationResult;
class BoardView;
class HUDTimer;
class LevelProgressData;
} // namespace QLX::Runtime

namespace QLX::Playground::UI::Store
{
class StorePurchaseUpdate;
}

namespace QLX::Playground
{

class BoostersConfig;

// The three booster buttons of a level: time extend adds seconds, time stop freezes the countdown for a while with
// its own countdown display, auto shelf puts one shelf row in order by itself. A booster works from its unlock
// level, while the player owns one, no other booster is at work, the level is still being played and the player
// state is online (the counts belong to the server); a use is spent through the pending match at once.
class GameplayBoostersController : public Engine::World::Component
{
  public:
    static constexpr const char* TimeExtendItemId = "TIME_EXTEND";
    static constexpr const char* TimeStopItemId = "TIME_PAUSE";
    static constexpr const char* AutoShelfItemId = "AUTO_SHELF";
    static constexpr const char* TimeExtendUsedTrigger = "gameplay.booster.time_extend.used";
    static constexpr const char* TimeStopUsedTrigger = "gameplay.booster.time_stop.used";
    static constexpr const char* AutoShelfUsedTrigger = "gameplay.booster.auto_shelf.used";

    // Stand-ins for the scene's board interaction (tests and tools without one): when set, they take its place.
    struct Services
    {
        // Takes a named lock on the player's board input; 0 when there is no interaction.
        std::function<int32_t(const std::string& reason)> acquireInputLock;
        std::function<void(int32_t id)> releaseInputLock;
        // Shakes the chain and frees a locked book at no cost; empty without an interaction.
        std::function<Engine::World::Task<>(int32_t bookId)> unlockBookForAutoShelf;
        // Follows the store's purchases while the level runs; the returned function stops following.
        struct PurchaseUpdate
        {
            std::string itemId;
            bool hasCount = false;
            int32_t count = 0;
            int32_t delta = 0;
        };
        std::function<std::function<void()>(std::function<void(const std::vector<PurchaseUpdate>&)>)> followPurchases;
    };
    static void SetServices(Services services);
    static Services& CurrentServices();

    GameplayBoostersController();
    ~GameplayBoostersController() override;

    Engine::Assets::AssetRef<BoostersConfig> config;
    Engine::World::Ref<Engine::UI::Button> timeExtendButton;
    Engine::World::Ref<Engine::UI::Button> timeStopButton;
    Engine::World::Ref<Engine::UI::Button> autoShelfButton;
    Engine::World::Ref<Engine::UI::TextLabel> timeExtendCountLabel;
    Engine::World::Ref<Engine::UI::TextLabel> timeStopCountLabel;
    Engine::World::Ref<Engine::UI::TextLabel> autoShelfCountLabel;
    Engine::World::Ref<Runtime::HUDTimer> timer;
    Engine::World::Ref<Runtime::BoardController> boardController;
    Engine::World::Ref<Runtime::BoardView> boardView;
    Engine::World::Ref<Runtime::BoardInteractionController> interactionController;
    Engine::World::Ref<Engine::Anim::ParticleSystem> timeExtendParticle;
    Engine::World::Ref<Engine::Tween::TweenComponent> timeExtendTween;
    Engine::World::Ref<Engine::UI::TextLabel> timeExtendSecondsLabel;
    Engine::World::Ref<Engine::Tween::TweenComponent> timeStopIntroTween;
    Engine::World::Ref<Engine::Tween::TweenComponent> timeStopCountdownTween;
    Engine::World::Ref<Engine::UI::TextLabel> timeStopCountdownLabel;
    Engine::World::Ref<Engine::World::SceneObject> timeStopPrimaryRoot;
    bool timeStopPrimaryInitialActive = true;
    Engine::World::Ref<Engine::World::SceneObject> timeStopSecondaryRoot;
    bool timeStopSecondaryInitialActive = true;
    Engine::World::Ref<Engine::Anim::ParticleSystem> timeStopCompleteEffect;
    bool timeStopEffectInitialActive = false;
    Engine::Assets::AssetRef<DIVovoziDozo::Audio::AudioEventRef> timeStopTickEvent;
    DIVovoziDozo::Audio::AudioPlaybackOptions timeStopTickOptions =
        DIVovoziDozo::Audio::AudioPlaybackOptions::Default();
    Engine::Assets::AssetRef<DIVovoziDozo::Audio::AudioEventRef> timeStopEndEvent;
    DIVovoziDozo::Audio::AudioPlaybackOptions timeStopEndOptions = DIVovoziDozo::Audio::AudioPlaybackOptions::Default();
    Engine::Assets::AssetRef<DIVovoziDozo::Audio::AudioEventRef> autoShelfStartEvent;
    DIVovoziDozo::Audio::AudioPlaybackOptions autoShelfStartOptions =
        DIVovoziDozo::Audio::AudioPlaybackOptions::Default();
    Engine::Assets::AssetRef<DIVovoziDozo::Audio::AudioEventRef> timeExtendEvent;
    DIVovoziDozo::Audio::AudioPlaybackOptions timeExtendOptions = DIVovoziDozo::Audio::AudioPlaybackOptions::Default();
    bool debugLogs = false;
    bool useEconomyInventory = true;

    void HandleTimeExtendPressed();
    void HandleTimeStopPressed();
    void HandleAutoShelfPressed();
    // Reloads the progress as at start and refreshes the buttons, without waiting.
    void RefreshFromSave();

    Engine::Core::Event<> TimeExtendUsed;
    Engine::Core::Event<> TimeStopUsed;
    Engine::Core::Event<> AutoShelfUsed;

    // The auto-shelf plan: the target row, the book wanted in each of its columns (-1 for none) and the rows
    // counted as solved; false when no row can be completed.
    bool TrySelectAutoShelfTarget(int32_t& shelf, int32_t& row, std::vector<int32_t>& desiredRow,
                                  std::vector<bool>& lockedRows) const;

    bool ProgressLoaded() const { return _progressLoaded; }
    const Runtime::LevelProgressData& Progress() const { return *_progress; }
    bool AutoShelfRunning() const { return _autoShelfRunning; }
    bool TimeStopActive() const { return _timeStopActive; }
    int32_t TimeStopLockId() const { return _timeStopLockId; }
    float TimeExtendSeconds() const { return _timeExtendSeconds; }
    float TimeStopSeconds() const { return _timeStopSeconds; }
    float AutoShelfSwapDuration() const { return _autoShelfSwapDuration; }
    // The longest a particle effect shows once played: over it and every particle system under it (inactive ones
    // too), duration + largest start delay + largest start lifetime.
    static float EffectLifetime(const Engine::Anim::ParticleSystem& effect);
    // The level is still being played: no result taken.
    bool LevelInPlay() const;

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnDestroy() override;

  private:
    void ResolveReferences();
    bool HasInteraction() const;
    int32_t AcquireInputLock(const std::string& reason);
    void ReleaseInputLock(int32_t id);
    Engine::World::Task<> StartUpAsync();
    Engine::World::Task<> LoadProgressAsync();
    void RefreshButtons();
    void OnBoardEvaluated(const Runtime::BoardValidationResult& result);
    void RefreshLabels();
    bool EnsureReady() const;
    bool Refuse(int32_t unlockLevel) const;
    bool AnyBusy() const { return _timeExtendBusy || _timeStopActive || _autoShelfRunning; }
    int32_t LevelId() const;
    void PlaySound(const Engine::Assets::AssetRef<DIVovoziDozo::Audio::AudioEventRef>& ref,
                   const DIVovoziDozo::Audio::AudioPlaybackOptions& options) const;
    void OnPurchased(UI::Store::StorePurchaseUpdate update);
    Engine::World::Routine TimeStopReleaseRoutine();
    Engine::World::Routine TimeStopSequenceRoutine();
    void ApplyTimeStopRestingState();
    void ApplyTimeStopEndState();
    Engine::World::Routine TimeStopCompleteEffectRoutine(float seconds);
    void PlayTimeExtendFeedback();
    void UpdateTimeStopCountdownLabel(int32_t seconds);
    void UpdateTimeExtendDurationLabel();
    Engine::World::Routine AutoShelfRoutine(int32_t shelf, int32_t row, std::vector<int32_t> desiredRow,
                                            std::vector<bool> lockedRows);
    Engine::World::Routine UnlockBookForAutoShelfIfNeeded(int32_t bookId);

    std::unique_ptr<Runtime::LevelProgressData> _progress;
    bool _progressLoaded = false;
    bool _autoShelfRunning = false;
    int32_t _timeStopLockId = 0;
    Engine::World::RoutineHandle _timeStopReleaseRoutine;
    Engine::World::RoutineHandle _timeStopSequenceRoutine;
    Engine::World::RoutineHandle _timeStopEffectRoutine;
    bool _timeStopActive = false;
    bool _timeExtendBusy = false;
    float _timeExtendSeconds = 0.0f;
    float _timeStopSeconds = 0.0f;
    float _autoShelfSwapDuration = 0.0f;
    Engine::World::Ref<Runtime::HUDTimer> _followedTimer;
    Engine::World::Ref<Runtime::BoardController> _followedBoard;
};

} // namespace QLX::Playground
