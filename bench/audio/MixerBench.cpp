#include "platform/audio/AudioMixer.h"
#include "platform/audio/Middleware.h"
#include "platform/audio/SoundSynth.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace Engine::Audio;

namespace
{

// One device period (1024 frames, about 21 ms at 48 kHz) with the given number of events playing through a
// bus hierarchy with a VCA and a snapshot: the mixing cost of a busy scene.
void BM_MixDevicePeriod(benchmark::State& state)
{
    AudioMixer::ResetForTests();
    const std::string folder = std::filesystem::temp_directory_path() / "qlx_bench_audio";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/Bench.json") << R"({"buses": ["bus:/Sfx", "bus:/Sfx/Ui"], "vcas": ["vca:/Sfx"],
      "events": [{"path": "event:/Loop", "bus": "bus:/Sfx/Ui", "vcas": ["vca:/Sfx"], "loop": true,
                  "clips": [{"synth": "sine", "freq": 440, "seconds": 1}]}],
      "snapshots": [{"path": "snapshot:/Duck", "buses": {"bus:/Sfx": 0.5}}]})";
    Middleware::SetBankFolder(folder);
    Middleware::LoadBank("Bench", true);
    // The sounds render on the loader's threads; measure the mix of sounding events, not of waiting ones.
    Middleware::FlushSampleLoading();
    Middleware::CreateInstance("snapshot:/Duck").start();
    for (int i = 0; i < state.range(0); ++i)
    {
        EventInstance e = Middleware::CreateInstance("event:/Loop");
        e.setPitch(1.0f + 0.01f * static_cast<float>(i));
        e.start();
    }
    std::vector<float> out(1024 * AudioMixer::Channels);
    for (auto _ : state)
    {
        AudioMixer::Render(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    AudioMixer::ResetForTests();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_MixDevicePeriod)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

// Rendering one calm music loop (8 bars), as a bank load with sample data does.
void BM_SynthesizeMusicLoop(benchmark::State& state)
{
    SynthRecipe recipe{"music", {{"tempo", 72.0}, {"bars", 8.0}}, {}};
    std::vector<float> samples;
    for (auto _ : state)
    {
        SoundSynth::TryRender(recipe, samples);
        benchmark::DoNotOptimize(samples.data());
    }
}
BENCHMARK(BM_SynthesizeMusicLoop)->Unit(benchmark::kMillisecond);

} // namespace
