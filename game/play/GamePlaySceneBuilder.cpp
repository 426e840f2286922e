/*
 * Finds or creates the objects a level needs and hands them back wired together. Build first fills
 * in a missing camera, light and event system, then settles on one root object that carries both
 * the loader and the controller, then on a board view, and finally configures that view with the
 * catalogs. Without a view the build ends with no result, while missing catalogs are only logged.
 * The component's flags decide which essentials may be created, and boardView keeps the chosen
 * view for the next call.
 */
#include "game/play/GamePlaySceneBuilder.h"

#include "game/board/BoardController.h"
#include "game/board/BoardView.h"
#include "game/board/BookColorPalette.h"
#include "game/board/BookOverlayCatalog.h"
#include "game/board/BookPrefabCatalog.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/LibraryCatalogRegistry.h"
#include "game/board/LibraryPrefabCatalog.h"

#include "platform/audio/AudioListener.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/ui/ActionPointerModule.h"
#include "platform/ui/UiEventSystem.h"

namespace QLX::Playground
{

using Engine::Math::Color;
using Engine::Math::Vector3;
using Engine::World::Inactive;
using Engine::World::SceneObject;
using namespace QLX::Runtime;

GamePlaySceneBuilder::GamePlaySceneBuilder() = default;
GamePlaySceneBuilder::~GamePlaySceneBuilder() = default;

// The list is built on the first call and shared by later ones. The switch refuseBoardViewForTests
// is not part of it.
const Engine::Core::FieldList& GamePlaySceneBuilder::Fields()
{
    using B = GamePlaySceneBuilder;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<B>()
                                                    .Add("createCameraIfMissing", &B::createCameraIfMissing)
                                                    .Add("createLightIfMissing", &B::createLightIfMissing)
                                                    .Add("createEventSystemIfMissing", &B::createEventSystemIfMissing)
                                                    .Add("bookCatalog", &B::bookCatalog)
                                                    .Add("overlayCatalog", &B::overlayCatalog)
                                                    .Add("libraryCatalog", &B::libraryCatalog)
                                                    .Add("bookColorPalette", &B::bookColorPalette)
                                                    .Add("boardView", &B::boardView)
                                                    .Add("defaultLibraryId", &B::defaultLibraryId);
    return list;
}

// Each block acts only when its flag is set and its lookup finds nothing, so a camera or light the
// scene already has keeps its own settings.
void GamePlaySceneBuilder::EnsureEssentials()
{
    if (createCameraIfMissing && Engine::Render::Camera::Main() == nullptr)
    {
        auto& object = SceneObject::Create("Main Camera");
        // The check above asks for the main camera, so this one needs the tag to count as such on
        // a later call.
        object.SetTag(Engine::Render::Camera::kMainCameraTag);
        object.AddComponent<Engine::Audio::AudioListener>();
        auto* camera = object.AddComponent<Engine::Render::Camera>();
        camera->SetClearFlags(Engine::Render::CameraClearFlags::SolidColor);
        camera->SetClearColor(Color(0.12f, 0.12f, 0.12f, 1.0f));
        object.Transform().SetPosition(Vector3(5.0f, 5.0f, -8.0f));
        object.Transform().SetEulerAngles(Vector3(20.0f, -120.0f, 0.0f));
    }
    if (createLightIfMissing && Engine::World::FindFirst<Engine::Render::Light>() == nullptr)
    {
        auto& object = SceneObject::Create("Directional Light");
        auto* light = object.AddComponent<Engine::Render::Light>();
        light->SetType(Engine::Render::LightType::Directional);
        light->SetIntensity(1.1f);
        light->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
        object.Transform().SetEulerAngles(Vector3(30.0f, 160.0f, 0.0f));
    }
    if (createEventSystemIfMissing && Engine::World::FindFirst<Engine::UI::UiEventSystem>() == nullptr)
    {
        auto& object = SceneObject::Create("EventSystem");
        object.AddComponent<Engine::UI::UiEventSystem>();
        object.AddComponent<Engine::UI::ActionPointerModule>();
    }
}

std::optional<GamePlaySceneBuilder::BuildResult> GamePlaySceneBuilder::Build()
{
    EnsureEssentials();

    LevelRuntimeLoader* loader = nullptr;
    BoardController* controller = nullptr;
    SceneObject* root = nullptr;
    bool createdRoot = false;
    // A controller is looked for first, then a loader. Whichever turns up decides the root, and
    // its missing partner is added to the same object: a scene with a loader but no controller
    // gets a controller beside it and no LevelRoot. Inactive objects count too, so a root that is
    // still switched off is reused instead of doubled.
    if (auto* existing = Engine::World::FindFirst<BoardController>(Inactive::Include))
    {
        controller = existing;
        root = &existing->Object();
        loader = root->GetComponent<LevelRuntimeLoader>();
        if (loader == nullptr)
            loader = root->AddComponent<LevelRuntimeLoader>();
    }
    else if (auto* existingLoader = Engine::World::FindFirst<LevelRuntimeLoader>(Inactive::Include))
    {
        loader = existingLoader;
        root = &existingLoader->Object();
        controller = root->GetComponent<BoardController>();
        if (controller == nullptr)
            controller = root->AddComponent<BoardController>();
    }
    else
    {
        root = &SceneObject::Create("LevelRoot");
        loader = root->AddComponent<LevelRuntimeLoader>();
        controller = root->AddComponent<BoardController>();
        // Lets a failed build remove the root it made itself while leaving an authored one in
        // place.
        createdRoot = true;
    }
    // A loader already assigned to the controller is kept; only an empty reference is filled.
    if (controller->loader.Get() == nullptr)
        controller->loader = loader;

    BoardView* view = boardView.Get();
    // The assigned view wins over a search, and a search over a new object. With the test switch
    // on and no view assigned, view stays null and the failure branch below runs.
    if (view == nullptr && !refuseBoardViewForTests)
    {
        view = Engine::World::FindFirst<BoardView>();
        if (view == nullptr)
            view = SceneObject::Create("BoardView").AddComponent<BoardView>();
    }
    boardView = view;
    if (view == nullptr)
    {
        Engine::Core::Log::Error("[GamePlaySceneBuilder] BoardView non trovato, interrompo la costruzione.", this);
        if (createdRoot)
            Engine::World::Destroy(*root);
        return std::nullopt;
    }

    // A build without a library catalog leaves the registry as it is.
    if (libraryCatalog.Get() != nullptr)
        LibraryCatalogRegistry::Register(libraryCatalog);
    view->Transform().SetParent(root->Transform(), true);
    // One missing catalog is enough for the error, but the build goes on: the view receives null
    // in that place and the caller still gets a result.
    if (bookCatalog.Get() == nullptr || overlayCatalog.Get() == nullptr || libraryCatalog.Get() == nullptr ||
        bookColorPalette.Get() == nullptr)
    {
        Engine::Core::Log::Error("[GamePlaySceneBuilder] Cataloghi mancanti. Assegna Book/Overlay/Library/Palette.",
                                 this);
    }
    view->Configure(controller, loader, bookCatalog.Get(), overlayCatalog.Get(), libraryCatalog.Get(), defaultLibraryId,
                    bookColorPalette.Get());
    return BuildResult(loader, controller, view);
}

} // namespace QLX::Playground
