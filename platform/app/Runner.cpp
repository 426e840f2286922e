/*
 * Takes an app from start-up to quit over the host it is given. Start comes first, on the thread
 * that will step the frames, since it binds that thread as the main one; StepFrame then runs until
 * it returns false.
 */
#include "platform/app/Runner.h"

#include "platform/app/App.h"
#include "platform/app/Modules.h"
#include "platform/core/Log.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/StartupHooks.h"

namespace Engine::App
{

Runner::Runner(IPlatformHost& host, Audio::AudioOutputKind audioOutput) : _host(host), _audioOutput(audioOutput) {}

void Runner::Start(const std::string& firstScene)
{
    World::MainThread::BindCurrentThread();
    Core::Log::BindMainThread();
    Modules::Install(_audioOutput);
    World::StartupHooks::Run(World::StartupPhase::Registration);
    World::StartupHooks::Run(World::StartupPhase::BeforeFirstSceneLoad);
    World::Scenes::LoadAsync(firstScene);
}

bool Runner::StepFrame()
{
    if (App::HasQuit())
        return false;
    _host.PumpEvents();
    // A quit request skips the wait, so a paused app still gets its last frame and the quit
    // sequence.
    if (!App::QuitRequested() && App::IsPaused())
    {
        _host.WaitWhilePaused();
        return true;
    }
    // The frame in which Quit was asked for still runs to its end.
    World::FrameLoop::RunFrame();
    ++_frames;
    _host.Present();
    if (App::QuitRequested())
    {
        App::RunQuitSequence();
        return false;
    }
    return true;
}

int Runner::Run(std::int64_t maxFrames)
{
    // Paused passes do not raise _frames, so they do not use up maxFrames; a negative limit means
    // none.
    while (maxFrames < 0 || _frames < maxFrames)
        if (!StepFrame())
            return 0;
    App::Quit();
    App::RunQuitSequence();
    return 0;
}

} // namespace Engine::App
