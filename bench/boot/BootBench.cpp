#include "framework/core/EventBus.h"
#include "framework/records/SceneReadyEvent.h"
#include "framework/records/SceneTransitionRequestEvent.h"
#include "game/boot/GameScenes.h"
#include "game/composition/GameModules.h"
#include "platform/app/TestHost.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/core/Clock.h"
#include "platform/ui/UiTexture.h"

#include <benchmark/benchmark.h>

#include <ctime>

using namespace Engine;

namespace
{

using DIVovoziDozo::SceneFlow::AppState;

double CpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double ProcessCpuSeconds()
{
    return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

// The frame loop's own share: the rest is the worker threads (sounds rendered from their recipes, files read).
double MainThreadCpuSeconds()
{
    return CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

// Bytes of picture pixels the live textures hold on the CPU.
double TexturePixelBytes()
{
    double bytes = 0.0;
    for (Engine::Assets::Asset* asset : Engine::Assets::AssetRegistry::Live())
        if (const auto* texture = dynamic_cast<const Engine::UI::UiTexture*>(asset); texture && texture->HoldsPixels())
            bytes += static_cast<double>(texture->Pixels().capacity());
    return bytes;
}

// The boot of a first launch, from the registrations before the first scene to the home's ready report, headless
// and unpaced on the manual clock (60 frames a second of game time, run as fast as they compute). The iteration
// time is the process CPU time; the counters are the frames from the first Boot frame to the home request and to
// the home's ready report, the game time the designed waits took meanwhile, and the picture pixels kept on the CPU
// at the home.
void BM_BootToHome(benchmark::State& state)
{
    double frames = 0.0;
    double requestFrames = 0.0;
    double gameSeconds = 0.0;
    double mainThreadSeconds = 0.0;
    double pixelBytes = 0.0;
    for (auto _ : state)
    {
        // A fresh process as far as the boot can tell: the buses, registries and statics an earlier boot filled.
        QLX::Playground::GameModules::ResetStatics();
        App::TestHost host;
        int frame = 0;
        int requestFrame = -1;
        int readyFrame = -1;
        auto request = DIVovoziDozo::EventBus::Subscribe<DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent>(
            [&](const auto& e)
            {
                if (e.TargetState() == AppState::Home && requestFrame < 0)
                    requestFrame = frame;
            });
        auto ready = DIVovoziDozo::EventBus::Subscribe<DIVovoziDozo::SceneFlow::SceneReadyEvent>(
            [&](const auto& e)
            {
                if (e.State() == AppState::Home && readyFrame < 0)
                    readyFrame = frame;
            });
        const double cpuStart = ProcessCpuSeconds();
        const double mainStart = MainThreadCpuSeconds();
        const double gameStart = Core::Clock::MonotonicSeconds();
        // What the game executable registers before its first scene, headless.
        QLX::Playground::GameModules::Register(false);
        host.Start(QLX::Playground::GameScenes::BootScene);
        while (readyFrame < 0 && frame < 1200)
        {
            ++frame;
            host.Step(1, 1.0 / 60.0);
        }
        state.SetIterationTime(ProcessCpuSeconds() - cpuStart);
        mainThreadSeconds += MainThreadCpuSeconds() - mainStart;
        gameSeconds += Core::Clock::MonotonicSeconds() - gameStart;
        pixelBytes += TexturePixelBytes();
        frames += readyFrame;
        requestFrames += requestFrame;
        DIVovoziDozo::EventBus::Unsubscribe<DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent>(request);
        DIVovoziDozo::EventBus::Unsubscribe<DIVovoziDozo::SceneFlow::SceneReadyEvent>(ready);
        if (readyFrame < 0)
        {
            state.SkipWithError("the home never reported ready");
            break;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frames_to_home_request"] = requestFrames / n;
    state.counters["frames_to_home_ready"] = frames / n;
    state.counters["game_seconds_waited"] = gameSeconds / n;
    state.counters["main_thread_cpu_ms"] = mainThreadSeconds * 1000.0 / n;
    state.counters["texture_pixel_mb"] = pixelBytes / (1024.0 * 1024.0) / n;
}
BENCHMARK(BM_BootToHome)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
