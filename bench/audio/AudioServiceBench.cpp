#include "framework/audio/AudioCatalog.h"
#include "framework/audio/AudioEvents.h"
#include "framework/audio/AudioModule.h"
#include "framework/audio/AudioService.h"
#include "framework/audio/FmodAudioBackend.h"
#include "framework/audio/FmodBankManager.h"
#include "framework/audio/FmodMusicPlayer.h"
#include "framework/core/CoreModule.h"
#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "framework/services/save/JsonLocalSaveProvider.h"
#include "framework/services/save/SaveService.h"
#include "platform/app/TestHost.h"
#include "platform/assets/Resources.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/Middleware.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace DIVovoziDozo;
using namespace DIVovoziDozo::Audio;

namespace
{

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void UseShippedAssets()
{
    CoreModule::RegisterTypes();
    AudioModule::RegisterTypes();
    Engine::Assets::Resources::SetRoot(std::string(QLX_ASSETS_DIR) + "/Resources");
}

// What the main thread spends on banks before and at the first scene: the start-up banks of the shipped
// configuration and the music group with its sample data. The sounds themselves render on the loader's threads.
void BM_StartupBankWorkOnTheMainThread(benchmark::State& state)
{
    Engine::App::TestHost host;
    UseShippedAssets();
    auto* music = Engine::Assets::Resources::Load<AudioBankGroup>("Audio/Groups/MusicBanks").Get();
    for (auto _ : state)
    {
        state.PauseTiming();
        Engine::Audio::AudioMixer::ResetForTests();
        FmodBankManager::ResetForTests();
        state.ResumeTiming();
        FmodBankBootstrapper::LoadOnStartup();
        FmodBankManager::LoadGroup(music);
        state.PauseTiming();
        Engine::Audio::Middleware::FlushSampleLoading();
        state.ResumeTiming();
    }
    Engine::Audio::AudioMixer::ResetForTests();
}
BENCHMARK(BM_StartupBankWorkOnTheMainThread)->Unit(benchmark::kMillisecond)->Iterations(5);

// From a cold music bank (no sample data yet) to a first track heard: the longest frame on the way.
void BM_LongestFrameDuringTheFirstMusicStart(benchmark::State& state)
{
    double longest = 0.0;
    double framesToSound = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Engine::App::TestHost host;
        UseShippedAssets();
        Engine::World::Scenes::Register("BenchScene", [](Engine::World::Scene&) {});
        host.Start("BenchScene");
        host.Step();
        Engine::Audio::Middleware::LoadBank("Music", false);
        auto catalog = Engine::Assets::Resources::Load<FmodMusicCatalog>("Audio/MusicCatalog");
        auto& object = Engine::World::SceneObject::Create("Music");
        object.SetActive(false);
        auto* player = object.AddComponent<FmodMusicPlayer>();
        player->_catalog = catalog;
        object.SetActive(true);
        state.ResumeTiming();
        double worst = 0.0;
        int frames = 0;
        const auto first = Clock::now();
        player->Play("library_warm", 0, 0);
        worst = MillisecondsSince(first);
        // Frames paced at 60 per second of real time, as the window runs them, so the loader's threads get the
        // time they would get in a real run.
        auto next = Clock::now();
        for (; frames < 300; ++frames)
        {
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
            const auto start = Clock::now();
            host.Step();
            worst = std::max(worst, MillisecondsSince(start));
            Engine::Audio::PlaybackState playing = Engine::Audio::PlaybackState::Stopped;
            player->Current().Instance.getPlaybackState(playing);
            if (playing == Engine::Audio::PlaybackState::Playing)
                break;
        }
        longest = std::max(longest, worst);
        framesToSound += frames;
        state.PauseTiming();
        ServicesLocator::ResetForTests();
        state.ResumeTiming();
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["frames_until_heard"] = framesToSound / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LongestFrameDuringTheFirstMusicStart)->Unit(benchmark::kMillisecond)->Iterations(3);

// One volume change as the options slider makes it: clamp, backend, bus event, and the save of the preferences
// (arg 0: the preferences key; arg 1: the save service on the device's JSON files).
void BM_SetVolume(benchmark::State& state)
{
    Engine::App::TestHost host;
    UseShippedAssets();
    std::shared_ptr<Services::Save::ISaveService> save;
    if (state.range(0) == 1)
        save = std::make_shared<Services::Save::SaveService>(std::make_shared<Services::Save::JsonLocalSaveProvider>(),
                                                             nullptr, false);
    auto service = std::make_shared<AudioService>(Engine::Assets::AssetRef<AudioCatalog>(),
                                                  std::make_shared<FmodAudioBackend>(), save);
    float v = 0.0f;
    for (auto _ : state)
    {
        v = v > 0.9f ? 0.0f : v + 0.01f;
        service->SetVolume(AudioChannel::Music, v);
    }
    ServicesLocator::ResetForTests();
}
BENCHMARK(BM_SetVolume)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same without persisting: what the call costs the frame besides the save it starts.
void BM_SetVolumeWithoutTheSave(benchmark::State& state)
{
    Engine::App::TestHost host;
    FmodAudioBackend backend;
    for (int i = 0; i < 32; ++i)
        backend.SetChannelVolume(AudioChannel::Sfx, 1.0f);
    float v = 0.0f;
    for (auto _ : state)
    {
        v = v > 0.9f ? 0.0f : v + 0.01f;
        backend.SetChannelVolume(AudioChannel::Music, v);
        EventBus::Publish(AudioChannelVolumeChangedEvent(AudioChannel::Music, v));
    }
}
BENCHMARK(BM_SetVolumeWithoutTheSave)->Unit(benchmark::kMicrosecond);

} // namespace
