#pragma once

#include <vector>

namespace Engine::Render
{
class Camera;
class DecalProjector;
class Light;
class Renderer;
} // namespace Engine::Render

namespace Engine::Render::detail
{

// Components that are live (enabled on an active object), in the order they went live. Kept by the components'
// OnEnable/OnDisable so a frame does not search the whole world.
struct DrawRegistry
{
    std::vector<Renderer*> renderers;
    std::vector<DecalProjector*> decals;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;

    static DrawRegistry& Get();
};

template <class T> void AddLive(std::vector<T*>& list, T* item)
{
    for (T* existing : list)
        if (existing == item)
            return;
    list.push_back(item);
}

template <class T> void RemoveLive(std::vector<T*>& list, T* item)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == item)
        {
            list.erase(it);
            return;
        }
}

} // namespace Engine::Render::detail
