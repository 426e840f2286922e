/*
 * Keeps a list of enabled listeners and copies the pose of the first into the mixer, for both
 * engine sources and middleware events. Volume and pause live in the mixer, not in a component,
 * and are guarded by its mutex. The list itself has no lock.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/detail/MixerState.h"
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Engine::Audio
{

namespace
{

std::vector<AudioListener*>& EnabledListeners()
{
    static std::vector<AudioListener*> listeners;
    return listeners;
}

void Forget(AudioListener* listener)
{
    auto& list = EnabledListeners();
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

detail::Vec3 ToVec(const Math::Vector3& v)
{
    return {v.x, v.y, v.z};
}

} // namespace

AudioListener::~AudioListener()
{
    // The list holds raw pointers, so a listener destroyed without being disabled must still leave
    // it.
    Forget(this);
}

void AudioListener::OnEnable()
{
    // Removing first prevents duplicates; a listener enabled again joins at the back, behind those
    // already active.
    Forget(this);
    EnabledListeners().push_back(this);
}

void AudioListener::OnDisable()
{
    Forget(this);
}

float AudioListener::Volume()
{
    std::lock_guard<std::mutex> lock(detail::Mixer().Mutex);
    return detail::Mixer().ListenerVolume;
}

void AudioListener::SetVolume(float volume)
{
    std::lock_guard<std::mutex> lock(detail::Mixer().Mutex);
    // A NaN or infinite volume becomes full volume, as clamp cannot repair NaN.
    detail::Mixer().ListenerVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

bool AudioListener::IsPaused()
{
    std::lock_guard<std::mutex> lock(detail::Mixer().Mutex);
    return detail::Mixer().ListenerPaused;
}

void AudioListener::SetPause(bool paused)
{
    std::lock_guard<std::mutex> lock(detail::Mixer().Mutex);
    detail::Mixer().ListenerPaused = paused;
}

void AudioListener::SyncActiveListener()
{
    // Without an enabled listener the mixer keeps the last pose.
    if (EnabledListeners().empty())
        return;
    const World::Transform& t = EnabledListeners().front()->Transform();
    const detail::Listener pose{ToVec(t.Position()), ToVec(t.Forward()), ToVec(t.Up())};
    std::lock_guard<std::mutex> lock(detail::Mixer().Mutex);
    detail::Mixer().EngineListener = pose;
    detail::Mixer().EventListener = pose;
}

} // namespace Engine::Audio
