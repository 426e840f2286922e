#include "platform/engine/Transform.h"

#include "platform/core/Errors.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/detail/AsciiCase.h"
#include "platform/engine/detail/Lifecycle.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace Engine::World
{
namespace
{
using OA = detail::ObjectAccess;

struct Factories
{
    std::mutex mutex;
    std::map<std::type_index, std::unique_ptr<Transform> (*)()> byType;
};

Factories& TheFactories()
{
    static Factories* factories = new Factories();
    return *factories;
}

// The list this object sits in: its parent's children, or its container's roots.
std::vector<std::shared_ptr<SceneObject>>& SiblingsOf(SceneObject& object)
{
    if (SceneObject* parent = OA::ParentOf(object))
        return OA::Children(*parent);
    return OA::ContainerOf(object)->roots;
}
} // namespace

Transform::Transform() = default;

Transform::~Transform() = default;

std::string Transform::Name() const
{
    return _object != nullptr ? _object->Name() : std::string();
}

SceneObject& Transform::Object() const
{
    CheckAlive();
    return *_object;
}

void Transform::SetParent(Transform* parent, bool keepWorld)
{
    CheckAlive();
    if (parent != nullptr && !parent->IsAlive())
        throw Core::MissingReferenceError();
    if (parent == _parent)
        return;
    if (parent != nullptr && parent->IsSelfOrDescendantOf(*this))
    {
        detail::LogError("Cannot make '" + parent->Name() + "' the parent of '" + Name() +
                             "': it is that object or one of its children.",
                         _object);
        return;
    }
    (void)keepWorld;
    SceneObject& self = *_object;
    detail::SceneData* container = parent != nullptr ? OA::ContainerOf(*parent->_object) : OA::ContainerOf(self);
    auto owned = OA::Unlink(self);
    OA::Link(owned, parent != nullptr ? parent->_object : nullptr, container);
    detail::RefreshPending(self);
    OnParentChanged();
    detail::RefreshActivation(self);
}

Transform& Transform::GetChild(int index) const
{
    if (index < 0 || index >= ChildCount())
        throw Core::ArgumentOutOfRangeError("index", "Transform child out of bounds.");
    return OA::TransformOf(*_children[static_cast<std::size_t>(index)]);
}

int Transform::SiblingIndex() const
{
    if (_object == nullptr || OA::ContainerOf(*_object) == nullptr)
        return 0;
    auto& siblings = SiblingsOf(*_object);
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == _object)
            return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index)
{
    CheckAlive();
    auto& siblings = SiblingsOf(*_object);
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& o) { return o.get() == _object; });
    if (it == siblings.end())
        return;
    auto owned = *it;
    siblings.erase(it);
    std::size_t at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(siblings.size())));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), std::move(owned));
}

bool Transform::IsSelfOrDescendantOf(const Transform& t) const
{
    for (const Transform* p = this; p != nullptr; p = p->_parent)
        if (p == &t)
            return true;
    return false;
}

Transform& Transform::Root() const
{
    const Transform* t = this;
    while (t->_parent != nullptr)
        t = t->_parent;
    return const_cast<Transform&>(*t);
}

Transform* Transform::FindByPath(std::string_view path) const
{
    const Transform* current = this;
    while (current != nullptr)
    {
        std::size_t slash = path.find('/');
        std::string_view segment = path.substr(0, slash);
        if (segment.empty())
            return nullptr;
        current = current->FindChild(segment);
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(current);
}

Transform* Transform::FindChild(std::string_view name) const
{
    for (const auto& child : _children)
        if (child->Name() == name)
            return &OA::TransformOf(*child);
    return nullptr;
}

Transform* Transform::FindChildIgnoreCase(std::string_view name) const
{
    for (const auto& child : _children)
        if (detail::EqualsIgnoreCase(child->Name(), name))
            return &OA::TransformOf(*child);
    return nullptr;
}

std::unique_ptr<Transform> Transform::Make(std::type_index type)
{
    if (type == std::type_index(typeid(Transform)))
        return std::make_unique<Transform>();
    Factories& f = TheFactories();
    std::lock_guard lock(f.mutex);
    auto it = f.byType.find(type);
    return it != f.byType.end() ? it->second() : nullptr;
}

void Transform::RegisterFactory(std::type_index type, std::unique_ptr<Transform> (*make)())
{
    Factories& f = TheFactories();
    std::lock_guard lock(f.mutex);
    f.byType[type] = make;
}

void Transform::CopyFrom(const Transform& other)
{
    (void)other;
}

} // namespace Engine::World
