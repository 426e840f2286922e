/*
 * Composes the playground when its component is created: a configurator canvas in the scene named
 * configSceneName, a playable level in any other. The level path ensures a camera, a light and an
 * event system, finds or creates the loader, controller, view and interaction, then binds an
 * authored HUD or generates one. Only after that does it push a level, so the parts are wired when
 * it arrives. The level comes from RuntimeLevelConfigStore if one is waiting there, else from a
 * built-in fallback of eight books. LevelParts carries the root, loader and controller from step
 * to step.
 */
#include "game/playground/PlaygroundBootstrap.h"

#include "game/board/BoardController.h"
#include "game/board/BoardInteractionController.h"
#include "game/board/BoardView.h"
#include "game/board/BookColorPalette.h"
#include "game/board/BookOverlayCatalog.h"
#include "game/board/BookPrefabCatalog.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/LibraryCatalogRegistry.h"
#include "game/board/LibraryPrefabCatalog.h"
#include "game/board/RuntimeLevelConfigStore.h"
#include "game/endscreen/EndScreenController.h"
#include "game/levels/GameplayModeProvider.h"
#include "game/levels/LevelGenProfile.h"
#include "game/levels/LevelGenerator.h"
#include "game/levels/LevelSavePopup.h"
#include "game/levels/RunLogger.h"
#include "game/levels/RuntimeLevelConfigurator.h"
#include "game/levels/RuntimeLevelPlaybackWatcher.h"
#include "game/play/QoLHUD.h"
#include "game/play/ShelfStatusHUD.h"
#include "game/playground/PlaygroundConfiguratorPanel.h"
#include "game/playground/PlaygroundLevelHud.h"
#include "game/playground/PlaygroundWidgets.h"

#include "platform/audio/AudioListener.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/engine/Find.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Template.h"
#include "platform/engine/Transform.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/ui/ActionPointerModule.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"

#include <exception>
#include <vector>

namespace QLX::Playground
{

using Engine::Math::Color;
using Engine::Math::Vector3;
using Engine::World::Inactive;
using Engine::World::SceneObject;
using namespace QLX::Runtime;

namespace
{

void EnsureEventSystem()
{
    // Inactive ones count too, so a scene whose event system is switched off does not get a second
    // one.
    if (Engine::World::FindFirst<Engine::UI::UiEventSystem>(Inactive::Include) != nullptr)
        return;
    auto& object = SceneObject::Create("EventSystem");
    object.AddComponent<Engine::UI::UiEventSystem>();
    object.AddComponent<Engine::UI::ActionPointerModule>();
}

void EnsureCamera()
{
    // Only a main camera counts here: a scene whose cameras are not found by Camera::Main still
    // gets this one. The audio listener comes with the new camera, so an existing main camera is
    // left exactly as it is.
    if (Engine::Render::Camera::Main() != nullptr)
        return;
    auto& object = SceneObject::Create("Main Camera");
    object.SetTag(Engine::Render::Camera::kMainCameraTag);
    auto* camera = object.AddComponent<Engine::Render::Camera>();
    camera->SetClearFlags(Engine::Render::CameraClearFlags::SolidColor);
    camera->SetClearColor(Color(0.12f, 0.12f, 0.12f, 1.0f));
    object.Transform().SetPosition(Vector3(5.0f, 5.0f, -8.0f));
    object.Transform().SetEulerAngles(Vector3(20.0f, -120.0f, 0.0f));
    object.AddComponent<Engine::Audio::AudioListener>();
}

void EnsureLight()
{
    // A light of whatever type, even an inactive one, is enough to keep the scene's own lighting.
    if (Engine::World::FindFirst<Engine::Render::Light>(Inactive::Include) != nullptr)
        return;
    auto& object = SceneObject::Create("Directional Light");
    auto* light = object.AddComponent<Engine::Render::Light>();
    light->SetType(Engine::Render::LightType::Directional);
    light->SetIntensity(1.1f);
    light->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    object.Transform().SetEulerAngles(Vector3(30.0f, 160.0f, 0.0f));
}

std::string BookTemplateForHeight(int32_t heightBin)
{
    // Bins 0, 1 and 2 have a size of their own; any other value, negative ones included, takes the
    // generic template instead of failing.
    switch (heightBin)
    {
    case 0:
        return "BOOK_SIZE_S";
    case 1:
        return "BOOK_SIZE_M";
    case 2:
        return "BOOK_SIZE_L";
    default:
        return "BOOK_GENERIC";
    }
}

} // namespace

PlaygroundBootstrap::PlaygroundBootstrap() = default;
PlaygroundBootstrap::~PlaygroundBootstrap() = default;

const Engine::Core::FieldList& PlaygroundBootstrap::Fields()
{
    using B = PlaygroundBootstrap;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<B>()
                                                    .Add("buildOnAwake", &B::buildOnAwake)
                                                    .Add("injectFallbackLevel", &B::injectFallbackLevel)
                                                    .Add("buildHudInRuntime", &B::buildHudInRuntime)
                                                    .Add("configSceneName", &B::configSceneName)
                                                    .Add("levelSceneName", &B::levelSceneName)
                                                    .Add("bookCatalog", &B::bookCatalog)
                                                    .Add("overlayCatalog", &B::overlayCatalog)
                                                    .Add("libraryCatalog", &B::libraryCatalog)
                                                    .Add("bookColorPalette", &B::bookColorPalette)
                                                    .Add("boardView", &B::boardView)
                                                    .Add("defaultLibraryId", &B::defaultLibraryId)
                                                    .Add("configuratorCanvasPrefab", &B::configuratorCanvasPrefab)
                                                    .Add("levelSavePopupPrefab", &B::levelSavePopupPrefab);
    return list;
}

std::string PlaygroundBootstrap::LetterOverlayId(int32_t letterIndex)
{
    // Wraps the index into the alphabet: 26 gives A again and 27 gives B. The remainder keeps the
    // sign of the index, so -1 stays -1, and adding 26 makes it 25, which is Z.
    int32_t offset = letterIndex % 26;
    if (offset < 0)
        offset += 26;
    return std::string("LETTER_") + static_cast<char>('A' + offset);
}

std::shared_ptr<const LevelRuntimeConfig> PlaygroundBootstrap::BuildFallbackLevel(const std::string& libraryId)
{
    // The dimensions 2, 1 and 4 below multiply to eight, one slot per book. Catalog, visuals, both
    // layouts and the two flag lists must all keep this length, and the layouts are written out by
    // hand, so a change here means changing them as well.
    constexpr int32_t kBooks = 8;
    std::vector<BookMeta> catalog;
    std::vector<BookVisualDescriptor> visuals;
    for (int32_t i = 0; i < kBooks; ++i)
    {
        BookMeta book;
        book.Id = i;
        book.GroupMask = static_cast<BookGroupMask>(7);
        book.ColorIndex = i % 4;
        // Integer division gives neighbours the same language: books 0 and 1 get 0, books 2 and 3
        // get 1, up to books 6 and 7 with 3. The remainders used for colour, genre and height
        // cycle instead, so the two books of a language differ in height.
        book.LanguageId = i / 2;
        book.LanguageIcon = i / 2;
        book.GenreId = i % 3;
        book.GenreIcon = i % 3;
        book.HeightBin = i % 3;
        book.VolumeIndex = i;
        book.LetterIndex = i;
        book.TargetDisplayMode = TargetDisplayMode::GlyphOnly;
        book.TargetNumeralStyle = TargetNumeralStyle::Arabic;
        catalog.push_back(book);
        // Pushed in step with the catalog, so the same index finds a book and its look. Book 0
        // becomes BOOK_SIZE_S with LETTER_A; book 7 has height bin 7 % 3 = 1 and becomes
        // BOOK_SIZE_M with LETTER_H.
        visuals.emplace_back(BookTemplateForHeight(book.HeightBin),
                             std::vector<BookOverlayRequest>{BookOverlayRequest(
                                 LetterOverlayId(book.LetterIndex), SpineOverlayUsage::Primary, 100, 0, 0,
                                 TargetDisplayMode::GlyphOnly, TargetNumeralStyle::Arabic, false)});
    }
    // The start layout exchanges the two language pairs within each half: 2 3 0 1 stands where the
    // goal has 0 1 2 3. So no book starts in its place, yet none has to leave its half of four.
    // The named initialisers must follow the order in which Params declares its members, or the
    // code does not compile.
    return std::make_shared<const LevelRuntimeConfig>(LevelRuntimeConfig::Params{
        .seed = 12345,
        .dimensions = BoardDimensions(2, 1, 4),
        .primaryRule = RuleId::Language,
        .secondaryRule = RuleId::HeightOrder,
        .timeSeconds = 120,
        .libraryId = libraryId,
        .catalog = catalog,
        .startLayout = std::vector<int32_t>{2, 3, 0, 1, 6, 7, 4, 5},
        .goalLayout = std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7},
        .visuals = visuals,
        .disorder = LevelDisorderSnapshot(6, 2, 0, 0.0f, 0.0f),
        .qolSettings = LevelQolSettings(false, 0, 0),
        .estimatedMinSwaps = 6.0f,
        .lockedBooks = std::vector<bool>(kBooks, false),
        .blockedSlots = std::vector<bool>(kBooks, false),
        .logicalBandsPerShelf = 1,
    });
}

void PlaygroundBootstrap::OnCreate()
{
    // The level tools keep their files apart and the shared play code picks its editor UI from this.
    GameplayModeProvider::SetMode(GameplayMode::Editor);
    // With buildOnAwake off, the component has set the editor mode and does nothing more.
    if (!buildOnAwake)
        return;
    if (libraryCatalog.Get() != nullptr)
        LibraryCatalogRegistry::Register(libraryCatalog);
    if (sceneFlowReference.has_value())
    {
        // A name that resolves replaces the configured levelSceneName, and an empty one leaves it
        // alone. This has to come before ComposeMenuScene, which passes the name on to the
        // saved-level panel.
        std::string resolved = sceneFlowReference->ResolveSceneName();
        if (!resolved.empty())
            levelSceneName = std::move(resolved);
    }
    // The active scene's name alone decides between menu and level. The menu gets an event system
    // for its input but no camera, light or board from here.
    if (Engine::World::Scenes::Active().Name() == configSceneName)
    {
        EnsureEventSystem();
        ComposeMenuScene();
        return;
    }
    ComposeLevelScene();
}

void PlaygroundBootstrap::ComposeMenuScene()
{
    const Engine::World::Template* authored = configuratorCanvasPrefab.Get();
    SceneObject* canvasObject = nullptr;
    if (authored != nullptr)
    {
        canvasObject = &Engine::World::Instantiate(*authored);
        canvasObject->SetName("ConfiguratorCanvas_Runtime");
        // A prefab can be authored inactive, and its instance would then stay hidden.
        if (!canvasObject->ActiveSelf())
            canvasObject->SetActive(true);
    }
    else
    {
        Engine::Core::Log::Warning(
            "[PlaygroundBootstrap] Configurator prefab not assigned, falling back to procedural UI.", this);
        canvasObject = &SceneObject::Create("ConfiguratorCanvas");
    }
    PlaygroundWidgets::EnsureCanvas(*canvasObject);
    // A prefab may bring its own configurator; reusing it avoids two of them on one canvas.
    auto* configurator = canvasObject->GetComponent<RuntimeLevelConfigurator>();
    if (configurator == nullptr)
        configurator = canvasObject->AddComponent<RuntimeLevelConfigurator>();
    // An authored canvas already holds its controls, so they are looked up, while a bare one has
    // them built. Both ways give the same kind of RuntimeConfiguratorUI, so Initialize need not
    // know where the controls came from.
    const RuntimeConfiguratorUI ui = authored != nullptr ? PlaygroundConfiguratorPanel::LookUp(*canvasObject, this)
                                                         : PlaygroundConfiguratorPanel::Build(*canvasObject);
    configurator->Initialize(ui);
    PlaygroundConfiguratorPanel::SetupSavedLevelPanel(*canvasObject, levelSceneName, this);
}

void PlaygroundBootstrap::ComposeLevelScene()
{
    EnsureCamera();
    EnsureLight();
    EnsureEventSystem();
    // Built before any HUD, since the timer, the watcher and the logger are all bound to the
    // controller and loader found or made here.
    const LevelParts parts = BuildLevelHierarchy();

    SceneObject* hudRoot =
        GameplayModeProvider::Mode() == GameplayMode::Editor ? editorHudRoot.Get() : runtimeHudRoot.Get();
    // Returns null for a missing root or one without a HUDTimer; a HUD is then generated in Editor
    // mode or when buildHudInRuntime is set. Otherwise the level is composed without a timer, and
    // so without a run logger, which needs one.
    HUDTimer* timer = BindAuthoredHud(hudRoot, parts);
    if (timer == nullptr && (GameplayModeProvider::Mode() == GameplayMode::Editor || buildHudInRuntime))
        timer = BuildGeneratedUI(parts);

    if (timer != nullptr)
    {
        auto& loggerObject = SceneObject::Create("RunLogger", *parts.root);
        loggerObject.AddComponent<Telemetry::RunLogger>()->Bind(parts.controller, parts.loader, timer);
    }
    // Comes last, so that the view, the HUD and the logger are already bound when the level is
    // pushed.
    PushLevel(parts);
}

PlaygroundBootstrap::LevelParts PlaygroundBootstrap::BuildLevelHierarchy()
{
    LevelParts parts;
    // Reuses what the scene holds, with the controller deciding first: its object becomes the
    // root, and the loader is taken from that object or added to it. A loader elsewhere is looked
    // for only when there is no controller, and LevelRoot is created only when there is neither.
    // In each case the controller and the loader end up on the root object itself.
    if (auto* existing = Engine::World::FindFirst<BoardController>(Inactive::Include))
    {
        parts.controller = existing;
        parts.root = &existing->Object();
        parts.loader = parts.root->GetComponent<LevelRuntimeLoader>();
        if (parts.loader == nullptr)
            parts.loader = parts.root->AddComponent<LevelRuntimeLoader>();
    }
    else if (auto* existingLoader = Engine::World::FindFirst<LevelRuntimeLoader>(Inactive::Include))
    {
        parts.loader = existingLoader;
        parts.root = &existingLoader->Object();
        parts.controller = parts.root->GetComponent<BoardController>();
        if (parts.controller == nullptr)
            parts.controller = parts.root->AddComponent<BoardController>();
    }
    else
    {
        parts.root = &SceneObject::Create("LevelRoot");
        parts.loader = parts.root->AddComponent<LevelRuntimeLoader>();
        parts.controller = parts.root->AddComponent<BoardController>();
    }

    // The assigned view wins, then one found in the scene, then a new empty one, reported as an
    // error because it has no authored content.
    BoardView* view = boardView.Get();
    if (view == nullptr)
        view = Engine::World::FindFirst<BoardView>(Inactive::Include);
    if (view == nullptr)
    {
        Engine::Core::Log::Error(
            "[PlaygroundBootstrap] Nessun BoardView assegnato o presente in scena. Ne viene creato uno vuoto.", this);
        view = SceneObject::Create("BoardView").AddComponent<BoardView>();
    }
    // Written back so that the field names the view really in use, also when it was found or
    // created here.
    boardView = view;
    view->Transform().SetParent(parts.root->Transform(), true);

    // Missing catalogs are reported but do not stop the building: Configure still runs, with null
    // for whichever is absent. PushLevel tests the same three again before it uses the fallback
    // level.
    if (bookCatalog.Get() == nullptr || overlayCatalog.Get() == nullptr || libraryCatalog.Get() == nullptr)
    {
        Engine::Core::Log::Error(
            "[PlaygroundBootstrap] Assegna BookPrefabCatalog, BookOverlayCatalog e LibraryPrefabCatalog al "
            "Bootstrapper.",
            this);
    }
    view->Configure(parts.controller, parts.loader, bookCatalog.Get(), overlayCatalog.Get(), libraryCatalog.Get(),
                    defaultLibraryId, bookColorPalette.Get());

    // Only now: the interaction binds itself when created, taking the controller from its parents and the view from
    // below that controller, so it must come after the view is parented.
    if (Engine::World::FindFirst<BoardInteractionController>(Inactive::Include) == nullptr)
        SceneObject::Create("BoardInteraction", *parts.root).AddComponent<BoardInteractionController>();
    return parts;
}

HUDTimer* PlaygroundBootstrap::BindAuthoredHud(SceneObject* root, const LevelParts& parts)
{
    if (root == nullptr)
        return nullptr;
    auto* timer = root->GetInChildren<HUDTimer>(Inactive::Include);
    if (timer == nullptr)
        return nullptr;
    // Only empty references are filled in, so whatever was wired in the scene is kept.
    if (timer->loader.Get() == nullptr)
        timer->loader = parts.loader;
    if (timer->boardController.Get() == nullptr)
        timer->boardController = parts.controller;
    if (timer->timerLabel.Get() == nullptr)
    {
        // A label on the timer's own object is preferred to one below it. If there is neither,
        // timerLabel stays empty and the timer is still returned.
        auto* label = timer->GetComponent<Engine::UI::TextLabel>();
        if (label == nullptr)
            label = timer->Object().GetInChildren<Engine::UI::TextLabel>(Inactive::Include);
        if (label != nullptr)
            timer->timerLabel = label;
    }
    // Each HUD path makes its own watcher. A timer returned from here keeps ComposeLevelScene from
    // calling BuildGeneratedUI, so a level does not get two.
    auto& watcherObject = SceneObject::Create("RuntimeLevelPlaybackWatcher", parts.controller->Object());
    watcherObject.AddComponent<RuntimeLevelPlaybackWatcher>()->Initialize(parts.controller, timer, configSceneName);
    return timer;
}

HUDTimer* PlaygroundBootstrap::BuildGeneratedUI(const LevelParts& parts)
{
    auto& canvas = SceneObject::Create("Canvas");
    PlaygroundWidgets::EnsureCanvas(canvas);
    Engine::UI::UiRect::Ensure(canvas).StretchToFill();
    PlaygroundLevelHud::Pieces pieces = PlaygroundLevelHud::BuildPieces(canvas, canvas);
    HUDTimer* timer = pieces.timer;
    // Off while its references are set and on again afterwards, so that the timer is enabled with
    // its loader and controller in place.
    timer->SetEnabled(false);
    timer->loader = parts.loader;
    timer->boardController = parts.controller;
    timer->SetEnabled(true);
    pieces.qolHud->Bind(parts.controller, parts.loader, timer);
    pieces.shelfHud->Bind(parts.controller, parts.loader);

    auto& watcherObject = SceneObject::Create("RuntimeLevelPlaybackWatcher", parts.controller->Object());
    auto* watcher = watcherObject.AddComponent<RuntimeLevelPlaybackWatcher>();
    watcher->Initialize(parts.controller, timer, configSceneName);
    // Has to wait for the watcher, which the end screen takes along with its panels and buttons.
    pieces.endScreen->BindPanels(pieces.victoryPanel, pieces.defeatPanel, pieces.victoryButton, pieces.defeatButton,
                                 watcher);

    // The popup is optional: when none is created, the rest of the HUD works without it.
    if (LevelSavePopup* popup = PlaygroundLevelHud::CreateLevelSavePopup(canvas, levelSavePopupPrefab, this))
        popup->Bind(parts.loader, parts.controller, timer);
    return timer;
}

void PlaygroundBootstrap::PushLevel(const LevelParts& parts)
{
    std::shared_ptr<LevelRuntimeConfig> ready;
    // The sources are tried in a fixed order: a finished level first, then a profile with a seed
    // to generate from, then the fallback. A finished level is pushed as it is, without running
    // the generator.
    if (RuntimeLevelConfigStore::TryConsumeRuntime(ready))
    {
        LevelRuntimeLoader::PushPreview(ready);
        return;
    }
    std::shared_ptr<LevelGenProfile> profile;
    int32_t seed = 0;
    if (RuntimeLevelConfigStore::TryConsume(profile, seed))
    {
        // Generation may throw. The error is logged here instead of escaping through OnCreate, and
        // the scene stays composed without a new level. The return after the catch holds for
        // failure too, so a failed profile is not quietly replaced by the fallback.
        try
        {
            LevelRuntimeLoader::PushPreview(LevelGenerator::Generate(seed, profile.get()));
        }
        catch (const std::exception& error)
        {
            Engine::Core::Log::Error(
                std::string("[PlaygroundBootstrap] Failed to apply runtime config: ") + error.what(), this);
        }
        return;
    }
    // A loader that already has a level keeps it; the fallback only fills an empty board, and only
    // when it is asked for.
    if (!injectFallbackLevel || parts.loader->CurrentConfig() != nullptr)
        return;
    if (bookCatalog.Get() == nullptr || overlayCatalog.Get() == nullptr || libraryCatalog.Get() == nullptr)
    {
        Engine::Core::Log::Warning(
            "[PlaygroundBootstrap] Fallback requested ma i cataloghi non sono assegnati. Salto l'iniezione.", this);
        return;
    }
    // Uses the same library id that Configure gave the view as its default, so the level and the
    // view agree on the library.
    LevelRuntimeLoader::PushPreview(BuildFallbackLevel(defaultLibraryId));
}

} // namespace QLX::Playground
