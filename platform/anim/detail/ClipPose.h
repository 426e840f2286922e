#pragma once

#include "platform/assets/AssetRef.h"
#include "platform/engine/Ref.h"
#include "platform/math/Vector3.h"

#include <string>
#include <vector>

namespace Engine::Core
{
class Field;
}

namespace Engine::World
{
class Component;
class SceneObject;
class Transform;
} // namespace Engine::World

namespace Engine::Anim
{
class AnimationClip;
}

namespace Engine::Anim::detail
{

// Samples clips onto a subtree. Curves are bound to their targets the first time a clip is sampled; a value that
// only some of the sampled clips animate blends with the value it had when it was bound. Per evaluation: Begin,
// then Add for each clip with its weight, then Apply.
class ClipPose
{
  public:
    // A new root forgets every binding.
    void SetRoot(World::Transform* root);
    void Clear();

    void Begin();
    // `time` in seconds of the clip; looping clips wrap, others hold their ends.
    void Add(const AnimationClip& clip, float time, float weight);
    void Apply();

  private:
    enum class ChannelKind
    {
        TransformSlot,
        Active,
        Field,
    };
    struct Channel
    {
        ChannelKind kind = ChannelKind::TransformSlot;
        int target = -1; // TransformSlot: index into _transforms
        int slot = 0;    // 0-2 local position, 3-5 local Euler angles, 6-8 local scale
        World::Ref<World::SceneObject> object;
        World::Ref<World::Component> component;
        float* value = nullptr;
        float defaultValue = 0.0f;
        // Name of what it animates, to find an existing channel.
        const World::Transform* key = nullptr;
        std::string componentName;
        std::string property;
        float sum = 0.0f;
        float weight = 0.0f;
    };
    struct TransformTarget
    {
        World::Ref<World::Transform> transform;
        Math::Vector3 baseEuler;
        int channels[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    };
    struct BoundClip
    {
        Assets::AssetRef<AnimationClip> clip;
        std::vector<int> channels;
    };

    const BoundClip& Bind(const AnimationClip& clip);
    int ChannelFor(const std::string& path, const std::string& component, const std::string& property,
                   const AnimationClip& clip);
    int TransformChannel(World::Transform& transform, const std::string& property);
    int TargetFor(World::Transform& transform);
    float Blended(const Channel& channel) const;

    World::Ref<World::Transform> _root;
    std::vector<Channel> _channels;
    std::vector<TransformTarget> _transforms;
    std::vector<BoundClip> _clips;
};

} // namespace Engine::Anim::detail
