// The floor-tap coin reward of the room level selector: which floor taps pay, the coin's flight to the coin
// counter and the booking of the coins.
#include "game/rooms/RoomHooks.h"
#include "game/rooms/RoomLevelSelector.h"
#include "game/state/LevelProgressRuntime.h"

#include "framework/audio/SoundComponents.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Transform.h"
#include "platform/math/Random.h"
#include "platform/render/Camera.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"

#include <algorithm>

namespace QLX::Playground
{

using Engine::World::Inactive;

int32_t RoomLevelSelector::DrawRewardTarget() const
{
    // Repairs a bad range before drawing: the low end is at least 1 and the high end at least the
    // low one. A range of (3, 5) passes 3 and 6 to the draw, (4, 2) passes 4 and 5, and (0, 0)
    // passes 1 and 2.
    const int32_t lo = std::max(1, rewardClicksRange.x);
    const int32_t hi = std::max(lo, rewardClicksRange.y);
    return Engine::Math::Random::Range(lo, hi + 1);
}

void RoomLevelSelector::HandleFloorClick(const Engine::Math::Vector3& clickWorldPosition)
{
    if (!enableClickRewards || rewardCoins <= 0)
        return;
    // Covers a tap that comes before a target was drawn. With a target of 3, two taps only count
    // and the third pays, after which the count restarts with a fresh target.
    if (_rewardClickTarget <= 0)
        _rewardClickTarget = DrawRewardTarget();
    ++_rewardClickCount;
    if (_rewardClickCount < _rewardClickTarget)
        return;
    _rewardClickCount = 0;
    _rewardClickTarget = DrawRewardTarget();
    PlayReward(clickWorldPosition);
}

void RoomLevelSelector::PlayReward(const Engine::Math::Vector3& point)
{
    // The coin flight is preferred. It returns false before creating anything, so the fallback
    // effect cannot appear on top of a half-started flight.
    if (TryStartCoinFlight(point))
        return;
    Engine::World::Template* effect = rewardEffectTemplate.Get();
    if (effect == nullptr)
        return;
    Engine::World::SceneObject& instance =
        Engine::World::Instantiate(*effect, point, effect->Root().Transform().Rotation(), rewardEffectParent.Get());
    if (rewardEffectParent)
        if (auto* sound = instance.GetComponent<DIVovoziDozo::Audio::QLFmodAudioTrigger>())
            sound->PlayAt(point);
}

// Picks how far from the camera the coin ends. With a near clip of 0.3 and an offset of 2, a tap
// at depth 10 gives 8, while a tap at depth 1 gives -1, which is raised to 0.31 so the coin stays
// in front of the near plane.
float RoomLevelSelector::ResolveCoinEndDepth(float tapDepth, float nearClip) const
{
    float z = tapDepth;
    if (z <= nearClip)
        z = rewardCoinWorldDepth;
    z -= std::max(0.0f, rewardCoinDepthOffset);
    z = std::max(z, nearClip + 0.01f);
    // Can only apply when the near clip is itself negative, since the line above otherwise leaves
    // a positive depth.
    if (z <= 0.0f)
        z = rewardCoinWorldDepth;
    return z;
}

bool RoomLevelSelector::TryStartCoinFlight(const Engine::Math::Vector3& point)
{
    Engine::World::Template* coinTemplate = rewardCoinTemplate.Get();
    Engine::Render::Camera* camera = Engine::Render::Camera::Main();
    if (coinTemplate == nullptr || camera == nullptr)
        return false;
    // The target found by tag is stored, so later flights skip the search while it exists.
    if (!rewardCoinTarget)
        if (auto* tagged = Engine::World::FindByTag(rewardCoinTargetTag))
            rewardCoinTarget = &tagged->Transform();
    Engine::World::Transform* target = rewardCoinTarget.Get();
    if (target == nullptr)
        return false;

    const float depth = ResolveCoinEndDepth(camera->WorldToScreen(point).z, camera->NearClip());
    Engine::Math::Vector3 end = target->Position();
    if (auto* rect = dynamic_cast<Engine::UI::UiRect*>(target))
    {
        // On an overlay canvas the rect's position is already in screen pixels; on other canvases,
        // or with none, it is a world position and has to be projected first. The screen point is
        // then put back into the world at the chosen depth, so the coin flies to where the counter
        // appears.
        Engine::Math::Vector3 screen = rect->Position();
        const Engine::UI::Canvas* canvas = rect->Object().GetInParent<Engine::UI::Canvas>(Inactive::Include);
        const bool overlay = canvas != nullptr &&
                             canvas->RootCanvas().EffectiveRenderMode() == Engine::UI::CanvasRenderMode::ScreenOverlay;
        if (!overlay)
            screen = camera->WorldToScreen(screen);
        end = camera->ScreenToWorld(Engine::Math::Vector3(screen.x, screen.y, depth));
    }

    Engine::World::SceneObject& coin = Engine::World::Instantiate(
        *coinTemplate, point, coinTemplate->Root().Transform().Rotation(), rewardCoinParent.Get());
    if (auto* sound = coin.GetComponent<DIVovoziDozo::Audio::QLFmodAudioTrigger>())
        sound->PlayAt(point);
    Engine::World::Transform& coinTransform = coin.Transform();
    // The template's own scale is read before it is set to zero, because the first tween grows the
    // coin back to it.
    const Engine::Math::Vector3 authoredScale = coinTransform.LocalScale();
    coinTransform.SetLocalScale(Engine::Math::Vector3::Zero());

    const float jump = std::max(0.01f, rewardCoinJumpDuration);
    const float travel = std::max(0.01f, rewardCoinTravelDuration);
    // The flight outlives this call, and the coin, the target or the selector may be destroyed
    // meanwhile, so the callback holds references it can test. The amount is copied, so a later
    // change of rewardCoins does not alter a coin in flight.
    Engine::World::Ref<Engine::World::SceneObject> coinRef(coin);
    Engine::World::Ref<Engine::World::Transform> targetRef(target);
    Engine::World::Ref<RoomLevelSelector> self(this);
    const int32_t amount = rewardCoins;

    Engine::Tween::Sequence sequence = Engine::Tween::Tweens::NewSequence();
    sequence.Append(
        Engine::Tween::Tweens::Scale(coinTransform, authoredScale, jump).SetEase(Engine::Tween::Ease::OutBack));
    // Joined to the scaling, so the coin rises while it grows; the appended travel waits for both.
    // A jump of 0.4 and a travel of 0.6 land the coin after 1 second.
    sequence.Join(Engine::Tween::Tweens::Move(
                      coinTransform, point + Engine::Math::Vector3::Up() * std::max(0.0f, rewardCoinJumpHeight), jump)
                      .SetEase(Engine::Tween::Ease::OutQuad));
    sequence.Append(Engine::Tween::Tweens::Move(coinTransform, end, travel).SetEase(Engine::Tween::Ease::InQuad));
    sequence.AppendCallback(
        [coinRef, targetRef, self, end, amount, explosion = rewardCoinExplosionTemplate]
        {
            int layer = 0;
            if (auto* live = coinRef.Get())
            {
                layer = live->Layer();
                Engine::World::Destroy(*live);
                if (auto* t = targetRef.Get())
                    if (auto* sound = t->Object().GetComponent<DIVovoziDozo::Audio::QLFmodAudioTrigger>())
                        sound->PlayAt(end);
                if (Engine::World::Template* burstTemplate = explosion.Get())
                {
                    Engine::World::SceneObject& burst =
                        Engine::World::Instantiate(*burstTemplate, end, Engine::Math::Quaternion::Identity());
                    burst.SetLayer(layer);
                    // The burst lives at least 2 seconds, or as long as its slowest particle
                    // system: a duration of 1.5 with a start lifetime of up to 1 gives 2.5.
                    float lifetime = 2.0f;
                    for (auto* system : burst.GetAllInChildren<Engine::Anim::ParticleSystem>(Inactive::Include))
                    {
                        system->Object().SetLayer(layer);
                        if (!system->IsPlaying())
                            system->Play(true);
                        lifetime = std::max(lifetime, system->Main().duration + system->Main().startLifetime.Max());
                    }
                    Engine::World::Destroy(burst, lifetime);
                }
            }
            // Outside the test for the coin, so the coins are booked even if the coin object
            // vanished on the way.
            if (auto* selector = self.Get())
                selector->AwardCoinsAsync(amount).ForgetLogged();
        });
    if (rewardCoinUseUnscaledTime)
        sequence.UseUnscaledTime(true);

    // The spin repeats without end and is not part of the sequence, so it needs its own time
    // setting below to keep turning when the flight runs on unscaled time.
    Engine::Tween::Tween spin =
        Engine::Tween::Tweens::Rotate(coinTransform, rewardCoinRotation, std::max(0.05f, rewardCoinRotateDuration),
                                      Engine::Tween::RotateMode::FastBeyond360)
            .SetRelative(true)
            .SetEase(Engine::Tween::Ease::Linear)
            .SetLoops(-1, Engine::Tween::LoopType::Incremental);
    if (rewardCoinUseUnscaledTime)
        spin.UseUnscaledTime(true);
    return true;
}

Engine::World::Task<> RoomLevelSelector::AwardCoinsAsync(int32_t amount)
{
    // Booking is awaited first so that the home counter refreshes from the updated wallet.
    co_await Runtime::LevelProgressRuntime::AddCoinsAsync(amount);
    RoomHooks::RefreshCoinsFromWallet();
}

} // namespace QLX::Playground
