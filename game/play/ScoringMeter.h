#pragma once

#include "game/play/ScoringConfig.h"

#include "platform/assets/AssetRef.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/math/Vector2.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine::UI
{
class Image;
class RichTextLabel;
class UiRect;
} // namespace Engine::UI

namespace QLX::Runtime
{
class HUDTimer;
class LevelRuntimeConfig;
class LevelRuntimeLoader;
} // namespace QLX::Runtime

namespace QLX::Playground
{

struct ScoringInput;

// The live score and the half-ring gauge of how fast the player is going, refreshed a few times a second from the
// countdown. Changes no game state.
class ScoringMeter : public Engine::World::Component
{
  public:
    ScoringMeter();
    ~ScoringMeter() override;

    Engine::World::Ref<Engine::UI::RichTextLabel> pointsLabel;
    Engine::World::Ref<Engine::UI::Image> pointsFill;
    Engine::World::Ref<Runtime::LevelRuntimeLoader> loader;
    Engine::World::Ref<Runtime::HUDTimer> timer;
    Engine::Assets::AssetRef<ScoringConfig> scoringConfig;
    float updateInterval = 0.25f;
    float bonusSecondsUsed = 0.0f;

    void SetBonusSecondsUsed(float seconds);
    // Refreshes now (the frame loop does it at the interval).
    void Refresh();
    // The score of an input: through the scene's scoring service with this meter's configuration, else with the
    // default constants.
    int32_t ScoreOf(const ScoringInput& input) const;
    static int32_t LocalScore(const ScoringInput& input);

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

  private:
    void ResolveDependencies();
    void Subscribe();
    void Unsubscribe();
    void OnLevelConfigured(const std::shared_ptr<const Runtime::LevelRuntimeConfig>& config);
    void Show(int32_t points, float fill);

    double _nextRefresh = 0.0;
    std::shared_ptr<const Runtime::LevelRuntimeConfig> _config;
    bool _warnedConfig = false;
    bool _missingLoader = false;
    bool _missingTimer = false;
    Engine::World::Ref<Runtime::LevelRuntimeLoader> _subscribedLoader;
};

// The star markers along the gauge's ring at the star thresholds, and the grey stars standing in for the stars
// already out of reach.
class StarMarkersOnArc : public Engine::World::Component
{
  public:
    StarMarkersOnArc();
    ~StarMarkersOnArc() override;

    Engine::World::Ref<Engine::UI::UiRect> bar;
    std::vector<Engine::World::Ref<Engine::UI::UiRect>> stars;
    std::vector<float> fills;
    Engine::Assets::AssetRef<ScoringConfig> scoringConfig;
    float radialOffset = 0.0f;
    Engine::World::Ref<Engine::UI::UiRect> debugAnchorStart;
    Engine::World::Ref<Engine::UI::UiRect> debugAnchorMid;
    Engine::World::Ref<Engine::UI::UiRect> debugAnchorEnd;
    Engine::World::Ref<Engine::UI::UiRect> debugAnchorCenter;
    std::vector<Engine::World::Ref<Engine::World::SceneObject>> grayStars;
    Engine::World::Ref<Runtime::HUDTimer> timer;
    Engine::World::Ref<Runtime::LevelRuntimeLoader> loader;

    void SetFills(const std::vector<float>& newFills);
    void PlaceMarkers();
    void UpdateGrayStars();
    // The gauge positions (0..0.5) the markers go to.
    std::vector<float> ResolvePositions() const;

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnStart() override;
    void OnUpdate() override;
};

} // namespace QLX::Playground
