/*
 * Ties the mixer to the frame loop through one hook whose id is kept in g_hook, where 0 means not
 * installed.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Middleware.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/Time.h"

#include <algorithm>

namespace Engine::Audio
{

namespace
{

World::FrameHookId g_hook = 0;

} // namespace

void AudioSystem::Install(AudioOutputKind output)
{
    // Drops an earlier hook first; two hooks would run FrameUpdate twice per frame.
    Uninstall();
    AudioMixer::StartOutput(output);
    g_hook = World::FrameHooks::Add(World::FramePhase::Animation, [] { FrameUpdate(); });
}

void AudioSystem::Uninstall()
{
    // Removes the hook alone and leaves the output running.
    if (g_hook != 0)
        World::FrameHooks::Remove(g_hook);
    g_hook = 0;
}

bool AudioSystem::IsInstalled()
{
    if (g_hook == 0)
        return false;
    // The hook list is asked as well, since the hook may have been removed there while g_hook
    // still holds its id.
    const auto ids = World::FrameHooks::Ids();
    return std::find(ids.begin(), ids.end(), g_hook) != ids.end();
}

void AudioSystem::FrameUpdate()
{
    // Poses go in before Update, so playback advanced there uses this frame's positions.
    AudioListener::SyncActiveListener();
    AudioSource::SyncAllPositions();
    AudioMixer::Update(World::Time::UnscaledDelta());
}

void AudioSystem::ResetForTests()
{
    Uninstall();
    AudioMixer::ResetForTests();
    Middleware::ResetForTests();
}

} // namespace Engine::Audio
