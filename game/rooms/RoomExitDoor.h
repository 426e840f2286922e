#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Ref.h"
#include "platform/physics/IColliderClickHandler.h"
#include "platform/ui/EventHandlers.h"

#include <string>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::Physics
{
class Collider;
}
namespace Engine::Render
{
class Camera;
}
namespace Engine::World
{
class SceneObject;
}

namespace QLX::Playground
{

class RoomVariantSwitcher;

// The way out of the room: the level selector unlocks it once every level of the room is completed, and a tap on
// it asks the room-variant switcher to move on to the next room (or the scene the door names).
class RoomExitDoor final : public Engine::World::Component,
                           public Engine::Physics::IColliderClickHandler,
                           public Engine::UI::IPointerClickHandler
{
  public:
    RoomExitDoor();
    ~RoomExitDoor() override;

    std::string targetSceneName;
    Engine::World::Ref<Engine::World::SceneObject> hudRootToPreserve;
    Engine::World::Ref<RoomVariantSwitcher> variantSwitcher;
    Engine::World::Ref<Engine::Physics::Collider> doorCollider;
    float overlayDelaySeconds = 0.1f;
    bool useInputRaycast = true;
    Engine::World::Ref<Engine::Render::Camera> raycastCamera;
    float raycastMaxDistance = 100.0f;
    Engine::World::LayerMask raycastMask = Engine::World::LayerMask::Everything();

    bool IsUnlocked() const { return _isUnlocked; }
    void SetUnlocked(bool unlocked);
    void RequestRefresh();
    // A tap on the door.
    void Enter();
    // While a popup is open or a fullscreen ad holds the input.
    static bool IsInputBlocked();
    // A press over an interface element belongs to that element, not to the door behind it.
    static bool IsPointerOverUi();

    void OnColliderClick() override;
    void OnPointerClick(Engine::UI::PointerEventData&) override { Enter(); }

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;

  private:
    bool _isUnlocked = true;
};

} // namespace QLX::Playground
