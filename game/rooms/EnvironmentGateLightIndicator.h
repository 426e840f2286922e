/*
 * Declares the gate lamp's component: its public fields are the settings and references, and its
 * private ones remember the event subscription, the polling routine and the last refresh.
 * RefreshVisual runs the same refresh as the event and the polling, so a caller may use it at any
 * time without disturbing the interval.
 */
#pragma once

#include "game/board/SharedMaterial.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::Render
{
class Material;
class MeshRenderer;
} // namespace Engine::Render
namespace Engine::UI
{
class RichTextLabel;
}
namespace Engine::World
{
class Routine;
}

namespace QLX::Playground
{

class RoomVariantId;
class RoomVariantSwitcher;

// The lamp by the way out of an environment: green once the variant it stands in holds the star gate's stars, red
// until then, with the required star count written beside it.
class EnvironmentGateLightIndicator final : public Engine::World::Component
{
  public:
    EnvironmentGateLightIndicator();
    ~EnvironmentGateLightIndicator() override;

    Runtime::SharedMaterial greenMaterial;
    Runtime::SharedMaterial redMaterial;
    Engine::World::Ref<Engine::UI::RichTextLabel> requiredStarsLabel;
    bool enableDebugLogs = true;
    float refreshIntervalSeconds = 0.4f;
    bool enablePeriodicRefresh = true;
    bool logUnchangedPollingRefreshes = false;
    Engine::World::Ref<Engine::Render::MeshRenderer> meshRenderer;
    Engine::World::Ref<RoomVariantId> environmentVariant;

    void RefreshVisual() { Refresh("Manual"); }
    // Empty until the first refresh, which is different from false, a gate judged as not reached.
    std::optional<bool> LastGateReached() const { return _lastGateReached; }
    // INT32_MIN until the first refresh; 0 when there was no switcher or no variant to count for.
    int32_t LastStarsUsedForGate() const { return _lastStarsUsedForGate; }
    // Never below 0.1 s.
    float PollingInterval() const;

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void ResolveReferences();
    void Refresh(std::string_view source);
    void OnVariantApplied(RoomVariantId* variant);
    Engine::World::Routine PollingRoutine();
    void Debug(const std::string& message) const;

    Engine::World::Ref<RoomVariantSwitcher> _switcher;
    Engine::World::Ref<RoomVariantSwitcher> _subscribed;
    Engine::World::RoutineHandle _pollingRoutine;
    // Kept only to be compared with the next material, never dereferenced, so it need not keep the
    // material alive.
    Engine::Render::Material* _lastAppliedMaterial = nullptr;
    std::optional<bool> _lastGateReached;
    int32_t _lastRequiredStars = INT32_MIN;
    int32_t _lastStarsUsedForGate = INT32_MIN;
    std::string _lastResolvedVariantId;
    // 0 means that no switcher has been found.
    int64_t _lastResolvedSwitcherInstanceId = 0;
    bool _variantResolvedOnce = false;
};

} // namespace QLX::Playground
