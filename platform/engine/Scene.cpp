/*
 * Answers queries about one scene load from a SceneData it shares, with an empty handle giving
 * false, 0 or an empty result instead of failing.
 */
#include "platform/engine/Scene.h"

#include "platform/engine/detail/World.h"

namespace Engine::World
{

Scene::Scene(std::shared_ptr<detail::SceneData> data) : _data(std::move(data)) {}

bool Scene::IsValid() const
{
    // Stays true after an unload, since only the data pointer is tested.
    return _data != nullptr;
}

bool Scene::IsLoaded() const
{
    return _data != nullptr && _data->loaded;
}

std::string Scene::Name() const
{
    return _data != nullptr ? _data->name : std::string();
}

int Scene::Handle() const
{
    return _data != nullptr ? _data->handle : 0;
}

bool Scene::IsPersistent() const
{
    return _data != nullptr && _data->kind == detail::SceneData::Kind::Persistent;
}

std::vector<SceneObject*> Scene::Roots() const
{
    std::vector<SceneObject*> roots;
    if (_data == nullptr || !_data->loaded)
        return roots;
    // Raw pointers into shared ownership, so the list doesn't keep the roots alive.
    for (const auto& root : _data->roots)
        roots.push_back(root.get());
    return roots;
}

std::size_t Scene::RootCount() const
{
    return _data != nullptr && _data->loaded ? _data->roots.size() : 0;
}

} // namespace Engine::World
