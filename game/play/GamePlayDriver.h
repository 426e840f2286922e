#pragma once

#include "game/play/GamePlaySceneBuilder.h"

#include "platform/assets/AssetRef.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QLX::Runtime
{
class HUDTimer;
class LevelGenProfile;
class LevelRuntimeConfig;
} // namespace QLX::Runtime

namespace QLX::Playground
{

class BoostersConfig;
class GamePlayUIBinder;

// The gameplay scene's composition root: when the scene starts it makes sure the scene holds what a level needs,
// binds the board interaction, takes the level to play, binds the HUD, pushes the level and raises the tutorial
// triggers of its start. Nothing calls it; it runs once per scene load.
class GamePlayDriver : public Engine::World::Component
{
  public:
    static constexpr const char* SecondaryRuleFirstPresentTrigger = "gameplay.rule.secondary.first_present";
    static constexpr const char* GroupsAboveTwoFirstPresentTrigger = "gameplay.groups.above_two.first_present";

    // The board interaction and the end screen live in modules of their own; they register how the driver finds
    // their components in the scene (inactive ones included), binds them to the built board and switches on their
    // developer traces. Without a registration the scene has none of them.
    struct SceneHooks
    {
        std::function<std::vector<Engine::World::Component*>()> findInteractions;
        std::function<void(Engine::World::Component&, const GamePlaySceneBuilder::BuildResult&)> bindInteraction;
        std::function<void(Engine::World::Component&)> enableInteractionDebug;
        std::function<void()> enableEndScreenDebug;
    };
    static void SetSceneHooks(SceneHooks hooks);
    static const SceneHooks& Hooks();

    GamePlayDriver();
    ~GamePlayDriver() override;

    Engine::World::Ref<GamePlaySceneBuilder> sceneBuilder;
    Engine::World::Ref<GamePlayUIBinder> uiBinder;
    bool injectFallbackLevel = false;
    Engine::Assets::AssetRef<Runtime::LevelGenProfile> fallbackProfile;
    int32_t fallbackSeed = 12345;
    bool autoEnableDebugFlow = true;

    // The level the start would play now, consuming what was parked; none when nothing can be had.
    std::shared_ptr<const Runtime::LevelRuntimeConfig> ResolveLevelConfig() const;

    // The start-of-level tutorial triggers in the order they are raised.
    static std::vector<std::string> TutorialTriggersFor(const Runtime::LevelRuntimeConfig& config,
                                                        int32_t pendingLevelId, const BoostersConfig* boosters);

    // One-line descriptions for the developer traces.
    static std::string Describe(const Engine::World::Component* component);
    static std::string Describe(const Runtime::LevelRuntimeConfig* config);
    static std::string DescribeTimer(const Runtime::HUDTimer* timer);
    // Traces of the end screen's, the tutorials' and the next level's start, at info level.
    static constexpr const char* EndScreenTracePrefix = "[ENDSCREEN_TLM][GamePlayDriver] ";
    static constexpr const char* TutorialTracePrefix = "[TUTORIAL_TLM][GamePlayDriver] ";
    static constexpr const char* NextLevelTracePrefix = "[NEXTLEVEL_TLM][GamePlayDriver] ";
    static void TraceEndScreen(const std::string& message);
    static void TraceTutorial(const std::string& message);
    static void TraceNextLevel(const std::string& message);

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnStart() override;

  private:
    void RunStart();
};

} // namespace QLX::Playground
