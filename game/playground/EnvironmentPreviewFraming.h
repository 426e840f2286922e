#pragma once

#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

#include <memory>

namespace Engine::Render
{
class Camera;
}

namespace QLX::Runtime
{
class BoardView;
class LevelRuntimeConfig;
class LevelRuntimeLoader;
} // namespace QLX::Runtime

namespace QLX::Playground
{

// How the environment preview shows each library: the camera stays where the scene put it (the preview returns
// it there after a tall library scrolled it), and the library is scaled to fill the screen's width, standing on
// the floor in the middle of the view. A library taller than the view keeps its size; the interaction's scroll
// reaches its top.
class EnvironmentPreviewFraming final : public Engine::World::Component
{
  public:
    // The fixed camera's pose for the stage: distance and tilt of the stage camera, the view's lower edge a little
    // below the floor.
    static void PlaceCamera(Engine::Render::Camera& camera);
    static Engine::Math::Vector3 CameraPosition();
    static Engine::Math::Quaternion CameraRotation();

    Engine::World::Ref<Runtime::BoardView> view;
    Engine::World::Ref<Runtime::LevelRuntimeLoader> loader;
    Engine::World::Ref<Engine::World::Transform> boardRoot;
    Engine::World::Ref<Engine::Render::Camera> camera;

    // False while the board has no bounds yet (it is tried again every frame until it has).
    bool Frame();

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

  private:
    void OnLevelConfigured(const std::shared_ptr<const Runtime::LevelRuntimeConfig>& config);

    Engine::World::Ref<Runtime::LevelRuntimeLoader> _subscribed;
    bool _pending = false;
};

} // namespace QLX::Playground
