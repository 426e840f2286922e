#pragma once

// A clean world for the audio tests: the test host, the framework and audio registrations, and a bank folder of
// events at constant levels, so the rendered loudness shows every gain exactly.

#include "framework/audio/AudioModule.h"
#include "framework/core/CoreModule.h"
#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "framework/sceneflow/SceneFlowModule.h"
#include "platform/app/TestHost.h"
#include "platform/assets/Resources.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/Middleware.h"
#include "platform/engine/Scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace DIVovoziDozo::Audio::Testing
{

// Every looping event holds 0.5 (MusicQuiet 0.25), so an event at gain g renders an RMS of 0.5 g.
inline const char* kLevelBank = R"({
  "buses": ["bus:/Music", "bus:/Sfx", "bus:/Sfx/Ui"],
  "vcas": ["vca:/Sfx"],
  "events": [
    {"path": "event:/Level/MusicA", "bus": "bus:/Music", "loop": true, "fadeOut": 0.5,
     "clips": [{"synth": "constant", "value": 0.5, "seconds": 0.5}]},
    {"path": "event:/Level/MusicB", "bus": "bus:/Music", "loop": true, "fadeOut": 0.5,
     "clips": [{"synth": "constant", "value": 0.5, "seconds": 0.5}]},
    {"path": "event:/Level/MusicQuiet", "bus": "bus:/Music", "loop": true,
     "clips": [{"synth": "constant", "value": 0.25, "seconds": 0.5}]},
    {"path": "event:/Level/Hum", "bus": "bus:/Sfx", "vcas": ["vca:/Sfx"], "loop": true,
     "clips": [{"synth": "constant", "value": 0.5, "seconds": 0.5}]},
    {"path": "event:/Level/UiHum", "bus": "bus:/Sfx/Ui", "loop": true,
     "clips": [{"synth": "constant", "value": 0.5, "seconds": 0.5}]},
    {"path": "event:/Level/Blip", "bus": "bus:/Sfx",
     "clips": [{"synth": "constant", "value": 0.5, "seconds": 0.05}]}
  ],
  "snapshots": [{"path": "snapshot:/Level/Duck", "buses": {"bus:/Music": 0.5}}]
})";

inline float Rms(const std::vector<float>& samples)
{
    if (samples.empty())
        return 0.0f;
    double sum = 0.0;
    for (float s : samples)
        sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

// Renders a short block (10 ms) and answers its loudness. The mixer ramps a changed gain over its first 64-frame
// chunk to avoid clicks, so two chunks are rendered first and left out.
inline float RenderRms(double seconds = 0.01)
{
    Engine::Audio::AudioMixer::Render(128);
    return Rms(Engine::Audio::AudioMixer::Render(static_cast<int>(seconds * Engine::Audio::AudioMixer::SampleRate())));
}

class AudioWorld : public testing::Test
{
  protected:
    void SetUp() override
    {
        EventBus::ResetForTests();
        ServicesLocator::ResetForTests();
        CoreModule::ResetStatics();
        AudioModule::ResetStatics();
        CoreModule::RegisterTypes();
        SceneFlow::SceneFlowModule::RegisterTypes();
        AudioModule::RegisterTypes();
        bankFolder = host.DataFolder() + "/Banks";
        std::filesystem::create_directories(bankFolder);
        WriteBank("Level", kLevelBank);
        WriteBank("Master", R"({"buses": ["bus:/Music", "bus:/Sfx"]})");
        WriteBank("Master.strings", "{}");
        Engine::Audio::Middleware::SetBankFolder(bankFolder);
        // No authored audio assets unless a test writes them.
        resources = host.DataFolder() + "/Resources";
        std::filesystem::create_directories(resources);
        Engine::Assets::Resources::SetRoot(resources);
    }

    void TearDown() override
    {
        ServicesLocator::ResetForTests();
        EventBus::ResetForTests();
        AudioModule::ResetStatics();
        CoreModule::ResetStatics();
    }

    void WriteBank(const std::string& name, const std::string& text)
    {
        std::ofstream(bankFolder + "/" + name + ".json") << text;
    }

    void WriteResource(const std::string& name, const std::string& text)
    {
        const std::string path = resources + "/" + name + ".json";
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }

    // The level bank loaded with its sounds rendered, and a running empty scene.
    void StartWithLevelBank(const std::string& scene = "AudioTestScene")
    {
        Engine::World::Scenes::Register(scene, [](Engine::World::Scene&) {});
        host.Start(scene);
        host.Step();
        Engine::Audio::Middleware::LoadBank("Level", true);
        Engine::Audio::Middleware::FlushSampleLoading();
    }

    Engine::App::TestHost host;
    std::string bankFolder;
    std::string resources;
};

} // namespace DIVovoziDozo::Audio::Testing
