#pragma once

#include "game/play/ScoringConfig.h"

#include "platform/assets/AssetRef.h"
#include "platform/engine/Component.h"

#include <cstdint>

namespace QLX::Playground
{

// One level run as scoring sees it; the constructor keeps every value in range.
struct ScoringInput
{
    ScoringInput() = default;
    ScoringInput(int32_t shelves, int32_t rules, float t0Seconds, float timeSpentSeconds, int32_t extendsUsed,
                 bool win);

    int32_t Shelves = 0;
    int32_t Rules = 0;
    float T0Seconds = 0.0f;
    float TimeSpentSeconds = 0.0f;
    int32_t ExtendsUsed = 0;
    bool Win = false;
};

// What scoring made of a run. The default value is the empty result.
struct ScoringResult
{
    ScoringResult() = default;
    ScoringResult(bool win, int32_t coinsWin, int32_t coinsFinal, int32_t stars, int32_t score, float speed,
                  float performance, float baseCoins, float multiplier, float penalty)
        : Win(win), CoinsWin(coinsWin), CoinsFinal(coinsFinal), Stars(stars), Score(score), Speed(speed),
          Performance(performance), BaseCoins(baseCoins), Multiplier(multiplier), Penalty(penalty)
    {
    }

    bool Win = false;
    int32_t CoinsWin = 0;
    int32_t CoinsFinal = 0;
    int32_t Stars = 0;
    int32_t Score = 0;
    float Speed = 0.0f;
    float Performance = 0.0f;
    float BaseCoins = 0.0f;
    float Multiplier = 0.0f;
    float Penalty = 0.0f;
};

// The gameplay scene's scoring: stars, win coins and score of a run under the configuration in use. The first live
// service of the scene is the one everybody reaches through Instance; it goes with its scene.
class ScoringService : public Engine::World::Component
{
  public:
    ScoringService();
    ~ScoringService() override;

    // May be none.
    Engine::Assets::AssetRef<ScoringConfig> config;

    // The registered service, or none once its object was destroyed.
    static ScoringService* Instance();

    ScoringConfig* CurrentConfig() const { return config.Get(); }
    void Configure(ScoringConfig* scoringConfig) { config = scoringConfig; }
    ScoringResult Compute(const ScoringInput& input, bool applyX2) const;

    // The win coins of a star count; a negative authored amount pays nothing.
    static int32_t ResolveWinCoinsByStars(const ScoringConfig& scoringConfig, int32_t stars);
    // The score formula in single precision, rounded half to even; 0 when negative or not finite.
    static int32_t RoundScore(float raw);

  protected:
    void OnCreate() override;
};

} // namespace QLX::Playground
