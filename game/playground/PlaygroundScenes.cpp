/*
 * Composes the two playground scenes in code and turns the board on screen into a script of mouse
 * drags that solves it. Both scene builders end by adding a bootstrap; the level builder first
 * puts up the stage and the input object. RegisterTools hooks the editor HUD into the gameplay
 * scene's build and registers a command that passes the solver's lines to the automation driver.
 * The solver tries its swaps on a trial grid, so working out a script moves nothing on screen.
 */
#include "game/playground/PlaygroundScenes.h"

#include "game/board/BoardController.h"
#include "game/board/BoardGrid.h"
#include "game/board/BoardState.h"
#include "game/board/BoardSwapPlan.h"
#include "game/board/BoardValidator.h"
#include "game/board/BookColorPalette.h"
#include "game/board/BookOverlayCatalog.h"
#include "game/board/BookPrefabCatalog.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/LibraryPrefabCatalog.h"
#include "game/board/QLXGameplay.h"
#include "game/board/QLXGameplayInput.h"
#include "game/board/content/BoardContent.h"
#include "game/board/content/BoardStage.h"
#include "game/play/GamePlayScene.h"
#include "game/playground/PlaygroundBootstrap.h"
#include "game/playground/PlaygroundLevelHud.h"

#include "platform/app/AutomationDriver.h"
#include "platform/core/DebugCommands.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/Find.h"

#include "platform/assets/Resources.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/input/InputActionAsset.h"

namespace QLX::Playground
{

using Engine::Assets::Resources;
using Engine::World::SceneObject;
using namespace QLX::Runtime;

namespace
{

// Authored inactive like a scene file, so the bootstrap composes once its fields are in place.
// Two shelves of four: the built-in level fits it without spilling over.
constexpr const char* kPlaygroundLibraryId = "LIBRARY_SMALL";

// Shared by both scene builders, so the configurator and the level start from the same catalogs
// and default library. The bootstrap is told both scene names whichever of the two it stands in.
void AddBootstrap()
{
    auto& object = SceneObject::Create("PlaygroundBootstrap");
    object.SetActive(false);
    auto* bootstrap = object.AddComponent<PlaygroundBootstrap>();
    bootstrap->configSceneName = PlaygroundScenes::ConfigSceneName;
    bootstrap->levelSceneName = PlaygroundScenes::LevelSceneName;
    bootstrap->defaultLibraryId = kPlaygroundLibraryId;
    bootstrap->bookCatalog = Resources::Load<BookPrefabCatalog>("Catalogs/BookCatalog");
    bootstrap->overlayCatalog = Resources::Load<BookOverlayCatalog>(BoardContent::OverlayCatalogPath);
    bootstrap->libraryCatalog = Resources::Load<LibraryPrefabCatalog>("Catalogs/LibraryCatalog");
    bootstrap->bookColorPalette = Resources::Load<BookColorPalette>("Catalogs/BookColorPalette");
    object.SetActive(true);
}

} // namespace

// Plans the swaps from the current layout to the goal, replays them on a trial grid and writes a
// drag and a wait for each one. A board that already meets its rules also gives an empty string,
// but logs a plan of 0 drags instead of an error.
std::string PlaygroundScenes::SolveByDragsLines(float seconds)
{
    using Engine::Core::Log;
    auto* controller = Engine::World::FindFirst<BoardController>();
    // Each lookup passes a null on, so the one test below covers a missing controller, loader,
    // grid or config.
    auto* loader = controller != nullptr ? controller->GetComponent<LevelRuntimeLoader>() : nullptr;
    const BoardGrid* grid = controller != nullptr ? controller->Grid() : nullptr;
    const auto config = loader != nullptr ? loader->CurrentConfig() : nullptr;
    if (grid == nullptr || config == nullptr || grid->WorkingState() == nullptr)
    {
        Log::Error("[Playground] No level on the board to solve.");
        return {};
    }
    const BoardState& working = *grid->WorkingState();
    const auto layout = working.Layout();
    const std::vector<int32_t> current(layout.begin(), layout.end());
    const std::vector<BoardSwapPlan::Swap> swaps = BoardSwapPlan::Plan(current, config->GoalLayout());
    // The rules may hold before the goal layout is reached: stop at the first swap that solves the board, so no
    // drag lands on the end screen.
    const std::vector<BookMeta> catalog(working.Catalog().begin(), working.Catalog().end());
    // Built from copies of the catalog and the layout, so the swaps below leave the live board
    // alone. The two arguments get separate state objects, not one shared between them.
    BoardGrid trial(std::make_shared<BoardState>(working.Dimensions(), catalog, current),
                    std::make_shared<BoardState>(working.Dimensions(), catalog, current));
    const BoardValidator validator(config->PrimaryRule(), config->SecondaryRule(), config->LogicalBandsPerShelf());
    std::string plan;
    std::string lines;
    const std::string duration = Engine::Core::Format("{0:0.##}", seconds);
    size_t used = 0;
    for (const auto& [from, to] : swaps)
    {
        // Tested before each swap, so a board solved at the start costs no drag. After the last
        // planned swap the loop simply ends, without another test.
        if (validator.Evaluate(trial).IsSolved())
            break;
        // The trial follows every drag written, so the next test sees the board as that drag will
        // leave it.
        trial.Swap(from, to);
        ++used;
        plan += " " + std::to_string(from) + ">" + std::to_string(to);
        // A swap of slots 3 and 7 at 0.5 seconds gives "drag at slot:3 slot:7 0.5".
        lines += "drag at slot:" + std::to_string(from) + " slot:" + std::to_string(to) + " " + duration + "\n";
        // The swap animation ends before the next book is picked up.
        lines += "wait seconds 0.4\n";
    }
    Log::Info("[Playground] Solving by " + std::to_string(used) + " drags:" + plan);
    return lines;
}

void PlaygroundScenes::RegisterTools()
{
    // Stands before the early return below, so it runs on each call, under the same step name. A
    // scene without an editor root gets no tools.
    GamePlayScene::AddBuildStep("playground.editorhud",
                                [](const GamePlayHud::Roots& roots)
                                {
                                    if (roots.editorRoot != nullptr)
                                        PlaygroundLevelHud::BuildEditorSet(*roots.editorRoot);
                                });
    if (Engine::Core::DebugCommands::Has(SolveCommand))
        return;
    // The script is worked out when the command runs, so it fits the board as it stands then, not
    // at registration.
    Engine::Core::DebugCommands::Register(SolveCommand,
                                          [] { Engine::App::AutomationDriver::RunNext(SolveByDragsLines(0.5f)); });
}

void PlaygroundScenes::RegisterTypes()
{
    Engine::Core::TypeRegistry::Register<PlaygroundBootstrap>("QLX.Playground.PlaygroundBootstrap", "QLX.Playground")
        .Bases<Engine::World::Component>()
        .Factory();
}

void PlaygroundScenes::BuildConfigScene()
{
    AddBootstrap();
}

// The stage takes the same library id that the bootstrap has as its default, so the room and the
// bootstrap agree on the shelves. The bootstrap is added last, when stage and input already exist.
void PlaygroundScenes::BuildLevelScene()
{
    // The room around the board, so levels are judged as players will see them; the bootstrap keeps its board.
    BoardStage::Build(kPlaygroundLibraryId);
    // Kept inactive until the actions asset is assigned, the same pattern as in AddBootstrap.
    auto& inputObject = SceneObject::Create("GameplayInput");
    inputObject.SetActive(false);
    inputObject.AddComponent<QLXGameplayInput>()->gameplayActions =
        Resources::Load<Engine::Input::InputActionAsset>(QLXGameplay::ResourcePath);
    inputObject.SetActive(true);
    AddBootstrap();
}

} // namespace QLX::Playground
