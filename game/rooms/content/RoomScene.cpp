/*
 * Builds the library room entirely in code: one variant of shelves, door, lamp and walkable floor
 * per environment, plus light, camera, mascot, HUD and the level popup. Register stores the
 * builders under their names; the standalone scene makes sure a UI root exists and then calls
 * AddRoom. AddRoom derives the number of rooms from the level manifest, builds everything on
 * inactive objects so that references are wired before components go live, and then switches on
 * the room, the mascot and the selector in that order. Later variant changes travel through the
 * switcher's VariantApplied event to the ambience and the selector's door. Many materials are
 * function statics shared by all rooms.
 */
#include "game/rooms/content/RoomScene.h"

#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopupManager.h"
#include "framework/ui/UIScreenNavigator.h"
#include "game/board/LibraryEnvironmentCatalog.h"
#include "game/board/RuleId.h"
#include "game/board/content/EnvironmentLooks.h"
#include "game/levels/LevelBakeUtility.h"
#include "game/rooms/ClickToMove_QLX_Single.h"
#include "game/rooms/EnvironmentGateLightIndicator.h"
#include "game/rooms/EnvironmentMouseAnimationController.h"
#include "game/rooms/NavAgentAnimatorDriver.h"
#include "game/rooms/PreLevelSummaryView.h"
#include "game/rooms/RoomExitDoor.h"
#include "game/rooms/RoomLevelSelector.h"
#include "game/rooms/RoomPresentation.h"
#include "game/rooms/RoomVariantId.h"
#include "game/rooms/RoomVariantSwitcher.h"
#include "game/rooms/ShelfLevelNode.h"
#include "game/rooms/content/MapScreen.h"
#include "game/rooms/content/RoomArt.h"
#include "game/rooms/content/RoomDeveloperCommands.h"

#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/NavAgent.h"
#include "platform/anim/NavMeshSurface.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/anim/ParticleSystemRenderer.h"
#include "platform/core/Strings.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>

namespace QLX::Playground
{

using Engine::Math::Color;
using Engine::Math::Quaternion;
using Engine::Math::Vector2;
using Engine::Math::Vector3;
using Engine::World::SceneObject;

namespace
{

// Room layout (world units). The camera looks down at a narrow, deep room so a portrait screen shows it whole.
constexpr float kHalfWidth = 3.3f;
constexpr float kFront = -3.2f;
constexpr float kBack = 8.6f;
// BuildShelf sizes the bookcase and its collider from these, and BuildNavMesh cuts its holes from
// the same width and depth, so a change here keeps furniture and walkable floor in step.
constexpr float kCaseWidth = 1.55f;
constexpr float kCaseHeight = 1.35f;
constexpr float kCaseDepth = 0.5f;

// The seven shelves zig-zag up the room towards the door; level 1 nearest the player.
const Vector3 kShelfSpots[RoomScene::LevelsPerRoom] = {
    {-1.55f, 0.0f, -1.3f}, {1.55f, 0.0f, -0.1f}, {-1.55f, 0.0f, 1.3f}, {1.55f, 0.0f, 2.7f},
    {-1.55f, 0.0f, 4.1f},  {1.55f, 0.0f, 5.5f},  {-1.55f, 0.0f, 6.9f},
};
const Vector3 kDoorSpot{1.7f, 0.0f, kBack};
// At z 8.25 the lamp stands at the far end of the walkable grid, so BuildNavMesh blocks the cells
// around it as it does for the shelves.
const Vector3 kLampSpot{0.45f, 0.0f, kBack - 0.35f};

const Color kWalnut{0.36f, 0.22f, 0.13f, 1.0f};
const Color kCream{0.98f, 0.95f, 0.88f, 1.0f};
const Color kBrownText{0.24f, 0.16f, 0.10f, 1.0f};
const Color kGreen{0.30f, 0.69f, 0.31f, 1.0f};
const Color kWood{0.62f, 0.42f, 0.25f, 1.0f};
const Color kGold{1.0f, 0.80f, 0.25f, 1.0f};

// Spine colours of the books standing on the shelves (the game's palette: lightness varies as well as hue).
const Color kSpines[] = {{0.84f, 0.29f, 0.24f, 1}, {0.20f, 0.45f, 0.75f, 1}, {0.95f, 0.76f, 0.20f, 1},
                         {0.30f, 0.62f, 0.36f, 1}, {0.55f, 0.35f, 0.70f, 1}, {0.95f, 0.55f, 0.25f, 1},
                         {0.25f, 0.70f, 0.75f, 1}, {0.75f, 0.40f, 0.55f, 1}};

// Each call makes a new material. Callers that want one look shared by many objects keep the
// result in a static or in SharedLooks.
std::shared_ptr<Engine::Render::Material> Lit(const std::string& name, const Color& color,
                                              const std::shared_ptr<Engine::Render::Texture>& texture = nullptr)
{
    auto material = Engine::Render::Material::Create(Engine::Render::Shader::Lit(), name);
    material->SetColor(color);
    if (texture)
        material->SetMainTexture(texture);
    return material;
}

std::shared_ptr<Engine::Render::Material> Unlit(const std::string& name, const Color& color,
                                                const std::shared_ptr<Engine::Render::Texture>& texture)
{
    auto material = Engine::Render::Material::Create(Engine::Render::Shader::UnlitTransparent(), name);
    material->SetColor(color);
    material->SetMainTexture(texture);
    return material;
}

SceneObject& Child(SceneObject& parent, const std::string& name, const Vector3& local = Vector3::Zero())
{
    SceneObject& object = SceneObject::Create(name, parent);
    object.Transform().SetLocalPosition(local);
    return object;
}

Engine::Render::MeshRenderer& AddMesh(SceneObject& object, const std::shared_ptr<Engine::Render::Mesh>& mesh,
                                      const std::shared_ptr<Engine::Render::Material>& material)
{
    auto* renderer = object.AddComponent<Engine::Render::MeshRenderer>();
    renderer->SetMesh(mesh);
    renderer->SetMaterial(material);
    return *renderer;
}

// A unit cube scaled into a box: every box of the room shares one mesh, so they draw as one batch.
SceneObject& Box(SceneObject& parent, const std::string& name, const Vector3& center, const Vector3& size,
                 const std::shared_ptr<Engine::Render::Material>& material)
{
    SceneObject& object = Child(parent, name, center);
    object.Transform().SetLocalScale(size);
    AddMesh(object, Engine::Render::Mesh::Cube(), material);
    return object;
}

SceneObject& Quad(SceneObject& parent, const std::string& name, const Vector3& center, const Vector2& size,
                  const std::shared_ptr<Engine::Render::Material>& material)
{
    SceneObject& object = Child(parent, name, center);
    object.Transform().SetLocalScale(Vector3(size.x, size.y, 1.0f));
    AddMesh(object, Engine::Render::Mesh::Quad(), material);
    return object;
}

Engine::UI::RichTextLabel& WorldLabel(SceneObject& parent, const std::string& name, const Vector3& local, float width,
                                      float height, float fontSize, const Color& color)
{
    SceneObject& object = SceneObject::Create(name, parent);
    auto* label = object.AddComponent<Engine::UI::RichTextLabel>();
    // The label must be added before this line: the cast is to a reference, so it throws if the
    // object's transform is not a UiRect. The rect is 100 times the world size and the scale below
    // is 0.01, so a width of 0.7 becomes 70 units and shows as 0.7 in the world.
    auto& rect = dynamic_cast<Engine::UI::UiRect&>(object.Transform());
    rect.SetSizeOffset({width * 100.0f, height * 100.0f});
    object.Transform().SetLocalPosition(local);
    object.Transform().SetLocalScale(Vector3(0.01f, 0.01f, 0.01f));
    label->SetAlignment(Engine::UI::TextAlignment::MiddleCenter);
    label->SetFontSize(fontSize);
    label->SetFontStyle(Engine::UI::FontStyle::Bold);
    label->SetColor(color);
    label->SetWordWrapping(false);
    label->SetTakesRaycasts(false);
    return *label;
}

Engine::Anim::ParticleSystem& Sparkles(SceneObject& object, bool loop)
{
    static const auto material = []
    {
        auto m = Engine::Render::Material::Create(Engine::Render::Shader::Particles(), "RoomSparkle");
        m->SetTexture("_MainTex", RoomArt::Sparkle());
        return m;
    }();
    auto* system = object.AddComponent<Engine::Anim::ParticleSystem>();
    auto& main = system->Main();
    main.loop = loop;
    main.duration = loop ? 2.0f : 0.5f;
    main.playOnEnable = false;
    main.startLifetime = Engine::Anim::MinMaxValue(loop ? 1.6f : 0.7f);
    main.startSpeed = Engine::Anim::MinMaxValue(loop ? 0.35f : 1.6f);
    main.startSize = Engine::Anim::MinMaxValue(loop ? 0.12f : 0.18f);
    main.startColor = Color(1.0f, 0.92f, 0.55f, 1.0f);
    main.maxParticles = 40;
    system->Emission().rateOverTime = loop ? 9.0f : 0.0f;
    if (!loop)
        system->Emission().bursts = {Engine::Anim::ParticleBurst{0.0f, 18}};
    system->Shape().shapeType =
        loop ? Engine::Anim::ParticleShapeType::Circle : Engine::Anim::ParticleShapeType::Hemisphere;
    system->Shape().radius = loop ? 0.7f : 0.3f;
    object.AddComponent<Engine::Anim::ParticleSystemRenderer>()->SetMaterial(material);
    return *system;
}

// The camera turned so a quad in the XY plane faces it: plaques and stars lean back with the view.
Quaternion FacingTilt()
{
    // AddRoom pitches the camera by 58 or 61 degrees. This angle is near those but not computed
    // from them, so a new camera pitch has to be carried over here by hand.
    return Quaternion::Euler(Vector3(50.0f, 0.0f, 0.0f));
}

struct SharedLooks
{
    std::shared_ptr<Engine::Render::Material> carcass;
    std::shared_ptr<Engine::Render::Material> board;
    std::shared_ptr<Engine::Render::Material> wall;
    std::shared_ptr<Engine::Render::Material> floor;
    std::shared_ptr<Engine::Render::Material> trim;
};

// Makes a fresh set of materials for one variant, to be passed to all its builders so that its
// boxes share them. The trim is the carcass colour at 80 percent brightness with its alpha
// unchanged: a red of 0.5 becomes 0.4.
SharedLooks LooksFor(const std::string& envId)
{
    const auto& look = Runtime::EnvironmentLooks::For(envId);
    SharedLooks out;
    out.carcass = Lit(envId + "_Carcass", look.carcass);
    out.board = Lit(envId + "_Board", look.board);
    out.wall = Lit(envId + "_Wall", look.wall);
    out.floor = Lit(envId + "_Floor", look.floor);
    Color trim = look.carcass;
    trim.r *= 0.8f;
    trim.g *= 0.8f;
    trim.b *= 0.8f;
    out.trim = Lit(envId + "_Trim", trim);
    return out;
}

// The eight materials are made on the first call and then reused by all rooms. The index may be
// larger than the palette, since it wraps: book 2 on board 1 of level 4 gives 6 + 5 + 4 = 15,
// which picks material 7.
std::shared_ptr<Engine::Render::Material> SpineMaterial(int index)
{
    static std::vector<std::shared_ptr<Engine::Render::Material>> materials;
    if (materials.empty())
        for (size_t i = 0; i < std::size(kSpines); ++i)
            materials.push_back(Lit("RoomSpine" + std::to_string(i), kSpines[i]));
    return materials[static_cast<size_t>(index) % materials.size()];
}

// A shelf of levels: a bookcase with books, its number on a plaque, stars, a lock and the selection glow.
void BuildShelf(SceneObject& variant, int32_t index, int32_t levelId, const std::string& fileName,
                const SharedLooks& looks)
{
    // The index picks an entry of kShelfSpots, so it must lie between 0 and LevelsPerRoom - 1.
    // Names count from 1: index 0 becomes Shelf_1.
    SceneObject& shelf = Child(variant, "Shelf_" + std::to_string(index + 1), kShelfSpots[index]);
    shelf.SetTag("Library");
    // This collider covers the bookcase alone. The plaque floats above it and brings its own mesh
    // collider further down.
    auto* collider = shelf.AddComponent<Engine::Physics::BoxCollider>();
    collider->SetCenter(Vector3(0.0f, kCaseHeight / 2.0f, 0.0f));
    collider->SetSize(Vector3(kCaseWidth, kCaseHeight, kCaseDepth));

    Box(shelf, "Back", Vector3(0.0f, kCaseHeight / 2.0f, kCaseDepth / 2.0f - 0.03f),
        Vector3(kCaseWidth, kCaseHeight, 0.06f), looks.carcass);
    // The centre is moved in by half the panel's thickness of 0.08, so the outer face ends flush
    // with the case width at x -0.775.
    Box(shelf, "SideL", Vector3(-kCaseWidth / 2.0f + 0.04f, kCaseHeight / 2.0f, 0.0f),
        Vector3(0.08f, kCaseHeight, kCaseDepth), looks.carcass);
    Box(shelf, "SideR", Vector3(kCaseWidth / 2.0f - 0.04f, kCaseHeight / 2.0f, 0.0f),
        Vector3(0.08f, kCaseHeight, kCaseDepth), looks.carcass);
    Box(shelf, "Top", Vector3(0.0f, kCaseHeight - 0.04f, 0.0f), Vector3(kCaseWidth, 0.08f, kCaseDepth + 0.04f),
        looks.trim);
    for (int b = 0; b < 3; ++b)
    {
        // The boards lie at heights 0.06, 0.49 and 0.92. With boards 0.05 thick that leaves 0.38
        // between them, just enough for the tallest book of 0.36.
        const float y = 0.06f + static_cast<float>(b) * 0.43f;
        Box(shelf, "Board" + std::to_string(b), Vector3(0.0f, y, 0.0f), Vector3(kCaseWidth - 0.12f, 0.05f, kCaseDepth),
            looks.board);
        // The third board gets no books: from its upper face at 0.945 to the underside of the top
        // at 1.27 there are 0.325 units, less than the tallest book needs.
        if (b == 2)
            break;
        // Books of three heights, the colours turned by shelf so the room never repeats itself.
        float x = -kCaseWidth / 2.0f + 0.14f;
        int book = 0;
        // The row starts at x -0.635, and a new book is begun while x is below 0.575. Widths
        // alternate between 0.11 and 0.13, so two books take 0.24 and a board holds eleven, the
        // last one ending before the side panel's inner face at 0.695.
        while (x < kCaseWidth / 2.0f - 0.2f)
        {
            // The height depends on book, board and level, so it is the same on each build. For
            // level 1, board 0, book 0 the remainder is 1 and the height 0.31.
            const float h = 0.26f + 0.05f * static_cast<float>((book + b + levelId) % 3);
            const float w = 0.11f + 0.02f * static_cast<float>((book * 7 + levelId) % 2);
            // The book is drawn at 92 percent of its slot, which leaves a thin gap to its
            // neighbours, while x moves on by the full slot. Its y adds half the board's thickness
            // and half its own height, so it stands on the board.
            Box(shelf, "Book", Vector3(x + w / 2.0f, y + 0.025f + h / 2.0f, -0.02f), Vector3(w * 0.92f, h, 0.3f),
                SpineMaterial(book * 3 + b * 5 + levelId));
            x += w;
            ++book;
        }
    }

    auto* node = shelf.AddComponent<ShelfLevelNode>();
    node->levelId = levelId;
    // Empty when the room has more shelves than the manifest has levels; AddRoom still fills the
    // room with all its shelves.
    node->levelFileName = fileName;
    // The mascot's stopping point lies 0.75 in front of the shelf's centre. BuildNavMesh blocks
    // 0.55 there (half the depth of 0.5 plus a margin of 0.3), so the anchor stays on walkable
    // floor. Deepening the case or the margin means moving it.
    SceneObject& anchor = Child(shelf, "NavAnchor", Vector3(0.0f, 0.0f, -0.75f));
    node->navAnchor = &anchor.Transform();

    // The plaque: a picture with transparent corners, so a tap just beside the number reaches the floor.
    SceneObject& plaque = Child(shelf, "Plaque", Vector3(0.0f, kCaseHeight + 0.78f, 0.0f));
    plaque.Transform().SetLocalRotation(FacingTilt());
    plaque.SetTag("Library");
    static const auto plaqueMaterial = Unlit("RoomPlaque", Color::White(), RoomArt::Plaque());
    SceneObject& plaqueFace = Quad(plaque, "Face", Vector3(0.0f, 0.0f, 0.03f), Vector2(0.82f, 0.82f), plaqueMaterial);
    plaqueFace.SetTag("Library");
    {
        // The collider gets the quad's uvs along with its positions, so a hit can be traced back
        // to a point of the plaque picture; without them its transparent corners could not be told
        // from the rest. Indices are converted because the collider takes signed ones.
        const auto& quad = *Engine::Render::Mesh::Quad();
        Engine::Physics::TriangleMesh triangles;
        triangles.positions = quad.Vertices();
        triangles.uv0 = quad.Uvs();
        for (uint32_t i : quad.Triangles())
            triangles.triangles.push_back(static_cast<int32_t>(i));
        plaqueFace.AddComponent<Engine::Physics::MeshCollider>()->SetMesh(std::move(triangles));
    }
    node->levelLabel = &WorldLabel(plaque, "Number", Vector3(0.0f, 0.0f, -0.02f), 0.7f, 0.6f, 380.0f, kBrownText);

    // Gold stars with grey ones in front, on the bookcase's top below the plaque: a grey star hides the gold one
    // until it is earned.
    SceneObject& starRow = Child(shelf, "Stars", Vector3(0.0f, kCaseHeight + 0.16f, -0.3f));
    starRow.Transform().SetLocalRotation(FacingTilt());
    static const auto goldStar = Unlit("RoomStarGold", kGold, RoomArt::Star());
    static const auto greyStar = Unlit("RoomStarGrey", Color(0.55f, 0.52f, 0.50f, 1.0f), RoomArt::Star());
    for (int s = 0; s < 3; ++s)
    {
        // For s = 0, 1 and 2 the x values are -0.32, 0 and 0.32, and the middle star sits 0.06
        // higher than its neighbours.
        const Vector3 at(-0.32f + 0.32f * static_cast<float>(s), s == 1 ? 0.06f : 0.0f, 0.0f);
        Quad(starRow, "Star" + std::to_string(s), at, Vector2(0.3f, 0.3f), goldStar);
        // Smaller z is nearer the camera, so the offset of 0.02 places the grey star before the
        // gold one. The grey stars are added from left to right, so entry 0 of grayStars covers
        // the leftmost star.
        SceneObject& grey =
            Quad(starRow, "GreyStar" + std::to_string(s), at + Vector3(0, 0, -0.02f), Vector2(0.3f, 0.3f), greyStar);
        node->grayStars.emplace_back(&grey);
    }
    static const auto lockMaterial = Unlit("RoomPadlock", Color::White(), RoomArt::Padlock());
    // The padlock and the veil share this parent, so switching lockedRoot shows or hides both. It
    // hangs 0.08 before the front of the case, and the veil lies 0.02 behind the padlock, so it
    // darkens the books but not the sign.
    SceneObject& lock = Child(shelf, "Locked", Vector3(0.0f, kCaseHeight * 0.55f, -kCaseDepth / 2.0f - 0.08f));
    Quad(lock, "Padlock", Vector3::Zero(), Vector2(0.6f, 0.6f), lockMaterial);
    static const auto veil = Unlit("RoomVeil", Color(0.15f, 0.10f, 0.08f, 0.45f), Engine::Render::Texture::White());
    Quad(lock, "Veil", Vector3(0.0f, 0.0f, 0.02f), Vector2(kCaseWidth - 0.1f, kCaseHeight - 0.1f), veil);
    node->lockedRoot = &lock;

    static const auto glow = Unlit("RoomGlow", Color::White(), RoomArt::Glow());
    // The height of 0.02 keeps the flat glow above the floor, whose surface is at 0, and above the
    // rug, whose surface is at 0.01.
    SceneObject& highlight = Child(shelf, "Selected", Vector3(0.0f, 0.02f, -0.45f));
    SceneObject& ring = Quad(highlight, "Glow", Vector3::Zero(), Vector2(2.2f, 1.5f), glow);
    // Quads stand upright in the XY plane; a quarter turn about x lays this one on the floor.
    ring.Transform().SetLocalRotation(Quaternion::Euler(Vector3(90.0f, 0.0f, 0.0f)));
    highlight.SetActive(false);
    node->selectionHighlight = &highlight;
    SceneObject& burst = Child(shelf, "SelectBurst", Vector3(0.0f, kCaseHeight + 0.4f, -0.2f));
    node->selectionBurst = &Sparkles(burst, false);
    SceneObject& loop = Child(shelf, "SelectLoop", Vector3(0.0f, 0.1f, -0.45f));
    // A positive turn about x tips the z axis down, as with the camera's pitch, so -90 degrees
    // points the emitter's z axis up from the floor.
    loop.Transform().SetLocalRotation(Quaternion::Euler(Vector3(-90.0f, 0.0f, 0.0f)));
    node->selectionLoop = &Sparkles(loop, true);
    loop.AddComponent<ParticleWarmupOnEnable>()->warmupSeconds = 2.0f;
}

// Builds the fixed parts of a variant. The floor and the side walls share the centre z 0.7,
// halfway between kBack and a point 4 units before kFront: the floor covers z -7.4 to 8.8 and the
// side walls -7.5 to 8.9. The walkable grid does not follow this extension; it starts at kFront.
void BuildRoomShell(SceneObject& variant, const SharedLooks& looks)
{
    // Floor, with the tag the mascot walks on.
    // The floor runs on under the camera, so the room has no front edge on screen.
    SceneObject& floor = Box(variant, "Floor", Vector3(0.0f, -0.05f, (kFront - 4.0f + kBack) / 2.0f),
                             Vector3(kHalfWidth * 2.0f + 0.4f, 0.1f, kBack - kFront + 4.4f), looks.floor);
    floor.SetTag("Floor");
    // The floor is the one part of the shell with a collider. Walls, skirting and rug have none,
    // so physics rays pass through them, and a ray aimed at the rug meets the floor below it.
    floor.AddComponent<Engine::Physics::BoxCollider>();
    // A darker board along the walls, and the walls themselves.
    Box(variant, "BackWall", Vector3(0.0f, 2.2f, kBack + 0.25f), Vector3(kHalfWidth * 2.0f + 1.0f, 4.4f, 0.3f),
        looks.wall);
    Box(variant, "WallL", Vector3(-kHalfWidth - 0.3f, 1.1f, (kFront - 4.0f + kBack) / 2.0f),
        Vector3(0.3f, 2.2f, kBack - kFront + 4.6f), looks.wall);
    Box(variant, "WallR", Vector3(kHalfWidth + 0.3f, 1.1f, (kFront - 4.0f + kBack) / 2.0f),
        Vector3(0.3f, 2.2f, kBack - kFront + 4.6f), looks.wall);
    Box(variant, "Skirting", Vector3(0.0f, 0.1f, kBack + 0.08f), Vector3(kHalfWidth * 2.0f + 0.6f, 0.2f, 0.06f),
        looks.trim);
    // A rug down the middle of the room.
    static const auto rug = Lit("RoomRug", Color(0.62f, 0.20f, 0.18f, 1.0f));
    // The rug fills y 0 to 0.01, so its surface does not share a plane with the floor and cause
    // flicker.
    Box(variant, "Rug", Vector3(0.0f, 0.005f, 2.7f), Vector3(1.4f, 0.01f, 9.0f), rug);
}

RoomExitDoor& BuildDoor(SceneObject& variant, const SharedLooks& looks)
{
    SceneObject& door = Child(variant, "ExitDoor", kDoorSpot);
    Box(door, "Frame", Vector3(0.0f, 1.25f, 0.0f), Vector3(1.35f, 2.5f, 0.2f), looks.trim);
    // The hinge sits on the left edge of the leaf, and the leaf's centre is 0.55 away from it,
    // half its width of 1.1. Turning the hinge therefore swings leaf and knob about that edge.
    // AddRoom finds this object by its name, so the two must agree.
    SceneObject& hinge = Child(door, "Hinge", Vector3(-0.55f, 0.0f, -0.08f));
    static const auto leaf = Lit("RoomDoorLeaf", Color(0.45f, 0.27f, 0.14f, 1.0f));
    Box(hinge, "Leaf", Vector3(0.55f, 1.15f, 0.0f), Vector3(1.1f, 2.3f, 0.08f), leaf);
    static const auto brass = Lit("RoomBrass", Color(0.86f, 0.66f, 0.22f, 1.0f));
    Box(hinge, "Knob", Vector3(0.95f, 1.1f, -0.06f), Vector3(0.08f, 0.08f, 0.08f), brass);
    // The collider belongs to the door and not to the hinge, so the area that takes taps stays in
    // place while the leaf swings.
    auto* collider = door.AddComponent<Engine::Physics::BoxCollider>();
    collider->SetCenter(Vector3(0.0f, 1.2f, -0.1f));
    collider->SetSize(Vector3(1.3f, 2.4f, 0.3f));
    auto* exit = door.AddComponent<RoomExitDoor>();
    exit->doorCollider = collider;
    return *exit;
}

void BuildLamp(SceneObject& variant, const SharedLooks& looks)
{
    SceneObject& lamp = Child(variant, "GateLamp", kLampSpot);
    Box(lamp, "Post", Vector3(0.0f, 0.9f, 0.0f), Vector3(0.09f, 1.8f, 0.09f), looks.trim);
    Box(lamp, "Foot", Vector3(0.0f, 0.04f, 0.0f), Vector3(0.4f, 0.08f, 0.4f), looks.trim);
    SceneObject& bulb = Child(lamp, "Bulb", Vector3(0.0f, 1.95f, 0.0f));
    bulb.Transform().SetLocalScale(Vector3(0.34f, 0.34f, 0.34f));
    static const auto red = []
    {
        auto m = Lit("GateRed", Color(0.85f, 0.22f, 0.18f, 1.0f));
        m->SetColor("_EmissionColor", Color(0.55f, 0.08f, 0.05f, 1.0f));
        return m;
    }();
    static const auto green = []
    {
        auto m = Lit("GateGreen", Color(0.30f, 0.85f, 0.35f, 1.0f));
        m->SetColor("_EmissionColor", Color(0.10f, 0.50f, 0.12f, 1.0f));
        return m;
    }();
    // The bulb starts out red. The indicator is added to the same object as this renderer and
    // receives both materials, which are shared by the lamps of all variants.
    AddMesh(bulb, RoomArt::LowPolySphere(), red);
    auto* indicator = bulb.AddComponent<EnvironmentGateLightIndicator>();
    indicator->greenMaterial = green;
    indicator->redMaterial = red;
    indicator->enableDebugLogs = false;
    SceneObject& sign = Child(lamp, "Sign", Vector3(0.0f, 2.45f, 0.0f));
    sign.Transform().SetLocalRotation(FacingTilt());
    static const auto plaque = Unlit("GatePlaque", Color::White(), RoomArt::Plaque());
    Quad(sign, "Face", Vector3(0.0f, 0.0f, 0.03f), Vector2(0.8f, 0.5f), plaque);
    static const auto star = Unlit("GateStar", kGold, RoomArt::Star());
    Quad(sign, "Star", Vector3(-0.18f, 0.0f, -0.02f), Vector2(0.3f, 0.3f), star);
    indicator->requiredStarsLabel =
        &WorldLabel(sign, "Required", Vector3(0.14f, 0.0f, -0.02f), 0.4f, 0.3f, 260.0f, kBrownText);
}

// Walkable floor: a grid of cells, leaving out the bookcases' footprints (grown by the mascot's radius).
void BuildNavMesh(SceneObject& variant)
{
    constexpr float cell = 0.25f;
    constexpr float margin = 0.3f;
    // The cell counts are rounded: 6.6 / 0.25 = 26.4 gives 26 columns, and 11.4 / 0.25 = 45.6
    // gives 46 rows. Since the grid grows from the front left corner, it covers x -3.3 to 3.2 and
    // z -3.2 to 8.3.
    const int nx = static_cast<int>(std::round(kHalfWidth * 2.0f / cell));
    const int nz = static_cast<int>(std::round((kBack - 0.4f - kFront) / cell));
    // Tests a cell by its centre, in the variant's local space. The shelf at x -1.55 blocks
    // centres closer than 1.075 in x and 0.55 in z, that is x from -2.625 to -0.475. A kept cell
    // may still reach half a cell, 0.125, into that zone.
    auto blocked = [&](float x, float z)
    {
        for (const auto& spot : kShelfSpots)
            if (std::abs(x - spot.x) < kCaseWidth / 2.0f + margin && std::abs(z - spot.z) < kCaseDepth / 2.0f + margin)
                return true;
        return std::abs(x - kLampSpot.x) < 0.25f + margin && std::abs(z - kLampSpot.z) < 0.25f + margin;
    };
    std::vector<Vector3> vertices;
    std::vector<int32_t> triangles;
    std::map<std::pair<int, int>, int32_t> index;
    auto vertex = [&](int i, int j)
    {
        // Each grid corner is stored once. The current size of the vertex list is the index the
        // new corner will get, so the map entry must be made before the vertex is appended.
        // Neighbouring cells then use the same indices, which joins them along their edges.
        auto [it, added] = index.try_emplace({i, j}, static_cast<int32_t>(vertices.size()));
        if (added)
            vertices.emplace_back(-kHalfWidth + static_cast<float>(i) * cell, 0.0f,
                                  kFront + static_cast<float>(j) * cell);
        return it->second;
    };
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j)
        {
            const float cx = -kHalfWidth + (static_cast<float>(i) + 0.5f) * cell;
            const float cz = kFront + (static_cast<float>(j) + 0.5f) * cell;
            if (blocked(cx, cz))
                continue;
            // The corners run a (i, j), b (i + 1, j), c (i + 1, j + 1), d (i, j + 1). Both
            // triangles are listed in the same turning sense, and the cross product of their edges
            // in that order points up; swapping two indices would turn a triangle face down.
            const int32_t a = vertex(i, j), b = vertex(i + 1, j), c = vertex(i + 1, j + 1), d = vertex(i, j + 1);
            triangles.insert(triangles.end(), {a, d, c, a, c, b});
        }
    // The surface lives on the variant, so the walkable floor comes and goes with it. That is why
    // AddRoom activates the room before the mascot.
    variant.AddComponent<Engine::Anim::NavMeshSurface>()->AddTriangles(std::move(vertices), std::move(triangles));
}

// The mascot: a low-poly mouse with an animator of its own clips (breathing, walking, a wave, two idles).
std::shared_ptr<Engine::Anim::AnimatorController> MascotController()
{
    using namespace Engine::Anim;
    // The controller's states hold raw clip pointers, so this list must own the clips for as long
    // as the controller exists.
    static std::vector<std::shared_ptr<AnimationClip>> clips;
    static std::shared_ptr<AnimatorController> controller;
    // The controller is built once and shared by later mascots; a second pass would append another
    // set of clips to the list.
    if (controller)
        return controller;
    auto clip = [](const std::string& name, float length, bool loop,
                   std::vector<std::tuple<std::string, std::string, std::vector<std::pair<float, float>>>> curves)
    {
        auto c = std::make_shared<AnimationClip>();
        c->SetName(name);
        c->length = length;
        c->loop = loop;
        for (auto& [path, property, keys] : curves)
        {
            AnimationCurveBinding binding;
            binding.path = path;
            binding.property = property;
            for (auto [t, v] : keys)
                binding.curve.AddKey(t, v);
            c->curves.push_back(std::move(binding));
        }
        clips.push_back(c);
        return c.get();
    };
    // Keys are absolute local values, not offsets. The 0.62 and 0.78 repeat the rest scale of Body
    // and the rest height of Head in BuildMascot, so a change to the mascot's proportions must be
    // made in both places. Paths start at the object that carries the animator.
    AnimationClip* idle = clip("idle_01", 2.0f, true,
                               {{"Rig/Body", "localScale.y", {{0, 0.62f}, {1, 0.65f}, {2, 0.62f}}},
                                {"Rig/Head", "localPosition.y", {{0, 0.78f}, {1, 0.8f}, {2, 0.78f}}}});
    // The feet swing in opposite phase while the rig hops twice per cycle, once per step. The
    // first and last keys of each curve are equal, so the loop closes without a jump.
    AnimationClip* moving =
        clip("Moving", 0.5f, true,
             {{"Rig", "localPosition.y", {{0, 0}, {0.125f, 0.06f}, {0.25f, 0}, {0.375f, 0.06f}, {0.5f, 0}}},
              {"Rig/FootL", "localPosition.z", {{0, 0.12f}, {0.25f, -0.12f}, {0.5f, 0.12f}}},
              {"Rig/FootR", "localPosition.z", {{0, -0.12f}, {0.25f, 0.12f}, {0.5f, -0.12f}}},
              {"Rig/Tail", "localEulerAngles.y", {{0, -20}, {0.25f, 20}, {0.5f, -20}}}});
    // All four curves return to 0 at the end of the clip, which is the rest pose, so the blend
    // back to idle_01 starts from a neutral mascot.
    AnimationClip* wave = clip(
        "Wave", 1.4f, false,
        {{"Rig", "localPosition.y", {{0, 0}, {0.2f, 0.25f}, {0.4f, 0}, {1.4f, 0}}},
         {"Rig/ArmR", "localEulerAngles.z", {{0, 0}, {0.3f, 120}, {0.55f, 80}, {0.8f, 120}, {1.05f, 80}, {1.4f, 0}}},
         {"Rig/EarL", "localEulerAngles.z", {{0, 0}, {0.4f, 15}, {1.4f, 0}}},
         {"Rig/EarR", "localEulerAngles.z", {{0, 0}, {0.4f, -15}, {1.4f, 0}}}});
    AnimationClip* look = clip("idle_02", 2.2f, false,
                               {{"Rig/Head", "localEulerAngles.y", {{0, 0}, {0.5f, 35}, {1.2f, -35}, {2.2f, 0}}}});
    // The ears take turns: the left one peaks at 0.15 and 0.45 seconds, the right one at 0.65,
    // while the tail swings out once and comes back.
    AnimationClip* twitch =
        clip("idle_03", 1.2f, false,
             {{"Rig/EarL", "localEulerAngles.x", {{0, 0}, {0.15f, 25}, {0.3f, 0}, {0.45f, 25}, {0.6f, 0}}},
              {"Rig/EarR", "localEulerAngles.x", {{0.5f, 0}, {0.65f, 25}, {0.8f, 0}, {1.2f, 0}}},
              {"Rig/Tail", "localEulerAngles.y", {{0, 0}, {0.6f, 40}, {1.2f, 0}}}});
    controller = std::make_shared<AnimatorController>();
    controller->SetName("RoomMascot");
    controller->parameters = {{"IsMoving", AnimatorParameterType::Bool},
                              {"Vel_X", AnimatorParameterType::Float},
                              {"Vel_Y", AnimatorParameterType::Float}};
    controller->states = {
        {"idle_01", idle}, {"Moving", moving}, {"Wave", wave}, {"idle_02", look}, {"idle_03", twitch}};
    controller->defaultState = "idle_01";
    // This transition leaves its source state unset, so it is not tied to idle_01 as a named one
    // would be. toIdle names Moving as its source, so a false IsMoving does not cut short a wave
    // or an idle variation.
    AnimatorTransition toMoving;
    toMoving.to = "Moving";
    toMoving.duration = 0.12f;
    toMoving.conditions = {{"IsMoving", AnimatorConditionMode::If}};
    AnimatorTransition toIdle;
    toIdle.from = "Moving";
    toIdle.to = "idle_01";
    toIdle.duration = 0.15f;
    toIdle.conditions = {{"IsMoving", AnimatorConditionMode::IfNot}};
    controller->transitions = {toMoving, toIdle};
    // These three states return by exit time because no parameter of this controller stands for
    // them. Their names must match the ones BuildMascot gives to the animation component, which
    // refers to them by string.
    for (const char* oneShot : {"Wave", "idle_02", "idle_03"})
    {
        AnimatorTransition back;
        back.from = oneShot;
        back.to = "idle_01";
        back.hasExitTime = true;
        back.exitTime = 1.0f;
        back.duration = 0.15f;
        controller->transitions.push_back(back);
    }
    return controller;
}

SceneObject& BuildMascot(SceneObject& room)
{
    SceneObject& mascot = SceneObject::Create("Mascot", room);
    // Kept inactive while its components are added and configured. AddRoom switches it on once a
    // variant with its navigation surface is active, since the agent needs a surface to stand on.
    mascot.SetActive(false);
    mascot.Transform().SetPosition(Vector3(0.0f, 0.0f, -2.3f));
    mascot.Transform().SetRotation(Quaternion::Euler(Vector3(0.0f, 180.0f, 0.0f)));
    static const auto fur = Lit("MascotFur", Color(0.62f, 0.56f, 0.52f, 1.0f));
    static const auto belly = Lit("MascotBelly", Color(0.92f, 0.86f, 0.80f, 1.0f));
    static const auto pink = Lit("MascotPink", Color(0.95f, 0.62f, 0.66f, 1.0f));
    static const auto dark = Lit("MascotEye", Color(0.10f, 0.08f, 0.08f, 1.0f));
    static const auto scarf = Lit("MascotScarf", Color(0.84f, 0.29f, 0.24f, 1.0f));
    const auto& sphere = RoomArt::LowPolySphere();
    // The agent moves the root; the clips move the rig below it.
    SceneObject& rig = Child(mascot, "Rig");
    // Each part is a pivot with a scaled Shape below it. Clips and child parts attach to the
    // unscaled pivot, so the snout or the eyes are not stretched by the head's scale. The returned
    // object is the pivot, whose name is what the clip paths use.
    auto part = [&](SceneObject& parent, const std::string& name, const Vector3& at, const Vector3& scale,
                    const std::shared_ptr<Engine::Render::Material>& material) -> SceneObject&
    {
        SceneObject& object = Child(parent, name, at);
        SceneObject& shape = Child(object, "Shape");
        shape.Transform().SetLocalScale(scale);
        AddMesh(shape, sphere, material);
        return object;
    };
    SceneObject& body = part(rig, "Body", Vector3(0.0f, 0.36f, 0.0f), Vector3(0.62f, 1.0f, 0.56f), fur);
    // The pivot itself is squashed here, unlike the other parts, because idle_01 animates this
    // scale for the breathing. The shape's height of 1.0 becomes 0.62, and the belly below the
    // pivot moves along with it.
    body.Transform().SetLocalScale(Vector3(1.0f, 0.62f, 1.0f));
    part(body, "Belly", Vector3(0.0f, -0.02f, -0.16f), Vector3(0.42f, 0.7f, 0.3f), belly);
    SceneObject& head = part(rig, "Head", Vector3(0.0f, 0.78f, -0.04f), Vector3(0.46f, 0.42f, 0.48f), fur);
    part(head, "Snout", Vector3(0.0f, -0.04f, -0.24f), Vector3(0.2f, 0.16f, 0.22f), fur);
    part(head, "Nose", Vector3(0.0f, -0.02f, -0.35f), Vector3(0.07f, 0.07f, 0.07f), pink);
    part(head, "EyeL", Vector3(-0.1f, 0.06f, -0.2f), Vector3(0.07f, 0.09f, 0.05f), dark);
    part(head, "EyeR", Vector3(0.1f, 0.06f, -0.2f), Vector3(0.07f, 0.09f, 0.05f), dark);
    SceneObject& earL = part(head, "EarL", Vector3(-0.2f, 0.22f, 0.0f), Vector3(0.3f, 0.3f, 0.06f), pink);
    SceneObject& earR = part(head, "EarR", Vector3(0.2f, 0.22f, 0.0f), Vector3(0.3f, 0.3f, 0.06f), pink);
    earL.SetName("EarL");
    earR.SetName("EarR");
    // The animated ears sit right under the rig, where the clips name them.
    earL.Transform().SetParent(&rig.Transform(), true);
    // The second argument keeps the world position across the change of parent. The right ear,
    // placed at (0.2, 0.22, 0) on the head, ends up at (0.2, 1.0, -0.04) under the rig.
    earR.Transform().SetParent(&rig.Transform(), true);
    part(rig, "Scarf", Vector3(0.0f, 0.58f, -0.02f), Vector3(0.5f, 0.12f, 0.48f), scarf);
    part(rig, "ArmL", Vector3(-0.3f, 0.45f, -0.05f), Vector3(0.12f, 0.26f, 0.12f), fur);
    part(rig, "ArmR", Vector3(0.3f, 0.45f, -0.05f), Vector3(0.12f, 0.26f, 0.12f), fur);
    part(rig, "FootL", Vector3(-0.14f, 0.05f, 0.0f), Vector3(0.16f, 0.1f, 0.24f), pink);
    part(rig, "FootR", Vector3(0.14f, 0.05f, 0.0f), Vector3(0.16f, 0.1f, 0.24f), pink);
    // The empty Tail object is the pivot at the back of the body. The strand reaches from there
    // about 0.45 backwards, so turning the pivot about y wags the whole strand.
    SceneObject& tail = Child(rig, "Tail", Vector3(0.0f, 0.22f, 0.28f));
    Box(tail, "Strand", Vector3(0.0f, 0.05f, 0.22f), Vector3(0.05f, 0.05f, 0.45f), pink);

    auto* agent = mascot.AddComponent<Engine::Anim::NavAgent>();
    // Equal to the margin in BuildNavMesh, which grows the blocked areas by this radius. Raise
    // both together, or the mascot will cut into the bookcases.
    agent->SetRadius(0.3f);
    agent->SetSpeed(2.4f);
    agent->SetAcceleration(10.0f);
    agent->SetAngularSpeed(540.0f);
    agent->SetStoppingDistance(0.05f);
    auto* animator = mascot.AddComponent<Engine::Anim::Animator>();
    // The animator is handed a raw pointer; the static inside MascotController is the owner that
    // keeps it valid.
    animator->SetController(MascotController().get());
    mascot.AddComponent<NavAgentAnimatorDriver>();
    auto* move = mascot.AddComponent<ClickToMove_QLX_Single>();
    move->enableDebugLogs = false;
    auto* animation = mascot.AddComponent<EnvironmentMouseAnimationController>();
    animation->greetingAnimationState = "Wave";
    animation->randomIdleAnimationStates = {"idle_02", "idle_03"};
    return mascot;
}

// Follows the applied variant with the room's light and ambient.
class RoomAmbience final : public Engine::World::Component
{
  public:
    Engine::World::Ref<RoomVariantSwitcher> switcher;

  protected:
    void OnEnable() override
    {
        if (auto* s = switcher.Get())
        {
            s->VariantApplied.Add(this, &RoomAmbience::Apply);
            // A variant applied before this component was enabled has already fired its event, so
            // it is taken over here. When none is current yet, the subscription above brings the
            // first one.
            if (s->CurrentVariant() != nullptr)
                Apply(s->CurrentVariant());
        }
    }
    void OnDisable() override
    {
        if (auto* s = switcher.Get())
            s->VariantApplied.Remove(this, &RoomAmbience::Apply);
    }

  private:
    void Apply(RoomVariantId* variant)
    {
        if (variant == nullptr)
            return;
        const auto& look = Runtime::EnvironmentLooks::For(variant->Id());
        if (auto* light = Engine::Render::Light::Main())
            light->SetColor(look.light);
        // Each channel mixes a quarter of the light, 15 percent of the wall colour and a floor of
        // 0.03, so the room is not fully black even with dark looks. A light of 1.0 and a wall of
        // 0.6 give 0.25 + 0.09 + 0.03 = 0.37. This replaces the starting value set in AddRoom.
        Engine::Render::RenderSettings::SetAmbientColor(Color(
            0.25f * look.light.r + 0.15f * look.wall.r + 0.03f, 0.25f * look.light.g + 0.15f * look.wall.g + 0.03f,
            0.25f * look.light.b + 0.15f * look.wall.b + 0.03f, 1.0f));
        // The background is the wall colour darkened to about a third. Red keeps slightly more
        // than green and blue, which makes the backdrop a little warmer.
        if (auto* camera = Engine::Render::Camera::Main())
            camera->SetClearColor(Color(look.wall.r * 0.35f, look.wall.g * 0.3f, look.wall.b * 0.3f, 1.0f));
    }
};

// The door stands ajar once it may be used.
class RoomDoorLook final : public Engine::World::Component
{
  public:
    Engine::World::Ref<RoomExitDoor> door;
    Engine::World::Ref<Engine::World::Transform> hinge;

  protected:
    void OnUpdate() override
    {
        if (!door || !hinge)
            return;
        // The target is read anew on each update, so the door also swings shut if it becomes
        // locked again.
        const float target = door->IsUnlocked() ? -70.0f : 0.0f;
        const float current = hinge->LocalEulerAngles().y;
        // An angle of -70 may be read back as 290. Mapping values above 180 to negative ones keeps
        // the blend on the short way; otherwise an open door would be turned through almost a full
        // circle.
        const float wrapped = current > 180.0f ? current - 360.0f : current;
        // Moves a share of the remaining angle per frame, so the swing slows towards its end. At
        // 60 frames per second the share is 0.1: from 0 the door goes to -7, then -13.3. The cap
        // of 1 prevents overshooting when a frame takes longer than a sixth of a second.
        const float next = wrapped + (target - wrapped) * std::min(1.0f, Engine::World::Time::Delta() * 6.0f);
        hinge->SetLocalRotation(Quaternion::Euler(Vector3(0.0f, next, 0.0f)));
    }
};

// ---- HUD and popup ----------------------------------------------------------------------------------------------

SceneObject& UiObject(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 size)
{
    SceneObject& object = SceneObject::Create(name, parent);
    Engine::UI::UiRect& rect = Engine::UI::UiRect::Ensure(object);
    // Both anchors are the same point, given as a fraction of the parent, so the size offset set
    // next is the element's actual size and does not stretch with the parent.
    rect.SetAnchors(anchor, anchor);
    rect.SetSizeOffset(size);
    return object;
}

Engine::UI::RichTextLabel& UiLabel(SceneObject& parent, const std::string& name, const std::string& text,
                                   Vector2 anchor, Vector2 size, float fontSize, const Color& color)
{
    SceneObject& object = UiObject(parent, name, anchor, size);
    auto* label = object.AddComponent<Engine::UI::RichTextLabel>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetColor(color);
    label->SetAlignment(Engine::UI::TextAlignment::MiddleCenter);
    // Labels let presses through, so a tap on a button's text reaches the button below it.
    label->SetTakesRaycasts(false);
    return *label;
}

Engine::UI::Button& UiButton(SceneObject& parent, const std::string& name, const std::string& text, Vector2 anchor,
                             Vector2 size, const Color& color)
{
    SceneObject& object = UiObject(parent, name, anchor, size);
    object.AddComponent<Engine::UI::Image>()->SetColor(color);
    auto* button = object.AddComponent<Engine::UI::Button>();
    // With an empty text no label is made. The booster buttons rely on this, since they add their
    // own icon and count.
    if (!text.empty())
        UiLabel(object, "Text", "<b>" + text + "</b>", {0.5f, 0.5f}, size, 52.0f, Color::White());
    return *button;
}

Engine::UI::Image& UiPicture(SceneObject& parent, const std::string& name,
                             const std::shared_ptr<Engine::Render::Texture>& texture, Vector2 anchor, Vector2 size)
{
    // The sprite is created from a raw texture pointer, so this list holds a share of each texture
    // to keep it alive after the caller's pointer is gone.
    static std::vector<std::shared_ptr<Engine::Render::Texture>> keep;
    keep.push_back(texture);
    SceneObject& object = UiObject(parent, name, anchor, size);
    auto* image = object.AddComponent<Engine::UI::Image>();
    image->SetSprite(Engine::UI::Sprite::Create(
        texture.get(),
        Engine::Math::Rect(0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())),
        {0.5f, 0.5f}));
    image->SetTakesRaycasts(false);
    return *image;
}

std::shared_ptr<RuleComboSpriteMap> RuleComboPictures()
{
    // The map, its textures and its sprites are cached together, because the map is handed out as
    // a raw pointer and the sprites are built on raw texture pointers. The first entry's sprite
    // stands for the whole set when checking whether the cache still holds.
    static std::shared_ptr<RuleComboSpriteMap> map;
    static std::vector<std::shared_ptr<Engine::Render::Texture>> textures;
    static std::vector<Engine::Assets::AssetRef<Engine::UI::Sprite>> sprites;
    // The sprites belong to the asset registry; a reset of it (a new world) means drawing them again.
    if (map && !map->entries.empty() && map->entries.front().Sprite.Get() != nullptr)
        return map;
    textures.clear();
    sprites.clear();
    map = std::make_shared<RuleComboSpriteMap>();
    map->SetName("RuleComboSpriteMap");
    using Runtime::RuleId;
    const RuleId primaries[] = {RuleId::ColorPalette, RuleId::Language, RuleId::Genre, RuleId::ImageMosaic};
    const RuleId secondaries[] = {RuleId::None, RuleId::Volumes, RuleId::HeightOrder, RuleId::Alphabetical,
                                  RuleId::TargetOrder};
    // Four primaries times five secondaries make 20 entries, keyed by the numeric values of both
    // rules. RuleId::None is among the secondaries, so a level with a single rule also finds its
    // picture.
    for (RuleId p : primaries)
        for (RuleId s : secondaries)
        {
            auto texture = RoomArt::RuleCombo(static_cast<int32_t>(p), static_cast<int32_t>(s));
            textures.push_back(texture);
            auto sprite = Engine::UI::Sprite::Create(
                texture.get(),
                Engine::Math::Rect(0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())),
                {0.5f, 0.5f});
            sprites.push_back(sprite);
            map->entries.push_back({static_cast<int32_t>(p), static_cast<int32_t>(s), sprite});
        }
    return map;
}

// Builds the popup's content under the given root and fills the view's references as it goes.
// Positions are fractions of the parent panel, so elements keep their relative places if the
// panel's size of 920 by 1180 changes, but their own sizes stay fixed.
void BuildPreLevelPopup(SceneObject& root)
{
    Engine::UI::UiRect::Ensure(root).StretchToFill();
    auto* view = root.AddComponent<PreLevelSummaryView>();
    SceneObject& panel = UiObject(root, "Panel", {0.5f, 0.5f}, {920.0f, 1180.0f});
    panel.AddComponent<Engine::UI::Image>()->SetColor(kCream);
    UiLabel(panel, "Title", "<b>Livello</b>", {0.5f, 0.92f}, {800.0f, 100.0f}, 64.0f, kBrownText);
    view->levelLabel = &UiLabel(panel, "Level", "", {0.5f, 0.83f}, {400.0f, 110.0f}, 96.0f, kBrownText);
    UiLabel(panel, "TimeCaption", "Tempo (s)", {0.3f, 0.72f}, {400.0f, 70.0f}, 40.0f, kBrownText);
    view->timeSecondsLabel = &UiLabel(panel, "Time", "", {0.7f, 0.72f}, {300.0f, 80.0f}, 56.0f, kBrownText);
    SceneObject& frame = UiObject(panel, "RulesFrame", {0.5f, 0.53f}, {720.0f, 380.0f});
    frame.AddComponent<Engine::UI::Image>()->SetColor(Color(0.93f, 0.87f, 0.76f, 1.0f));
    auto map = RuleComboPictures();
    // The view receives a raw pointer. The local shared pointer ends with this function, and the
    // static in RuleComboPictures keeps the map alive.
    view->ruleComboSpriteMap = map.get();
    auto& picture = UiObject(frame, "RulePicture", {0.5f, 0.55f}, {600.0f, 300.0f});
    auto* image = picture.AddComponent<Engine::UI::Image>();
    image->SetTakesRaycasts(false);
    view->ruleComboImage = image;
    SceneObject& secondary = UiObject(frame, "SecondaryRule", {0.5f, 0.08f}, {700.0f, 60.0f});
    UiLabel(secondary, "Text", "+ ordine", {0.5f, 0.5f}, {700.0f, 60.0f}, 36.0f, kBrownText);
    view->secondaryRuleContainer = &secondary;

    // Makes one booster button and returns it, while its count label goes into the reference
    // passed as the last argument. The x fractions 0.22, 0.5 and 0.78 put the centres about 258
    // units apart on the panel, which leaves some 38 units between buttons 220 wide.
    auto booster = [&](const std::string& name, float x, const std::shared_ptr<Engine::Render::Texture>& icon,
                       Engine::World::Ref<Engine::UI::RichTextLabel>& count) -> Engine::UI::Button&
    {
        auto& button = UiButton(panel, name, "", {x, 0.3f}, {220.0f, 170.0f}, kWood);
        UiPicture(button.Object(), "Icon", icon, {0.5f, 0.6f}, {90.0f, 90.0f});
        count = &UiLabel(button.Object(), "Count", "", {0.5f, 0.18f}, {200.0f, 60.0f}, 44.0f, Color::White());
        return button;
    };
    view->timeExtendButton = &booster("TimeExtendButton", 0.22f, RoomArt::Hourglass(), view->timeExtendCountLabel);
    view->timeStopButton = &booster("TimeStopButton", 0.5f, RoomArt::Pause(), view->timeStopCountLabel);
    view->autoShelfButton = &booster("AutoShelfButton", 0.78f, RoomArt::ShelfSpark(), view->autoShelfCountLabel);
    // Both popups are referred to by template name and not by instance, so the names must match
    // those used at registration.
    view->preLevelPopupTemplate = Engine::World::TemplateRef(RoomScene::PreLevelPopupTemplate);
    view->storePopupTemplate = Engine::World::TemplateRef("StorePopup");

    auto& play = UiButton(panel, "PlayButton", "Gioca", {0.5f, 0.13f}, {560.0f, 150.0f}, kGreen);
    auto* playHandler = root.AddComponent<PreLevelPlayHandler>();
    playHandler->playButton = &play;
    auto& back = UiButton(panel, "BackButton", "X", {0.92f, 0.95f}, {120.0f, 120.0f}, Color(0.84f, 0.29f, 0.24f, 1.0f));
    auto* backHandler = root.AddComponent<PreLevelBackToHome>();
    backHandler->backButton = &back;
}

// Creates a separate canvas for rooms that do not run under the home's HUD. It has to run while
// the selector's object is still inactive, so that the play button is set before the selector goes
// live.
void BuildHud(RoomLevelSelector& selector)
{
    SceneObject& canvas = SceneObject::Create("RoomHud");
    canvas.AddComponent<Engine::UI::Canvas>();
    canvas.AddComponent<Engine::UI::CanvasScaler>();
    canvas.AddComponent<Engine::UI::UiRaycaster>();
    auto& play = UiButton(canvas, "Play", "Gioca", {0.5f, 0.07f}, {560.0f, 150.0f}, kGreen);
    selector.playButton = &play;
    SceneObject& coins = UiObject(canvas, "Coins", {0.84f, 0.95f}, {240.0f, 100.0f});
    coins.SetTag("CoinTarget");
    UiPicture(coins, "Icon", RoomArt::Coin(), {0.2f, 0.5f}, {80.0f, 80.0f});
}

void BuildStandaloneScene(Engine::World::Scene&)
{
    // An active UI root from an earlier scene is reused; a second one would mean two navigators
    // and two popup managers.
    if (DIVovoziDozo::UI::UICoreRoot::Active() == nullptr)
    {
        SceneObject& ui = SceneObject::Create("UICoreRoot");
        // Inactive until the navigator and the popup manager are assigned, so the root does not go
        // live with empty references.
        ui.SetActive(false);
        auto* root = ui.AddComponent<DIVovoziDozo::UI::UICoreRoot>();
        root->_screenNavigator = ui.AddComponent<DIVovoziDozo::UI::UIScreenNavigator>();
        auto* popups = ui.AddComponent<DIVovoziDozo::UI::UIPopupManager>();
        popups->blockerColor = {0.0f, 0.0f, 0.0f, 0.55f};
        root->_popupManager = popups;
        ui.SetActive(true);
    }
    RoomScene::AddRoom(RoomScene::Options{});
}

} // namespace

std::vector<std::string> RoomScene::EnvironmentOrder(int32_t rooms)
{
    std::vector<std::string> out;
    const auto& ids = Runtime::LibraryEnvironmentCatalog::EnvIdByIndex;
    // The catalogue is repeated when there are more rooms than environments: with five ids, room
    // index 5 gets the first id again. For a positive room count the catalogue must not be empty,
    // as its size is the divisor.
    for (int32_t i = 0; i < rooms; ++i)
        out.emplace_back(ids[static_cast<size_t>(i) % ids.size()]);
    return out;
}

std::vector<std::string> RoomScene::ShippedLevelFiles()
{
    const std::string manifest =
        Engine::IO::Path::Combine(Runtime::LevelBakeUtility::StreamingDirectory(), "levels_manifest.txt");
    // Keyed by level number, so the order of lines in the manifest does not matter. When two lines
    // carry the same number, try_emplace keeps the first.
    std::map<int32_t, std::string> byId;
    // A manifest that sits behind a URI or does not exist is not read, and the result is an empty
    // list. AddRoom then still builds one room, with empty file names.
    if (!Runtime::LevelBakeUtility::IsUri(manifest) && Engine::IO::File::Exists(manifest))
    {
        // Takes the number at the end of the file name and drops leading zeros: a line ending in
        // _LEVEL_007.qlx gives 7. Lines that do not end this way are skipped, and upper or lower
        // case makes no difference.
        static const std::regex level(R"(_LEVEL_0*(\d+)\.qlx$)", std::regex::icase);
        for (const auto& raw : Engine::Core::Strings::Split(Engine::IO::File::ReadAllText(manifest), '\n'))
        {
            // Trimming removes a carriage return at the end of the line, which would otherwise
            // keep the pattern's end anchor from matching.
            const std::string line = Engine::Core::Strings::Trim(raw);
            std::smatch match;
            if (std::regex_search(line, match, level))
                byId.try_emplace(std::stoi(match[1].str()), line);
        }
    }
    std::vector<std::string> out;
    // Stops at the first missing number, so that entry n - 1 is always level n. With levels 1, 2
    // and 4 in the manifest the list holds two files and level 4 is left out.
    for (int32_t id = 1; byId.contains(id); ++id)
        out.push_back(byId[id]);
    return out;
}

RoomScene::Result RoomScene::AddRoom(const Options& options)
{
    Result result;
    std::vector<std::string> files = ShippedLevelFiles();
    const int32_t levelCount = std::max<int32_t>(LevelsPerRoom, static_cast<int32_t>(files.size()));
    // Rounds up, so a partly filled room is still built: 15 levels give (15 + 6) / 7 = 3 rooms.
    // The minimum above ensures at least one room without any files.
    const int32_t rooms = (levelCount + LevelsPerRoom - 1) / LevelsPerRoom;

    auto& sun = SceneObject::Create("Directional Light");
    sun.Transform().SetEulerAngles(Vector3(48.0f, 28.0f, 0.0f));
    auto* light = sun.AddComponent<Engine::Render::Light>();
    light->SetColor(Color(1.0f, 0.86f, 0.72f, 1.0f));
    light->SetIntensity(1.1f);
    // Starting values for light and ambient; RoomAmbience overwrites the light's colour and the
    // ambient as soon as a variant is applied.
    Engine::Render::RenderSettings::SetAmbientColor(Color(0.44f, 0.39f, 0.34f, 1.0f));

    auto& cameraObject = SceneObject::Create("Main Camera");
    cameraObject.SetTag("MainCamera");
    auto* camera = cameraObject.AddComponent<Engine::Render::Camera>();
    camera->SetFieldOfView(options.underHomeHud ? 70.0f : 58.0f);
    camera->SetNearClip(0.3f);
    camera->SetFarClip(40.0f);
    camera->SetClearColor(Color(0.22f, 0.16f, 0.12f, 1.0f));
    // Under the home's HUD the camera stands higher and further back and has a wider view, so the
    // room takes up less of the screen.
    if (options.underHomeHud)
    {
        cameraObject.Transform().SetPosition(Vector3(0.0f, 15.0f, -9.3f));
        cameraObject.Transform().SetEulerAngles(Vector3(61.0f, 0.0f, 0.0f));
    }
    else
    {
        cameraObject.Transform().SetPosition(Vector3(0.0f, 10.4f, -5.6f));
        cameraObject.Transform().SetEulerAngles(Vector3(58.0f, 0.0f, 0.0f));
    }

    SceneObject& selectorObject = SceneObject::Create("RoomLevelSelector");
    // Switched off before the component is added, so that the selector does not start before its
    // templates, mascot and play button are set.
    selectorObject.SetActive(false);
    auto* selector = selectorObject.AddComponent<RoomLevelSelector>();
    selector->levelsPerRoom = LevelsPerRoom;
    selector->preLevelPopupTemplate = Engine::World::TemplateRef(PreLevelPopupTemplate);
    selector->rewardCoinTemplate = Engine::World::TemplateRef("RoomRewardCoin");
    selector->rewardCoinExplosionTemplate = Engine::World::TemplateRef("RoomRewardBurst");
    selector->rewardEffectTemplate = Engine::World::TemplateRef("RoomRewardBurst");
    selectorObject.AddComponent<RoomDeveloperCommands>()->selector = selector;

    SceneObject& room = SceneObject::Create("LibraryRoom");
    room.SetActive(false);
    auto* switcher = room.AddComponent<RoomVariantSwitcher>();
    switcher->roomSelector = selector;
    const std::vector<std::string> environments = EnvironmentOrder(rooms);
    // The map shows the same rooms; the persistent UI root's navigator opens it from the home's map button.
    MapScreen::Register(environments);
    MapScreen::AddRegistrar(room);
    for (int32_t r = 0; r < rooms; ++r)
    {
        const std::string& env = environments[static_cast<size_t>(r)];
        SceneObject& variantObject = SceneObject::Create("Variant_" + env, room);
        auto* variant = variantObject.AddComponent<RoomVariantId>();
        variant->id = env;
        // Level ids run on through the rooms without gaps: room index 1 covers levels 8 to 14.
        variant->startLevel = r * LevelsPerRoom + 1;
        variant->endLevel = (r + 1) * LevelsPerRoom;
        variant->requiredStarsToUnlockNext = switcher->requiredStarsPerEnvironment;
        const SharedLooks looks = LooksFor(env);
        BuildRoomShell(variantObject, looks);
        for (int32_t i = 0; i < LevelsPerRoom; ++i)
        {
            const int32_t levelId = variant->startLevel + i;
            // Ids count from 1 and the list from 0. With 15 files the third room covers 15 to 21,
            // where level 15 gets its file and the six after it get an empty name.
            const std::string file =
                levelId <= static_cast<int32_t>(files.size()) ? files[static_cast<size_t>(levelId - 1)] : "";
            BuildShelf(variantObject, i, levelId, file, looks);
        }
        RoomExitDoor& door = BuildDoor(variantObject, looks);
        door.variantSwitcher = switcher;
        auto* doorLook = door.Object().AddComponent<RoomDoorLook>();
        doorLook->door = &door;
        // If no hinge is found the reference stays null, and RoomDoorLook then returns early from
        // its update, leaving the door still.
        doorLook->hinge = door.Object().FindDescendant("Hinge") != nullptr
                              ? &door.Object().FindDescendant("Hinge")->Transform()
                              : nullptr;
        BuildLamp(variantObject, looks);
        BuildNavMesh(variantObject);
        // All variants start switched off, so that activating the room below does not bring them
        // all up at once; the choice is the switcher's.
        variantObject.SetActive(false);
    }
    auto* ambience = room.AddComponent<RoomAmbience>();
    ambience->switcher = switcher;

    SceneObject& mascot = BuildMascot(room);
    selector->mouseAgent = mascot.GetComponent<Engine::Anim::NavAgent>();
    selector->clickToMove = mascot.GetComponent<ClickToMove_QLX_Single>();

    if (options.withOwnHud)
        BuildHud(*selector);

    // Variants first (the switcher numbers the shelves and hands the room to the selector), then the mascot on the
    // active variant's navigation mesh, then the selector, which sends the mascot to the selected shelf.
    room.SetActive(true);
    mascot.SetActive(true);
    selectorObject.SetActive(true);
    // The first variant was applied while the room was being activated, before the handler below
    // is added, so its door is passed on here. There may be no current variant, hence the test.
    if (auto* current = switcher->CurrentVariant())
        selector->roomExitDoor = current->Object().GetInChildren<RoomExitDoor>(Engine::World::Inactive::Include);
    // The handler holds a reference and not a pointer, because the switcher may still fire after
    // the selector is gone; Get then returns null and nothing happens.
    switcher->VariantApplied.Add(
        [selectorRef = Engine::World::Ref<RoomLevelSelector>(selector)](RoomVariantId* variant)
        {
            // The selector refreshed the door while the previous variant's was still its own; this one's lock state
            // is set here.
            if (auto* s = selectorRef.Get(); s != nullptr && variant != nullptr)
                s->SetExitDoor(variant->Object().GetInChildren<RoomExitDoor>(Engine::World::Inactive::Include));
        });
    result.selector = selector;
    result.switcher = switcher;
    return result;
}

// Stores builders under their names and creates no objects itself. It has to run before a popup, a
// reward or the scene is requested by name. The two reward names also appear as strings in AddRoom
// and must be changed in both places.
void RoomScene::Register()
{
    Engine::World::Templates::Register(PreLevelPopupTemplate, &BuildPreLevelPopup);
    Engine::World::Templates::Register("RoomRewardCoin",
                                       [](SceneObject& root)
                                       {
                                           // Made when the first coin is built and shared by the
                                           // later ones, so a shower of coins does not create a
                                           // material for each.
                                           static const auto coin = Unlit("RoomCoin", Color::White(), RoomArt::Coin());
                                           Quad(root, "Face", Vector3::Zero(), Vector2(0.5f, 0.5f), coin);
                                       });
    Engine::World::Templates::Register("RoomRewardBurst",
                                       [](SceneObject& root)
                                       {
                                           auto& system = Sparkles(root, false);
                                           // Sparkles leaves automatic play off for the shelves,
                                           // whose effects wait for a selection. A reward burst
                                           // should go off as soon as its copy appears, so it is
                                           // switched on here.
                                           system.Main().playOnEnable = true;
                                       });
    Engine::World::Scenes::Register(SceneName, &BuildStandaloneScene);
}

} // namespace QLX::Playground
