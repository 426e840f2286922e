#pragma once

#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/math/Bounds.h"

namespace Engine::Render
{
class Renderer;
}

namespace QLX::Runtime
{

// Says which object frames a library template, for the board's bounds and the camera's centring.
class LibraryFrameMarker final : public Engine::World::Component
{
  public:
    bool useForScrollBounds = true;
    // None: the marker's own renderer.
    Engine::World::Ref<Engine::Render::Renderer> frameRenderer;

    // The renderer's world bounds (whatever its enabled flag); false with a zero box without a renderer.
    bool TryGetBounds(Engine::Math::Bounds& bounds) const;

    static const Engine::Core::FieldList& Fields();
};

} // namespace QLX::Runtime
