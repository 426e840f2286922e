/*
 * Sets up a complete board for view tests and supplies the level configurations to show on it. The
 * usual order in a test is BuildBoard, then Level to make a configuration, then Show to push it
 * through the loader's static entry point, after which the view can be inspected. SetUp has
 * already registered the board's types and loaded an empty scene by then. Level and Books are
 * public and static so that free helper functions in a test can use them too.
 */
#pragma once

#include "BoardSceneFixture.h"
#include "BoardTestBooks.h"

#include "game/board/BoardController.h"
#include "game/board/BoardModule.h"
#include "game/board/BoardView.h"
#include "game/board/BookColorPalette.h"
#include "game/board/BookOverlayCatalog.h"
#include "game/board/BookPrefabCatalog.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/LibraryPrefabCatalog.h"
#include "game/board/content/BoardContent.h"

#include "platform/assets/Resources.h"
#include "platform/engine/SceneObject.h"

#include <memory>
#include <string>
#include <vector>

// A board root (controller and loader) with a view below it, wired to the authored catalogs; levels are pushed
// through the loader as the game does.
class BoardViewTest : public BoardSceneTest
{
  protected:
    // The engine has to be up before the types are registered, and the types before a component is
    // created. The scene is empty, so a test decides itself when, or whether, the board is built.
    void SetUp() override
    {
        BoardSceneTest::SetUp();
        QLX::Runtime::BoardModule::RegisterTypes();
        LoadScene([] {});
    }

    // Undoes SetUp in reverse: the module's statics are reset while the engine still exists.
    void TearDown() override
    {
        QLX::Runtime::BoardModule::ResetStatics();
        BoardSceneTest::TearDown();
    }

    // Creates the objects without showing a level; until a configuration is pushed there are no
    // books to look at.
    void BuildBoard()
    {
        using namespace QLX::Runtime;
        auto& root = Engine::World::SceneObject::Create("BoardRoot");
        // Inactive while it is being wired, so that the components don't start working with
        // references still unset.
        root.SetActive(false);
        controller = root.AddComponent<BoardController>();
        loader = root.AddComponent<LevelRuntimeLoader>();
        controller->loader = loader;
        auto& viewObject = Engine::World::SceneObject::Create("BoardView", root);
        view = viewObject.AddComponent<BoardView>();
        view->boardController = controller;
        view->loader = loader;
        view->bookCatalog = Engine::Assets::Resources::Load<BookPrefabCatalog>("Catalogs/BookCatalog");
        view->overlayCatalog = Engine::Assets::Resources::Load<BookOverlayCatalog>(BoardContent::OverlayCatalogPath);
        view->colorPalette = Engine::Assets::Resources::Load<BookColorPalette>("Catalogs/BookColorPalette");
        view->libraryCatalog = Engine::Assets::Resources::Load<LibraryPrefabCatalog>("Catalogs/LibraryCatalog");
        // Has to stay last: from here on the controller, loader and view run with all the
        // references above in place. The controller was also added before its loader, the order
        // the board needs to have a grid when a level arrives.
        root.SetActive(true);
    }

  public:
    // Books laid out in catalog order (start = goal) unless a start layout is given.
    static std::shared_ptr<const QLX::Runtime::LevelRuntimeConfig>
    Level(QLX::Runtime::BoardDimensions dims, QLX::Runtime::RuleId primary, QLX::Runtime::RuleId secondary,
          std::string libraryId, std::vector<QLX::Runtime::BookMeta> books, int32_t bands = 1,
          std::vector<QLX::Runtime::BookVisualDescriptor> visuals = {}, std::vector<int32_t> start = {})
    {
        using namespace QLX::Runtime;
        // Overwrites the ids passed in with the index, so the identity layouts below name the
        // books in catalog order.
        books = BoardTestBooks::Numbered(std::move(books));
        const size_t n = books.size();
        if (visuals.empty())
            visuals.assign(n, BookVisualDescriptor("BOOK_GENERIC", {}));
        if (start.empty())
            start = BoardTestBooks::Identity(n);
        // Nothing is locked or blocked. With no start layout given, start equals goal.
        return std::make_shared<const LevelRuntimeConfig>(LevelRuntimeConfig::Params{
            .seed = 7,
            .dimensions = dims,
            .primaryRule = primary,
            .secondaryRule = secondary,
            .timeSeconds = 60,
            .libraryId = std::move(libraryId),
            .catalog = books,
            .startLayout = start,
            .goalLayout = BoardTestBooks::Identity(n),
            .visuals = visuals,
            .lockedBooks = std::vector<bool>(n, false),
            .blockedSlots = std::vector<bool>(n, false),
            .logicalBandsPerShelf = bands,
        });
    }

    // n books grouped by colour, `group(i)` choosing each one's group.
    template <class F> static std::vector<QLX::Runtime::BookMeta> Books(size_t n, F group)
    {
        // The index also becomes the order value, so books in catalog order rise under the
        // ordering rules as well.
        std::vector<QLX::Runtime::BookMeta> books;
        for (size_t i = 0; i < n; ++i)
            books.push_back(BoardTestBooks::Book(group(static_cast<int>(i)), static_cast<int>(i)));
        return books;
    }

    // i / 4 puts books 0 to 3 in group 0 and books 4 to 7 in group 1, one colour per shelf.
    static std::shared_ptr<const QLX::Runtime::LevelRuntimeConfig> TwoByFourLevel()
    {
        return Level(QLX::Runtime::BoardDimensions(2, 1, 4), QLX::Runtime::RuleId::ColorPalette,
                     QLX::Runtime::RuleId::None, "LIBRARY_SMALL", Books(8, [](int i) { return i / 4; }));
    }

  protected:
    // The push is static and doesn't use the loader member, so a level can also be pushed before
    // any board exists.
    void Show(const std::shared_ptr<const QLX::Runtime::LevelRuntimeConfig>& config)
    {
        QLX::Runtime::LevelRuntimeLoader::PushPreview(config);
    }

    // Null until BuildBoard. The three components belong to their scene objects, so these pointers
    // dangle once the root is destroyed; calling BuildBoard again replaces them.
    QLX::Runtime::BoardController* controller = nullptr;
    QLX::Runtime::LevelRuntimeLoader* loader = nullptr;
    QLX::Runtime::BoardView* view = nullptr;
};
