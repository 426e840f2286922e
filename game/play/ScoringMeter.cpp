/*
 * Drives two gauge components from the level configuration and the countdown. ScoringMeter wakes
 * at a fixed interval or when a level is configured, builds a ScoringInput from the time used, has
 * it scored by the service or by a local formula, and writes the points and the fill.
 * StarMarkersOnArc lays its markers on a half circle and compares the time left with the star
 * thresholds every frame to switch the grey stars. Both map the share of time left, 0 to 1, onto
 * gauge positions 0 to 0.5.
 */
#include "game/play/ScoringMeter.h"

#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/RuleId.h"
#include "game/play/ScoringService.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Scalar.h"
#include "platform/math/Vector3.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace QLX::Playground
{

using namespace QLX::Runtime;
using Engine::Math::Vector2;
using Engine::World::Inactive;

// Scoring meter ----------------------------------------------------------------------------------------------------

ScoringMeter::ScoringMeter() = default;
ScoringMeter::~ScoringMeter() = default;

const Engine::Core::FieldList& ScoringMeter::Fields()
{
    using M = ScoringMeter;
    // Only the public settings and references are listed; the refresh time, cached configuration
    // and subscription are runtime state and stay out.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<M>()
                                                    .Add("pointsLabel", &M::pointsLabel)
                                                    .Add("pointsFill", &M::pointsFill)
                                                    .Add("loader", &M::loader)
                                                    .Add("timer", &M::timer)
                                                    .Add("scoringConfig", &M::scoringConfig)
                                                    .Add("updateInterval", &M::updateInterval)
                                                    .Add("bonusSecondsUsed", &M::bonusSecondsUsed);
    return list;
}

// Negative values become 0. The new amount shows up at the next refresh, not at once.
void ScoringMeter::SetBonusSecondsUsed(float seconds)
{
    bonusSecondsUsed = std::max(seconds, 0.0f);
}

void ScoringMeter::OnCreate()
{
    ResolveDependencies();
}

// Fills only empty references, so it is cheap to repeat on each refresh and picks up a loader or
// timer that appears after this component. Inactive objects are searched too.
void ScoringMeter::ResolveDependencies()
{
    if (!loader)
    {
        if (auto* found = Engine::World::FindFirst<LevelRuntimeLoader>(Inactive::Include))
        {
            loader = found;
            _missingLoader = false;
            // OnEnable may have run before there was a loader to subscribe to, so a late find
            // subscribes here. While the component is inactive this does nothing and OnEnable does
            // it later.
            Subscribe();
        }
    }
    if (!timer)
    {
        if (auto* found = Engine::World::FindFirst<HUDTimer>(Inactive::Include))
        {
            timer = found;
            _missingTimer = false;
        }
    }
}

void ScoringMeter::Subscribe()
{
    auto* target = loader.Get();
    if (target == nullptr || !IsActiveAndEnabled())
        return;
    // The handler is idempotent, but one subscription keeps the refreshes per configuration to one.
    if (auto* previous = _subscribedLoader.Get())
        previous->LevelConfigured.Remove(this, &ScoringMeter::OnLevelConfigured);
    target->LevelConfigured.Add(this, &ScoringMeter::OnLevelConfigured);
    _subscribedLoader = target;
}

// Uses the remembered loader rather than the public reference, which may have been replaced since
// the subscription.
void ScoringMeter::Unsubscribe()
{
    if (auto* target = _subscribedLoader.Get())
        target->LevelConfigured.Remove(this, &ScoringMeter::OnLevelConfigured);
    _subscribedLoader = nullptr;
}

void ScoringMeter::OnEnable()
{
    // Makes the first update after enabling refresh without waiting out an interval.
    _nextRefresh = 0.0;
    Subscribe();
}

void ScoringMeter::OnDisable()
{
    Unsubscribe();
}

// Runs on unscaled time, so the meter's pace does not follow changes to the game's time scale.
void ScoringMeter::OnUpdate()
{
    const double now = Engine::World::Time::UnscaledGameTimeExact();
    if (now < _nextRefresh)
        return;
    // The floor limits a zero, negative or tiny interval to about twenty refreshes a second.
    // Counting from now, not from the last due time, means a long frame is followed by one refresh
    // rather than a burst.
    _nextRefresh = now + std::max(updateInterval, 0.05f);
    ResolveDependencies();
    Refresh();
}

void ScoringMeter::OnLevelConfigured(const std::shared_ptr<const LevelRuntimeConfig>& config)
{
    // The cached configuration takes precedence over the loader's current one in Refresh; a null
    // here makes Refresh ask the loader again. Resetting the flag allows one more warning if none
    // is available.
    _config = config;
    _warnedConfig = false;
    Refresh();
}

void ScoringMeter::Refresh()
{
    LevelRuntimeLoader* source = loader.Get();
    HUDTimer* countdown = timer.Get();
    if (source == nullptr)
        _missingLoader = true;
    if (countdown == nullptr)
        _missingTimer = true;
    // Both sources are needed. If either is missing, the last points and fill stay on screen.
    if (source == nullptr || countdown == nullptr)
        return;
    std::shared_ptr<const LevelRuntimeConfig> config = _config ? _config : source->CurrentConfig();
    if (!config)
    {
        if (!_warnedConfig)
        {
            Engine::Core::Log::Warning("[ScoringMeterDBG] LevelRuntimeConfig not available yet.", this);
            _warnedConfig = true;
        }
        return;
    }
    // The floor keeps the divisions by t0 defined for a level time of zero.
    const float t0 = std::max(static_cast<float>(config->TimeSeconds()), 0.001f);
    const float remaining = countdown->TimeRemaining();
    const float spent = std::max(std::max(t0 - remaining, 0.0f) - bonusSecondsUsed, 0.0f);
    int32_t extends = 0;
    if (const ScoringConfig* tuning = scoringConfig.Get())
    {
        // A started extension counts as a whole one: with extendSeconds at 30, 30 bonus seconds
        // give 1 and 31 give 2. The inner max prevents a division by zero. Without a tuning asset
        // the count stays 0.
        extends = static_cast<int32_t>(
            std::ceil(bonusSecondsUsed / static_cast<float>(std::max(tuning->extendSeconds, int32_t{1}))));
        extends = std::max(extends, 0);
    }
    // Handled apart because the formula does not reach 0 when time runs out: one shelf and one
    // rule would still score 1250 * 0.6 = 750 with the default constants.
    if (remaining <= 0.01f)
    {
        Show(0, 0.0f);
        return;
    }
    ScoringInput input;
    // The fields are assigned one by one, which bypasses the clamping in ScoringInput's full
    // constructor, so the shelf and rule ranges are enforced here.
    input.Shelves = std::clamp(config->Dimensions().Shelves(), 1, 10);
    input.Rules = config->SecondaryRule() != RuleId::None ? 2 : 1;
    input.T0Seconds = t0;
    input.TimeSpentSeconds = spent;
    input.ExtendsUsed = extends;
    // Compute returns an empty result for a loss, so the live score is the one for winning at this
    // moment.
    input.Win = true;
    const int32_t points = ScoreOf(input);
    // A full gauge is 0.5, half of the ring. With t0 at 120 and 30 seconds spent, 0.75 of the time
    // is left and the fill is 0.375.
    const float fill = 0.5f * std::clamp(1.0f - spent / t0, 0.0f, 1.0f);
    Show(points, fill);
}

int32_t ScoringMeter::ScoreOf(const ScoringInput& input) const
{
    ScoringService* service = ScoringService::Instance();
    if (service != nullptr && scoringConfig.Get() != nullptr)
    {
        // Done before each Compute so that the score follows this meter's own asset. The false
        // argument only concerns coin doubling and does not affect the score.
        service->Configure(scoringConfig.Get());
        return service->Compute(input, false).Score;
    }
    return LocalScore(input);
}

// Repeats the score formula of ScoringService::Compute with ScoringConfig's default values written
// in, so a change to either must be carried over to the other. T0Seconds must be above zero. For 4
// shelves, 2 rules, 40 of 100 seconds spent and 1 extension: base 1000 + 1000 + 400 = 2400, speed
// 0.6, multiplier 0.6 + 0.48 = 1.08, then 2400 * 1.08 * 0.9 = 2332.8, which rounds to 2333.
int32_t ScoringMeter::LocalScore(const ScoringInput& input)
{
    const float basePoints = static_cast<float>(1000 + 250 * input.Shelves + 400 * (input.Rules - 1));
    const float speed = std::clamp(1.0f - input.TimeSpentSeconds / input.T0Seconds, 0.0f, 1.0f);
    const float raw = basePoints * (0.6f + 0.8f * speed) * std::pow(0.9f, static_cast<float>(input.ExtendsUsed));
    return ScoringService::RoundScore(raw);
}

void ScoringMeter::Show(int32_t points, float fill)
{
    if (auto* label = pointsLabel.Get())
        label->SetText(std::to_string(points));
    if (auto* image = pointsFill.Get())
        image->SetFill(std::clamp(fill, 0.0f, 1.0f));
}

// Star markers -----------------------------------------------------------------------------------------------------

StarMarkersOnArc::StarMarkersOnArc() = default;
StarMarkersOnArc::~StarMarkersOnArc() = default;

const Engine::Core::FieldList& StarMarkersOnArc::Fields()
{
    using S = StarMarkersOnArc;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<S>()
                                                    .Add("bar", &S::bar)
                                                    .Add("stars", &S::stars)
                                                    .Add("fills", &S::fills)
                                                    .Add("scoringConfig", &S::scoringConfig)
                                                    .Add("radialOffset", &S::radialOffset)
                                                    .Add("debugAnchorStart", &S::debugAnchorStart)
                                                    .Add("debugAnchorMid", &S::debugAnchorMid)
                                                    .Add("debugAnchorEnd", &S::debugAnchorEnd)
                                                    .Add("debugAnchorCenter", &S::debugAnchorCenter)
                                                    .Add("grayStars", &S::grayStars)
                                                    .Add("timer", &S::timer)
                                                    .Add("loader", &S::loader);
    return list;
}

// The searches come before PlaceMarkers because it ends by updating the grey stars, which need
// both sources.
void StarMarkersOnArc::OnStart()
{
    if (!loader)
        loader = Engine::World::FindFirst<LevelRuntimeLoader>(Inactive::Include);
    if (!timer)
        timer = Engine::World::FindFirst<HUDTimer>(Inactive::Include);
    PlaceMarkers();
}

void StarMarkersOnArc::OnUpdate()
{
    // Only the grey stars follow the countdown each frame; the markers move when PlaceMarkers is
    // called.
    if (!grayStars.empty() && !stars.empty())
        UpdateGrayStars();
}

// Takes effect only if there is one value per star; with another count ResolvePositions ignores
// the list.
void StarMarkersOnArc::SetFills(const std::vector<float>& newFills)
{
    fills = newFills;
    PlaceMarkers();
}

// Tries three sources in order: explicit fills matching the star count, the thresholds of the
// tuning asset for exactly three stars, then even spacing. Explicit fills are returned unclamped,
// and PlaceMarkers limits them.
std::vector<float> StarMarkersOnArc::ResolvePositions() const
{
    const size_t count = stars.size();
    if (fills.size() == count)
        return fills;
    if (const ScoringConfig* tuning = scoringConfig.Get(); tuning != nullptr && count == 3)
    {
        const float f1 = 0.5f * std::clamp(tuning->star1Speed, 0.0f, 1.0f);
        const float f2 = 0.5f * std::clamp(tuning->star2Speed, 0.0f, 1.0f);
        const float f3 = 0.5f * std::clamp(tuning->star3Speed, 0.0f, 1.0f);
        // The running maximum keeps the markers in order even if the thresholds are not. The
        // default speeds 0, 0.25 and 0.5 give 0, 0.125 and 0.25.
        return {f1, std::max(f1, f2), std::max({f1, f2, f3})};
    }
    std::vector<float> positions;
    // Spreads the stars from 0 to 0.5, so three land on 0, 0.25 and 0.5. The max avoids dividing
    // by zero for a single star.
    for (size_t i = 0; i < count; ++i)
        positions.push_back(0.5f * static_cast<float>(i) / static_cast<float>(std::max<size_t>(1, count - 1)));
    return positions;
}

void StarMarkersOnArc::PlaceMarkers()
{
    if (!bar || stars.empty())
        return;
    const Vector2 centre = debugAnchorCenter ? debugAnchorCenter->AnchorOffset() : Vector2(0.0f, 0.0f);
    const Vector2 start = debugAnchorStart ? debugAnchorStart->AnchorOffset() : Vector2(-1.0f, 0.0f);
    const Vector2 end = debugAnchorEnd ? debugAnchorEnd->AnchorOffset() : Vector2(1.0f, 0.0f);
    // Averages the distances from the centre to both ends, so slightly uneven anchors still give
    // one circle: 100 and 110 make 105. It never falls below 1.
    const float radius = std::max(1.0f, ((start - centre).Magnitude() + (end - centre).Magnitude()) / 2.0f);
    const std::vector<float> positions = ResolvePositions();
    for (size_t i = 0; i < stars.size() && i < positions.size(); ++i)
    {
        Engine::UI::UiRect* marker = stars[i].Get();
        if (marker == nullptr)
            continue;
        // Doubling turns the gauge range 0 to 0.5 into 0 to 1 along the arc, and larger positions
        // stop at its end. The angle then runs from 180 to 360 degrees: position 0.25 gives 270
        // degrees, an offset of zero in x and minus the radius in y.
        const float t = std::clamp(2.0f * std::clamp(positions[i], 0.0f, 1.0f), 0.0f, 1.0f);
        const float angle = (180.0f + 180.0f * t) * Engine::Math::Deg2Rad;
        marker->SetAnchorOffset(centre + Vector2(std::cos(angle), std::sin(angle)) * (radius + radialOffset));
    }
    // Comes after the loop because the grey stars copy the markers' new offsets.
    UpdateGrayStars();
}

void StarMarkersOnArc::UpdateGrayStars()
{
    if (grayStars.empty() || stars.empty())
        return;
    // Without a loader, timer or configuration the speed stays at 1, so thresholds up to 1 turn no
    // star grey.
    float speed = 1.0f;
    LevelRuntimeLoader* source = loader.Get();
    HUDTimer* countdown = timer.Get();
    if (source != nullptr && countdown != nullptr && source->CurrentConfig())
    {
        const float t0 = std::max(static_cast<float>(source->CurrentConfig()->TimeSeconds()), 0.001f);
        speed = std::clamp(1.0f - std::max(t0 - countdown->TimeRemaining(), 0.0f) / t0, 0.0f, 1.0f);
    }
    const ScoringConfig* tuning = scoringConfig.Get();
    const size_t count = std::min(stars.size(), grayStars.size());
    for (size_t i = 0; i < count; ++i)
    {
        Engine::UI::UiRect* marker = stars[i].Get();
        Engine::World::SceneObject* gray = grayStars[i].Get();
        if (marker == nullptr || gray == nullptr)
            continue;
        // A grey object whose transform is not a UiRect keeps its place and only has its
        // visibility switched.
        if (auto* grayRect = dynamic_cast<Engine::UI::UiRect*>(&gray->Transform()))
        {
            const Vector2 at = marker->AnchorOffset();
            grayRect->SetAnchorOffset(at);
            gray->Transform().SetLocalRotation(Engine::Math::Quaternion::Identity());
        }
        bool show = false;
        if (tuning != nullptr)
        {
            // Index 0 is the one-star marker. The strict comparison is the opposite of the
            // service's >= test, so a star turns grey once its threshold is missed: at speed 0.4
            // with the default thresholds only the third does. Stars past the third are never
            // shown grey.
            const float threshold = i == 0 ? tuning->star1Speed : i == 1 ? tuning->star2Speed : tuning->star3Speed;
            show = i < 3 && speed < threshold;
        }
        // Acts only on a change of state, since this runs every frame. The image is enabled as
        // well, because an active object with a disabled image would stay unseen.
        if (show && !gray->ActiveSelf())
        {
            gray->SetActive(true);
            if (auto* image = gray->GetComponent<Engine::UI::Image>(); image != nullptr && !image->Enabled())
                image->SetEnabled(true);
        }
        else if (!show && gray->ActiveSelf())
        {
            gray->SetActive(false);
        }
    }
}

} // namespace QLX::Playground
