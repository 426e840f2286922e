#pragma once

#include <memory>
#include <string>

namespace Engine::World
{

class SceneObject;

namespace detail
{
struct SceneData;
}

// A named object tree built once by its builder, outside every scene: never active, never found by scene
// searches, no callbacks. Instantiate clones it into a scene.
class Template
{
  public:
    Template(std::string name, std::shared_ptr<detail::SceneData> container, SceneObject* root);
    ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    const std::string& Name() const { return _name; }
    SceneObject& Root() const { return *_root; }

  private:
    std::string _name;
    std::shared_ptr<detail::SceneData> _container;
    SceneObject* _root;
};

} // namespace Engine::World
