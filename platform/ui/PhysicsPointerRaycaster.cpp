/*
 * Turns a screen point into a ray through a camera on the same object and reports what the
 * installed query finds along it. The query is one function for the whole process, so a single
 * SetQuery serves all raycasters. Raycast appends nothing when the query or the camera is missing.
 */
#include "platform/ui/PhysicsPointerRaycaster.h"

#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/IUiCamera.h"

namespace Engine::UI
{

namespace
{
// The function-local static is built on first use, so SetQuery may already run while other statics
// are being initialized.
PhysicsPointerRaycaster::Query& TheQuery()
{
    static PhysicsPointerRaycaster::Query query;
    return query;
}
} // namespace

void PhysicsPointerRaycaster::SetQuery(Query query)
{
    TheQuery() = std::move(query);
}

void PhysicsPointerRaycaster::Raycast(const Math::Vector2& screen, const RaycastContext& context,
                                      std::vector<RaycastResult>& out)
{
    (void)context;
    const Query& query = TheQuery();
    if (!query)
        return;
    const IUiCamera* camera = nullptr;
    for (World::Component* component : Object().Components())
        if ((camera = dynamic_cast<const IUiCamera*>(component)) != nullptr)
            break;
    if (camera == nullptr)
        return;
    const Math::Ray ray = camera->ScreenRay(screen);
    for (const PhysicsPointerHit& hit : query(ray, _maxDistance, EventMask()))
    {
        // A hit without an object has nothing that could receive an event, so it is dropped.
        if (hit.object == nullptr)
            continue;
        RaycastResult result;
        result.object = hit.object;
        result.raycaster = this;
        result.isUi = false;
        result.distance = hit.distance;
        result.screenPosition = screen;
        result.worldPosition = hit.point;
        result.worldNormal = hit.normal;
        out.push_back(result);
    }
}

const Core::FieldList& PhysicsPointerRaycaster::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<PhysicsPointerRaycaster>()
            .Add("_eventMask", &PhysicsPointerRaycaster::_eventMask, Core::FieldFlags::Authored)
            .Add("_maxDistance", &PhysicsPointerRaycaster::_maxDistance, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::UI
