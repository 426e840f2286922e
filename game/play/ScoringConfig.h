#pragma once

#include "platform/assets/Asset.h"

#include <cstdint>

namespace Engine::Core
{
class FieldList;
}

namespace QLX::Playground
{

// The authored tuning of scoring: coins, stars and score of a level run. At boot the cloud bootstrap may overwrite
// the four win-coin amounts from remote configuration; every reader sees the new amounts for the rest of the run.
class ScoringConfig : public Engine::Assets::Asset
{
  public:
    static constexpr const char* TypeName = "QLX.Playground.ScoringConfig";
    // The authored asset the gameplay scenes and the boot scene share.
    static constexpr const char* ResourcePath = "Scoring/ScoringConfig";

    float baseOffset = 12;
    float basePerDifficulty = 6;
    float twoRuleFactor = 0.4f;
    float multiplierMin = 0.7f;
    float multiplierSpan = 0.6f;
    float penaltyPerExtend = 0.85f;
    float star3Speed = 0.5f;
    float star2Speed = 0.25f;
    float star1Speed = 0;
    std::int32_t starPenaltyPerExtend = 1;
    std::int32_t winCoins3Stars = 50;
    std::int32_t winCoins2Stars = 30;
    std::int32_t winCoins1Star = 15;
    std::int32_t winCoins0Star = 5;
    std::int32_t extendSeconds = 30;
    std::int32_t extendCostCoins = 30;
    std::int32_t maxRewardedPerLevel = 1;
    bool x2Enabled = true;
    std::int32_t defeatContinueSeconds = 15;
    std::int32_t defeatContinueMaxUsesPerRun = 1;
    std::int32_t baseScoreOffset = 1000;
    std::int32_t baseScorePerShelf = 250;
    std::int32_t baseScorePerAdditionalRule = 400;
    float scoreMultiplierBase = 0.6f;
    float scoreMultiplierSpan = 0.8f;
    float scorePenaltyPerExtend = 0.9f;

    static const Engine::Core::FieldList& Fields();
    // Idempotent.
    static void RegisterType();
};

} // namespace QLX::Playground
