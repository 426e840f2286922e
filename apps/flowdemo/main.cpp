// The scene-flow demo: a library and a reading room with an interlude between them, the loading overlay with its
// progress, a popup opened and closed with the mouse, and music that crossfades from room to room. In a window by
// default, --headless without one.
#include "FlowDemoScenes.h"

#include "framework/audio/AudioModule.h"
#include "framework/boot/BootModule.h"
#include "framework/core/CoreModule.h"
#include "framework/sceneflow/SceneFlowModule.h"
#include "framework/ui/UIModule.h"
#include "platform/app/AppMain.h"

int main(int argc, char** argv)
{
    Engine::App::AppMainOptions options;
    options.programName = "qlx-flowdemo";
    options.displayName = "The flow demo";
    options.firstScene = FlowDemo::FlowDemoScenes::BootScene;
    options.registerContent = [](bool)
    {
        DIVovoziDozo::CoreModule::RegisterTypes();
        DIVovoziDozo::BootModule::RegisterTypes();
        DIVovoziDozo::SceneFlow::SceneFlowModule::RegisterTypes();
        DIVovoziDozo::UI::UIModule::RegisterTypes();
        DIVovoziDozo::Audio::AudioModule::RegisterTypes();
        FlowDemo::FlowDemoScenes::Register();
    };
    return Engine::App::RunAppMain(argc, argv, options);
}
