#pragma once

#include "platform/assets/AssetRef.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <optional>
#include <string>

namespace QLX::Runtime
{
class BoardController;
class BoardView;
class BookColorPalette;
class BookOverlayCatalog;
class BookPrefabCatalog;
class LevelRuntimeLoader;
class LibraryPrefabCatalog;
} // namespace QLX::Runtime

namespace QLX::Playground
{

// Makes sure the gameplay scene holds what a level needs (camera, light, UI event system, the level root with its
// loader and controller, the board view) and creates only what is missing, so authored scenes and bare playground
// scenes start the same way.
class GamePlaySceneBuilder : public Engine::World::Component
{
  public:
    // What the rest of the start binds.
    class BuildResult
    {
      public:
        BuildResult(Runtime::LevelRuntimeLoader* loader, Runtime::BoardController* controller, Runtime::BoardView* view)
            : _loader(loader), _controller(controller), _view(view)
        {
        }
        Runtime::LevelRuntimeLoader* Loader() const { return _loader; }
        Runtime::BoardController* Controller() const { return _controller; }
        Runtime::BoardView* View() const { return _view; }

      private:
        Runtime::LevelRuntimeLoader* _loader;
        Runtime::BoardController* _controller;
        Runtime::BoardView* _view;
    };

    GamePlaySceneBuilder();
    ~GamePlaySceneBuilder() override;

    bool createCameraIfMissing = true;
    bool createLightIfMissing = true;
    bool createEventSystemIfMissing = true;
    Engine::Assets::AssetRef<Runtime::BookPrefabCatalog> bookCatalog;
    Engine::Assets::AssetRef<Runtime::BookOverlayCatalog> overlayCatalog;
    Engine::Assets::AssetRef<Runtime::LibraryPrefabCatalog> libraryCatalog;
    Engine::Assets::AssetRef<Runtime::BookColorPalette> bookColorPalette;
    // Found or created when unset, then remembered.
    Engine::World::Ref<Runtime::BoardView> boardView;
    std::string defaultLibraryId = "LIBRARY_DEFAULT";

    // None when the scene cannot be built (no board view).
    std::optional<BuildResult> Build();

    // Tests: a scene where a board view can be neither found nor made.
    bool refuseBoardViewForTests = false;

    static const Engine::Core::FieldList& Fields();

  private:
    void EnsureEssentials();
};

} // namespace QLX::Playground
