/*
 * Assembles the board scene in code, supplies a small built-in level, and fits the library to the
 * screen. Build creates the room, the board root with its loader, controller and view, and the
 * camera, wires them while they are inactive, then enables the root before the camera. From then
 * on the loader's LevelConfigured event drives BoardStageCamera, which reads the board's bounds
 * from the view, scales the board root and places the camera. If the bounds are not ready, a
 * pending flag makes OnLateUpdate try again. Build loads the overlay catalog by the path
 * BoardContent::Register fills, so that registration belongs before it.
 */
#include "game/board/content/BoardStage.h"

#include "game/board/BoardController.h"
#include "game/board/BoardInteractionController.h"
#include "game/board/BoardView.h"
#include "game/board/BookColorPalette.h"
#include "game/board/BookOverlayCatalog.h"
#include "game/board/BookPrefabCatalog.h"
#include "game/board/GameMasterSettings.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/LibraryCatalogRegistry.h"
#include "game/board/LibraryEnvironmentApplier.h"
#include "game/board/LibraryEnvironmentCatalog.h"
#include "game/board/LibraryPrefabCatalog.h"
#include "game/board/LibraryTemplates.h"
#include "game/board/content/BoardArt.h"
#include "game/board/content/BoardContent.h"
#include "game/board/content/EnvironmentLooks.h"

#include "platform/assets/Resources.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Scalar.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"

#include <algorithm>
#include <cmath>

namespace QLX::Runtime
{

using Engine::Math::Color;
using Engine::Math::Vector3;
using Engine::World::SceneObject;

namespace
{

// The HUD keeps the top 12 % and the bottom 10 % of the screen; the library keeps about 6 % of margin.
constexpr float kHudTop = 0.12f;
constexpr float kHudBottom = 0.10f;
// Taken off both sides of the usable area, so the library fills at most 1 - 2 x 0.06 = 0.88 of it
// in each direction.
constexpr float kMargin = 0.06f;

// Each surface gets a material of its own, so its colour and tiling can differ from the others.
// The name serves both the object and the material.
void AddSurface(const char* name, const Vector3& position, const std::shared_ptr<Engine::Render::Mesh>& mesh,
                const Color& color, const std::shared_ptr<Engine::Render::Texture>& texture, float tiling)
{
    auto& object = SceneObject::Create(name);
    object.Transform().SetPosition(position);
    auto material = Engine::Render::Material::Create(Engine::Render::Shader::Lit(), name);
    material->SetColor(color);
    material->SetTexture("_BaseMap", texture);
    // The first two numbers repeat the texture equally on both axes and the last two are its
    // offset, here none.
    material->SetVector("_BaseMap_ST", Engine::Math::Vector4(tiling, tiling, 0.0f, 0.0f));
    auto* renderer = object.AddComponent<Engine::Render::MeshRenderer>();
    renderer->SetMesh(mesh);
    renderer->SetMaterial(material);
}

} // namespace

BoardStage::Result BoardStage::Build(const std::string& defaultLibraryId)
{
    Result result;
    // A warm reading room: papered back wall, plank floor, a 4500 K light from the upper left, ambient near 40 %.
    AddSurface("BackWall", Vector3(0.0f, 10.0f, 2.5f), Engine::Render::Mesh::CreateBox(Vector3(60.0f, 40.0f, 0.2f)),
               Color(0.80f, 0.70f, 0.56f, 1.0f), BoardArt::Wallpaper(), 30.0f);
    AddSurface("Floor", Vector3(0.0f, -0.01f, -6.0f), Engine::Render::Mesh::CreatePlane(60.0f, 20.0f),
               Color(0.55f, 0.38f, 0.24f, 1.0f), BoardArt::Planks(), 12.0f);
    auto& sun = SceneObject::Create("Directional Light");
    sun.Transform().SetEulerAngles(Vector3(38.0f, 28.0f, 0.0f));
    auto* light = sun.AddComponent<Engine::Render::Light>();
    light->SetColor(Color(1.0f, 0.86f, 0.72f, 1.0f));
    light->SetIntensity(1.1f);
    Engine::Render::RenderSettings::SetAmbientColor(Color(0.44f, 0.39f, 0.34f, 1.0f));

    auto& root = SceneObject::Create("BoardRoot");
    // Stays inactive until the end of Build, so the components are not enabled while their
    // references are still unset.
    root.SetActive(false);
    auto* controller = root.AddComponent<BoardController>();
    auto* loader = root.AddComponent<LevelRuntimeLoader>();
    controller->loader = loader;
    auto& viewObject = SceneObject::Create("BoardView", root);
    auto* view = viewObject.AddComponent<BoardView>();
    view->boardController = controller;
    view->loader = loader;
    auto libraries = Engine::Assets::Resources::Load<LibraryPrefabCatalog>("Catalogs/LibraryCatalog");
    LibraryCatalogRegistry::Register(libraries.Get());
    view->bookCatalog = Engine::Assets::Resources::Load<BookPrefabCatalog>("Catalogs/BookCatalog");
    // The same path constant is used by BoardContent::Register, which keeps the registered catalog
    // and this load in step.
    view->overlayCatalog = Engine::Assets::Resources::Load<BookOverlayCatalog>(BoardContent::OverlayCatalogPath);
    view->colorPalette = Engine::Assets::Resources::Load<BookColorPalette>("Catalogs/BookColorPalette");
    view->libraryCatalog = libraries;
    auto environments =
        Engine::Assets::Resources::Load<LibraryEnvironmentCatalog>("Catalogs/LibraryEnvironmentCatalog");
    // Dress needs a real catalog, so a failed load skips it; the view and the applier are then
    // handed the empty reference. Dressing comes first so that both receive the catalog already
    // dressed.
    if (environments)
    {
        EnvironmentLooks::Dress(*environments);
    }
    view->environmentCatalog = environments;
    auto* applier = root.AddComponent<LibraryEnvironmentApplier>();
    applier->catalog = environments;
    applier->loader = loader;
    view->gameMasterSettings =
        Engine::Assets::Resources::Load<GameMasterSettings>(BoardContent::GameMasterSettingsPath);
    view->fallbackLibraryId = defaultLibraryId;

    // Also built inactive: its framing must listen to the loader after the view has shown the level.
    auto& cameraObject = SceneObject::Create("Main Camera");
    cameraObject.SetActive(false);
    cameraObject.SetTag("MainCamera");
    auto* camera = cameraObject.AddComponent<Engine::Render::Camera>();
    // Frame works out the visible height from this same constant. Setting another field of view on
    // the camera alone would make the board come out too large or too small.
    camera->SetFieldOfView(kFieldOfView);
    camera->SetNearClip(1.0f);
    camera->SetFarClip(60.0f);
    camera->SetClearColor(Color(0.22f, 0.16f, 0.12f, 1.0f));
    cameraObject.Transform().SetEulerAngles(Vector3(kCameraTilt, 0.0f, 0.0f));
    // Only a starting pose: Frame replaces the position once a level has bounds, keeping the same
    // tilt and distance.
    cameraObject.Transform().SetPosition(Vector3(0.0f, 1.5f, -kCameraDistance));
    auto* framing = cameraObject.AddComponent<BoardStageCamera>();
    framing->view = view;
    framing->loader = loader;
    framing->boardRoot = &root.Transform();

    // The root goes first so the view can subscribe to the loader ahead of the camera, which
    // measures what the view has shown.
    root.SetActive(true);
    cameraObject.SetActive(true);
    result.Loader = loader;
    result.Controller = controller;
    result.View = view;
    result.Camera = camera;
    return result;
}

// A fixed level of eight books on 2 x 1 x 4 = 8 slots. The book count is repeated in the loop,
// both layouts and the locked and blocked lists, so these must change together. In the start
// layout neighbouring pairs have traded places: 2, 3 stand before 0, 1, and 6, 7 before 4, 5.
std::shared_ptr<const LevelRuntimeConfig> BoardStage::FallbackLevel()
{
    std::vector<BookMeta> catalog;
    std::vector<BookVisualDescriptor> visuals;
    static const char* const kTemplates[] = {"BOOK_SIZE_S", "BOOK_SIZE_M", "BOOK_SIZE_L"};
    for (int32_t i = 0; i < 8; ++i)
    {
        BookMeta book;
        book.Id = i;
        book.GroupMask = static_cast<BookGroupMask>(7);
        book.ColorIndex = i % 4;
        // Integer division gives each language two neighbouring books: 0, 0, 1, 1, 2, 2, 3, 3. The
        // goal layout 0 to 7 therefore keeps the languages together.
        book.LanguageId = book.LanguageIcon = i / 2;
        // The size template below is also picked by i % 3, so bin 0 goes with BOOK_SIZE_S and bin
        // 2 with BOOK_SIZE_L. Change both together, or the height data and the visible book
        // disagree.
        book.GenreId = book.GenreIcon = book.HeightBin = i % 3;
        book.VolumeIndex = book.LetterIndex = i;
        catalog.push_back(book);
        // Eight books give A to H, so the requests name LETTER_A to LETTER_H, ids that
        // BoardContent puts in the overlay catalog.
        const std::string letter(1, static_cast<char>('A' + i % 26));
        visuals.emplace_back(kTemplates[i % 3], std::vector<BookOverlayRequest>{BookOverlayRequest(
                                                    "LETTER_" + letter, SpineOverlayUsage::Primary, 100, 0, 0,
                                                    TargetDisplayMode::GlyphOnly, TargetNumeralStyle::Arabic, false)});
    }
    // Designated initializers must follow the order in which Params declares its fields, so a new
    // one has to be inserted at its declared place.
    return std::make_shared<const LevelRuntimeConfig>(LevelRuntimeConfig::Params{
        .seed = 12345,
        .dimensions = BoardDimensions(2, 1, 4),
        .primaryRule = RuleId::Language,
        .secondaryRule = RuleId::HeightOrder,
        .timeSeconds = 120,
        .libraryId = std::string(LibraryTemplates::kSmallLibraryId),
        .catalog = catalog,
        .startLayout = std::vector<int32_t>{2, 3, 0, 1, 6, 7, 4, 5},
        .goalLayout = std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7},
        .visuals = visuals,
        .disorder = LevelDisorderSnapshot(6, 2, 0, 0.0f, 0.0f),
        .qolSettings = LevelQolSettings(false, 0, 0),
        .estimatedMinSwaps = 6.0f,
        .lockedBooks = std::vector<bool>(8, false),
        .blockedSlots = std::vector<bool>(8, false),
        .logicalBandsPerShelf = 1,
    });
}

// Framing ---------------------------------------------------------------------------------------------------------

const Engine::Core::FieldList& BoardStageCamera::Fields()
{
    // Built on the first call and reused afterwards. Only the references wired by Build are
    // listed; the subscription and the pending flag are run-time state.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<BoardStageCamera>()
                                                    .Add("view", &BoardStageCamera::view)
                                                    .Add("loader", &BoardStageCamera::loader)
                                                    .Add("boardRoot", &BoardStageCamera::boardRoot);
    return list;
}

// A level configured before this point has already raised its event, so an existing config is
// framed at once. Without a loader nothing is subscribed.
void BoardStageCamera::OnEnable()
{
    if (auto* target = loader.Get())
    {
        target->LevelConfigured.Add(this, &BoardStageCamera::OnLevelConfigured);
        // Remembers the loader actually subscribed to, so OnDisable detaches from that one even if
        // the loader field has been changed since.
        _subscribed = target;
        if (target->CurrentConfig())
        {
            Frame();
        }
    }
}

void BoardStageCamera::OnDisable()
{
    if (auto* target = _subscribed.Get())
    {
        target->LevelConfigured.Remove(this, &BoardStageCamera::OnLevelConfigured);
    }
    _subscribed = nullptr;
}

// The config itself is not needed: Frame measures what the view shows, not what the level
// describes.
void BoardStageCamera::OnLevelConfigured(const std::shared_ptr<const LevelRuntimeConfig>&)
{
    Frame();
}

// Finds the largest board scale that fits between the HUD bands, applies it to the board root, and
// moves the camera to suit. Sizes are first brought back to scale 1, so repeated calls do not
// build on one another.
void BoardStageCamera::Frame()
{
    BoardView* board = view.Get();
    Engine::World::Transform* root = boardRoot.Get();
    auto* camera = GetComponent<Engine::Render::Camera>();
    Engine::Math::Bounds bounds;
    // The null tests come first because the bounds call goes through the board pointer. Any
    // failure leaves scale and camera untouched and sets the flag for OnLateUpdate.
    if (board == nullptr || root == nullptr || camera == nullptr || !board->TryGetBoardBounds(bounds))
    {
        // The view may show the level after this listener ran: frame once it has.
        _framePending = true;
        return;
    }
    _framePending = false;
    // Measure at scale 1, so framing is the same whatever the previous level left.
    const float previous = std::max(root->LocalScale().x, 1e-4f);
    // With a previous scale of 2, a board measured 8 wide counts as 4. The lower limit on that
    // scale keeps the division away from zero, and the centre becomes an offset from the root at
    // scale 1.
    const Vector3 size = bounds.Size() / previous;
    const Vector3 centre = (bounds.center - root->Position()) / previous;
    const float halfFov = BoardStage::kFieldOfView * 0.5f * Engine::Math::Deg2Rad;
    // Height of the view at the camera's distance from its target: half of it is distance times
    // the tangent of half the field of view. The width follows from the aspect ratio.
    const float visibleHeight = 2.0f * BoardStage::kCameraDistance * std::tan(halfFov);
    const float visibleWidth = visibleHeight * camera->Aspect();
    const float usableHeight = visibleHeight * (1.0f - kHudTop - kHudBottom);
    // Say the view is 10 high and 5 wide: the usable height is 7.8. A board 4 wide and 6 high gets
    // byWidth = 5 x 0.88 / 4 = 1.1 and byHeight = 7.8 x 0.88 / 6 = 1.144. The 0.01 floor guards
    // against an empty board.
    const float byWidth = visibleWidth * (1.0f - 2.0f * kMargin) / std::max(size.x, 0.01f);
    const float byHeight = usableHeight * (1.0f - 2.0f * kMargin) / std::max(size.y, 0.01f);
    // A board much taller than the screen keeps a readable size and shows its top shelves; the camera scroll
    // reaches the rest.
    const bool tall = byHeight < byWidth * 0.6f;
    // In that view a 4 by 6 board takes the smaller scale, 1.1. A 4 by 15 board has byHeight of
    // about 0.46, below 1.1 x 0.6 = 0.66, so it counts as tall, keeps 1.1 and runs off the screen.
    const float scale = tall ? byWidth : std::min(byWidth, byHeight);
    root->SetLocalScale(Vector3(scale, scale, scale));
    // Scaling happens about the root's position, which stays put, so only the offset to the centre
    // grows with the scale.
    const Vector3 worldCentre = root->Position() + centre * scale;
    // The usable band sits a little below the screen's centre (the top HUD is the taller one).
    float targetY = worldCentre.y + visibleHeight * (kHudTop - kHudBottom) / 2.0f;
    if (tall)
    {
        const float top = worldCentre.y + size.y * scale / 2.0f;
        // Puts the upper edge of the view above the board's top by the HUD band plus the margin.
        // In a view 10 high that is 1.2 + 7.8 x 0.06 = 1.668, so the camera aims 3.332 below the
        // top.
        targetY = top - visibleHeight / 2.0f + visibleHeight * kHudTop + usableHeight * kMargin;
    }
    const Engine::Math::Quaternion tilt = Engine::Math::Quaternion::Euler(Vector3(BoardStage::kCameraTilt, 0.0f, 0.0f));
    const Vector3 forward = tilt * Vector3::Forward();
    const Vector3 target(worldCentre.x, targetY, worldCentre.z);
    // Stepping back along the view direction keeps the target in the middle of the screen, at
    // exactly the distance the visible height was computed for.
    Transform().SetPositionAndRotation(target - forward * BoardStage::kCameraDistance, tilt);
    // The board's bounds were measured at the previous scale; the camera scroll must see the library as it is now
    // and take its range from this framing.
    board->RefreshLayoutBounds();
    // A scene without an interaction controller has no scroll range to renew, so it is simply
    // skipped.
    if (auto* interaction = Engine::World::FindFirst<BoardInteractionController>())
    {
        interaction->RequestScrollBoundsRefresh();
    }
}

// Tries again each frame until Frame succeeds and clears the flag; after that it costs one test
// per frame.
void BoardStageCamera::OnLateUpdate()
{
    if (_framePending)
    {
        Frame();
    }
}

} // namespace QLX::Runtime
