/*
 * Turns a level's input into stars, coins and a score using the tuning asset, and keeps one
 * instance reachable through a static accessor. Compute derives the speed first; the speed and the
 * extensions used decide the stars, and the stars decide the coins. The score comes from base
 * points, a speed multiplier and an extension penalty, and ends in RoundScore. Compute divides by
 * T0Seconds unchecked, so inputs must keep it above zero, as the full ScoringInput constructor
 * does.
 */
#include "game/play/ScoringService.h"

#include "game/play/ScoringConfig.h"

#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Ref.h"

#include <algorithm>
#include <cmath>

namespace QLX::Playground
{

namespace
{
Engine::World::Ref<ScoringService>& Registered()
{
    // A function-local static is created on first use, so it does not depend on initialization
    // order across source files.
    static Engine::World::Ref<ScoringService> instance;
    return instance;
}

float PowF(float base, int32_t exponent)
{
    // An exponent of 0 gives 1, so a run without extensions has no penalty.
    return std::pow(base, static_cast<float>(exponent));
}
} // namespace

ScoringInput::ScoringInput(int32_t shelves, int32_t rules, float t0Seconds, float timeSpentSeconds, int32_t extendsUsed,
                           bool win)
    : Shelves(std::clamp(shelves, 1, 10)), Rules(rules < 2 ? 1 : 2), T0Seconds(std::max(t0Seconds, 0.001f)),
      TimeSpentSeconds(std::max(timeSpentSeconds, 0.001f)), ExtendsUsed(std::max(extendsUsed, 0)), Win(win)
{
}

ScoringService::ScoringService() = default;
ScoringService::~ScoringService() = default;

ScoringService* ScoringService::Instance()
{
    return Registered().Get();
}

void ScoringService::OnCreate()
{
    ScoringService* current = Registered().Get();
    // The first instance keeps the slot. A later one destroys its whole object, not just this
    // component, and returns before it can register.
    if (current != nullptr && current != this)
    {
        Engine::Core::Log::Warning("[ScoringService] Duplicate instance, destroying the newest one.", this);
        Engine::World::Destroy(Object());
        return;
    }
    Registered() = this;
}

// Star counts below 1 pay the zero-star amount and those above 3 pay the three-star one. A
// negative configured amount pays 0.
int32_t ScoringService::ResolveWinCoinsByStars(const ScoringConfig& scoringConfig, int32_t stars)
{
    int32_t amount = scoringConfig.winCoins0Star;
    if (stars == 1)
        amount = scoringConfig.winCoins1Star;
    else if (stars == 2)
        amount = scoringConfig.winCoins2Stars;
    else if (stars >= 3)
        amount = scoringConfig.winCoins3Stars;
    return std::max(amount, 0);
}

int32_t ScoringService::RoundScore(float raw)
{
    const double wide = static_cast<double>(raw);
    if (!std::isfinite(wide) || wide < 0.0)
        return 0;
    // nearbyint follows the default rounding mode: to nearest, ties to even.
    const double rounded = std::nearbyint(wide);
    // Converting a double beyond the int32_t range is undefined, so such a score becomes 0, as do
    // negative and non-finite ones.
    if (rounded > 2147483647.0)
        return 0;
    return static_cast<int32_t>(rounded);
}

ScoringResult ScoringService::Compute(const ScoringInput& input, bool applyX2) const
{
    if (config.Get() == nullptr)
    {
        Engine::Core::Log::Warning("[ScoringService] Config missing, returning zero result.", this);
        return ScoringResult(input.Win, 0, 0, input.Win ? 1 : 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    if (!input.Win)
        return ScoringResult();
    const ScoringConfig& c = *config.Get();
    const float speed = std::clamp(1.0f - input.TimeSpentSeconds / input.T0Seconds, 0.0f, 1.0f);
    const float penalty = PowF(c.penaltyPerExtend, input.ExtendsUsed);
    int32_t baseStars = 0;
    // Tested from the highest threshold down, so the first match is the best star count.
    if (speed >= c.star3Speed)
        baseStars = 3;
    else if (speed >= c.star2Speed)
        baseStars = 2;
    else if (speed >= c.star1Speed)
        baseStars = 1;
    // With speed 0.6 and one extension the defaults give 3 - 1 = 2 stars, hence 30 coins, or 60
    // when doubled.
    const int32_t stars = std::clamp(baseStars - c.starPenaltyPerExtend * input.ExtendsUsed, 0, 3);
    const int32_t coinsWin = ResolveWinCoinsByStars(c, stars);
    const int32_t coinsFinal = applyX2 && c.x2Enabled ? coinsWin * 2 : coinsWin;
    const float basePoints = static_cast<float>(c.baseScoreOffset + c.baseScorePerShelf * input.Shelves +
                                                c.baseScorePerAdditionalRule * (input.Rules - 1));
    const float raw = (c.scoreMultiplierBase + speed * c.scoreMultiplierSpan) * basePoints *
                      PowF(c.scorePenaltyPerExtend, input.ExtendsUsed);
    const int32_t score = RoundScore(raw);
    // The base coins, multiplier and penalty are reported in the result but do not enter coinsWin
    // or coinsFinal. Four shelves and two rules give 12 + 6 * (1.4 * 4) = 45.6 by default.
    const float baseCoins =
        c.baseOffset + c.basePerDifficulty * ((c.twoRuleFactor * static_cast<float>(input.Rules - 1) + 1.0f) *
                                              static_cast<float>(input.Shelves));
    const float multiplier = c.multiplierMin + c.multiplierSpan * speed;
    return ScoringResult(true, coinsWin, coinsFinal, stars, score, speed, speed, baseCoins, multiplier, penalty);
}

} // namespace QLX::Playground
