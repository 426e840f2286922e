// The result jingle, the reward label's count-up and the coin flight to the wallet display.
#include "game/ads/RewardedAdButton.h"
#include "game/ads/RewardedGateButton.h"
#include "game/endscreen/EndScreenController.h"
#include "game/shared/PopupInputIsolationScope.h"
#include "game/shared/PopupSequencePlayer.h"

#include "game/shared/CoinsDisplay.h"

#include "framework/audio/FmodMusicPlayer.h"
#include "framework/audio/IAudioService.h"
#include "framework/audio/SoundComponents.h"
#include "framework/core/ServicesLocator.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/assets/Resources.h"
#include "platform/audio/EventInstance.h"
#include "platform/audio/Middleware.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Tasks.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Random.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <exception>
#include <string>

namespace QLX::Playground
{

using DIVovoziDozo::Audio::FmodMusicCatalog;
using DIVovoziDozo::Audio::FmodMusicPlayer;
using Engine::Core::Log;
using Engine::Math::Vector3;
using Engine::World::Inactive;
using Engine::World::SceneObject;

namespace
{
const char* kTag = "[EndScreenController] ";
// Interface coins fly in screen pixels: a world unit of spread at the flight depth spans about this much.
constexpr float kUiPixelsPerUnit = 180.0f;

// Formats a position with two decimals for trace output; snprintf cuts off anything beyond the
// buffer.
std::string Describe(const Vector3& v)
{
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buffer;
}

// Returns null for a transform that is not an interface rect. The coin code uses that result to
// tell interface objects from 3D ones.
Engine::UI::UiRect* AsRect(Engine::World::Transform* transform)
{
    return dynamic_cast<Engine::UI::UiRect*>(transform);
}

// The screen point of an interface rect: overlay canvases place it in pixels, the others through the camera.
Vector3 ScreenPointOf(Engine::UI::UiRect& rect, const Engine::Render::Camera* camera)
{
    const auto corners = rect.WorldCorners();
    // Corners 0 and 2 lie diagonally opposite, so their average is the centre of the rect whatever
    // its pivot.
    const Vector3 centre = (corners[0] + corners[2]) * 0.5f;
    const auto* canvas = rect.Object().GetInParent<Engine::UI::Canvas>(Inactive::Include);
    // Without a canvas or a camera no projection is possible, so the centre is taken as pixels
    // already.
    if (canvas == nullptr || canvas->EffectiveRenderMode() == Engine::UI::CanvasRenderMode::ScreenOverlay ||
        camera == nullptr)
        return Vector3(centre.x, centre.y, 0.0f);
    const Vector3 screen = camera->WorldToScreen(centre);
    return Vector3(screen.x, screen.y, 0.0f);
}
} // namespace

// Jingle -----------------------------------------------------------------------------------------------------------

FmodMusicCatalog* EndScreenController::ResolveJingleCatalog()
{
    // An assigned catalog wins. Otherwise two resource names are tried in turn, and the result is
    // stored in gameplayMusicCatalog so that later calls return here without loading.
    if (gameplayMusicCatalog)
        return gameplayMusicCatalog.Get();
    if (!_jingleCatalog)
    {
        _jingleCatalog = Engine::Assets::Resources::Load<FmodMusicCatalog>("FmodMusicCatalog_GamePlay");
        if (!_jingleCatalog)
            _jingleCatalog = Engine::Assets::Resources::Load<FmodMusicCatalog>("FmodMusicCatalog_Gioco");
        gameplayMusicCatalog = _jingleCatalog;
    }
    return _jingleCatalog.Get();
}

// Looks up the track for the result, silences the scene music and starts the jingle routine. Every
// check that can fail comes before the music is touched, so a missing catalog, id or track leaves
// the music playing.
void EndScreenController::TryPlayResultJingle(bool victory)
{
    if (!playResultJingle || _jinglePlaying)
        return;
    FmodMusicCatalog* catalog = ResolveJingleCatalog();
    if (catalog == nullptr)
    {
        Log::Warning(std::string(kTag) + "Gameplay music catalog missing; cannot play jingle.", this);
        return;
    }
    const std::string& id = victory ? victoryJingleId : defeatJingleId;
    if (Engine::Core::Strings::IsNullOrWhiteSpace(id))
    {
        Log::Warning(std::string(kTag) + "Jingle id is empty; skipping.", this);
        return;
    }
    FmodMusicCatalog::MusicTrack track;
    if (!catalog->TryGetTrack(id, track) || !track.IsValid())
    {
        Log::Warning(std::string(kTag) + "Jingle '" + id + "' not found in catalog '" + catalog->Name() + "'.", this);
        return;
    }
    if (FmodMusicPlayer* player = FmodMusicPlayer::Instance(); player != nullptr && player->IsActiveAndEnabled())
    {
        // Captured before the stop, because the capture reads the player's current track.
        CaptureMusic();
        player->Stop(jingleMusicFadeOutSeconds);
    }
    _jingleRoutine = StartRoutine(JingleRoutine(track.Event, track.GetBaseVolume()));
}

void EndScreenController::CaptureMusic()
{
    // Reset first, so a capture that finds nothing cannot leave the data of an earlier one for
    // ResumeSceneMusic to use.
    _hasCapturedMusic = false;
    _capturedCatalog = nullptr;
    _capturedTrackId.clear();
    FmodMusicPlayer* player = FmodMusicPlayer::Instance();
    if (player == nullptr)
        return;
    FmodMusicCatalog* catalog = player->_catalog.Get();
    std::string trackId = player->_current.TrackId;
    // When the player names no current track, the default track of its catalog is remembered
    // instead.
    if (Engine::Core::Strings::IsNullOrWhiteSpace(trackId) && catalog != nullptr)
        trackId = catalog->DefaultTrackId();
    if (catalog != nullptr && !Engine::Core::Strings::IsNullOrWhiteSpace(trackId))
    {
        _hasCapturedMusic = true;
        _capturedCatalog = player->_catalog;
        _capturedTrackId = trackId;
    }
}

// Plays the jingle to its end and then brings the scene music back. The event path is taken by
// value because the routine outlives the call that started it, and a reference to the caller's
// local track would dangle.
Engine::World::Routine EndScreenController::JingleRoutine(std::string eventPath, float baseVolume)
{
    _jinglePlaying = true;
    Engine::Audio::EventInstance instance;
    std::string failure;
    try
    {
        // An exception and an invalid instance both end up as text in failure, so one branch below
        // handles the two cases.
        instance = Engine::Audio::Middleware::CreateInstance(eventPath);
        if (!instance.isValid())
            failure = "no instance for " + eventPath;
    }
    catch (const std::exception& error)
    {
        failure = error.what();
    }
    if (!failure.empty())
    {
        _jinglePlaying = false;
        Log::Warning(std::string(kTag) + "Failed to create jingle instance: " + failure, this);
        // The music may already have been stopped by TryPlayResultJingle, so it has to be
        // restarted even though no jingle was heard.
        ResumeSceneMusic();
        co_return;
    }
    float volume = std::clamp(baseVolume, 0.0f, 1.0f);
    std::shared_ptr<DIVovoziDozo::Audio::IAudioService> audio;
    if (DIVovoziDozo::ServicesLocator::TryGet(audio) && audio != nullptr)
    {
        using DIVovoziDozo::Audio::AudioChannel;
        // The track's base volume is scaled by the music channel: 0.8 at a channel volume of 0.5
        // plays at 0.4. When muted, the jingle still runs silently, so the music returns after the
        // same time. The value is read once, so later changes do not affect a jingle already
        // playing.
        volume = audio->IsMuted(AudioChannel::Music)
                     ? 0.0f
                     : std::clamp(volume * audio->GetVolume(AudioChannel::Music), 0.0f, 1.0f);
    }
    instance.setVolume(volume);
    instance.start();
    while (true)
    {
        Engine::Audio::PlaybackState state = Engine::Audio::PlaybackState::Stopped;
        // A failed state query counts as stopped. Otherwise an instance that has become invalid
        // would keep the routine waiting forever.
        if (instance.getPlaybackState(state) != Engine::Audio::Result::Ok ||
            state == Engine::Audio::PlaybackState::Stopped)
            break;
        co_await Engine::World::Wait::NextFrame();
    }
    instance.release();
    // State is cleared before the music resumes, so a new jingle can be requested from that point
    // on.
    _jinglePlaying = false;
    _jingleRoutine = {};
    ResumeSceneMusic();
}

// Restarts the music from the first source that works: the captured track, then the default track
// of the jingle catalog, then a plain Play call.
void EndScreenController::ResumeSceneMusic()
{
    FmodMusicPlayer* player = FmodMusicPlayer::Instance();
    if (player == nullptr || !player->IsAlive())
        return;
    bool resumed = false;
    if (_hasCapturedMusic && _capturedCatalog)
    {
        FmodMusicCatalog::MusicTrack track;
        // The lookup only confirms that the catalog still knows the id; playback itself is
        // requested by catalog and id.
        if (_capturedCatalog->TryGetTrack(_capturedTrackId, track))
        {
            player->PlayFromCatalog(_capturedCatalog.Get(), _capturedTrackId, 0.0f, -1.0f);
            resumed = true;
        }
    }
    if (!resumed)
    {
        FmodMusicCatalog* catalog = ResolveJingleCatalog();
        FmodMusicCatalog::MusicTrack track;
        if (catalog != nullptr && catalog->TryGetTrack(catalog->DefaultTrackId(), track))
        {
            player->PlayFromCatalog(catalog, catalog->DefaultTrackId(), 0.0f, -1.0f);
            resumed = true;
        }
    }
    if (!resumed)
        player->Play("", 0.0f, -1.0f);
    // A capture is good for one resume. Dropping it keeps a later resume from returning to an
    // outdated track.
    _hasCapturedMusic = false;
    _capturedCatalog = nullptr;
    _capturedTrackId.clear();
}

void EndScreenController::StopJingleRoutine()
{
    if (_jingleRoutine.IsRunning())
    {
        StopRoutine(_jingleRoutine);
        // A stopped routine never reaches its own reset of this flag, and while the flag is set
        // TryPlayResultJingle refuses to play.
        _jinglePlaying = false;
    }
    _jingleRoutine = {};
}

// Reward label -----------------------------------------------------------------------------------------------------

void EndScreenController::UpdateRewardAmountLabel(int32_t amount)
{
    if (Engine::UI::TextLabel* label = victoryCoinsAmountLabel.Get())
        label->SetText(std::to_string(std::max(amount, 0)));
}

void EndScreenController::StopRewardAmountRoutine()
{
    if (_rewardAmountRoutine.IsRunning())
        StopRoutine(_rewardAmountRoutine);
    _rewardAmountRoutine = {};
}

// Moves the displayed amount to the target, counting up when there is something to add and a
// positive step delay. A lower or equal target, or a zero delay, sets the label at once.
void EndScreenController::StartRewardAmountIncrement(int32_t targetAmount)
{
    // Ends a count already in progress, so two routines never write the label at the same time.
    StopRewardAmountRoutine();
    const int32_t target = std::max(targetAmount, 0);
    if (_rewardCoinsDisplayed < target && std::max(rewardAmountStepDelay, 0.0f) > 0.0f)
    {
        _rewardAmountRoutine = StartRoutine(RewardAmountRoutine(target));
        return;
    }
    _rewardCoinsDisplayed = target;
    UpdateRewardAmountLabel(target);
}

// Adds one coin per delay: going from 40 to 80 with a delay of 0.02 s takes 40 steps, about 0.8 s,
// and longer if frames are slower than the delay.
Engine::World::Routine EndScreenController::RewardAmountRoutine(int32_t target)
{
    int32_t current = std::max(_rewardCoinsDisplayed, 0);
    if (current >= target)
    {
        _rewardCoinsDisplayed = target;
        UpdateRewardAmountLabel(target);
        co_return;
    }
    while (current < target)
    {
        ++current;
        // The field is updated with the label at each step, so a count that is interrupted leaves
        // the amount the player actually sees, and the next count continues from there.
        _rewardCoinsDisplayed = current;
        UpdateRewardAmountLabel(current);
        co_await Engine::World::Wait::Seconds(std::max(rewardAmountStepDelay, 0.0f));
    }
    _rewardAmountRoutine = {};
}

// Jumps straight to the full reward, cutting short any count-up.
void EndScreenController::FinalizeRewardAmount()
{
    StopRewardAmountRoutine();
    _rewardCoinsDisplayed = std::max(_rewardCoinsTarget, 0);
    UpdateRewardAmountLabel(_rewardCoinsDisplayed);
}

// Called once per coin as it sets off, so the reward label drains while the coins fly. It stops at
// zero.
void EndScreenController::DecreaseRewardAmount(int32_t value)
{
    if (value <= 0)
        return;
    _rewardCoinsDisplayed = std::max(_rewardCoinsDisplayed - value, 0);
    UpdateRewardAmountLabel(_rewardCoinsDisplayed);
}

// Coin flight ------------------------------------------------------------------------------------------------------

std::vector<int32_t> EndScreenController::SplitCoinValues(int32_t coins, int32_t maxVisuals)
{
    // Divides the award among the coins to be shown so that the values add up to the exact total.
    // Nothing to award gives an empty list, which also keeps the division below away from zero.
    if (coins <= 0)
        return {};
    // A limit of zero or less means no limit, giving one visual per coin. With fewer coins than
    // the limit, each visual is likewise worth one.
    const int32_t visuals = maxVisuals <= 0 || coins < maxVisuals ? coins : maxVisuals;
    std::vector<int32_t> values(static_cast<size_t>(visuals), coins / visuals);
    // The remainder goes to the first visuals, one extra each. 17 coins over 5 visuals start as 3
    // each with 2 left over, giving 4, 4, 3, 3, 3.
    for (int32_t i = 0; i < coins % visuals; ++i)
        ++values[static_cast<size_t>(i)];
    return values;
}

size_t EndScreenController::LiveCoinObjects() const
{
    return static_cast<size_t>(std::count_if(_coinObjects.begin(), _coinObjects.end(),
                                             [](const auto& coin) { return coin.Get() != nullptr; }));
}

// Checks the same needs that SpawnCoinTween has, namely prefab, target and main camera, and traces
// which one is missing.
bool EndScreenController::CanAnimateCoins() const
{
    if (!coinPrefab || !coinTarget)
    {
        Trace("CanAnimateCoins failed: prefab=" + std::string(coinPrefab ? "True" : "False") +
              " target=" + (coinTarget ? "True" : "False") + ".");
        return false;
    }
    if (Engine::Render::Camera::Main() == nullptr)
    {
        Trace("CanAnimateCoins failed: main camera not found.");
        return false;
    }
    return true;
}

// Launches the award as a staggered stream of coins. Returns false, with the collecting state
// cleared, when no coin object came into being, for instance for an award of zero.
bool EndScreenController::PlayCoinAnimation(Engine::UI::Button* sourceButton, int32_t coinsToAward)
{
    ClearCoinAnimations();
    _coinsCollecting = true;
    const std::vector<int32_t> values = SplitCoinValues(coinsToAward, maxCoinVisuals);
    // Set before any coin is spawned, because OnCoinLanded counts this number down to know when
    // the last coin has arrived.
    _activeCoinVisuals = static_cast<int32_t>(values.size());
    Trace("Coin animation start: coinsToAward=" + std::to_string(coinsToAward) +
          " visuals=" + std::to_string(values.size()) + " target=" + std::to_string(_rewardCoinsTarget) + ".");
    const float stagger = std::max(coinStaggerDelay, 0.0f);
    // The callbacks hold a reference that can be tested instead of a raw pointer, since the screen
    // may be gone by the time they run.
    Engine::World::Ref<EndScreenController> self = this;
    for (size_t i = 0; i < values.size(); ++i)
    {
        const float delay = static_cast<float>(i) * stagger;
        const int32_t value = values[i];
        // Uses the same delay as the coin's flight, so the label drops by the coin's value at the
        // moment the coin appears. With a stagger of 0.1 s the third coin leaves at 0.2 s.
        _coinTweens.push_back(Engine::Tween::Tweens::Delay(
            delay,
            [self, value]
            {
                if (EndScreenController* screen = self.Get())
                    screen->DecreaseRewardAmount(value);
            },
            coinUseUnscaledTime));
        SpawnCoinTween(sourceButton, value, delay, coinSpawnZStart + static_cast<float>(i) * coinSpawnZStep);
    }
    // Restarts the sounds, so that an earlier run cannot play its second sound in the middle of
    // this one.
    if (_coinSoundsRoutine.IsRunning())
        StopRoutine(_coinSoundsRoutine);
    _coinSoundsRoutine = StartRoutine(CoinSoundsRoutine());
    if (LiveCoinObjects() == 0)
    {
        ClearCoinAnimations();
        return false;
    }
    return true;
}

void EndScreenController::SpawnCoinTween(Engine::UI::Button* sourceButton, int32_t value, float delay, float zOffset)
{
    SceneObject* prefab = coinPrefab.Get();
    Engine::World::Transform* target = coinTarget.Get();
    // Repeated here although CanAnimateCoins tests the same things, because this method does not
    // know whether its caller checked.
    if (prefab == nullptr || target == nullptr)
    {
        Trace("SpawnCoinTween skipped: prefab=" + std::string(prefab ? "True" : "False") +
              " target=" + (target ? "True" : "False") + ".");
        return;
    }
    Engine::Render::Camera* camera = Engine::Render::Camera::Main();
    if (camera == nullptr)
    {
        Trace("SpawnCoinTween skipped: main camera not found.");
        return;
    }
    // An interface coin flies over the popups in screen pixels; a 3D coin flies in front of the camera.
    const bool uiCoin = AsRect(&prefab->Transform()) != nullptr;
    float depth = coinWorldDepth;
    if (sourceButton != nullptr && AsRect(&sourceButton->Transform()) != nullptr)
    {
        const float d = std::max(-std::max(coinDepthOffset, 0.0f), camera->NearClip() + 0.01f);
        depth = d > 0.0f ? d : coinWorldDepth;
    }
    Engine::World::Transform& cameraTransform = camera->Transform();
    // Converts a position into the space the coin flies in: screen pixels for an interface coin,
    // world units for a 3D one. Start and target may each be an interface rect or a world object,
    // so four combinations are covered.
    auto toFlight = [&](Engine::World::Transform& transform)
    {
        if (Engine::UI::UiRect* rect = AsRect(&transform))
        {
            const Vector3 screen = ScreenPointOf(*rect, camera);
            // A 3D coin cannot fly to a pixel position, so the rect's screen point is projected
            // back into the world at the flight depth.
            return uiCoin ? screen : camera->ScreenToWorld(Vector3(screen.x, screen.y, depth));
        }
        if (uiCoin)
        {
            const Vector3 screen = camera->WorldToScreen(transform.Position());
            return Vector3(screen.x, screen.y, 0.0f);
        }
        return transform.Position();
    };
    Vector3 start;
    // Without an anchor, an interface coin starts at the centre of the screen and a 3D coin at the
    // flight depth straight ahead of the camera.
    if (Engine::World::Transform* anchor = coinStartAnchor.Get())
        start = toFlight(*anchor);
    else if (uiCoin)
        start = Vector3(camera->PixelWidth() * 0.5f, camera->PixelHeight() * 0.5f, 0.0f);
    else
        start = cameraTransform.Position() + cameraTransform.Forward() * depth;
    const Vector3 end = toFlight(*target);
    const float unit = uiCoin ? kUiPixelsPerUnit : 1.0f;
    // The point the coin scatters to before it heads for the target. A scatter of 0.5 means up to
    // 90 pixels either way for an interface coin and half a unit for a 3D one. The depth offset,
    // which varies by coin index, applies to 3D coins alone.
    const Vector3 spread = start + Vector3(Engine::Math::Random::Range(-coinSpawnScatterX, coinSpawnScatterX) * unit,
                                           Engine::Math::Random::Range(-coinSpawnScatterY, coinSpawnScatterY) * unit,
                                           uiCoin ? 0.0f : zOffset);
    char head[160];
    std::snprintf(head, sizeof(head), "SpawnCoinTween coinValue=%d delay=%.2f depth=%.2f ", value, delay, depth);
    Trace(std::string(head) + "start=" + Describe(start) + " spawn=" + Describe(spread) + " end=" + Describe(end) +
          ".");

    // An interface coin joins the parent of its template so that it lands in the same part of the
    // interface; a 3D coin gets no parent.
    Engine::World::Transform* parent = uiCoin ? prefab->Transform().Parent() : nullptr;
    SceneObject& coin = Engine::World::Instantiate(*prefab, parent, false);
    coin.SetName(prefab->Name());
    if (!coin.ActiveSelf())
        coin.SetActive(true);
    coin.Transform().SetPosition(start);
    if (!uiCoin)
        coin.Transform().SetRotation(Engine::Math::Quaternion::Euler(0.0f, 90.0f, 90.0f));
    // Recorded so that ClearCoinAnimations can destroy the coin if the flight is cut short.
    _coinObjects.emplace_back(&coin);
    // Read before the scale is set to zero, because the first stage of the flight grows the coin
    // back to this size. Until its delay has passed the coin exists but cannot be seen.
    const Vector3 scale = coin.Transform().LocalScale();
    coin.Transform().SetLocalScale(Vector3(0.0f, 0.0f, 0.0f));

    // Turns interface coins in the screen plane and 3D coins about their vertical axis. The spin
    // loops without end, so it is kept in _coinTweens for ClearCoinAnimations to kill.
    Engine::Tween::Tween spin =
        Engine::Tween::Tweens::LocalRotate(
            coin.Transform(), uiCoin ? Vector3(0.0f, 0.0f, 360.0f) : Vector3(0.0f, 360.0f, 0.0f),
            std::max(coinRotationDuration, 0.05f), Engine::Tween::RotateMode::FastBeyond360)
            .SetRelative(true)
            .SetEase(Engine::Tween::Ease::Flash)
            .SetLoops(-1, Engine::Tween::LoopType::Incremental)
            .SetDelay(delay)
            .UseUnscaledTime(coinUseUnscaledTime);
    _coinTweens.push_back(spin);

    Engine::Tween::Sequence flight = Engine::Tween::Tweens::NewSequence();
    flight.UseUnscaledTime(coinUseUnscaledTime);
    if (delay > 0.0f)
        flight.AppendInterval(delay);
    const float spawn = std::max(coinSpawnDuration, 0.01f);
    flight.Append(Engine::Tween::Tweens::Scale(coin.Transform(), scale, spawn).SetEase(Engine::Tween::Ease::OutQuad));
    // Joined to the scaling, so the coin grows while it moves out to its scatter point; the trip
    // to the target is appended and starts afterwards. With a delay of 0.2 s, a spawn of 0.2 s and
    // a travel of 0.6 s, the coin lands after 1.0 s.
    flight.Join(Engine::Tween::Tweens::Move(coin.Transform(), spread, spawn).SetEase(Engine::Tween::Ease::OutQuad));
    flight.Append(Engine::Tween::Tweens::Move(coin.Transform(), end, std::max(coinTravelDuration, 0.01f))
                      .SetEase(coinTravelEase));
    Engine::World::Ref<EndScreenController> self = this;
    Engine::World::Ref<SceneObject> coinRef = &coin;
    flight.OnComplete(
        [self, coinRef, value]
        {
            if (EndScreenController* screen = self.Get())
                screen->OnCoinLanded(coinRef, value);
        });
    _coinTweens.push_back(flight);
}

// Books one coin in. The wallet display and the countdown advance even if the coin object has
// already gone, so a lost visual cannot leave the collection unfinished.
void EndScreenController::OnCoinLanded(Engine::World::Ref<SceneObject> coin, int32_t value)
{
    if (SceneObject* live = coin.Get())
    {
        // Position and layer are read before the coin is destroyed, as the burst needs both.
        const Vector3 position = live->Transform().Position();
        const int32_t layer = live->Layer();
        Engine::World::Destroy(*live);
        Trace("Coin reached target. value=" + std::to_string(value) + " pos=" + Describe(position) + ".");
        PlayCoinExplosion(position, layer);
    }
    _coinsDisplayValue = std::max(value, 0) + std::max(_coinsDisplayValue, 0);
    UpdateCoinsLabel(_coinsDisplayValue);
    _activeCoinVisuals = std::max(_activeCoinVisuals - 1, 0);
    // The last arrival ends the collecting state, which lets WaitForCoinAnimationCompleteAsync
    // return.
    if (_activeCoinVisuals == 0)
        _coinsCollecting = false;
}

// Spawns the burst where the coin landed and schedules its removal. Without a prefab the landing
// simply has no burst.
void EndScreenController::PlayCoinExplosion(const Vector3& position, int32_t layer)
{
    SceneObject* prefab = coinExplosionPrefab.Get();
    if (prefab == nullptr)
    {
        Trace("Coin explosion skipped: prefab missing.");
        return;
    }
    Engine::World::Transform* parent = AsRect(&prefab->Transform()) != nullptr ? prefab->Transform().Parent() : nullptr;
    SceneObject& burst = Engine::World::Instantiate(*prefab, parent, false);
    if (!burst.ActiveSelf())
        burst.SetActive(true);
    burst.Transform().SetPosition(position);
    burst.Transform().SetRotation(Engine::Math::Quaternion::Identity());
    // The layer is set on the burst and again on each particle system's object, so that child
    // objects end up on the coin's layer too.
    burst.SetLayer(layer);
    float lifetime = 2.0f;
    const auto systems = burst.GetAllInChildren<Engine::Anim::ParticleSystem>(Inactive::Include, true);
    for (Engine::Anim::ParticleSystem* system : systems)
    {
        system->Object().SetLayer(layer);
        if (!system->IsPlaying())
            system->Play();
        // The burst lives as long as its slowest system, with a minimum of 2 s. A system of 1 s
        // duration whose particles last up to 1.5 s extends it to 2.5 s.
        lifetime = std::max(lifetime, system->Main().duration + system->Main().startLifetime.constantMax);
    }
    if (systems.empty())
        Trace("Coin explosion has no particle system.");
    Trace("Coin explosion spawned '" + burst.Name() + "' at " + Describe(position) + " layer=" + std::to_string(layer) +
          " particles=" + std::to_string(systems.size()) + ".");
    Engine::World::Destroy(burst, lifetime);
}

void EndScreenController::UpdateCoinsLabel(int32_t value)
{
    // The display is looked up on first use and kept. If there is none in the scene, the update is
    // dropped silently.
    if (!coinsDisplay)
        coinsDisplay = Engine::World::FindFirst<CoinsDisplay>(Inactive::Include);
    if (CoinsDisplay* display = coinsDisplay.Get())
        display->SetValue(value);
}

// Plays the drop sound at once and the collect sound one second later. The interval is fixed and
// does not follow the coins' own timing.
Engine::World::Routine EndScreenController::CoinSoundsRoutine()
{
    if (DIVovoziDozo::Audio::QLFmodAudioTrigger* dropped = _coinsDroppedSFX.Get())
        dropped->Play();
    co_await Engine::World::Wait::Seconds(1.0f);
    if (DIVovoziDozo::Audio::QLFmodAudioTrigger* collected = _coinsCollectedSFX.Get())
        collected->Play();
    _coinSoundsRoutine = {};
}

// Ends the tweens before destroying the coins they move. Called at the start of each animation, it
// also makes sure no coin of an earlier one is still counted.
void EndScreenController::ClearCoinAnimations()
{
    std::vector<Engine::Tween::Tween> tweens;
    // The lists are swapped into locals first, so anything a kill sets off sees empty members and
    // cannot change the list being walked.
    tweens.swap(_coinTweens);
    for (Engine::Tween::Tween& tween : tweens)
        tween.Kill(false);
    std::vector<Engine::World::Ref<SceneObject>> coins;
    coins.swap(_coinObjects);
    for (auto& coin : coins)
    {
        if (SceneObject* live = coin.Get())
            Engine::World::Destroy(*live);
    }
    // Resetting both values also frees a caller waiting in WaitForCoinAnimationCompleteAsync.
    _activeCoinVisuals = 0;
    _coinsCollecting = false;
}

Engine::World::Task<> EndScreenController::WaitForCoinAnimationCompleteAsync()
{
    // Checks once per frame and returns immediately when no collection is running.
    while (_coinsCollecting && _activeCoinVisuals > 0)
        co_await Engine::World::NextFrame();
}

} // namespace QLX::Playground
