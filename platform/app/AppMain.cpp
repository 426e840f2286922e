/*
 * Turns a command line into a running program and its exit code. RunAppMain parses the arguments
 * and hands them to Run, which sets up data folder, log, host and runner in that order, registers
 * the program's content, picks the first scene and drives the frame loop. Automation and audio
 * capture are attached after the runner has started and evaluated once the loop has ended.
 * Problems are printed to stderr because the program may not have a window or a log yet.
 */
#include "platform/app/AppMain.h"

#include "platform/app/App.h"
#include "platform/app/AutomationDriver.h"
#include "platform/app/AutomationScript.h"
#include "platform/app/CommandLine.h"
#include "platform/app/HeadlessHost.h"
#include "platform/app/Runner.h"
#include "platform/app/WindowHost.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"
#include "platform/engine/Scenes.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

namespace Engine::App
{
namespace
{
// A failed automation step: the run is not a pass.
constexpr int kScriptFailedExitCode = 3;

// Runs in signal context, so it does nothing but pass the request on to the host.
void OnSignal(int)
{
    HeadlessHost::RequestQuitFromSignal();
}

std::unique_ptr<IPlatformHost> MakeHeadlessHost(const CommandLine& line)
{
    HeadlessHost::Options hostOptions;
    // A size missing from the command line keeps the default in HeadlessHost::Options; the window
    // host gets 0 instead.
    hostOptions.screenWidth = line.screenWidth.value_or(hostOptions.screenWidth);
    hostOptions.screenHeight = line.screenHeight.value_or(hostOptions.screenHeight);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    return std::make_unique<HeadlessHost>(hostOptions);
}

std::unique_ptr<IPlatformHost> MakeWindowHost(const CommandLine& line, const AppMainOptions& options)
{
    WindowHost::Options hostOptions;
    hostOptions.width = line.screenWidth.value_or(0);
    hostOptions.height = line.screenHeight.value_or(0);
    std::string error;
    // On failure the reason is printed here, where the error text is at hand; Run sees just the
    // null host and returns 1.
    std::unique_ptr<IPlatformHost> host = WindowHost::Create(hostOptions, error);
    if (host == nullptr)
    {
        std::fprintf(stderr, "%s cannot open its window (%s); run it with --headless instead.\n",
                     options.displayName.c_str(), error.c_str());
    }
    return host;
}

int Run(const CommandLine& line, const AppMainOptions& options)
{
    std::optional<AutomationScript> script;
    // Loaded before any folder, log or window is touched, so an unusable script ends the run
    // without side effects from those steps.
    if (!line.script.empty())
    {
        std::string error;
        script = AutomationScript::Load(line.script, error);
        if (!script)
        {
            std::fprintf(stderr, "The automation script cannot be used: %s\n", error.c_str());
            return 2;
        }
    }
    if (!line.dataDir.empty())
        IO::Paths::SetPersistentDataOverride(line.dataDir);
    App::SetDevFlag(line.dev);
    // The log path derives from the persistent data folder, so the override above has to be in
    // place first.
    Core::Log::SetLogFile(IO::Path::Combine(IO::Paths::PersistentData(), "Player.log"));

    std::unique_ptr<IPlatformHost> host = line.headless ? MakeHeadlessHost(line) : MakeWindowHost(line, options);
    if (host == nullptr)
        return 1;
    const Audio::AudioOutputKind audio = line.headless ? Audio::AudioOutputKind::Null : Audio::AudioOutputKind::Sdl;

    // The runner keeps working with the host by reference. Declaring it after the host means it is
    // destroyed first.
    Runner runner(*host, audio);
    if (options.registerContent)
        options.registerContent(!line.headless);
    // A level needs both the scene that shows it and the function that parks it; with either one
    // absent the option is refused before the runner starts.
    if (!line.level.empty() && (!options.parkLevel || options.levelScene.empty()))
    {
        std::fprintf(stderr, "%s cannot open level files.\n", options.displayName.c_str());
        return 2;
    }
    // An explicit scene beats the level's scene, which beats the program's default. With both
    // --scene and --level given, the named scene opens and the level is still parked.
    std::string firstScene = options.firstScene;
    if (!line.scene.empty())
        firstScene = line.scene;
    else if (!line.level.empty())
        firstScene = options.levelScene;
    // Has to follow registerContent, which makes the scene names known. Just a name typed by the
    // user is checked here, since the others come from the program's own options.
    if (!line.scene.empty() && !World::Scenes::IsRegistered(firstScene))
    {
        std::fprintf(stderr, "There is no scene named %s.\n", firstScene.c_str());
        return 2;
    }
    runner.Start(firstScene);
    // Parked after the start-up hooks have emptied the one-shot stores, before the first scene is built.
    if (!line.level.empty())
    {
        std::string error;
        if (!options.parkLevel(line.level, error))
        {
            std::fprintf(stderr, "The level %s cannot be opened: %s\n", line.level.c_str(), error.c_str());
            return 2;
        }
    }
    std::unique_ptr<AutomationDriver> driver;
    if (script)
    {
        driver = std::make_unique<AutomationDriver>(std::move(*script));
        driver->Install();
    }
    if (!line.audioCapture.empty())
        Audio::AudioMixer::StartCapture();
    const int code = runner.Run(line.frames ? *line.frames : -1);
    // Written before the script's result is examined, so a failed script still leaves its
    // recording. A write error is reported but does not change the exit code.
    if (!line.audioCapture.empty())
    {
        std::string error;
        if (!Audio::AudioMixer::WriteWav(line.audioCapture, Audio::AudioMixer::StopCapture(),
                                         Audio::AudioMixer::SampleRate(), error))
            std::fprintf(stderr, "The audio capture cannot be written: %s\n", error.c_str());
    }
    // A script failure replaces the runner's own code, because a failing step quits the app
    // through the ordinary route.
    if (driver != nullptr && driver->Failed())
    {
        std::fprintf(stderr, "The automation script failed at %s\n", driver->Failure().c_str());
        return kScriptFailedExitCode;
    }
    return code;
}
} // namespace

int RunAppMain(int argc, char** argv, const AppMainOptions& options)
{
    const CommandLine line = CommandLine::Parse(argc, argv);
    if (!line.IsValid())
    {
        std::fprintf(stderr, "%s\n%s\n", line.error.c_str(), CommandLine::Usage(options.programName).c_str());
        return 2;
    }
    try
    {
        return Run(line, options);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s could not start: %s\n", options.displayName.c_str(), e.what());
        return 1;
    }
}

} // namespace Engine::App
