/*
 * Loads scenes in a test host and checks the UI that a PlaygroundBootstrap builds in code: the
 * level HUD with its end panels and save popup, the configurator menu, and the editor UI of the
 * gameplay scene. A test first sets shared static state (the parked level config, the gameplay
 * mode, registered scenes or templates), then loads a scene, steps the host until the load is
 * through, and reads the result. Objects are looked up by name and path, and references are
 * compared by pointer, so renaming a generated object or rewording its text fails here. The
 * closing tests check the drag commands written to solve the board that is loaded.
 */
#include "tests/game/play/PlaySceneFixture.h"

#include "game/board/BoardController.h"
#include "game/board/BookColorPalette.h"
#include "game/board/BookOverlayCatalog.h"
#include "game/board/BookPrefabCatalog.h"
#include "game/board/HUDTimer.h"
#include "game/board/LibraryPrefabCatalog.h"
#include "game/board/content/BoardContent.h"
#include "game/endscreen/EndScreenController.h"
#include "game/endscreen/EndScreenModule.h"
#include "game/levels/LevelGenProfile.h"
#include "game/levels/LevelSavePopup.h"
#include "game/levels/RunLogger.h"
#include "game/levels/RuntimeLevelConfigurator.h"
#include "game/levels/RuntimeLevelPlaybackWatcher.h"
#include "game/levels/SavedLevelLauncher.h"
#include "game/play/GamePlayScene.h"
#include "game/play/LevelAnalyticsTracker.h"
#include "game/play/QoLHUD.h"
#include "game/play/ShelfStatusHUD.h"
#include "game/playground/PlaygroundBootstrap.h"
#include "game/playground/PlaygroundConfiguratorPanel.h"
#include "game/playground/PlaygroundScenes.h"

#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichDropdown.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace QLX::Playground
{
namespace
{

using namespace QLX::Runtime;
using Engine::Assets::Resources;
using Engine::Core::LogType;
using Engine::World::FindAll;
using Engine::World::FindFirst;
using Engine::World::Inactive;
using Engine::World::SceneObject;
namespace UI = Engine::UI;

// The object at a path below `root`, inactive ones included.
SceneObject* Child(SceneObject* root, const std::string& path)
{
    // A null root gives null back, so lookups can be nested, as in Child(Child(a, "B"), "C"), and
    // one assertion on the final result covers a miss at either step.
    if (root == nullptr)
        return nullptr;
    // The path is relative to `root` and uses slashes, such as "VictoryPanel/ReturnButton/Label".
    Engine::World::Transform* found = root->Transform().FindByPath(path);
    return found != nullptr ? &found->Object() : nullptr;
}

// The first root object of that name in the scene, inactive ones included.
SceneObject* Root(const std::string& name)
{
    // The search goes over components and asks each for its object, so an object carrying several
    // components is met several times. That does no harm, because the first match returns.
    for (auto* component : FindAll<Engine::World::Component>(Inactive::Include))
    {
        SceneObject& object = component->Object();
        // Without the parent test, a nested object that happens to share the name could be
        // returned in place of the root one.
        if (object.Transform().Parent() == nullptr && object.Name() == name)
            return &object;
    }
    return nullptr;
}

// Failed lookups come back as marker strings instead of a crash, so a failing EXPECT_EQ prints
// whether the object was missing or merely had no label.
std::string TextOf(SceneObject* object)
{
    if (object == nullptr)
        return "<missing>";
    // A label on the object itself wins. Only when there is none does the search go down to the
    // children, inactive ones included, since much of this UI is checked while hidden.
    auto* label = object->GetComponent<UI::TextLabel>();
    if (label == nullptr)
        label = object->GetInChildren<UI::TextLabel>(Inactive::Include, true);
    return label != nullptr ? label->Text() : "<no label>";
}

// Compares channel by channel with a tolerance of 0.0001. One step of an 8-bit channel is 1/255,
// about 0.0039, so float rounding passes while colours one such step apart still count as
// different.
bool SameColor(const Engine::Math::Color& a, const Engine::Math::Color& b)
{
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f &&
           std::abs(a.a - b.a) < 1e-4f;
}

// Gives (-1, -1) when the object is null or its transform is not a UiRect. The sizes expected in
// these tests are positive, so a missing object shows up as a size mismatch and not as a null
// dereference.
Engine::Math::Vector2 SizeOf(SceneObject* object)
{
    auto* rect = object != nullptr ? dynamic_cast<UI::UiRect*>(&object->Transform()) : nullptr;
    return rect != nullptr ? rect->SizeOffset() : Engine::Math::Vector2(-1.0f, -1.0f);
}

// Adds the playground's own scene setup to the play scene fixture. LoadScene, MakeLevel and `host`
// come from the base; the helpers here supply a ready bootstrap, a level that is one swap from
// solved, and scenes loaded under a chosen name.
class PlaygroundGeneratedUiTest : public PlaySceneTest
{
  protected:
    // Two shelves of four, one colour a shelf, with the first book of each shelf swapped: one swap, (0, 4), wins.
    static std::shared_ptr<const LevelRuntimeConfig> OneSwapFromAWin()
    {
        std::vector<BookMeta> catalog;
        std::vector<BookVisualDescriptor> visuals;
        std::vector<int32_t> goal;
        // Eight books fill the 2 x 1 x 4 board exactly. Book i belongs in slot i, so ids and goal
        // slots share the same numbers.
        for (int32_t i = 0; i < 8; ++i)
        {
            BookMeta book;
            book.Id = i;
            book.GroupMask = static_cast<BookGroupMask>(7);
            // Integer division splits the books by shelf: 0 to 3 get colour 0, 4 to 7 get colour
            // 1. This is what the ColorPalette rule needs for a solved board.
            book.ColorIndex = i / 4;
            catalog.push_back(book);
            visuals.emplace_back("BOOK_SIZE_M", std::vector<BookOverlayRequest>{});
            goal.push_back(i);
        }
        std::vector<int32_t> start = goal;
        // The start becomes 4 1 2 3 / 0 5 6 7, leaving one wrong colour on each shelf. Swapping
        // slots 0 and 4 again restores the goal, which is the move the win tests make.
        std::swap(start[0], start[4]);
        // Designated initialisers must follow the declaration order of Params, so fields cannot be
        // reordered freely here. The 90 seconds are what the editor HUD test later reads as
        // "01:30", and no book is locked or slot blocked, so nothing stands in the way of the
        // winning swap.
        return std::make_shared<const LevelRuntimeConfig>(LevelRuntimeConfig::Params{
            .seed = 21,
            .dimensions = BoardDimensions(2, 1, 4),
            .primaryRule = RuleId::ColorPalette,
            .secondaryRule = RuleId::None,
            .timeSeconds = 90,
            .libraryId = "LIBRARY_SMALL",
            .catalog = catalog,
            .startLayout = start,
            .goalLayout = goal,
            .visuals = visuals,
            .lockedBooks = std::vector<bool>(8, false),
            .blockedSlots = std::vector<bool>(8, false),
        });
    }

    // The base fixture is set up before the playground types are registered, and the registration
    // is done before a test body loads its first scene. EditorHudTest continues the same chain,
    // calling this SetUp before its own registrations.
    void SetUp() override
    {
        PlaySceneTest::SetUp();
        PlaygroundScenes::RegisterTypes();
    }

    // Builds a bootstrap with working defaults, then lets `setup` change them. Because `setup`
    // runs last, it can replace any default, and it still runs before the object is activated.
    static PlaygroundBootstrap& AddBootstrap(const std::function<void(PlaygroundBootstrap&)>& setup = nullptr)
    {
        auto& object = SceneObject::Create("PlaygroundBootstrap");
        // The object is switched off before the component is added, so the bootstrap does not come
        // alive while its catalogs are still unset.
        object.SetActive(false);
        auto* bootstrap = object.AddComponent<PlaygroundBootstrap>();
        bootstrap->bookCatalog = Resources::Load<BookPrefabCatalog>("Catalogs/BookCatalog");
        bootstrap->overlayCatalog = Resources::Load<BookOverlayCatalog>(BoardContent::OverlayCatalogPath);
        bootstrap->libraryCatalog = Resources::Load<LibraryPrefabCatalog>("Catalogs/LibraryCatalog");
        bootstrap->bookColorPalette = Resources::Load<BookColorPalette>("Catalogs/BookColorPalette");
        bootstrap->defaultLibraryId = "LIBRARY_SMALL";
        // An empty std::function tests false, so calling AddBootstrap() without an argument skips
        // this step.
        if (setup)
            setup(*bootstrap);
        // Activation has to come last: whatever the bootstrap does when it becomes active then
        // sees the final field values, including those from `setup`.
        object.SetActive(true);
        return *bootstrap;
    }

    // Registers `builder` as the content of a scene called `name` and loads it. The name matters
    // as well as the content, because the same bootstrap gives the configurator menu in
    // "ConfigPlayground" and a level HUD in the scene that LoadScene opens.
    void LoadNamedScene(const std::string& name, std::function<void()> builder)
    {
        // The builder is moved into the closure because the registered function outlives this
        // call. Capturing the parameter by reference would leave it dangling.
        Engine::World::Scenes::Register(name, [builder = std::move(builder)](Engine::World::Scene&) { builder(); });
        Engine::World::Scenes::LoadAsync(name, Engine::World::LoadSceneMode::Single);
        // The load is asynchronous, so the scene's objects can be looked up only after the host
        // has been stepped.
        host.Step(2);
    }

    // The default builder adds a plain bootstrap. Tests pass their own builder to change its
    // fields, or an empty one to get a bare scene.
    void LoadMenu(std::function<void()> builder = [] { AddBootstrap(); })
    {
        LoadNamedScene("ConfigPlayground", std::move(builder));
    }
};

// ---- the generated level HUD ---------------------------------------------------------------------------------

TEST_F(PlaygroundGeneratedUiTest, ABareLevelSceneGetsTheGeneratedHudBoundToItsLevel)
{
    // The capture has to exist before the load, since the fallback warning checked at the end of
    // the test is logged while the scene is being built.
    Engine::Core::Log::ScopedCapture log;
    LoadScene([] { AddBootstrap(); });
    // Half a second passes in steps of an eighth. The timer label is still expected to read the
    // full two minutes afterwards.
    host.Advance(0.5, 0.125);

    SceneObject* canvas = Root("Canvas");
    // ASSERT_NE is used where the pointer is dereferenced later, because it ends the test at once.
    // EXPECT_NE would record the failure and run on into a null pointer.
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(canvas->GetComponent<UI::Canvas>(), nullptr);
    EXPECT_EQ(canvas->GetComponent<UI::Canvas>()->RenderMode(), UI::CanvasRenderMode::ScreenOverlay);
    ASSERT_NE(canvas->GetComponent<UI::CanvasScaler>(), nullptr);
    EXPECT_FLOAT_EQ(canvas->GetComponent<UI::CanvasScaler>()->MatchWidthOrHeight(), 1.0f);
    EXPECT_NE(canvas->GetComponent<UI::UiRaycaster>(), nullptr);

    auto* controller = FindFirst<BoardController>();
    auto* loader = FindFirst<LevelRuntimeLoader>();
    ASSERT_NE(controller, nullptr);
    // The path is looked up twice so that GetComponent is called only on an object that exists. A
    // missing label then fails in the assertion below.
    auto* timer =
        Child(canvas, "TimerLabel") != nullptr ? Child(canvas, "TimerLabel")->GetComponent<HUDTimer>() : nullptr;
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->IsActiveAndEnabled());
    EXPECT_EQ(timer->loader.Get(), loader);
    EXPECT_EQ(timer->boardController.Get(), controller);
    ASSERT_TRUE(timer->timerLabel);
    EXPECT_FLOAT_EQ(timer->timerLabel->FontSize(), 64.0f);
    // The built-in level's two minutes.
    EXPECT_EQ(timer->timerLabel->Text(), "02:00");

    // Every piece by name with its component, text and font size.
    struct Piece
    {
        const char* path;
        // Null means that the wording is not pinned and only the font and its size are checked, as
        // for MessageLabel.
        const char* text;
        float fontSize;
    };
    // Paths are relative to the canvas and reach into inactive panels too. The bytes E2 86 92 are
    // the UTF-8 form of a right arrow, written as escapes so that the result does not depend on
    // how the source file is encoded.
    const Piece texts[] = {
        {"QoLHUD/RulesLabel", "Regole: Language \xE2\x86\x92 HeightOrder", 30.0f},
        {"QoLHUD/SmartSwapLabel", "Smart-Swap: OFF", 28.0f},
        {"QoLHUD/HintLabel", "Hint: 0", 28.0f},
        {"QoLHUD/UndoLabel", "Undo: 0", 28.0f},
        {"QoLHUD/MessageLabel", nullptr, 24.0f},
        {"VictoryPanel/Label", "VICTORY", 64.0f},
        {"DefeatPanel/Label", "TIME UP", 64.0f},
        {"VictoryPanel/ReturnButton/Label", "TORNA AL CONFIG", 32.0f},
        {"DefeatPanel/ReturnButton/Label", "TORNA AL CONFIG", 32.0f},
        {"ShelfStatusHUD/IndicatorContainer/IndicatorTemplate/Label", "1-1", 18.0f},
    };
    for (const auto& piece : texts)
    {
        SceneObject* object = Child(canvas, piece.path);
        ASSERT_NE(object, nullptr) << piece.path;
        auto* label = object->GetComponent<UI::TextLabel>();
        ASSERT_NE(label, nullptr) << piece.path;
        if (piece.text != nullptr)
        {
            EXPECT_EQ(label->Text(), piece.text) << piece.path;
        }
        EXPECT_FLOAT_EQ(label->FontSize(), piece.fontSize) << piece.path;
        // Compares addresses, so a label must use the shared default font object itself, not
        // another font that looks the same.
        EXPECT_EQ(label->GetFont(), &Engine::UI::Font::Default()) << piece.path;
    }

    auto* qol = Child(canvas, "QoLHUD")->GetComponent<QoLHUD>();
    ASSERT_NE(qol, nullptr);
    // Comparing the reference with the label found by path proves that the HUD writes to the label
    // on screen, not just that some label was assigned.
    EXPECT_EQ(qol->rulesLabel.Get(), Child(canvas, "QoLHUD/RulesLabel")->GetComponent<UI::TextLabel>());
    EXPECT_EQ(qol->messageLabel.Get(), Child(canvas, "QoLHUD/MessageLabel")->GetComponent<UI::TextLabel>());
    EXPECT_EQ(qol->boardController.Get(), controller);
    EXPECT_TRUE(SameColor(Child(canvas, "QoLHUD")->GetComponent<UI::Image>()->Color(), {0.0f, 0.0f, 0.0f, 0.35f}));
    auto* shelves = Child(canvas, "ShelfStatusHUD")->GetComponent<ShelfStatusHUD>();
    ASSERT_NE(shelves, nullptr);
    EXPECT_EQ(shelves->indicatorRoot.Get(), Child(canvas, "ShelfStatusHUD/IndicatorContainer"));
    EXPECT_EQ(shelves->indicatorTemplate.Get(), Child(canvas, "ShelfStatusHUD/IndicatorContainer/IndicatorTemplate"));
    // The template is the pattern for the tiles and stays switched off itself, so its "1-1" text
    // is not on show beside the real tiles.
    EXPECT_FALSE(shelves->indicatorTemplate->ActiveSelf());
    // One tile for each row of each shelf. The built-in level has two shelves of one row, which
    // makes two.
    EXPECT_EQ(shelves->Tiles().size(), 2u);

    // The panels wait hidden for the end of the level, their return buttons too.
    for (const char* panel : {"VictoryPanel", "DefeatPanel"})
    {
        SceneObject* object = Child(canvas, panel);
        ASSERT_NE(object, nullptr) << panel;
        EXPECT_FALSE(object->ActiveSelf()) << panel;
        EXPECT_EQ(SizeOf(object), Engine::Math::Vector2(600.0f, 300.0f)) << panel;
        // Searched below the panel, because both panels have a child of the same name.
        SceneObject* button = Child(object, "ReturnButton");
        ASSERT_NE(button, nullptr);
        EXPECT_NE(button->GetComponent<UI::Button>(), nullptr);
        // ActiveSelf reads the object's own flag and ignores its parents. The button is therefore
        // off in its own right, and showing the panel alone would not reveal it; the end of the
        // level has to switch on both.
        EXPECT_FALSE(button->ActiveSelf());
        EXPECT_TRUE(SameColor(button->GetComponent<UI::Image>()->Color(), {0.0f, 0.0f, 0.0f, 0.4f}));
    }
    EXPECT_TRUE(SameColor(Child(canvas, "VictoryPanel")->GetComponent<UI::Image>()->Color(), {0.0f, 0.5f, 0.2f, 0.8f}));
    EXPECT_TRUE(SameColor(Child(canvas, "DefeatPanel")->GetComponent<UI::Image>()->Color(), {0.5f, 0.0f, 0.1f, 0.8f}));

    auto* endScreen = canvas->GetComponent<EndScreenController>();
    ASSERT_NE(endScreen, nullptr);
    EXPECT_EQ(endScreen->victoryPanel.Get(), Child(canvas, "VictoryPanel"));
    EXPECT_EQ(endScreen->defeatPanel.Get(), Child(canvas, "DefeatPanel"));
    EXPECT_EQ(endScreen->victoryReturnButton.Get(),
              Child(canvas, "VictoryPanel/ReturnButton")->GetComponent<UI::Button>());
    EXPECT_EQ(endScreen->defeatReturnButton.Get(),
              Child(canvas, "DefeatPanel/ReturnButton")->GetComponent<UI::Button>());
    auto* watcher = FindFirst<RuntimeLevelPlaybackWatcher>(Inactive::Include);
    ASSERT_NE(watcher, nullptr);
    // In this scene the watcher hangs under the board controller and not under the canvas. In the
    // gameplay scene's editor mode it is a child of EditorUI instead.
    EXPECT_EQ(watcher->Object().Transform().Parent(), &controller->Object().Transform());
    EXPECT_EQ(endScreen->playbackWatcher.Get(), watcher);
    EXPECT_NE(Child(&controller->Object(), "RunLogger"), nullptr);
    // The warning is the expected outcome here: the scene holds no popup and the bootstrap was
    // given no popup template, so it builds one. The Italian text is matched literally, so a
    // change of wording must be made in both places.
    EXPECT_TRUE(log.Contains(LogType::Warning, "[PlaygroundBootstrap] Nessun LevelSavePopup trovato o assegnato, "
                                               "creo il fallback procedurale."));
}

TEST_F(PlaygroundGeneratedUiTest, AWinShowsTheVictoryPanelWhoseButtonReturnsToTheConfigurator)
{
    // The level must be parked in the store before the scene loads, because loading is when it
    // gets picked up. Set afterwards, the board would show a different level and the swap below
    // would not win.
    RuntimeLevelConfigStore::Set(OneSwapFromAWin());
    LoadScene([] { AddBootstrap(); });
    SceneObject* canvas = Root("Canvas");
    ASSERT_NE(canvas, nullptr);
    auto* controller = FindFirst<BoardController>();
    ASSERT_NE(controller, nullptr);
    BoardValidationResult result;
    // Slots 0 and 4 hold books 4 and 0, so this one swap puts both in place. The return value says
    // that the swap was carried out, while `result` carries the verdict on the whole board.
    EXPECT_TRUE(controller->TrySwap(0, 4, result));
    EXPECT_TRUE(result.IsSolved());
    // The shelves wave before the panel shows.
    host.Advance(2.0, 0.125);

    SceneObject* victory = Child(canvas, "VictoryPanel");
    ASSERT_TRUE(victory->ActiveSelf());
    SceneObject* button = Child(victory, "ReturnButton");
    ASSERT_TRUE(button->ActiveSelf());
    // The end of a level shows one panel, so the defeat panel must stay off when the victory panel
    // comes on.
    EXPECT_FALSE(Child(canvas, "DefeatPanel")->ActiveSelf());
    // The popup opened on the win with its question.
    auto* popup = FindFirst<LevelSavePopup>();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsShown());
    EXPECT_EQ(popup->statusLabel->Text(), "Vittoria! Vuoi salvare questo livello?");

    // The return button loads this scene by name, so the name must be registered before the press.
    // An empty builder is enough, as only the change of the active scene is checked.
    Engine::World::Scenes::Register("ConfigPlayground", [](Engine::World::Scene&) {});
    button->GetComponent<UI::Button>()->Press();
    // The press merely starts the load. Once these steps have run, the canvas, button and popup
    // pointers belong to a scene that has been replaced and must not be used again.
    host.Step(3);
    EXPECT_EQ(Engine::World::Scenes::Active().Name(), "ConfigPlayground");
}

TEST_F(PlaygroundGeneratedUiTest, TheSavePopupBuiltInCodeHasItsSeventeenElementsHandedToThePopup)
{
    LoadScene([] { AddBootstrap(); });
    SceneObject* canvas = Root("Canvas");
    SceneObject* popupObject = Child(canvas, "LevelSavePopup");
    ASSERT_NE(popupObject, nullptr);
    auto* popup = popupObject->GetComponent<LevelSavePopup>();
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popupObject->GetComponent<UI::Image>(), nullptr);
    // The popup object stays active even while the popup counts as hidden. Hiding works on its
    // contents and its Image, as the last checks of this test show, so the object's active flag
    // does not tell whether the popup is open.
    EXPECT_TRUE(popupObject->ActiveSelf());
    EXPECT_EQ(SizeOf(popupObject), Engine::Math::Vector2(720.0f, 520.0f));
    EXPECT_TRUE(SameColor(popupObject->GetComponent<UI::Image>()->Color(), {0.0f, 0.0f, 0.0f, 0.6f}));
    EXPECT_TRUE(popup->HasUiBindings());
    // The popup has no separate panel object: the object carrying the component is its own panel.
    EXPECT_EQ(popup->panel.Get(), popupObject);

    // The kind decides which component an element must have and where its text sits: on the object
    // itself for a label, and in a child named Label, Placeholder or Caption for the others.
    enum class Kind
    {
        Label,
        Button,
        Input,
        Toggle,
        Dropdown,
    };
    struct Element
    {
        const char* name;
        Kind kind;
        const char* text;
        Engine::Math::Vector2 size;
    };
    // Fifteen direct children of the popup, matching the exact ChildCount checked further down. An
    // element added to the popup needs a row here and a new count there. The SavedList caption is
    // the one shown when there are no saved levels.
    const Element elements[] = {
        {"Title", Kind::Label, "Salva livello", {680.0f, 56.0f}},
        {"SceneIdInput", Kind::Input, "001", {320.0f, 60.0f}},
        {"SceneLabel", Kind::Label, "Scene ID", {320.0f, 30.0f}},
        {"LevelIdInput", Kind::Input, "001", {320.0f, 60.0f}},
        {"LevelLabel", Kind::Label, "Level ID", {320.0f, 30.0f}},
        {"OverwriteToggle", Kind::Toggle, "Overwrite", {200.0f, 40.0f}},
        {"SaveButton", Kind::Button, "Salva", {180.0f, 60.0f}},
        {"ReplayButton", Kind::Button, "Rigioca", {180.0f, 60.0f}},
        {"DiscardButton", Kind::Button, "Scarta", {180.0f, 60.0f}},
        {"CloseButton", Kind::Button, "Chiudi", {200.0f, 60.0f}},
        {"SavedList", Kind::Dropdown, "<nessun file>", {260.0f, 40.0f}},
        {"LoadSavedButton", Kind::Button, "Carica", {160.0f, 60.0f}},
        {"ExportButton", Kind::Button, "Condividi", {180.0f, 60.0f}},
        {"ShareAllButton", Kind::Button, "Condividi tutto", {220.0f, 60.0f}},
        {"Status", Kind::Label, "", {320.0f, 110.0f}},
    };
    for (const auto& element : elements)
    {
        SceneObject* object = Child(popupObject, element.name);
        ASSERT_NE(object, nullptr) << element.name;
        EXPECT_EQ(SizeOf(object), element.size) << element.name;
        switch (element.kind)
        {
        case Kind::Label:
            EXPECT_NE(object->GetComponent<UI::TextLabel>(), nullptr) << element.name;
            EXPECT_EQ(TextOf(object), element.text) << element.name;
            break;
        case Kind::Button:
            EXPECT_NE(object->GetComponent<UI::Button>(), nullptr) << element.name;
            EXPECT_EQ(TextOf(Child(object, "Label")), element.text) << element.name;
            break;
        // The braces give `input` its own scope. Without them the later case labels would jump
        // past its initialisation, which C++ does not allow.
        case Kind::Input:
        {
            auto* input = object->GetComponent<UI::TextInput>();
            ASSERT_NE(input, nullptr) << element.name;
            EXPECT_EQ(input->ContentType(), UI::InputContentType::Integer) << element.name;
            // "001" is the placeholder hint, not text already typed in, so it is read from the
            // Placeholder child and not from the input's own text.
            EXPECT_EQ(TextOf(Child(object, "Placeholder")), element.text) << element.name;
            break;
        }
        case Kind::Toggle:
            ASSERT_NE(object->GetComponent<UI::Toggle>(), nullptr) << element.name;
            EXPECT_EQ(TextOf(Child(object, "Label")), element.text) << element.name;
            break;
        case Kind::Dropdown:
            ASSERT_NE(object->GetComponent<UI::Dropdown>(), nullptr) << element.name;
            EXPECT_EQ(TextOf(Child(object, "Caption")), element.text) << element.name;
            break;
        }
    }
    // The open button stands beside the panel, at the canvas's top-right corner, so it never hides with it.
    SceneObject* open = Child(canvas, "OpenButton");
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->ActiveSelf());
    EXPECT_EQ(SizeOf(open), Engine::Math::Vector2(200.0f, 64.0f));
    EXPECT_EQ(TextOf(Child(open, "Label")), "SALVA");
    // A reference to the object next to the panel: the popup has to know its open button even
    // though it is not among its children.
    EXPECT_EQ(popup->openButton.Get(), open->GetComponent<UI::Button>());
    // With the popup and its open button, the seventeen.
    EXPECT_EQ(popupObject->Transform().ChildCount(), 15);

    // Handed over as the popup's references.
    EXPECT_EQ(popup->saveButton.Get(), Child(popupObject, "SaveButton")->GetComponent<UI::Button>());
    EXPECT_EQ(popup->replayButton.Get(), Child(popupObject, "ReplayButton")->GetComponent<UI::Button>());
    EXPECT_EQ(popup->discardButton.Get(), Child(popupObject, "DiscardButton")->GetComponent<UI::Button>());
    EXPECT_EQ(popup->closeButton.Get(), Child(popupObject, "CloseButton")->GetComponent<UI::Button>());
    EXPECT_EQ(popup->loadSavedButton.Get(), Child(popupObject, "LoadSavedButton")->GetComponent<UI::Button>());
    EXPECT_EQ(popup->exportButton.Get(), Child(popupObject, "ExportButton")->GetComponent<UI::Button>());
    EXPECT_EQ(popup->shareAllButton.Get(), Child(popupObject, "ShareAllButton")->GetComponent<UI::Button>());
    EXPECT_EQ(popup->sceneIdInput.Get(), Child(popupObject, "SceneIdInput")->GetComponent<UI::TextInput>());
    EXPECT_EQ(popup->levelIdInput.Get(), Child(popupObject, "LevelIdInput")->GetComponent<UI::TextInput>());
    EXPECT_EQ(popup->statusLabel.Get(), Child(popupObject, "Status")->GetComponent<UI::TextLabel>());
    EXPECT_EQ(popup->overwriteToggle.Get(), Child(popupObject, "OverwriteToggle")->GetComponent<UI::Toggle>());
    EXPECT_EQ(popup->savedListDropdown.Get(), Child(popupObject, "SavedList")->GetComponent<UI::Dropdown>());
    // Overwrite starts on; the contents hide until the level ends or the open button is pressed.
    EXPECT_TRUE(popup->overwriteToggle->IsOn());
    EXPECT_FALSE(popup->IsShown());
    EXPECT_FALSE(Child(popupObject, "SaveButton")->ActiveSelf());
    EXPECT_FALSE(popupObject->GetComponent<UI::Image>()->Enabled());
}

TEST_F(PlaygroundGeneratedUiTest, ASceneThatHoldsASavePopupEvenInactiveGetsNoSecond)
{
    LoadScene(
        []
        {
            auto& canvas = SceneObject::Create("AuthoredCanvas");
            canvas.AddComponent<UI::Canvas>();
            auto& popupObject = SceneObject::Create("AuthoredPopup", canvas);
            popupObject.AddComponent<LevelSavePopup>();
            // Switched off before the bootstrap exists, so the popup is found only by a search
            // that includes inactive objects. A search over active ones would miss it and build a
            // second popup.
            popupObject.SetActive(false);
            // Added last, so the authored canvas and popup are already in the scene when the
            // bootstrap becomes active.
            AddBootstrap();
        });

    const auto popups = FindAll<LevelSavePopup>(Inactive::Include);
    // The size is asserted, not just expected, because the next lines index the first element.
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->Object().Name(), "AuthoredPopup");
    // The popup was created inactive above, so this shows that the bootstrap switched it on.
    EXPECT_TRUE(popups[0]->Object().ActiveSelf());
    // Completed from its children: the open button it lacked is built.
    EXPECT_TRUE(popups[0]->openButton);
}

TEST_F(PlaygroundGeneratedUiTest, APopupTemplateWithoutTheComponentGetsOneAndAWarning)
{
    // The template has a save button but deliberately no LevelSavePopup on its root, which is the
    // mistake this test is about.
    Engine::World::Templates::Register("TestPopupWithoutComponent",
                                       [](SceneObject& root)
                                       {
                                           auto& save = SceneObject::Create("SaveButton", root);
                                           save.AddComponent<UI::Image>();
                                           save.AddComponent<UI::Button>();
                                       });
    Engine::Core::Log::ScopedCapture log;
    LoadScene(
        []
        {
            AddBootstrap([](PlaygroundBootstrap& b)
                         { b.levelSavePopupPrefab = Engine::World::TemplateRef("TestPopupWithoutComponent"); });
        });

    auto* popup = FindFirst<LevelSavePopup>(Inactive::Include);
    ASSERT_NE(popup, nullptr);
    // The instance carries the standard name and not the template's, so lookups by the path
    // "LevelSavePopup" work for either origin.
    EXPECT_EQ(popup->Object().Name(), "LevelSavePopup");
    EXPECT_EQ(popup->Object().Transform().Parent(), &Root("Canvas")->Transform());
    // The template assigned no references, so the added component must have got this one from the
    // child's name.
    EXPECT_EQ(popup->saveButton.Get(), Child(&popup->Object(), "SaveButton")->GetComponent<UI::Button>());
    EXPECT_TRUE(log.Contains(LogType::Warning, "[PlaygroundBootstrap] Il prefab LevelSavePopup assegnato non contiene "
                                               "il componente LevelSavePopup."));
    // The assigned template is repaired and kept. The fallback message would mean that it had been
    // dropped for the popup built in code.
    EXPECT_FALSE(log.Contains("creo il fallback procedurale"));
}

TEST_F(PlaygroundGeneratedUiTest, TheShelfTilesStandAtMostFourToARow)
{
    // Five shelves of two rows: ten tiles.
    RuntimeLevelConfigStore::Set(MakeLevel(RuleId::ColorPalette, RuleId::None, 1, false, 5, 120, {}, 2));
    LoadScene([] { AddBootstrap(); });
    host.Advance(0.25, 0.125);

    SceneObject* container = Child(Root("Canvas"), "ShelfStatusHUD/IndicatorContainer");
    ASSERT_NE(container, nullptr);
    auto* shelves = FindFirst<ShelfStatusHUD>();
    // Five shelves times two rows. At four tiles to a row, ten tiles need three rows, the count
    // asserted below.
    ASSERT_EQ(shelves->Tiles().size(), 10u);
    // Tiles are grouped by their vertical position, rounded to a whole number so that tiny float
    // differences do not split one row into several keys.
    std::map<int, int> perRow;
    for (const auto& tile : shelves->Tiles())
    {
        auto* rect = dynamic_cast<UI::UiRect*>(&tile.Container->Transform());
        ASSERT_NE(rect, nullptr);
        ++perRow[static_cast<int>(std::lround(rect->AnchorOffset().y))];
    }
    ASSERT_EQ(perRow.size(), 3u);
    for (const auto& [y, count] : perRow)
        EXPECT_LE(count, 4) << "row at " << y;
    // The map is sorted by y and offsets fall towards the bottom, so the last entry is the top
    // row. It must be full; any shortfall belongs to a lower row.
    EXPECT_EQ(perRow.rbegin()->second, 4);
}

TEST_F(PlaygroundGeneratedUiTest, TheShelfGridIsBuiltFourColumnsOfFiftySixWide)
{
    // Before any level lays the tiles out.
    LoadScene([] { AddBootstrap([](PlaygroundBootstrap& b) { b.injectFallbackLevel = false; }); });
    // With the fallback level turned off, no level runs and the grid still has the settings it was
    // built with.
    SceneObject* container = Child(Root("Canvas"), "ShelfStatusHUD/IndicatorContainer");
    ASSERT_NE(container, nullptr);
    auto* grid = container->GetComponent<UI::GridLayout>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Constraint(), UI::GridConstraint::FixedColumnCount);
    EXPECT_EQ(grid->ConstraintCount(), 4);
    EXPECT_EQ(grid->CellSize(), Engine::Math::Vector2(56.0f, 56.0f));
    // Four cells of 56 with three gaps of 10 make a row 254 wide. The tile itself is 48, so it
    // fits inside its cell.
    EXPECT_EQ(grid->Spacing(), Engine::Math::Vector2(10.0f, 10.0f));
    EXPECT_EQ(grid->StartCorner(), UI::GridCorner::UpperLeft);
    SceneObject* tile = Child(container, "IndicatorTemplate");
    EXPECT_EQ(SizeOf(tile), Engine::Math::Vector2(48.0f, 48.0f));
    EXPECT_TRUE(SameColor(tile->GetComponent<UI::Image>()->Color(), {0.6f, 0.6f, 0.6f, 1.0f}));
}

// ---- the configurator menu ------------------------------------------------------------------------------------

TEST_F(PlaygroundGeneratedUiTest, EveryGeneratedControlHasItsNameComponentAndPlace)
{
    // Started before the menu loads, so the closing check for the value label warning covers the
    // building of the controls.
    Engine::Core::Log::ScopedCapture log;
    LoadMenu();
    SceneObject* canvas = Root("ConfiguratorCanvas");
    ASSERT_NE(canvas, nullptr);
    SceneObject* panel = Child(canvas, "ConfiguratorPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(SizeOf(panel), Engine::Math::Vector2(720.0f, 1500.0f));
    EXPECT_TRUE(SameColor(panel->GetComponent<UI::Image>()->Color(), {0.0f, 0.0f, 0.0f, 0.55f}));
    SceneObject* content = Child(panel, "ConfiguratorScroll/Viewport/ConfiguratorContent");
    ASSERT_NE(content, nullptr);
    // The content is 2000 tall and the panel 1500, so the lower controls are reached by scrolling.
    // The start button at -1850 still lies within the content.
    EXPECT_EQ(SizeOf(content), Engine::Math::Vector2(640.0f, 2000.0f));
    auto* scroll = Child(panel, "ConfiguratorScroll")->GetComponent<UI::ScrollView>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_FLOAT_EQ(scroll->ScrollSensitivity(), 45.0f);
    EXPECT_FLOAT_EQ(scroll->VerticalFraction(), 1.0f);

    enum class Kind
    {
        Label,
        Dropdown,
        Input,
        Slider,
        Toggle,
        Button,
    };
    struct Control
    {
        const char* name;
        Kind kind;
        // Offset from the control's anchor. Values of y are negative because the controls are laid
        // out downwards.
        float x, y;
        const char* text;
    };
    // Two columns, one at x = 20 and one from x = 340, with a few fields sharing a line, such as
    // shelves at 20 and rows at 140. The text is the default the player sees, so changing a
    // default of the configurator means changing its row here.
    const Control controls[] = {
        {"PrimaryRuleLabel", Kind::Label, 20, -40, "Primaria"},
        {"PrimaryRuleDropdown", Kind::Dropdown, 20, -90, "Language"},
        {"SecondaryRuleLabel", Kind::Label, 20, -160, "Secondaria"},
        {"SecondaryRuleDropdown", Kind::Dropdown, 20, -210, "HeightOrder"},
        {"SeedLabel", Kind::Label, 20, -280, "Seed"},
        {"SeedInput", Kind::Input, 20, -330, "Seed"},
        {"MisMinSlider", Kind::Slider, 20, -540, "Misplacements Min"},
        {"MisMaxSlider", Kind::Slider, 20, -610, "Misplacements Max"},
        {"CyclesMinSlider", Kind::Slider, 20, -680, "Cycles Min"},
        {"CyclesMaxSlider", Kind::Slider, 20, -750, "Cycles Max"},
        {"DecoysMinSlider", Kind::Slider, 20, -820, "Decoys Min"},
        {"DecoysMaxSlider", Kind::Slider, 20, -890, "Decoys Max"},
        {"LockBooksSlider", Kind::Slider, 20, -960, "Locked Books %"},
        {"LockSlotsSlider", Kind::Slider, 20, -1030, "Blocked Slots %"},
        {"AdvancedDisorderToggle", Kind::Toggle, 20, -1070, "Advanced Disorder"},
        {"MaxCycleLengthSlider", Kind::Slider, 20, -1160, "Max Cycle Length"},
        {"CrossShelfSlider", Kind::Slider, 20, -1230, "Cross-Shelf Cycle Chance"},
        {"ShelvesRowsLabel", Kind::Label, 20, -1270, "Shelves / Rows"},
        {"ShelvesDropdown", Kind::Dropdown, 20, -1320, "2"},
        {"RowsDropdown", Kind::Dropdown, 140, -1320, "1"},
        {"HintLabel", Kind::Label, 340, -400, "Hint Limit"},
        {"HintInput", Kind::Input, 340, -450, "0"},
        {"UndoLabel", Kind::Label, 340, -520, "Undo Limit"},
        {"UndoInput", Kind::Input, 340, -570, "0"},
        {"SmartSwapToggle", Kind::Toggle, 340, -640, "Smart-Swap"},
        {"UseRuneToggle", Kind::Toggle, 340, -700, "Use Target Ordinal"},
        {"ShowNextToggle", Kind::Toggle, 340, -760, "Mostra #N\xE2\x86\x92N+1"},
        {"TargetDisplayLabel", Kind::Label, 340, -820, "Target Display"},
        {"TargetDisplayDropdown", Kind::Dropdown, 340, -870, "GlyphPlusOrdinal"},
        {"TargetNumeralLabel", Kind::Label, 340, -930, "Target Numeral"},
        {"TargetNumeralDropdown", Kind::Dropdown, 340, -980, "Arabic"},
        {"SwapTargetLabel", Kind::Label, 340, -1040, "Swap Target (s)"},
        {"SwapTargetInput", Kind::Input, 340, -1090, "0.85"},
        {"ComplexityPrimarySlider", Kind::Slider, 340, -1190, "Complexity Primary"},
        {"ComplexitySecondarySlider", Kind::Slider, 340, -1260, "Complexity Secondary"},
        {"ComplexityDecoySlider", Kind::Slider, 340, -1330, "Complexity Decoy"},
        {"TimeQuantLabel", Kind::Label, 340, -1370, "Quantization Step / Max"},
        {"TimeStepInput", Kind::Input, 340, -1420, "15"},
        {"TimeMaxInput", Kind::Input, 480, -1420, "180"},
        {"SkillBufferMinSlider", Kind::Slider, 340, -1520, "Skill Buffer Min"},
        {"SkillBufferMaxSlider", Kind::Slider, 340, -1590, "Skill Buffer Max"},
        {"StartButton", Kind::Button, 0, -1850, "START"},
    };
    for (const auto& control : controls)
    {
        SceneObject* object = Child(content, control.name);
        ASSERT_NE(object, nullptr) << control.name;
        // The cast tells a UI rectangle from a plain transform, which has no anchor offset to
        // compare.
        auto* rect = dynamic_cast<UI::UiRect*>(&object->Transform());
        ASSERT_NE(rect, nullptr) << control.name;
        EXPECT_EQ(rect->AnchorOffset(), Engine::Math::Vector2(control.x, control.y)) << control.name;
        switch (control.kind)
        {
        case Kind::Label:
            EXPECT_EQ(TextOf(object), control.text) << control.name;
            break;
        case Kind::Dropdown:
            ASSERT_NE(object->GetComponent<UI::Dropdown>(), nullptr) << control.name;
            EXPECT_EQ(TextOf(Child(object, "Caption")), control.text) << control.name;
            break;
        case Kind::Input:
            ASSERT_NE(object->GetComponent<UI::TextInput>(), nullptr) << control.name;
            // The configurator shows its defaults; the seed field keeps its placeholder.
            if (std::string(control.name) == "SeedInput")
                EXPECT_EQ(TextOf(Child(object, "Placeholder")), control.text);
            else
                EXPECT_EQ(object->GetComponent<UI::TextInput>()->Text(), control.text) << control.name;
            break;
        case Kind::Slider:
            ASSERT_NE(object->GetComponent<UI::Slider>(), nullptr) << control.name;
            // A slider's caption is a sibling under the content, named after the slider:
            // MisMinSlider has MisMinSliderLabel and MisMinSliderValue. Toggles, buttons and
            // dropdowns hold their text in a child instead.
            EXPECT_EQ(TextOf(Child(content, std::string(control.name) + "Label")), control.text) << control.name;
            // The value beside it follows the slider.
            EXPECT_NE(TextOf(Child(content, std::string(control.name) + "Value")), "") << control.name;
            break;
        case Kind::Toggle:
            ASSERT_NE(object->GetComponent<UI::Toggle>(), nullptr) << control.name;
            EXPECT_EQ(TextOf(Child(object, "Label")), control.text) << control.name;
            break;
        case Kind::Button:
            ASSERT_NE(object->GetComponent<UI::Button>(), nullptr) << control.name;
            EXPECT_EQ(TextOf(Child(object, "Label")), control.text) << control.name;
            break;
        }
    }
    // Every start draws a fresh seed: the seed is not offered.
    EXPECT_FALSE(Child(content, "SeedLabel")->ActiveSelf());
    EXPECT_FALSE(Child(content, "SeedInput")->ActiveSelf());
    // The configurator took the panel and filled its lists.
    auto* configurator = canvas->GetComponent<RuntimeLevelConfigurator>();
    ASSERT_NE(configurator, nullptr);
    EXPECT_TRUE(configurator->IsInitialized());
    EXPECT_EQ(Child(content, "PrimaryRuleDropdown")->GetComponent<UI::Dropdown>()->Options().size(), 4u);
    EXPECT_EQ(Child(content, "TargetDisplayDropdown")->GetComponent<UI::Dropdown>()->Options().size(), 3u);
    // Two number formats are covered: a plain count here, and a percentage with its sign for the
    // cross-shelf chance below.
    EXPECT_EQ(TextOf(Child(content, "MisMaxSliderValue")), "8");
    EXPECT_EQ(TextOf(Child(content, "CrossShelfSliderValue")), "35%");
    // This warning concerns a slider whose value text cannot be found, so its absence confirms
    // that the names with the Value suffix agree between the panel and the configurator.
    EXPECT_FALSE(log.Contains("Unable to locate value label"));
}

TEST_F(PlaygroundGeneratedUiTest, AnOpenedDropdownListsEveryOptionReadably)
{
    LoadMenu();
    SceneObject* content =
        Child(Root("ConfiguratorCanvas"), "ConfiguratorPanel/ConfiguratorScroll/Viewport/ConfiguratorContent");
    auto* dropdown = Child(content, "PrimaryRuleDropdown")->GetComponent<UI::Dropdown>();
    dropdown->Show();
    // The list is read a little after it opens and not in the same instant, so the opacity check
    // below looks at it as the player gets to see it.
    host.Advance(0.3, 0.05);
    ASSERT_NE(dropdown->List(), nullptr);
    // A set ignores the order of the options and repeated texts. The comparison at the end is
    // still exact, so a missing option and an unexpected one both fail.
    std::set<std::string> shown;
    for (auto* label : FindAll<UI::TextLabel>())
    {
        // Climbs from the label through its parents. Reaching the list's transform means the label
        // is part of the open list; running out of parents gives null, and the label belongs to
        // some other control.
        const Engine::World::Transform* at = &label->Object().Transform();
        while (at != nullptr && at != &dropdown->List()->Transform())
            at = at->Parent();
        if (at == nullptr)
            continue;
        // No option text is hidden as if it were a check mark.
        EXPECT_FLOAT_EQ(label->Tint().a, 1.0f) << label->Text();
        shown.insert(label->Text());
    }
    EXPECT_EQ(shown, (std::set<std::string>{"ColorPalette", "Language", "Genre", "ImageMosaic"}));
}

TEST_F(PlaygroundGeneratedUiTest, StartParksAProfileFromTheControlsAndOpensTheGameplayScene)
{
    LoadMenu();
    SceneObject* content =
        Child(Root("ConfiguratorCanvas"), "ConfiguratorPanel/ConfiguratorScroll/Viewport/ConfiguratorContent");
    // SetValue takes the index of the option, not the number of shelves. The options start at 1,
    // so index 2 picks 3 shelves, the figure checked in the profile.
    Child(content, "ShelvesDropdown")->GetComponent<UI::Dropdown>()->SetValue(2);
    // Six stays below the default maximum of 8, so the pair remains a proper range and the value
    // reaches the profile unchanged.
    Child(content, "MisMinSlider")->GetComponent<UI::Slider>()->SetValue(6);
    // The gameplay scene is replaced by an empty one, so nothing in it takes the parked profile
    // before this test does.
    Engine::World::Scenes::Register("GamePlay", [](Engine::World::Scene&) {});
    Child(content, "StartButton")->GetComponent<UI::Button>()->Press();
    host.Step(3);

    EXPECT_EQ(Engine::World::Scenes::Active().Name(), "GamePlay");
    std::shared_ptr<LevelGenProfile> profile;
    int32_t seed = 0;
    // Fills `profile` and `seed` by reference. Asserted because the profile is dereferenced next.
    // The seed is not compared, since each start draws a new one.
    ASSERT_TRUE(RuntimeLevelConfigStore::TryConsume(profile, seed));
    EXPECT_EQ(profile->shelves, 3);
    EXPECT_EQ(profile->misplacementsMin, 6);
    // This control was not touched, so the profile has to carry the default that the menu
    // displays.
    EXPECT_EQ(profile->primaryRule, RuleId::Language);
}

TEST_F(PlaygroundGeneratedUiTest, AnAuthoredConfiguratorIsLookedUpByNameAndMissingOnesAreWarned)
{
    // A deliberately incomplete canvas in which each control stands for one outcome of the lookup:
    // found, found under another name, of another component type, or absent.
    Engine::World::Templates::Register("TestConfiguratorCanvas",
                                       [](SceneObject& root)
                                       {
                                           auto& panel = SceneObject::Create("ConfiguratorPanel", root);
                                           auto slider = [&](const char* name)
                                           {
                                               auto& object = SceneObject::Create(name, panel);
                                               object.AddComponent<UI::Slider>();
                                           };
                                           slider("MisMinSlider");
                                           // The name the built panel uses, not the one authored canvases are looked up
                                           // by.
                                           slider("MisMaxSlider");
                                           // A RichDropdown where a plain Dropdown is asked for.
                                           // It is accepted, but with a warning.
                                           auto& rich = SceneObject::Create("PrimaryRuleDropdown", panel);
                                           rich.AddComponent<UI::Image>();
                                           rich.AddComponent<UI::RichDropdown>();
                                           auto& legacy = SceneObject::Create("RuneDisplayDropdown", panel);
                                           legacy.AddComponent<UI::Image>();
                                           legacy.AddComponent<UI::Dropdown>();
                                           // The right name with the wrong component: a Toggle
                                           // cannot stand in for a Button, so the lookup must
                                           // leave this control empty.
                                           auto& start = SceneObject::Create("StartButton", panel);
                                           start.AddComponent<UI::Image>();
                                           start.AddComponent<UI::Toggle>();
                                       });
    Engine::Core::Log::ScopedCapture log;
    LoadMenu(
        []
        {
            AddBootstrap([](PlaygroundBootstrap& b)
                         { b.configuratorCanvasPrefab = Engine::World::TemplateRef("TestConfiguratorCanvas"); });
        });

    // A canvas made from a template gets the name with the _Runtime suffix. The check below that
    // no "ConfiguratorCanvas" exists shows that the generated menu was not built next to it.
    SceneObject* canvas = Root("ConfiguratorCanvas_Runtime");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(Root("ConfiguratorCanvas"), nullptr);
    // The template put none of these components on its root, so the bootstrap must have added
    // them.
    EXPECT_NE(canvas->GetComponent<UI::Canvas>(), nullptr);
    EXPECT_NE(canvas->GetComponent<UI::CanvasScaler>(), nullptr);
    EXPECT_NE(canvas->GetComponent<UI::UiRaycaster>(), nullptr);
    EXPECT_NE(canvas->GetComponent<RuntimeLevelConfigurator>(), nullptr);
    // Missing controls do not disqualify an authored canvas. It is used as it is, with warnings,
    // instead of being swapped for the generated one.
    EXPECT_FALSE(log.Contains("falling back to procedural UI"));

    // Drops the warnings logged during the load, so that the checks below can be met only by the
    // lookup called directly on the next line.
    log.Clear();
    const RuntimeConfiguratorUI ui = PlaygroundConfiguratorPanel::LookUp(*canvas, nullptr);
    EXPECT_TRUE(ui.MisplacementsMinSlider);
    EXPECT_FALSE(ui.MisplacementsMaxSlider);
    EXPECT_TRUE(log.Contains(LogType::Warning, "[PlaygroundBootstrap] UI element 'MaxMinSlider' not found in prefab."));
    // A rich-text dropdown serves after one component warning.
    EXPECT_TRUE(ui.PrimaryRuleDropdown.IsValid());
    EXPECT_TRUE(log.Contains(LogType::Warning,
                             "[PlaygroundBootstrap] Element 'PrimaryRuleDropdown' does not have component Dropdown."));
    // The display dropdown under its older name.
    EXPECT_TRUE(ui.TargetDisplayDropdown.IsValid());
    EXPECT_TRUE(log.Contains(LogType::Warning, "[PlaygroundBootstrap] Dropdown 'TargetDisplayDropdown' not found."));
    // The template has no numeral dropdown under either name, so the reference stays empty and the
    // lookup still finishes.
    EXPECT_FALSE(ui.TargetNumeralDropdown.IsValid());
    // An element of the wrong kind is no control.
    EXPECT_FALSE(ui.StartButton);
    EXPECT_TRUE(
        log.Contains(LogType::Warning, "[PlaygroundBootstrap] Element 'StartButton' does not have component Button."));
    EXPECT_EQ(ui.PanelRoot.Get(), Child(canvas, "ConfiguratorPanel"));
}

TEST_F(PlaygroundGeneratedUiTest, FindChildRecursiveTakesTheRootThenTheFirstMatchDepthFirst)
{
    // The empty builder leaves out the bootstrap, so no generated UI mixes with the small tree
    // built here.
    LoadMenu([] {});
    auto& root = SceneObject::Create("Root");
    auto& a = SceneObject::Create("A", root);
    auto& deep = SceneObject::Create("Target", a);
    // A second Target, closer to the root but later in order. Depth-first search goes down into A
    // first and returns `deep`; a breadth-first search would return this one.
    SceneObject::Create("Target", root);
    EXPECT_EQ(PlaygroundConfiguratorPanel::FindChildRecursive(root, "Root"), &root);
    EXPECT_EQ(PlaygroundConfiguratorPanel::FindChildRecursive(root, "Target"), &deep);
    // Names are compared with case, and a name that is not found gives null.
    EXPECT_EQ(PlaygroundConfiguratorPanel::FindChildRecursive(root, "target"), nullptr);
}

TEST_F(PlaygroundGeneratedUiTest, TheSavedLevelsPanelIsBuiltAndConfiguredWithoutDeleteOrShare)
{
    LoadMenu([] { AddBootstrap([](PlaygroundBootstrap& b) { b.levelSceneName = "LevelPlayground"; }); });
    SceneObject* panel = Child(Root("ConfiguratorCanvas"), "SavedLevelPanel");
    ASSERT_NE(panel, nullptr);
    auto* launcher = panel->GetComponent<SavedLevelLauncher>();
    ASSERT_NE(launcher, nullptr);
    EXPECT_TRUE(launcher->HasBindings());
    // The configured scene name is kept as given, yet the name resolved for loading is "GamePlay".
    // Code that opens a saved level must use the resolved name and not this field.
    EXPECT_EQ(launcher->targetLevelScene, "LevelPlayground");
    EXPECT_EQ(launcher->ResolveLevelSceneName(), "GamePlay");
    // These three controls are optional: the launcher reports its bindings as complete above while
    // they are empty, so code using them has to allow for null.
    EXPECT_FALSE(launcher->deleteButton);
    EXPECT_FALSE(launcher->exportButton);
    EXPECT_FALSE(launcher->shareAllButton);
    EXPECT_EQ(SizeOf(panel), Engine::Math::Vector2(380.0f, 200.0f));
    EXPECT_EQ(TextOf(Child(panel, "Title")), "Livelli salvati");
    EXPECT_EQ(TextOf(Child(panel, "LoadSavedButton/Label")), "Gioca salvato");
    EXPECT_EQ(TextOf(Child(panel, "SavedLevelsDropdown/Caption")), "<nessun file>");
    // Nothing saved yet: the load reports it.
    launcher->loadButton->Press();
    // With no file to choose, the press ends in a message on the panel instead of a scene change.
    EXPECT_EQ(launcher->statusLabel->Text(), "Seleziona un file salvato.");
}

TEST_F(PlaygroundGeneratedUiTest, AnAuthoredSavedLevelsPanelIsKeptCompletedAndRetargeted)
{
    Engine::World::Templates::Register("TestCanvasWithLauncher",
                                       [](SceneObject& root)
                                       {
                                           auto& panel = SceneObject::Create("MyPanel", root);
                                           // A launcher without a single UI control, so it is
                                           // recognised by its component and not by its object's
                                           // name or its children.
                                           panel.AddComponent<SavedLevelLauncher>();
                                       });
    Engine::Core::Log::ScopedCapture log;
    LoadMenu(
        []
        {
            AddBootstrap([](PlaygroundBootstrap& b)
                         { b.configuratorCanvasPrefab = Engine::World::TemplateRef("TestCanvasWithLauncher"); });
        });
    const auto launchers = FindAll<SavedLevelLauncher>(Inactive::Include);
    // Exactly one: the authored launcher takes the place of the generated panel and does not get a
    // second one beside it.
    ASSERT_EQ(launchers.size(), 1u);
    EXPECT_EQ(launchers[0]->Object().Name(), "MyPanel");
    // This test leaves levelSceneName at its default, so the launcher is pointed at "GamePlay".
    // The previous test shows the same field following a changed name.
    EXPECT_EQ(launchers[0]->targetLevelScene, "GamePlay");
    EXPECT_TRUE(log.Contains(LogType::Warning, "[PlaygroundBootstrap] SavedLevelLauncher trovato nel prefab ma senza "
                                               "riferimenti ai controlli UI."));
}

// ---- the gameplay scene's editor UI ---------------------------------------------------------------------------

class EditorHudTest : public PlaygroundGeneratedUiTest
{
  protected:
    // The gameplay scene draws on the end screen module and the playground tools, so they are
    // registered before the scene itself and before a test loads it.
    void SetUp() override
    {
        PlaygroundGeneratedUiTest::SetUp();
        EndScreenModule::Register();
        PlaygroundScenes::RegisterTools();
        GamePlayScene::Register();
    }

    // Opens the real gameplay scene in the given mode with the level that is one swap from solved.
    // Unlike LoadNamedScene it registers no builder, because GamePlayScene supplies its own
    // content.
    void LoadGamePlay(GameplayMode mode)
    {
        // Mode and level are static state read during the load, so both are set first. Passing the
        // mode on each load also keeps a test from depending on what an earlier one left behind.
        GameplayModeProvider::SetMode(mode);
        RuntimeLevelConfigStore::Set(OneSwapFromAWin());
        Engine::World::Scenes::LoadAsync(GamePlayScene::SceneName, Engine::World::LoadSceneMode::Single);
        host.Step(3);
        host.Advance(0.5, 0.125);
    }
};

TEST_F(EditorHudTest, InEditorModeTheEditorUiCarriesTheBoundDeveloperHud)
{
    LoadGamePlay(GameplayMode::Editor);
    SceneObject* editor = Engine::World::FindObject("CanvasHUD/EditorUI");
    ASSERT_NE(editor, nullptr);
    // Checks the whole chain of parents, not just EditorUI's own flag, so a hidden CanvasHUD would
    // fail here as well.
    EXPECT_TRUE(editor->ActiveInHierarchy());
    EXPECT_FALSE(Child(Root("CanvasHUD"), "RuntimeUI")->ActiveSelf());

    auto* controller = FindFirst<BoardController>();
    ASSERT_NE(controller, nullptr);
    auto* timer = Child(editor, "TimerLabel")->GetComponent<HUDTimer>();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->boardController.Get(), controller);
    // The parked level's 90 seconds. The fallback level would show 02:00, so this also proves that
    // the parked level was the one loaded.
    EXPECT_EQ(timer->timerLabel->Text(), "01:30");
    auto* qol = Child(editor, "QoLHUD")->GetComponent<QoLHUD>();
    EXPECT_EQ(qol->rulesLabel->Text(), "Regole: ColorPalette \xE2\x86\x92 None");
    EXPECT_EQ(Child(editor, "ShelfStatusHUD")->GetComponent<ShelfStatusHUD>()->Tiles().size(), 2u);
    auto* popup = Child(editor, "LevelSavePopup")->GetComponent<LevelSavePopup>();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->HasUiBindings());
    EXPECT_FALSE(popup->IsShown());
    // The popup is closed, but its open button must stay available so that a level can be saved
    // before it ends.
    EXPECT_TRUE(Child(editor, "OpenButton")->ActiveSelf());
    // The binder's watcher and tracker join the editor set; the end screen holds the set's panels.
    auto* watcher = Child(editor, "RuntimeLevelPlaybackWatcher")->GetComponent<RuntimeLevelPlaybackWatcher>();
    ASSERT_NE(watcher, nullptr);
    EXPECT_NE(Child(editor, "LevelAnalyticsTracker"), nullptr);
    // The search includes inactive objects and starts at EditorUI, so it finds the end screen of
    // this set and not one belonging to the runtime UI.
    auto* endScreen = editor->GetInChildren<EndScreenController>(Inactive::Include, true);
    ASSERT_NE(endScreen, nullptr);
    EXPECT_EQ(endScreen->victoryPanel.Get(), Child(editor, "VictoryPanel"));
    EXPECT_EQ(endScreen->playbackWatcher.Get(), watcher);
    EXPECT_EQ(endScreen->boardController.Get(), controller);
}

TEST_F(EditorHudTest, AWinInEditorModeOpensThePopupAndTheWayBackToTheConfigurator)
{
    LoadGamePlay(GameplayMode::Editor);
    SceneObject* editor = Engine::World::FindObject("CanvasHUD/EditorUI");
    ASSERT_NE(editor, nullptr);
    auto* controller = FindFirst<BoardController>();
    BoardValidationResult result;
    // The same winning swap as in the bare level scene, so both scenes are held to the same
    // ending.
    EXPECT_TRUE(controller->TrySwap(0, 4, result));
    EXPECT_TRUE(result.IsSolved());
    // Leaves time for what plays between the solved board and the panel, as in the bare level
    // scene.
    host.Advance(2.0, 0.125);
    auto* popup = Child(editor, "LevelSavePopup")->GetComponent<LevelSavePopup>();
    EXPECT_TRUE(popup->IsShown());
    EXPECT_EQ(popup->statusLabel->Text(), "Vittoria! Vuoi salvare questo livello?");
    EXPECT_TRUE(Child(editor, "VictoryPanel")->ActiveSelf());
    EXPECT_TRUE(Child(editor, "VictoryPanel/ReturnButton")->ActiveSelf());
}

TEST_F(EditorHudTest, InRuntimeModeTheEditorUiStaysHidden)
{
    LoadGamePlay(GameplayMode::Runtime);
    SceneObject* hud = Root("CanvasHUD");
    ASSERT_NE(hud, nullptr);
    // RuntimeUI and EditorUI are mirror images: exactly one of the two is active, depending on the
    // mode.
    EXPECT_FALSE(Child(hud, "EditorUI")->ActiveSelf());
    EXPECT_TRUE(Child(hud, "RuntimeUI")->ActiveSelf());
    // Built all the same, so a switch to the editor mode finds it.
    EXPECT_NE(Child(hud, "EditorUI/LevelSavePopup"), nullptr);
    // The watcher is missing here although the popup next to it exists. It joins the set only when
    // the editor mode is bound, so code that runs in both modes must not count on it.
    EXPECT_EQ(Child(hud, "EditorUI/RuntimeLevelPlaybackWatcher"), nullptr);
}

// ---- solving by drags -----------------------------------------------------------------------------------------

TEST_F(PlaygroundGeneratedUiTest, TheSolveCommandWritesTheDragsThatSolveTheBoardOnScreen)
{
    LoadScene([] { AddBootstrap(); });
    Engine::Core::Log::ScopedCapture log;
    // The built-in level: 2 3 0 1 / 6 7 4 5, four swaps from its goal.
    const std::string lines = PlaygroundScenes::SolveByDragsLines(0.5f);
    // Exchanging slots 0 and 2 turns 2 3 0 1 into 0 3 2 1, and 1 with 3 then gives 0 1 2 3. The
    // second shelf goes the same way. Each swap yields two lines: the drag with the duration
    // passed in, and a fixed wait of 0.4 seconds.
    EXPECT_EQ(lines, "drag at slot:0 slot:2 0.5\nwait seconds 0.4\n"
                     "drag at slot:1 slot:3 0.5\nwait seconds 0.4\n"
                     "drag at slot:4 slot:6 0.5\nwait seconds 0.4\n"
                     "drag at slot:5 slot:7 0.5\nwait seconds 0.4\n");
    EXPECT_TRUE(log.Contains(LogType::Log, "[Playground] Solving by 4 drags: 0>2 1>3 4>6 5>7"));

    // From the board as it stands, and nothing once it stands at its goal.
    auto* controller = FindFirst<BoardController>();
    // Reused for the swaps below as a required output argument. Its content is not read, because
    // the rewritten drag list already shows whether the swaps took effect.
    BoardValidationResult result;
    controller->TrySwap(0, 2, result);
    controller->TrySwap(1, 3, result);
    // The two swaps finished the first shelf, so only the second shelf's drags are left. The list
    // is worked out anew on each call and is not a remainder of the earlier one.
    EXPECT_EQ(PlaygroundScenes::SolveByDragsLines(0.5f),
              "drag at slot:4 slot:6 0.5\nwait seconds 0.4\ndrag at slot:5 slot:7 0.5\nwait seconds 0.4\n");
    controller->TrySwap(4, 6, result);
    controller->TrySwap(5, 7, result);
    EXPECT_EQ(PlaygroundScenes::SolveByDragsLines(0.5f), "");
    // A solved board is a normal case and is logged as zero drags. The next test shows that having
    // no board is reported as an error instead.
    EXPECT_TRUE(log.Contains(LogType::Log, "[Playground] Solving by 0 drags"));
}

TEST_F(PlaygroundGeneratedUiTest, TheSolveCommandWithoutALevelLogsAnError)
{
    // The menu scene has no board, which gives the command nothing to solve.
    LoadMenu();
    // Begins after the load, so the error found below comes from the solve call and not from
    // building the menu.
    Engine::Core::Log::ScopedCapture log;
    EXPECT_EQ(PlaygroundScenes::SolveByDragsLines(0.5f), "");
    EXPECT_TRUE(log.Contains(LogType::Error, "[Playground] No level on the board to solve."));
}

} // namespace
} // namespace QLX::Playground
