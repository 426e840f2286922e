#pragma once

#include "platform/anim/AnimationClip.h"
#include "platform/anim/detail/ClipPose.h"
#include "platform/assets/AssetRef.h"
#include "platform/engine/Component.h"

namespace Engine::Core
{
class FieldList;
}

namespace Engine::Anim
{

// Plays one clip on its object's subtree on scaled time, in the animation step of the frame. A clip that does not
// loop stops on its last frame.
class Animation : public World::Component
{
  public:
    ~Animation() override;

    const Assets::AssetRef<AnimationClip>& Clip() const { return _clip; }
    void SetClip(Assets::AssetRef<AnimationClip> clip);
    // Seconds; 0 without a clip.
    float Length() const;

    // From the start; the first frame is applied at once. Without a clip: nothing.
    void Play();
    bool IsPlaying() const { return _playing; }

    // Advances by `deltaTime` seconds; the animation step calls it every frame.
    void Update(float deltaTime);

    static const Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Sample();

    Assets::AssetRef<AnimationClip> _clip;
    bool _playing = false;
    float _time = 0.0f;
    detail::ClipPose _pose;
};

} // namespace Engine::Anim
