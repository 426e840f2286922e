// Quillmere: boots the engine into the first scene and runs the frame loop.
#include "platform/app/App.h"
#include "platform/app/CommandLine.h"
#include "platform/app/HeadlessHost.h"
#include "platform/app/Runner.h"
#include "platform/core/Log.h"
#include "platform/engine/Scenes.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"

#include <csignal>
#include <cstdio>
#include <exception>

namespace
{
constexpr const char* kFirstScene = "Boot";
// Without a window and without --frames, the fallback run shows it boots and stops.
constexpr long long kFallbackFrames = 5;

void OnSignal(int)
{
    Engine::App::HeadlessHost::RequestQuitFromSignal();
}

void RegisterScenes()
{
    // The first scene is empty until the game's content registers its own boot scene.
    if (!Engine::World::Scenes::IsRegistered(kFirstScene))
        Engine::World::Scenes::Register(kFirstScene, [](Engine::World::Scene&) {});
}
} // namespace

int main(int argc, char** argv)
{
    using namespace Engine;
    const App::CommandLine line = App::CommandLine::Parse(argc, argv);
    if (!line.IsValid())
    {
        std::fprintf(stderr, "%s\n%s\n", line.error.c_str(), App::CommandLine::Usage("quillmere").c_str());
        return 2;
    }
    try
    {
        if (!line.dataDir.empty())
            IO::Paths::SetPersistentDataOverride(line.dataDir);
        App::App::SetDevFlag(line.dev);
        Core::Log::SetLogFile(IO::Path::Combine(IO::Paths::PersistentData(), "Player.log"));

        if (!line.headless)
            std::printf("Quillmere runs headless: the window is not built yet.\n");
        std::fflush(stdout);

        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);

        App::HeadlessHost::Options options;
        options.screenWidth = line.screenWidth.value_or(options.screenWidth);
        options.screenHeight = line.screenHeight.value_or(options.screenHeight);
        App::HeadlessHost host(options);
        App::Runner runner(host, Audio::AudioOutputKind::Null);
        RegisterScenes();
        runner.Start(kFirstScene);
        const long long frames = line.frames ? *line.frames : (line.headless ? -1 : kFallbackFrames);
        return runner.Run(frames);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "Quillmere could not start: %s\n", e.what());
        return 1;
    }
}
