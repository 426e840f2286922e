#pragma once

#include <cstdint>
#include <functional>

namespace Engine::Render
{

class DrawSink;

using DrawSourceId = std::uint64_t;

// Extra draws per camera from modules that do not derive from Renderer (world-space text, particles): called for
// every camera after its renderers and decals, in the order they were added.
class DrawSources
{
  public:
    static DrawSourceId Add(std::function<void(DrawSink&)> source);
    // No-op for an unknown id.
    static void Remove(DrawSourceId id);
    static void ForEach(const std::function<void(const std::function<void(DrawSink&)>&)>& fn);
    static void Clear();
};

} // namespace Engine::Render
