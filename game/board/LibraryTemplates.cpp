#include "game/board/LibraryTemplates.h"

#include "game/board/BookAnchorMarker.h"
#include "game/board/LibraryBaseTag.h"
#include "game/board/LibraryBookAnchorTag.h"
#include "game/board/LibraryShelfTag.h"
#include "game/board/ShelfDescriptorMarker.h"

#include "platform/core/Format.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/math/Vector3.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"

#include <string>

namespace QLX::Runtime
{

using Engine::Math::Vector3;
using Engine::World::SceneObject;

namespace
{

constexpr float kPitch = LibraryTemplates::kBookWidth + LibraryTemplates::kBookSpacing;
constexpr float kSideThickness = 0.06f;

// Walnut for the carcass, a lighter honey tone for the boards the books stand on; environments re-skin both.
const std::shared_ptr<Engine::Render::Material>& Wood()
{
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
        auto m = Engine::Render::Material::Create(Engine::Render::Shader::Lit(), "BookCloth");
        m->SetColor(Engine::Math::Color(0.73f, 0.66f, 0.56f, 1.0f));
        return m;
    }();
    return material;
}

// A box of `size` centred on the object's origin.
void AddBox(SceneObject& object, const Vector3& size, const std::shared_ptr<Engine::Render::Material>& material)
{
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
    const float y = LibraryTemplates::kBaseHeight + LibraryTemplates::kBoardThickness +
                    static_cast<float>(shelfCount - 1 - index) * storey;
    const std::string id = Engine::Core::Format("Shelf_{0:00}", index);
    SceneObject& shelf = Child(shelves, id, Vector3(0.0f, y, 0.0f));

    shelf.AddComponent<LibraryShelfTag>()->index = index;
    // Measures the compartment (width, and the height that rows share); it stands against the back panel so that
    // pointer rays reach the books in front of it first.
    auto* box = shelf.AddComponent<Engine::Physics::BoxCollider>();
    box->SetSize(Vector3(width, LibraryTemplates::kCompartmentHeight, 0.02f));
    box->SetCenter(Vector3(0.0f, LibraryTemplates::kCompartmentHeight / 2.0f, LibraryTemplates::kDepth / 2.0f - 0.01f));
    auto* descriptor = shelf.AddComponent<ShelfDescriptorMarker>();
    descriptor->descriptorId = id;
    descriptor->usableWidthOverride = width;
    descriptor->localAnchorOffset = Vector3(LibraryTemplates::RowCentringOffset(columns), 0.0f, 0.0f);

    // Where the shelf's first book stands; environments may move it.
    const float firstX = -width / 2.0f + LibraryTemplates::kEdgePadding + LibraryTemplates::kBookWidth / 2.0f +
                         LibraryTemplates::RowCentringOffset(columns);
    SceneObject& anchor = Child(shelf, "BookAnchor", Vector3(firstX, 0.0f, 0.0f));
    anchor.AddComponent<BookAnchorMarker>();
    anchor.AddComponent<LibraryBookAnchorTag>();

    SceneObject& board = Child(shelf, "Board", Vector3(0.0f, -LibraryTemplates::kBoardThickness / 2.0f, 0.0f));
    AddBox(board, Vector3(width, LibraryTemplates::kBoardThickness, LibraryTemplates::kDepth), BoardWood());
}

void BuildLibrary(SceneObject& root, int32_t shelfCount, int32_t columns)
{
    const float width = LibraryTemplates::UsableWidth(columns);
    const float storey = LibraryTemplates::kCompartmentHeight + LibraryTemplates::kBoardThickness;
    const float height =
        LibraryTemplates::kBaseHeight + LibraryTemplates::kBoardThickness + static_cast<float>(shelfCount) * storey;

    const float outer = width + 2.0f * kSideThickness;
    SceneObject& visual = Child(root, "VisualRoot", Vector3());
    SceneObject& base = Child(visual, "Base", Vector3(0.0f, LibraryTemplates::kBaseHeight / 2.0f, 0.0f));
    AddBox(base, Vector3(outer + 0.04f, LibraryTemplates::kBaseHeight, LibraryTemplates::kDepth + 0.04f), Wood());
    base.AddComponent<LibraryBaseTag>();
    SceneObject& back = Child(visual, "Back", Vector3(0.0f, height / 2.0f, LibraryTemplates::kDepth / 2.0f + 0.015f));
    AddBox(back, Vector3(outer, height, 0.03f), Wood());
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

    SceneObject& shelves = Child(root, "Shelves", Vector3());
    for (int32_t s = 0; s < shelfCount; ++s)
    {
        BuildShelf(shelves, s, shelfCount, columns);
    }
}

// A book stands on its origin; its body takes the spine colour and the pointer rays.
void BuildBook(SceneObject& root, float height)
{
    SceneObject& body = Child(root, "Body", Vector3(0.0f, height / 2.0f, 0.0f));
    AddBox(body, Vector3(LibraryTemplates::kBookWidth * 0.96f, height, 0.28f), BookCloth());
    body.AddComponent<Engine::Physics::BoxCollider>();
}

} // namespace

const std::array<LibraryTemplates::Design, 11>& LibraryTemplates::Designs()
{
    static const std::array<Design, 11> designs = {{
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
    }};
    return designs;
}

float LibraryTemplates::UsableWidth(int32_t columns)
{
    return static_cast<float>(columns) * kPitch - kBookSpacing + 2.0f * kEdgePadding + kPitch / 2.0f;
}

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
    return 0.62f;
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
        const float height = BookHeight(id);
        Engine::World::Templates::Register(std::string(id), [height](SceneObject& root) { BuildBook(root, height); });
    }
}

} // namespace QLX::Runtime
