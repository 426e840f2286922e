/*
 * Plays a single clip by keeping a time and posing the subtree at it. Play sets the time to 0,
 * Update moves it on, and both end in Sample, which hands the clip and the time to the pose.
 * OnEnable and OnDisable put the component in the live list and take it out, which decides whether
 * the frame step reaches it.
 */
#include "platform/anim/Animation.h"

#include "platform/anim/detail/LiveList.h"
#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"

namespace Engine::Anim
{

Animation::~Animation()
{
    // Without this, the live list could keep a pointer to a destroyed component.
    detail::LiveList<Animation>::Remove(this);
}

void Animation::OnEnable()
{
    detail::LiveList<Animation>::Add(this);
}

void Animation::OnDisable()
{
    detail::LiveList<Animation>::Remove(this);
}

void Animation::SetClip(Assets::AssetRef<AnimationClip> clip)
{
    _clip = std::move(clip);
    // A new clip stops and rewinds playback; it shows nothing until Play is called.
    _playing = false;
    _time = 0.0f;
}

float Animation::Length() const
{
    const AnimationClip* clip = _clip.Get();
    return clip != nullptr ? clip->Length() : 0.0f;
}

void Animation::Play()
{
    if (!_clip)
        return;
    _playing = true;
    _time = 0.0f;
    Sample();
}

void Animation::Update(float deltaTime)
{
    const AnimationClip* clip = _clip.Get();
    if (!_playing || clip == nullptr)
    {
        // Losing the clip ends playback, so it does not resume by itself if a clip is there again
        // later.
        _playing = _playing && clip != nullptr;
        return;
    }
    _time += deltaTime;
    // A 2-second clip at 1.9 that advances by 0.2 is set back from 2.1 to 2.0, so its end is
    // sampled exactly. The time of a looping clip is not wrapped here and keeps growing.
    if (!clip->IsLooping() && _time >= clip->Length())
    {
        _time = clip->Length();
        _playing = false;
    }
    Sample();
}

void Animation::Sample()
{
    const AnimationClip* clip = _clip.Get();
    if (clip == nullptr)
        return;
    _pose.SetRoot(&Transform());
    _pose.Begin();
    _pose.Add(*clip, _time, 1.0f);
    _pose.Apply();
}

const Core::FieldList& Animation::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<Animation>().Add("_clip", &Animation::_clip);
    return list;
}

} // namespace Engine::Anim
