/*
 * Lists the scoring tuning values by name for the field system and registers the asset type that
 * carries them. There is no scoring logic here: ScoringService and ScoringMeter read the members
 * directly and apply the formulas.
 */
#include "game/play/ScoringConfig.h"

#include "platform/assets/AssetRegistry.h"
#include "platform/core/Fields.h"

namespace QLX::Playground
{

const Engine::Core::FieldList& ScoringConfig::Fields()
{
    using C = ScoringConfig;
    // Built once, on the first call, and shared afterwards. The keys are plain strings, so
    // renaming a member leaves its key as it was, and a new member is listed only if it is added
    // here. The star speeds are compared with the share of level time left, from 0 to 1: with
    // star3Speed at 0.5, three stars need at least half the time. Three stars are tested first, so
    // the thresholds should not rise from star3Speed down to star1Speed. The score multiplier runs
    // from scoreMultiplierBase to base plus span, 0.6 to 1.4 by default.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<C>()
                                                    .Add("baseOffset", &C::baseOffset)
                                                    .Add("basePerDifficulty", &C::basePerDifficulty)
                                                    .Add("twoRuleFactor", &C::twoRuleFactor)
                                                    .Add("multiplierMin", &C::multiplierMin)
                                                    .Add("multiplierSpan", &C::multiplierSpan)
                                                    .Add("penaltyPerExtend", &C::penaltyPerExtend)
                                                    .Add("star3Speed", &C::star3Speed)
                                                    .Add("star2Speed", &C::star2Speed)
                                                    .Add("star1Speed", &C::star1Speed)
                                                    .Add("starPenaltyPerExtend", &C::starPenaltyPerExtend)
                                                    .Add("winCoins3Stars", &C::winCoins3Stars)
                                                    .Add("winCoins2Stars", &C::winCoins2Stars)
                                                    .Add("winCoins1Star", &C::winCoins1Star)
                                                    .Add("winCoins0Star", &C::winCoins0Star)
                                                    .Add("extendSeconds", &C::extendSeconds)
                                                    .Add("extendCostCoins", &C::extendCostCoins)
                                                    .Add("maxRewardedPerLevel", &C::maxRewardedPerLevel)
                                                    .Add("x2Enabled", &C::x2Enabled)
                                                    .Add("defeatContinueSeconds", &C::defeatContinueSeconds)
                                                    .Add("defeatContinueMaxUsesPerRun", &C::defeatContinueMaxUsesPerRun)
                                                    .Add("baseScoreOffset", &C::baseScoreOffset)
                                                    .Add("baseScorePerShelf", &C::baseScorePerShelf)
                                                    .Add("baseScorePerAdditionalRule", &C::baseScorePerAdditionalRule)
                                                    .Add("scoreMultiplierBase", &C::scoreMultiplierBase)
                                                    .Add("scoreMultiplierSpan", &C::scoreMultiplierSpan)
                                                    .Add("scorePenaltyPerExtend", &C::scorePenaltyPerExtend);
    return list;
}

void ScoringConfig::RegisterType()
{
    // Uses the TypeName constant rather than a second literal, so the registered name cannot drift
    // from the one the class publishes.
    Engine::Assets::RegisterAssetType<ScoringConfig>(TypeName, "QLX.Playground");
}

} // namespace QLX::Playground
