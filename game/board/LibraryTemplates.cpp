/*
 * Builds libraries, books and shelf tags from code and registers each builder as a template under
 * its id. RegisterAll walks the designs and book ids; a library builder makes the carcass and then
 * one shelf after another, while a book builder hangs decals, effects and a BookView around a
 * body. Panels, boards, colliders and first-book anchors all derive from UsableWidth and
 * RowCentringOffset, so they stay aligned when the book measures change. Most materials are
 * created on first use and shared, but each book gets its own chain and highlight materials.
 */
#include "game/board/LibraryTemplates.h"

#include "game/board/BookAnchorMarker.h"
#include "game/board/BookDecalMarker.h"
#include "game/board/BookHighlightEffect.h"
#include "game/board/BookView.h"
#include "game/board/LibraryBaseTag.h"
#include "game/board/LibraryBookAnchorTag.h"
#include "game/board/LibraryFrameMarker.h"
#include "game/board/LibraryShelfTag.h"
#include "game/board/ShelfAnchorProvider.h"
#include "game/board/ShelfDescriptorMarker.h"
#include "game/board/ShelfTagMarker.h"
#include "game/board/ShelfTagView.h"
#include "game/board/content/BoardArt.h"

#include "platform/anim/ParticleSystem.h"
#include "platform/anim/ParticleSystemRenderer.h"
#include "platform/core/Format.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/math/Vector3.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/UiRect.h"

#include <string>

namespace QLX::Runtime
{

using Engine::Math::Vector3;
using Engine::World::SceneObject;

namespace
{

// The step from one book to the next along a row: one book plus one gap.
constexpr float kPitch = LibraryTemplates::kBookWidth + LibraryTemplates::kBookSpacing;
constexpr float kSideThickness = 0.06f;

// Walnut for the carcass, a lighter honey tone for the boards the books stand on; environments re-skin both.
const std::shared_ptr<Engine::Render::Material>& Wood()
{
    // Created on the first call and kept, so the carcass parts of every library share this one
    // material; changing it in place would recolour them all.
    static const auto material = []
    {
        auto m = Engine::Render::Material::Create(Engine::Render::Shader::Lit(), "LibraryWalnut");
        m->SetColor(Engine::Math::Color(0.36f, 0.23f, 0.14f, 1.0f));
        return m;
    }();
    return material;
}

const std::shared_ptr<Engine::Render::Material>& BoardWood()
{
    static const auto material = []
    {
        auto m = Engine::Render::Material::Create(Engine::Render::Shader::Lit(), "LibraryHoney");
        m->SetColor(Engine::Math::Color(0.62f, 0.44f, 0.24f, 1.0f));
        return m;
    }();
    return material;
}

const std::shared_ptr<Engine::Render::Material>& BookCloth()
{
    static const auto material = []
    {
        // The bands near the top and bottom are in the cloth texture, so a book body is one draw in the books'
        // batch; the palette colour tints it per book.
        auto m = Engine::Render::Material::Create(Engine::Render::Shader::Lit(), "BookCloth");
        m->SetColor(Engine::Math::Color(0.73f, 0.66f, 0.56f, 1.0f));
        m->SetTexture("_BaseMap", BoardArt::Spine());
        return m;
    }();
    return material;
}

// A box of `size` centred on the object's origin.
void AddBox(SceneObject& object, const Vector3& size, const std::shared_ptr<Engine::Render::Material>& material)
{
    // The size becomes the object's own scale, so a child of a box would be stretched with it.
    // Boxes are therefore made as leaves, and other parts are placed beside them.
    object.Transform().SetLocalScale(size);
    auto* renderer = object.AddComponent<Engine::Render::MeshRenderer>();
    renderer->SetMesh(Engine::Render::Mesh::Cube());
    renderer->SetMaterial(material);
}

SceneObject& Child(SceneObject& parent, const std::string& name, const Vector3& localPosition)
{
    SceneObject& child = SceneObject::Create(name, parent);
    child.Transform().SetLocalPosition(localPosition);
    return child;
}

void BuildShelf(SceneObject& shelves, int32_t index, int32_t shelfCount, int32_t columns)
{
    const float width = LibraryTemplates::UsableWidth(columns);
    const float storey = LibraryTemplates::kCompartmentHeight + LibraryTemplates::kBoardThickness;
    // Shelf 0 is the top one: of three shelves, index 0 is raised by two storeys and index 2 by
    // none. The shelf's origin is the floor its books stand on, so even the lowest one lies a
    // board's thickness above the base.
    const float y = LibraryTemplates::kBaseHeight + LibraryTemplates::kBoardThickness +
                    static_cast<float>(shelfCount - 1 - index) * storey;
    // Padded to two digits, so index 0 gives "Shelf_00". The same text names the object and its
    // descriptor.
    const std::string id = Engine::Core::Format("Shelf_{0:00}", index);
    SceneObject& shelf = Child(shelves, id, Vector3(0.0f, y, 0.0f));

    // TryCollectShelfTags sorts by this index, which makes its list run from the top shelf down.
    shelf.AddComponent<LibraryShelfTag>()->index = index;
    // Measures the compartment (width, and the height that rows share); it stands against the back panel so that
    // pointer rays reach the books in front of it first.
    auto* box = shelf.AddComponent<Engine::Physics::BoxCollider>();
    box->SetSize(Vector3(width, LibraryTemplates::kCompartmentHeight, 0.02f));
    // Half the height lifts the box onto the shelf's floor. Being 0.02 deep and centred 0.01
    // before kDepth / 2, it ends exactly where the back panel begins.
    box->SetCenter(Vector3(0.0f, LibraryTemplates::kCompartmentHeight / 2.0f, LibraryTemplates::kDepth / 2.0f - 0.01f));
    auto* descriptor = shelf.AddComponent<ShelfDescriptorMarker>();
    descriptor->descriptorId = id;
    descriptor->usableWidthOverride = width;
    // The same centring offset goes into the anchor's x below; the two have to change together to
    // describe the same row.
    descriptor->localAnchorOffset = Vector3(LibraryTemplates::RowCentringOffset(columns), 0.0f, 0.0f);

    // Where the shelf's first book stands; environments may move it.
    const float firstX = -width / 2.0f + LibraryTemplates::kEdgePadding + LibraryTemplates::kBookWidth / 2.0f +
                         LibraryTemplates::RowCentringOffset(columns);
    SceneObject& anchor = Child(shelf, "BookAnchor", Vector3(firstX, 0.0f, 0.0f));
    anchor.AddComponent<BookAnchorMarker>();
    anchor.AddComponent<LibraryBookAnchorTag>();

    // Half a thickness down puts the board's top face at the shelf's origin and its underside at
    // the ceiling of the compartment below.
    SceneObject& board = Child(shelf, "Board", Vector3(0.0f, -LibraryTemplates::kBoardThickness / 2.0f, 0.0f));
    AddBox(board, Vector3(width, LibraryTemplates::kBoardThickness, LibraryTemplates::kDepth), BoardWood());

    // The shelf's tags hang on the front of its board.
    SceneObject& rail = Child(shelf, "TagRail", Vector3(0.0f, -0.06f, -LibraryTemplates::kDepth / 2.0f - 0.016f));
    auto* marker = rail.AddComponent<ShelfTagMarker>();
    marker->tagPrefab = Engine::World::TemplateRef(std::string(LibraryTemplates::kShelfTagTemplate));
    marker->colorRuleOverlayId = std::string(LibraryTemplates::kTagColorOverlayId);
}

void BuildLibrary(SceneObject& root, int32_t shelfCount, int32_t columns)
{
    const float width = LibraryTemplates::UsableWidth(columns);
    const float storey = LibraryTemplates::kCompartmentHeight + LibraryTemplates::kBoardThickness;
    // Measured from the floor: the base, the lowest board, then one storey for each shelf. The top
    // panel is laid on this height and is not part of it.
    const float height =
        LibraryTemplates::kBaseHeight + LibraryTemplates::kBoardThickness + static_cast<float>(shelfCount) * storey;

    const float outer = width + 2.0f * kSideThickness;
    SceneObject& visual = Child(root, "VisualRoot", Vector3());
    SceneObject& base = Child(visual, "Base", Vector3(0.0f, LibraryTemplates::kBaseHeight / 2.0f, 0.0f));
    // The extra 0.04 lets the base stand out by 0.02 on each side, at the front and at the back of
    // the carcass; the top panel uses the same margin.
    AddBox(base, Vector3(outer + 0.04f, LibraryTemplates::kBaseHeight, LibraryTemplates::kDepth + 0.04f), Wood());
    // The whole carcass (base, back, sides, top) takes an environment's base material.
    visual.AddComponent<LibraryBaseTag>();
    SceneObject& back = Child(visual, "Back", Vector3(0.0f, height / 2.0f, LibraryTemplates::kDepth / 2.0f + 0.015f));
    AddBox(back, Vector3(outer, height, 0.03f), Wood());
    // Half a panel beyond half the width, so the inner faces lie exactly at the ends of the
    // boards.
    const float sideX = width / 2.0f + kSideThickness / 2.0f;
    AddBox(Child(visual, "SideLeft", Vector3(-sideX, height / 2.0f, 0.0f)),
           Vector3(kSideThickness, height, LibraryTemplates::kDepth), Wood());
    AddBox(Child(visual, "SideRight", Vector3(sideX, height / 2.0f, 0.0f)),
           Vector3(kSideThickness, height, LibraryTemplates::kDepth), Wood());
    AddBox(Child(visual, "Top", Vector3(0.0f, height + LibraryTemplates::kBoardThickness / 2.0f, 0.0f)),
           Vector3(outer + 0.04f, LibraryTemplates::kBoardThickness, LibraryTemplates::kDepth + 0.04f), Wood());
    // The library's outline for the view's bounds and centring: measured, never drawn.
    SceneObject& frame = Child(visual, "Frame", Vector3(0.0f, height / 2.0f, 0.0f));
    AddBox(frame, Vector3(outer, height, LibraryTemplates::kDepth), Wood());
    frame.GetComponent<Engine::Render::MeshRenderer>()->SetEnabled(false);
    // The marker's frameRenderer stays unset, so TryGetBounds falls back to the renderer on this
    // same object. Moving the marker elsewhere would lose the outline.
    frame.AddComponent<LibraryFrameMarker>();
    root.AddComponent<ShelfAnchorProvider>();

    SceneObject& shelves = Child(root, "Shelves", Vector3());
    for (int32_t s = 0; s < shelfCount; ++s)
    {
        BuildShelf(shelves, s, shelfCount, columns);
    }
}

std::shared_ptr<Engine::Render::Material> DecalMaterial(const std::string& name,
                                                        const std::shared_ptr<Engine::Render::Texture>& texture)
{
    // Each call makes a new material. Callers that want to share one have to keep it, as
    // OverlayDecal does; without a texture that property is simply not set.
    auto m = Engine::Render::Material::Create(Engine::Render::Shader::Decal(), name);
    if (texture)
    {
        m->SetTexture("Base_Map", texture);
    }
    return m;
}

const std::shared_ptr<Engine::Render::Material>& OverlayDecal()
{
    // One material for the overlay markers, the mosaics and the tag symbols. A texture or colour
    // set on it directly would show on all of them.
    static const auto material = DecalMaterial("SpineOverlay", nullptr);
    return material;
}

const std::shared_ptr<Engine::Render::Material>& ParticleMaterial()
{
    static const auto material = []
    {
        auto m = Engine::Render::Material::Create(Engine::Render::Shader::Particles(), "BookDust");
        m->SetTexture("_MainTex", BoardArt::SoftDot());
        return m;
    }();
    return material;
}

// A decal lying on the book's spine (the face towards the player), its forward into the book.
Engine::Render::DecalProjector& AddSpineDecal(SceneObject& object, float width, float height,
                                              const std::shared_ptr<Engine::Render::Material>& material)
{
    auto* decal = object.AddComponent<Engine::Render::DecalProjector>();
    decal->SetSize(Vector3(width, height, 0.01f));
    decal->SetMaterial(material);
    return *decal;
}

// World-space text for text overlays: 0.01 units per local unit, so a font size of 46 stands 0.046 tall.
void AddSpineLabel(SceneObject& marker, float width, float height)
{
    SceneObject& labelObject = SceneObject::Create("Label", marker);
    auto* label = labelObject.AddComponent<Engine::UI::RichTextLabel>();
    // Taken after the label is added: the reference cast throws std::bad_cast unless the object's
    // transform is a UiRect by then.
    auto& rect = dynamic_cast<Engine::UI::UiRect&>(labelObject.Transform());
    // Times 100 cancels the 0.01 scale set below: a height of 0.15 becomes 15 local units and
    // stands 0.15 tall again.
    rect.SetSizeOffset({width * 100.0f, height * 100.0f});
    // Slightly towards the player, so the text lies in front of the marker's own decal.
    labelObject.Transform().SetLocalPosition(Vector3(0.0f, 0.0f, -0.001f));
    labelObject.Transform().SetLocalScale(Vector3(0.01f, 0.01f, 0.01f));
    label->SetAlignment(Engine::UI::TextAlignment::MiddleCenter);
    label->SetFontSize(46.0f);
    label->SetFontStyle(Engine::UI::FontStyle::Bold);
    label->SetWordWrapping(false);
    label->SetTakesRaycasts(false);
}

template <class Marker>
void AddMarker(SceneObject& root, const std::string& name, float y, float size, float depth, bool label)
{
    SceneObject& object = Child(root, name, Vector3(0.0f, y, depth));
    AddSpineDecal(object, size, size, OverlayDecal());
    if (label)
    {
        AddSpineLabel(object, LibraryTemplates::kBookWidth * 0.9f, size);
    }
    // Added last so that its reset picks up the projector and the label.
    object.AddComponent<Marker>();
    // Markers start hidden, so a search for them has to include inactive objects.
    object.SetActive(false);
}

Engine::Anim::ParticleSystem& AddParticles(SceneObject& object, const Engine::Math::Color& color, float size,
                                           float lifetime)
{
    auto* system = object.AddComponent<Engine::Anim::ParticleSystem>();
    auto& main = system->Main();
    // A one-shot puff by default: 14 particles at time 0, none over time, and no start on enable,
    // so it has to be played from code. The cap of 40 holds two overlapping bursts (28) but not a
    // full third (42). Callers may change the returned system, as the drag trail does.
    main.loop = false;
    main.duration = 0.4f;
    main.playOnEnable = false;
    main.startLifetime = Engine::Anim::MinMaxValue(lifetime);
    main.startSpeed = Engine::Anim::MinMaxValue(0.35f);
    main.startSize = Engine::Anim::MinMaxValue(size);
    main.startColor = color;
    main.maxParticles = 40;
    system->Emission().rateOverTime = 0.0f;
    system->Emission().bursts = {Engine::Anim::ParticleBurst{0.0f, 14}};
    system->Shape().shapeType = Engine::Anim::ParticleShapeType::Circle;
    system->Shape().radius = 0.08f;
    auto* renderer = object.AddComponent<Engine::Anim::ParticleSystemRenderer>();
    renderer->SetMaterial(ParticleMaterial());
    return *system;
}

// A book stands on its origin with its spine towards the player (-z). The body takes the palette colour and the
// pointer rays; the decal markers, chain and highlight lie just in front of the spine.
void BuildBook(SceneObject& root, float height)
{
    const float depth = 0.28f;
    // The body's front face is at -0.14 and this is -0.142. The layers step towards the player
    // from here: mosaic -0.1425, badges -0.143, side band -0.1435, highlight -0.1445, chain
    // -0.145. A new layer needs its own depth to keep the order clear.
    const float front = -depth / 2.0f - 0.002f;
    SceneObject& body = Child(root, "Body", Vector3(0.0f, height / 2.0f, 0.0f));
    AddBox(body, Vector3(LibraryTemplates::kBookWidth * 0.96f, height, depth), BookCloth());
    body.AddComponent<Engine::Physics::BoxCollider>();

    // Heights scale with the book but decal sizes do not. On a 0.5 book this decal reaches up to
    // 0.25 + 0.075 = 0.325 while the top badge starts at 0.35 - 0.05 = 0.3, so they overlap and
    // the depth step decides which is in front.
    AddMarker<PrimaryDecalMarker>(root, "Primary", height * 0.5f, 0.15f, front, true);
    // Built by hand because AddMarker makes square decals and this one covers nearly the whole
    // spine. It carries a second PrimaryDecalMarker, so a search by that type can meet both
    // objects.
    SceneObject& mosaic = Child(root, "MosaicPrimary", Vector3(0.0f, height * 0.5f, front - 0.0005f));
    AddSpineDecal(mosaic, LibraryTemplates::kBookWidth * 0.93f, height * 0.95f, OverlayDecal());
    mosaic.AddComponent<PrimaryDecalMarker>();
    mosaic.SetActive(false);
    AddMarker<TopDecalMarker>(root, "TopBadge", height * 0.7f, 0.1f, front - 0.001f, true);
    AddMarker<BottomDecalMarker>(root, "BottomBadge", height * 0.3f, 0.1f, front - 0.001f, true);
    AddMarker<SideDecalMarker>(root, "SideBand", height * 0.5f + 0.1f, 0.08f, front - 0.0015f, false);

    SceneObject& chain = Child(root, "Chain", Vector3(0.0f, height * 0.55f, front - 0.003f));
    // The material is created for this book alone, so the steel tint does not reach the shared
    // overlay material.
    AddSpineDecal(chain, LibraryTemplates::kBookWidth * 1.3f, 0.1f, DecalMaterial("Chain", BoardArt::Chain()))
        .Material()
        ->SetColor("_BaseColor", Engine::Math::Color(0.78f, 0.8f, 0.84f, 1.0f));
    chain.SetActive(false);

    SceneObject& highlight = Child(root, "Highlight", Vector3(0.0f, height * 0.5f, front - 0.0025f));
    AddSpineDecal(highlight, LibraryTemplates::kBookWidth * 1.02f, height * 1.02f,
                  DecalMaterial("Highlight", BoardArt::Highlight()));
    highlight.AddComponent<BookHighlightEffect>();

    SceneObject& trail = Child(root, "SciaFX", Vector3(0.0f, height * 0.5f, 0.0f));
    auto& trailSystem = AddParticles(trail, Engine::Math::Color(1.0f, 0.95f, 0.7f, 0.8f), 0.03f, 0.35f);
    // Turns the one-shot puff into a steady stream. At 30 per second and a life of 0.35 seconds
    // about 10 particles are alive at once, well under the cap. World space leaves them behind as
    // the book moves.
    trailSystem.Main().loop = true;
    trailSystem.Emission().rateOverTime = 30.0f;
    trailSystem.Emission().bursts.clear();
    trailSystem.Main().simulationSpace = Engine::Anim::ParticleSystemSimulationSpace::World;
    // The drop effects sleep (inactive) until a drop wakes them, so idle books cost nothing per frame.
    SceneObject& dust = Child(root, "DropDust", Vector3(0.0f, 0.02f, 0.0f));
    AddParticles(dust, Engine::Math::Color(0.86f, 0.78f, 0.64f, 0.7f), 0.04f, 0.5f);
    dust.SetActive(false);
    // The sparkle starts at the top edge of the spine, while the dust rises from the book's foot.
    SceneObject& sparkle = Child(root, "DropSparkle", Vector3(0.0f, height, front));
    AddParticles(sparkle, Engine::Math::Color(1.0f, 0.9f, 0.5f, 0.9f), 0.025f, 0.6f);
    sparkle.SetActive(false);

    // The view is handed its parts directly, so the chain and the three effects must exist before
    // this point. The decal markers are not passed to it here.
    auto* view = root.AddComponent<BookView>();
    view->chainRoot = &chain.Transform();
    view->dragTrailFx = trail.GetComponent<Engine::Anim::ParticleSystem>();
    view->dropFxPrimary = dust.GetComponent<Engine::Anim::ParticleSystem>();
    view->dropFxSecondary = sparkle.GetComponent<Engine::Anim::ParticleSystem>();
}

// A brass plaque under a shelf; its symbol decal shows the group the row above should hold.
void BuildShelfTag(SceneObject& root)
{
    // Shrinks the whole tag, so the measures below are in local units: the plate comes out 0.2
    // wide, 0.124 high and 0.03 deep.
    root.Transform().SetLocalScale(Vector3(0.2f, 0.2f, 0.2f));
    static const auto brass = []
    {
        auto m = Engine::Render::Material::Create(Engine::Render::Shader::Lit(), "TagBrass");
        m->SetColor(Engine::Math::Color(0.84f, 0.68f, 0.36f, 1.0f));
        return m;
    }();
    SceneObject& plate = Child(root, "Plate", Vector3());
    AddBox(plate, Vector3(1.0f, 0.62f, 0.15f), brass);
    // The plate's front face is at -0.075, so the symbol sits 0.005 before it, or 0.001 after the
    // root's scale.
    SceneObject& symbol = Child(root, "Symbol", Vector3(0.0f, 0.0f, -0.08f));
    AddSpineDecal(symbol, 0.58f, 0.58f, OverlayDecal());
    auto* view = root.AddComponent<ShelfTagView>();
    view->projector = symbol.GetComponent<Engine::Render::DecalProjector>();
}

} // namespace

const std::array<LibraryTemplates::Design, 12>& LibraryTemplates::Designs()
{
    // The row count is part of the array type. An extra row does not compile until the size is
    // raised, and a missing one leaves a default entry that RegisterAll would still register.
    static const std::array<Design, 12> designs = {{
        {"LIBRARY_DEFAULT", 3, 8},
        {"LIBRARY_TIER01", 1, 6},
        {"LIBRARY_TIER02", 2, 6},
        {"LIBRARY_TIER03", 3, 7},
        {"LIBRARY_TIER04", 4, 7},
        {"LIBRARY_TIER05", 5, 8},
        {"LIBRARY_TIER06", 6, 8},
        {"LIBRARY_TIER07", 7, 9},
        {"LIBRARY_TIER08", 8, 10},
        {"LIBRARY_TIER09", 9, 11},
        {"LIBRARY_TIER10", 10, 12},
        {"LIBRARY_SMALL", 2, 4},
    }};
    return designs;
}

float LibraryTemplates::UsableWidth(int32_t columns)
{
    // Eight books take eight widths and seven gaps, which is eight pitches less one spacing.
    // Padding at both ends and half a pitch of slack come on top.
    return static_cast<float>(columns) * kPitch - kBookSpacing + 2.0f * kEdgePadding + kPitch / 2.0f;
}

// The slack is half a pitch for any number of columns, so the offset does not depend on the
// argument.
float LibraryTemplates::RowCentringOffset(int32_t)
{
    // The slack of UsableWidth sits at the right end of the row; move the row by half of it.
    return kPitch / 4.0f;
}

float LibraryTemplates::BookHeight(std::string_view bookId)
{
    if (bookId == "BOOK_SIZE_S")
    {
        return 0.5f;
    }
    if (bookId == "BOOK_SIZE_L")
    {
        return 0.74f;
    }
    // Any other id ends here, so a new size in BookIds gets this height until it has a case of its
    // own.
    return 0.62f;
}

void LibraryTemplates::RegisterLibrary(const std::string& id, int32_t shelves, int32_t columns)
{
    // The counts are captured by value, so the builder stays valid when it runs after this call
    // has returned.
    Engine::World::Templates::Register(id,
                                       [shelves, columns](SceneObject& root) { BuildLibrary(root, shelves, columns); });
}

void LibraryTemplates::RegisterAll()
{
    for (const Design& design : Designs())
    {
        const int32_t shelves = design.shelves;
        const int32_t columns = design.columns;
        Engine::World::Templates::Register(std::string(design.id), [shelves, columns](SceneObject& root)
                                           { BuildLibrary(root, shelves, columns); });
    }
    for (std::string_view id : BookIds)
    {
        // The height is fixed at registration; BookHeight is not asked again when a book is built.
        const float height = BookHeight(id);
        Engine::World::Templates::Register(std::string(id), [height](SceneObject& root) { BuildBook(root, height); });
    }
    // The rails built in BuildShelf refer to the tag by this same name, so both use the one
    // constant.
    Engine::World::Templates::Register(std::string(kShelfTagTemplate), BuildShelfTag);
}

} // namespace QLX::Runtime
