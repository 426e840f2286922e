// The scene-flow demo: a library and a reading room with an interlude between them, the loading overlay with its
// progress, and a popup opened and closed with the mouse. In a window by default, --headless without one.
#include "FlowDemoScenes.h"

#include "framework/core/CoreModule.h"
#include "framework/sceneflow/SceneFlowModule.h"
#include "framework/ui/UIModule.h"
#include "platform/app/App.h"
#include "platform/app/AutomationDriver.h"
#include "platform/app/AutomationScript.h"
#include "platform/app/CommandLine.h"
#include "platform/app/HeadlessHost.h"
#include "platform/app/Runner.h"
#include "platform/app/WindowHost.h"
#include "platform/core/Log.h"
#include "platform/engine/Scenes.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

namespace
{
constexpr const char* kFirstScene = FlowDemo::FlowDemoScenes::BootScene;
// A failed automation step: the run is not a pass.
constexpr int kScriptFailedExitCode = 3;

void OnSignal(int)
{
    Engine::App::HeadlessHost::RequestQuitFromSignal();
}

void RegisterScenes()
{
    DIVovoziDozo::CoreModule::RegisterTypes();
    DIVovoziDozo::SceneFlow::SceneFlowModule::RegisterTypes();
    DIVovoziDozo::UI::UIModule::RegisterTypes();
    FlowDemo::FlowDemoScenes::Register();
}
} // namespace

int main(int argc, char** argv)
{
    using namespace Engine;
    const App::CommandLine line = App::CommandLine::Parse(argc, argv);
    if (!line.IsValid())
    {
        std::fprintf(stderr, "%s\n%s\n", line.error.c_str(), App::CommandLine::Usage("qlx-flowdemo").c_str());
        return 2;
    }
    try
    {
        std::optional<App::AutomationScript> script;
        if (!line.script.empty())
        {
            std::string error;
            script = App::AutomationScript::Load(line.script, error);
            if (!script)
            {
                std::fprintf(stderr, "The automation script cannot be used: %s\n", error.c_str());
                return 2;
            }
        }
        if (!line.dataDir.empty())
            IO::Paths::SetPersistentDataOverride(line.dataDir);
        App::App::SetDevFlag(line.dev);
        Core::Log::SetLogFile(IO::Path::Combine(IO::Paths::PersistentData(), "Player.log"));

        std::unique_ptr<App::IPlatformHost> host;
        Audio::AudioOutputKind audio = Audio::AudioOutputKind::Null;
        if (line.headless)
        {
            App::HeadlessHost::Options options;
            options.screenWidth = line.screenWidth.value_or(options.screenWidth);
            options.screenHeight = line.screenHeight.value_or(options.screenHeight);
            host = std::make_unique<App::HeadlessHost>(options);
            std::signal(SIGINT, OnSignal);
            std::signal(SIGTERM, OnSignal);
        }
        else
        {
            App::WindowHost::Options options;
            options.width = line.screenWidth.value_or(0);
            options.height = line.screenHeight.value_or(0);
            std::string error;
            host = App::WindowHost::Create(options, error);
            if (host == nullptr)
            {
                std::fprintf(stderr, "The flow demo cannot open its window (%s); run it with --headless instead.\n",
                             error.c_str());
                return 1;
            }
            audio = Audio::AudioOutputKind::Sdl;
        }

        App::Runner runner(*host, audio);
        RegisterScenes();
        runner.Start(kFirstScene);
        std::unique_ptr<App::AutomationDriver> driver;
        if (script)
        {
            driver = std::make_unique<App::AutomationDriver>(std::move(*script));
            driver->Install();
        }
        const int code = runner.Run(line.frames ? *line.frames : -1);
        if (driver != nullptr && driver->Failed())
        {
            std::fprintf(stderr, "The automation script failed at %s\n", driver->Failure().c_str());
            return kScriptFailedExitCode;
        }
        return code;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "The flow demo could not start: %s\n", e.what());
        return 1;
    }
}
