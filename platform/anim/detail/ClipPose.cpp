/*
 * Mixes weighted samples of several clips into one pose and writes it to the objects under a root.
 * Add resolves a clip's curves to channels once through Bind, then adds value times weight to each
 * channel; Apply turns those sums into final values and writes them. Clips that animate the same
 * property share one channel. Bound clips and transform targets refer to channels by index,
 * because the vectors can grow while binding, so these lists must be cleared together.
 */
#include "platform/anim/detail/ClipPose.h"

#include "platform/anim/AnimationClip.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/math/Scalar.h"

#include <algorithm>
#include <typeinfo>

namespace Engine::Anim::detail
{
namespace
{
// The order carries meaning: index / 3 picks position, angles or scale, and index % 3 picks the
// axis. "localEulerAngles.y" is 4, so group 1, axis 1.
constexpr const char* kTransformProperties[9] = {
    "localPosition.x",    "localPosition.y", "localPosition.z", "localEulerAngles.x", "localEulerAngles.y",
    "localEulerAngles.z", "localScale.x",    "localScale.y",    "localScale.z",
};

int SlotOf(const std::string& property)
{
    for (int i = 0; i < 9; ++i)
        if (property == kTransformProperties[i])
            return i;
    return -1;
}

float Component(const Math::Vector3& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

void SetComponent(Math::Vector3& v, int axis, float value)
{
    (axis == 0 ? v.x : (axis == 1 ? v.y : v.z)) = value;
}

const Core::FieldList* FieldsOfComponent(const World::Component& component)
{
    // typeid sees the component's actual class, not the base. The registry is asked first; the
    // engine's own component type is the fallback, and null means that neither has a field list.
    if (const Core::FieldList* list = Core::TypeRegistry::FieldsOf(typeid(component)))
        return list;
    const World::detail::ComponentType* type = World::detail::ComponentView::TypeOf(component);
    return type != nullptr && type->fields != nullptr ? &type->fields() : nullptr;
}

bool NamesType(const World::Component& component, const std::string& name)
{
    return Core::TypeRegistry::ShortNameOf(typeid(component)) == name ||
           Core::TypeRegistry::FullNameOf(typeid(component)) == name;
}
} // namespace

void ClipPose::SetRoot(World::Transform* root)
{
    // Setting the same root again keeps the bindings and the default values taken with them.
    if (_root.Get() == root)
        return;
    Clear();
    _root = World::Ref<World::Transform>(root);
}

void ClipPose::Clear()
{
    _channels.clear();
    _transforms.clear();
    _clips.clear();
}

void ClipPose::Begin()
{
    // Only the sums start over; the channels and their default values last until Clear.
    for (Channel& channel : _channels)
    {
        channel.sum = 0.0f;
        channel.weight = 0.0f;
    }
}

void ClipPose::Add(const AnimationClip& clip, float time, float weight)
{
    // A clip without weight is not even bound, so its default values are read at its first sample
    // with a positive weight.
    if (weight <= 0.0f || !_root)
        return;
    const BoundClip& bound = Bind(clip);
    const float length = clip.Length();
    float at = 0.0f;
    // A clip of length 0 is sampled at 0. With length 2 and time 5, a looping clip is sampled at 1
    // and any other at 2.
    if (length > 0.0f)
        at = clip.IsLooping() ? Math::Repeat(time, length) : Math::Clamp(time, 0.0f, length);
    // Curve i belongs to channel entry i; a negative entry marks a curve that could not be bound.
    for (size_t i = 0; i < clip.curves.size() && i < bound.channels.size(); ++i)
    {
        const int index = bound.channels[i];
        if (index < 0)
            continue;
        Channel& channel = _channels[static_cast<size_t>(index)];
        channel.sum += clip.curves[i].curve.Evaluate(at) * weight;
        channel.weight += weight;
    }
}

float ClipPose::Blended(const Channel& channel) const
{
    // Weights of 1 or more in total are averaged: sum 6 at weight 2 gives 3. Below 1 the default
    // value fills the rest: value 8 at weight 0.25 over a default of 4 gives 2 + 0.75 * 4 = 5.
    if (channel.weight >= 1.0f)
        return channel.sum / channel.weight;
    return channel.sum + (1.0f - channel.weight) * channel.defaultValue;
}

void ClipPose::Apply()
{
    for (TransformTarget& target : _transforms)
    {
        World::Transform* transform = target.transform.Get();
        if (transform == nullptr)
            continue;
        bool moved[3] = {false, false, false};
        // Axes without a curve keep these values. Position and scale start from the current ones,
        // but angles from those read at binding, so driving one angle puts the undriven ones back
        // to their bound values.
        Math::Vector3 values[3] = {transform->LocalPosition(), target.baseEuler, transform->LocalScale()};
        for (int slot = 0; slot < 9; ++slot)
        {
            const int index = target.channels[slot];
            // A channel that got no weight since Begin is left alone, and a group with no weighted
            // channel is not written at all.
            if (index < 0 || _channels[static_cast<size_t>(index)].weight <= 0.0f)
                continue;
            SetComponent(values[slot / 3], slot % 3, Blended(_channels[static_cast<size_t>(index)]));
            moved[slot / 3] = true;
        }
        if (moved[0])
            transform->SetLocalPosition(values[0]);
        if (moved[1])
            transform->SetLocalEulerAngles(values[1]);
        if (moved[2])
            transform->SetLocalScale(values[2]);
    }
    // Transform channels were written above; this pass handles the other two kinds.
    for (Channel& channel : _channels)
    {
        if (channel.weight <= 0.0f)
            continue;
        if (channel.kind == ChannelKind::Active)
        {
            // The flag is blended as 0 or 1 and then cut at one half: "on" at weight 0.4 over an
            // inactive default gives 0.4, so the object stays off.
            if (World::SceneObject* object = channel.object.Get())
                object->SetActive(Blended(channel) > 0.5f);
        }
        else if (channel.kind == ChannelKind::Field)
        {
            // The raw pointer leads into the component, so the reference must be checked before it
            // is used.
            if (channel.component && channel.value != nullptr)
                *channel.value = Blended(channel);
        }
    }
}

const ClipPose::BoundClip& ClipPose::Bind(const AnimationClip& clip)
{
    // A binding is reused as long as the clip has as many curves as when it was bound.
    for (BoundClip& bound : _clips)
        if (bound.clip.Get() == &clip && bound.channels.size() == clip.curves.size())
            return bound;
    // Drops bindings of clips that are gone and the outdated one of this clip. Their channels
    // stay, since other clips may hold the same indices.
    _clips.erase(std::remove_if(_clips.begin(), _clips.end(),
                                [&clip](const BoundClip& b) { return !b.clip || b.clip.Get() == &clip; }),
                 _clips.end());
    BoundClip bound;
    bound.clip = Assets::AssetRef<AnimationClip>(const_cast<AnimationClip*>(&clip));
    // A failed curve still adds its -1, which keeps this list in step with the clip's curves. It
    // also means the warning comes once per binding, not once per sample.
    for (const AnimationCurveBinding& curve : clip.curves)
        bound.channels.push_back(ChannelFor(curve.path, curve.component, curve.property, clip));
    _clips.push_back(std::move(bound));
    return _clips.back();
}

int ClipPose::ChannelFor(const std::string& path, const std::string& component, const std::string& property,
                         const AnimationClip& clip)
{
    // Add has already checked that the root is alive.
    World::Transform* root = _root.Get();
    World::Transform* transform = path.empty() ? root : root->FindByPath(path);
    const auto warn = [&](const char* why)
    {
        Core::Log::Warning("[Animation] Clip '" + clip.Name() + "': cannot bind '" + path + "' " + component + "." +
                           property + " (" + why + ")");
        return -1;
    };
    if (transform == nullptr)
        return warn("no object at that path");
    for (size_t i = 0; i < _channels.size(); ++i)
    {
        const Channel& c = _channels[i];
        // Two curves meet in one channel when transform, component name and property all match,
        // whichever clip they come from.
        if (c.key == transform && c.componentName == component && c.property == property)
            return static_cast<int>(i);
    }
    if (component.empty() || component == "Transform")
    {
        // An empty component name means the transform. Its channel is stored under "Transform", so
        // the search above misses it and the target's slot table finds it instead.
        const int index = TransformChannel(*transform, property);
        return index >= 0 ? index : warn("unknown transform property");
    }
    Channel channel;
    channel.key = transform;
    channel.componentName = component;
    channel.property = property;
    if (component == "SceneObject")
    {
        if (property != "active")
            return warn("unknown object property");
        channel.kind = ChannelKind::Active;
        channel.object = World::Ref<World::SceneObject>(&transform->Object());
        channel.defaultValue = transform->Object().ActiveSelf() ? 1.0f : 0.0f;
        _channels.push_back(std::move(channel));
        return static_cast<int>(_channels.size() - 1);
    }
    // The first component that matches by name decides: if it has no such float field, later ones
    // of the same name are not tried.
    for (World::Component* candidate : transform->Object().Components())
    {
        if (!NamesType(*candidate, component))
            continue;
        const Core::FieldList* list = FieldsOfComponent(*candidate);
        const Core::Field* field = list != nullptr ? list->Find(property) : nullptr;
        float* value = field != nullptr ? field->As<float>(list->Cast(candidate)) : nullptr;
        if (value == nullptr)
            return warn("no float field of that name");
        channel.kind = ChannelKind::Field;
        channel.component = World::Ref<World::Component>(candidate);
        channel.value = value;
        channel.defaultValue = *value;
        _channels.push_back(std::move(channel));
        return static_cast<int>(_channels.size() - 1);
    }
    return warn("no such component on the object");
}

int ClipPose::TransformChannel(World::Transform& transform, const std::string& property)
{
    const int slot = SlotOf(property);
    if (slot < 0)
        return -1;
    // The reference and the index taken from it below hold because nothing is added to _transforms
    // before this method returns.
    TransformTarget& target = _transforms[static_cast<size_t>(TargetFor(transform))];
    if (target.channels[slot] >= 0)
        return target.channels[slot];
    Channel channel;
    channel.kind = ChannelKind::TransformSlot;
    channel.target = static_cast<int>(&target - _transforms.data());
    channel.slot = slot;
    channel.key = &transform;
    channel.componentName = "Transform";
    channel.property = property;
    // Slot 7 reads base[2], axis 1: the y of the local scale.
    const Math::Vector3 base[3] = {transform.LocalPosition(), target.baseEuler, transform.LocalScale()};
    channel.defaultValue = Component(base[slot / 3], slot % 3);
    _channels.push_back(std::move(channel));
    target.channels[slot] = static_cast<int>(_channels.size() - 1);
    return target.channels[slot];
}

int ClipPose::TargetFor(World::Transform& transform)
{
    for (size_t i = 0; i < _transforms.size(); ++i)
        if (_transforms[i].transform.Get() == &transform)
            return static_cast<int>(i);
    TransformTarget target;
    target.transform = World::Ref<World::Transform>(&transform);
    // Read once per transform, so its three angle slots share the same starting angles however
    // late each is bound.
    target.baseEuler = transform.LocalEulerAngles();
    _transforms.push_back(target);
    return static_cast<int>(_transforms.size() - 1);
}

} // namespace Engine::Anim::detail
