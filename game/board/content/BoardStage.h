#pragma once

#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/math/Bounds.h"

#include <memory>
#include <string>

namespace Engine::Render
{
class Camera;
}

namespace QLX::Runtime
{

class BoardController;
class BoardView;
class LevelRuntimeConfig;
class LevelRuntimeLoader;

// The room a level is shown in: a long-lens camera that frames the library, a back wall and a floor, a warm
// directional light with ambient, and the board root (loader, controller, view) wired to the authored catalogs.
// The gameplay scene builds on it and adds its HUDs and interaction.
class BoardStage
{
  public:
    struct Result
    {
        LevelRuntimeLoader* Loader = nullptr;
        BoardController* Controller = nullptr;
        BoardView* View = nullptr;
        Engine::Render::Camera* Camera = nullptr;
    };

    static constexpr float kFieldOfView = 22.0f;
    static constexpr float kCameraDistance = 13.5f;
    static constexpr float kCameraTilt = 7.0f;

    // Builds the stage into the scene being loaded. The board root is built inactive and activated last, so the
    // controller listens to the loader before the view does, even when a level was pushed earlier in the run.
    static Result Build(const std::string& defaultLibraryId = "LIBRARY_DEFAULT");

    // The small level shown when none was handed over: two shelves of four books, languages then heights, on the
    // library made for it.
    static std::shared_ptr<const LevelRuntimeConfig> FallbackLevel();
};

// Frames the camera on the library each time a level is shown: the board root is scaled so the library fills the
// screen's width (between the HUD bands) at the camera's fixed distance; boards taller than the screen show their
// top shelves. The board interaction's scroll range then follows the framing.
class BoardStageCamera final : public Engine::World::Component
{
  public:
    Engine::World::Ref<BoardView> view;
    Engine::World::Ref<LevelRuntimeLoader> loader;
    Engine::World::Ref<Engine::World::Transform> boardRoot;

    // Frames the board now (also called for every level configured).
    void Frame();

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

  private:
    void OnLevelConfigured(const std::shared_ptr<const LevelRuntimeConfig>& config);
    Engine::World::Ref<LevelRuntimeLoader> _subscribed;
    // A level came before the view could show it; framed on the next frame that has the board's bounds.
    bool _framePending = false;
};

} // namespace QLX::Runtime
