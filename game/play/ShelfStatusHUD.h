/*
 * Declares the shelf status display and the record it keeps for each tile. References, spacing and
 * colours are public and registered through Fields, while the tile list, the last known dimensions
 * and the subscribed sources are private state that changes only through events and the enable
 * cycle. Bind chooses whom to listen to and Configure where tiles go; neither builds tiles, which
 * happens when the loader reports a level.
 */
#pragma once

#include "game/board/BoardDimensions.h"

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine::UI
{
class Image;
class UiRect;
} // namespace Engine::UI

namespace QLX::Runtime
{
class BoardController;
class BoardValidationResult;
class LevelRuntimeConfig;
class LevelRuntimeLoader;
} // namespace QLX::Runtime

namespace QLX::Playground
{

// One tile per shelf row, coloured by the board's last validation: solved, primary rule broken, or only the
// secondary rule broken; grey before anything was validated.
class ShelfStatusHUD : public Engine::World::Component
{
  public:
    // Ties a cloned tile to its shelf row: the container is what a rebuild destroys, the image is
    // what gets coloured.
    struct ShelfIndicator
    {
        Engine::World::Ref<Engine::World::SceneObject> Container;
        // Unset when the clone has no image on its own object; such a tile is shown but never
        // recoloured.
        Engine::World::Ref<Engine::UI::Image> Image;
        int32_t Key = 0;
    };

    // Also the colour of rows that the current validation leaves out.
    static constexpr Engine::Math::Color UnknownColor{0.5f, 0.5f, 0.5f, 1.0f};

    ShelfStatusHUD();
    ~ShelfStatusHUD() override;

    Engine::World::Ref<Runtime::BoardController> boardController;
    Engine::World::Ref<Runtime::LevelRuntimeLoader> loader;
    Engine::World::Ref<Engine::World::SceneObject> indicatorRoot;
    Engine::World::Ref<Engine::World::SceneObject> indicatorTemplate;
    // Handed to the grid during a rebuild, so a change shows with the next configured level.
    Engine::Math::Vector2 indicatorSpacing{8.0f, 8.0f};
    Engine::Math::Color solvedColor{0.3f, 0.8f, 0.4f, 1.0f};
    Engine::Math::Color primaryFailColor{0.85f, 0.4f, 0.25f, 1.0f};
    Engine::Math::Color secondaryFailColor{0.95f, 0.7f, 0.2f, 1.0f};

    void Bind(Runtime::BoardController* controller, Runtime::LevelRuntimeLoader* runtimeLoader);
    void Configure(Engine::World::SceneObject* root, Engine::World::SceneObject* tileTemplate);
    // Shelf 2, row 3 gives 2 * 256 + 3 = 515. Keys are distinct for rows 0 to 255.
    static int32_t GetKey(int32_t shelf, int32_t row) { return shelf * 256 + (row % 256); }

    const std::vector<ShelfIndicator>& Tiles() const { return _tiles; }

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Subscribe();
    void Unsubscribe();
    void OnLevelConfigured(const std::shared_ptr<const Runtime::LevelRuntimeConfig>& config);
    void OnBoardEvaluated(const Runtime::BoardValidationResult& result);
    void OnBoardReset();
    void ApplyLastValidation();
    void RebuildTiles(const Runtime::BoardDimensions& dimensions);
    void Apply(const Runtime::BoardValidationResult& result);

    std::vector<ShelfIndicator> _tiles;
    // Kept so that a level event without a config can rebuild at the last known size.
    Runtime::BoardDimensions _dimensions{};
    // What the handlers are really attached to, which may differ from the public references once
    // those are reassigned.
    Engine::World::Ref<Runtime::BoardController> _subscribedBoard;
    Engine::World::Ref<Runtime::LevelRuntimeLoader> _subscribedLoader;
};

} // namespace QLX::Playground
