#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Ref.h"
#include "platform/math/Vector2.h"
#include "platform/physics/RaycastHit.h"

#include <optional>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::Render
{
class Camera;
}

// A developer probe: while its own setting is on (off by default, in any build), every press of the mouse or the
// primary touch casts the tap ray and logs what it hits (the room's picture filter applied to shelves when asked).
// It moves nothing.
class ClickDebugRaycaster final : public Engine::World::Component
{
  public:
    static constexpr const char* LogTag = "[ClickDebugRaycaster]";

    Engine::World::Ref<Engine::Render::Camera> sourceCamera;
    float maxDistance = 100.0f;
    Engine::World::LayerMask layerMask = Engine::World::LayerMask::Everything();
    bool logScreenPosition = true;
    bool logNormal = false;
    bool enabledInBuild = false;
    bool useAlphaFilterOnLibraries = true;
    float alphaThreshold = 0.1f;

    // Casts as a press at that point would; the hit, or none.
    std::optional<Engine::Physics::RaycastHit> Probe(const Engine::Math::Vector2& screenPosition);
    const std::optional<Engine::Physics::RaycastHit>& LastHit() const { return _lastHit; }
    int ProbeCount() const { return _probes; }

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnUpdate() override;

  private:
    std::optional<Engine::Physics::RaycastHit> _lastHit;
    int _probes = 0;
};
