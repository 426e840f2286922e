#pragma once

#include "game/state/LevelProgressData.h"
#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"
#include "platform/engine/Task.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::World
{
class Routine;
class SceneObject;
class Transform;
} // namespace Engine::World

namespace QLX::Playground
{

class RoomLevelSelector;
class RoomVariantId;

// Shows exactly one variant of the home room: the one the player's progress reaches, or the environment picked on
// the map while its star gate allows it. A variant opens once the variant before it holds
// RequiredStarsPerEnvironment stars. Each apply renumbers the variant's shelves, hands the room to the level
// selector and raises VariantApplied (the home screen, the gate lamps and the music follow it); the local choice is
// checked again against the server's progress right after.
class RoomVariantSwitcher final : public Engine::World::Component
{
  public:
    RoomVariantSwitcher();
    ~RoomVariantSwitcher() override;

    int32_t fallbackLevel = 1;
    Engine::World::Ref<Engine::World::Transform> variantsRoot;
    Engine::World::Ref<RoomLevelSelector> roomSelector;
    bool applyShelfLevels = true;
    bool applyRoomContext = true;
    int32_t requiredStarsPerEnvironment = 14;

    // Raised after each apply with the variant just applied.
    Engine::Core::Event<RoomVariantId*> VariantApplied;

    Engine::World::Transform* VariantsRoot() const;
    int32_t VariantsCount() const { return static_cast<int32_t>(_variants.size()); }
    RoomVariantId* CurrentVariant() const { return _currentVariant.Get(); }
    int32_t RequiredStarsPerEnvironment() const;
    // Every cached variant, in hierarchy order.
    std::vector<RoomVariantId*> Variants() const;

    void Refresh();
    void SelectVariantById(std::string_view id);
    bool CanAccessVariant(const RoomVariantId* variant, const Runtime::LevelProgressData* progressData) const;
    bool IsEnvironmentGateReached(const RoomVariantId* variant, const Runtime::LevelProgressData* progressData) const;
    bool TryGetVariantById(std::string_view id, RoomVariantId*& variant) const;
    bool TryGetPreviousVariant(const RoomVariantId* current, RoomVariantId*& previous) const;
    bool TryGetNextVariant(const RoomVariantId* current, RoomVariantId*& next) const;
    bool TryGetActiveVariant(RoomVariantId*& active);
    Engine::World::Task<Runtime::LevelProgressData> LoadProgressForGateEvaluationAsync();
    void RequestAdvance(std::string targetSceneName, Engine::World::SceneObject* hudRootToPreserve,
                        float overlayDelaySeconds);

    // The stars a variant holds in the progress: its level stars (each 0..3) or its stored environment stars,
    // whichever is larger.
    static int32_t StarsOf(const RoomVariantId* variant, const Runtime::LevelProgressData* progressData);
    // The map's choice, kept for the process until the next switcher is created.
    static const std::string& SessionOverrideId() { return _sessionOverrideId; }
    static void ResetState() { _sessionOverrideId.clear(); }

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnEnable() override;

  private:
    void CacheVariants();
    RoomVariantId* VariantForLevel(int32_t level) const;
    RoomVariantId* ResolveVariant(int32_t nextLevel, int32_t lastCompleted,
                                  const Runtime::LevelProgressData& progress) const;
    void ApplyWhenReady();
    void ApplyVariant(RoomVariantId* variant);
    void StartCloudRecheck();
    Engine::World::Routine CloudRecheckRoutine();
    Engine::World::Routine AdvanceRoutine(std::string targetSceneName,
                                          Engine::World::Ref<Engine::World::SceneObject> hudRootToPreserve,
                                          float overlayDelaySeconds);

    std::vector<Engine::World::Ref<RoomVariantId>> _variants;
    std::map<std::string, Engine::World::Ref<RoomVariantId>, std::less<>> _variantById;
    std::map<std::string, Engine::World::Ref<RoomVariantId>, std::less<>> _prevById;
    std::vector<Engine::World::Ref<RoomVariantId>> _orderedVariants;
    Engine::World::Ref<RoomVariantId> _currentVariant;
    bool _applied = false;
    // Depth of ApplyVariant calls on the stack. Switching a variant on enables its exit door, and a door that is
    // enabled asks for a refresh: answered there and then, that inner apply would finish first and the outer one
    // would then raise the variant it started with, after the inner one's, so the home, the lamps and the music
    // would go back to a stale room.
    int _applyDepth = 0;
    Engine::World::RoutineHandle _advanceRoutine;
    Engine::World::RoutineHandle _variantCloudRefreshRoutine;

    static std::string _sessionOverrideId;
};

} // namespace QLX::Playground
