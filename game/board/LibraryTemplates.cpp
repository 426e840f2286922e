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

#include <string>

namespace QLX::Runtime
{

using Engine::Math::Vector3;
using Engine::World::SceneObject;

namespace
{

constexpr float kPitch = LibraryTemplates::kBookWidth + LibraryTemplates::kBookSpacing;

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
}

void BuildLibrary(SceneObject& root, int32_t shelfCount, int32_t columns)
{
    const float width = LibraryTemplates::UsableWidth(columns);
    const float storey = LibraryTemplates::kCompartmentHeight + LibraryTemplates::kBoardThickness;
    const float height =
        LibraryTemplates::kBaseHeight + LibraryTemplates::kBoardThickness + static_cast<float>(shelfCount) * storey;

    SceneObject& visual = Child(root, "VisualRoot", Vector3());
    SceneObject& base = Child(visual, "Base", Vector3(0.0f, LibraryTemplates::kBaseHeight / 2.0f, 0.0f));
    base.Transform().SetLocalScale(Vector3(width + 0.12f, LibraryTemplates::kBaseHeight, LibraryTemplates::kDepth));
    base.AddComponent<LibraryBaseTag>();
    SceneObject& back = Child(visual, "Back", Vector3(0.0f, height / 2.0f, LibraryTemplates::kDepth / 2.0f));
    back.Transform().SetLocalScale(Vector3(width + 0.12f, height, 0.03f));
    SceneObject& frame = Child(visual, "Frame", Vector3(0.0f, height / 2.0f, 0.0f));
    frame.Transform().SetLocalScale(Vector3(width + 0.12f, height, LibraryTemplates::kDepth));

    SceneObject& shelves = Child(root, "Shelves", Vector3());
    for (int32_t s = 0; s < shelfCount; ++s)
    {
        BuildShelf(shelves, s, shelfCount, columns);
    }
}

void BuildBook(SceneObject& root, float height)
{
    SceneObject& body = Child(root, "Body", Vector3(0.0f, height / 2.0f, 0.0f));
    body.Transform().SetLocalScale(Vector3(LibraryTemplates::kBookWidth, height, 0.28f));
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
