// The scene-flow demo: a library and a reading room with an interlude between them, the loading overlay with its
// progress, a popup opened and closed with the mouse, and music that crossfades from room to room. In a window by
// default, --headless without one.
#include "FlowDemoScenes.h"

#include "framework/audio/AudioModule.h"
#include "framework/boot/BootModule.h"
#include "framework/core/CoreModule.h"
#include "framework/core/EventBus.h"
#include "framework/playgames/GooglePlayGamesModule.h"
#include "framework/records/SceneTransitionCompletedEvent.h"
#include "framework/sceneflow/SceneFlowModule.h"
#include "framework/services/ServicesModule.h"
#include "framework/ui/UIModule.h"
#include "platform/app/AppMain.h"
#include "platform/core/Log.h"
#include "platform/core/Stopwatch.h"

#include <memory>
#include <string>

namespace
{

// How long start-up takes to reach the first screen is what a player waits for; the log keeps it for every run.
void ReportFirstScreen(const Engine::Core::Stopwatch& sinceStart)
{
    auto reported = std::make_shared<bool>(false);
    DIVovoziDozo::EventBus::Subscribe<DIVovoziDozo::SceneFlow::SceneTransitionCompletedEvent>(
        [sinceStart, reported](const DIVovoziDozo::SceneFlow::SceneTransitionCompletedEvent& e)
        {
            if (*reported)
                return;
            *reported = true;
            Engine::Core::Log::Info("[FlowDemo] First screen (" + e.Scene().Name() + ") after " +
                                    std::to_string(sinceStart.ElapsedMilliseconds()) + " ms.");
        });
}

} // namespace

int main(int argc, char** argv)
{
    const Engine::Core::Stopwatch sinceStart = Engine::Core::Stopwatch::StartNew();
    Engine::App::AppMainOptions options;
    options.programName = "qlx-flowdemo";
    options.displayName = "The flow demo";
    options.firstScene = FlowDemo::FlowDemoScenes::BootScene;
    options.registerContent = [sinceStart](bool)
    {
        DIVovoziDozo::CoreModule::RegisterTypes();
        DIVovoziDozo::BootModule::RegisterTypes();
        DIVovoziDozo::Services::ServicesModule::RegisterTypes();
        DIVovoziDozo::Services::Auth::GooglePlayGamesModule::RegisterTypes();
        DIVovoziDozo::SceneFlow::SceneFlowModule::RegisterTypes();
        DIVovoziDozo::UI::UIModule::RegisterTypes();
        DIVovoziDozo::Audio::AudioModule::RegisterTypes();
        FlowDemo::FlowDemoScenes::Register();
        ReportFirstScreen(sinceStart);
    };
    return Engine::App::RunAppMain(argc, argv, options);
}
