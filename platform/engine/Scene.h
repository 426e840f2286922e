#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Engine::World
{

class SceneObject;

namespace detail
{
struct SceneData;
}

enum class LoadSceneMode
{
    Single,
    Additive,
};

// A handle on one load of a scene. Equality is by handle; after unload IsLoaded() is false and the name stays.
class Scene
{
  public:
    Scene() = default;
    explicit Scene(std::shared_ptr<detail::SceneData> data);

    bool IsValid() const;
    bool IsLoaded() const;
    // Empty for an invalid scene.
    std::string Name() const;
    // Unique per load, never reused; 0 for an invalid scene.
    int Handle() const;
    bool IsPersistent() const;
    // Root objects in root order (objects being destroyed included until the end of the frame).
    std::vector<SceneObject*> Roots() const;
    std::size_t RootCount() const;

    friend bool operator==(const Scene& a, const Scene& b) { return a.Handle() == b.Handle(); }

    const std::shared_ptr<detail::SceneData>& Data() const { return _data; }

  private:
    std::shared_ptr<detail::SceneData> _data;
};

} // namespace Engine::World
