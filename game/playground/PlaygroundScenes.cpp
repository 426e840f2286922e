#include "game/playground/PlaygroundScenes.h"

#include "game/board/BookColorPalette.h"
#include "game/board/BookOverlayCatalog.h"
#include "game/board/BookPrefabCatalog.h"
#include "game/board/LibraryPrefabCatalog.h"
#include "game/board/QLXGameplay.h"
#include "game/board/QLXGameplayInput.h"
#include "game/board/content/BoardContent.h"
#include "game/board/content/BoardStage.h"
#include "game/playground/PlaygroundBootstrap.h"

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

void PlaygroundScenes::BuildLevelScene()
{
    // The room around the board, so levels are judged as players will see them; the bootstrap keeps its board.
    BoardStage::Build(kPlaygroundLibraryId);
    auto& inputObject = SceneObject::Create("GameplayInput");
    inputObject.SetActive(false);
    inputObject.AddComponent<QLXGameplayInput>()->gameplayActions =
        Resources::Load<Engine::Input::InputActionAsset>(QLXGameplay::ResourcePath);
    inputObject.SetActive(true);
    AddBootstrap();
}

} // namespace QLX::Playground
