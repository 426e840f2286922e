/*
 * Publishes the marker's two settings as named fields and measures the framing object through a
 * renderer.
 */
#include "game/board/LibraryFrameMarker.h"

#include "platform/render/Renderer.h"

namespace QLX::Runtime
{

const Engine::Core::FieldList& LibraryFrameMarker::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<LibraryFrameMarker>()
                                                    .Add("useForScrollBounds", &LibraryFrameMarker::useForScrollBounds)
                                                    .Add("frameRenderer", &LibraryFrameMarker::frameRenderer);
    return list;
}

bool LibraryFrameMarker::TryGetBounds(Engine::Math::Bounds& bounds) const
{
    const Engine::Render::Renderer* renderer = frameRenderer.Get();
    // An assigned renderer wins; the marker's own object is searched only when the reference
    // yields none.
    if (renderer == nullptr)
    {
        renderer = GetComponent<Engine::Render::Renderer>();
    }
    if (renderer == nullptr)
    {
        // Overwritten on failure too, so a caller never goes on with bounds left from an earlier
        // call.
        bounds = Engine::Math::Bounds();
        return false;
    }
    bounds = renderer->Bounds();
    return true;
}

} // namespace QLX::Runtime
