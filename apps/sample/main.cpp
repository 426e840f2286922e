// The framework's sample app: saves and slots, sign-in with cloud sync, an audio demo, nine screens with a bottom
// navigation bar, a popup, an event viewer and its own four-language text table. In a window by default,
// --headless without one; --scene CoreSandbox starts it without the framework's boot scene.
#include "framework/core/EventBus.h"
#include "framework/playgames/GooglePlayGamesModule.h"
#include "framework/records/SceneTransitionCompletedEvent.h"
#include "framework/sample/SampleModule.h"
#include "platform/app/AppMain.h"
#include "platform/core/Log.h"
#include "platform/core/Stopwatch.h"

#include <memory>
#include <string>

namespace
{

// How long start-up takes to reach the first screen is what a tester waits for; the log keeps it for every run.
void ReportFirstScreen(const Engine::Core::Stopwatch& sinceStart)
{
    auto reported = std::make_shared<bool>(false);
    DIVovoziDozo::EventBus::Subscribe<DIVovoziDozo::SceneFlow::SceneTransitionCompletedEvent>(
        [sinceStart, reported](const DIVovoziDozo::SceneFlow::SceneTransitionCompletedEvent& e)
        {
            if (*reported)
                return;
            *reported = true;
            Engine::Core::Log::Info("[CoreSandbox] First screen (" + e.Scene().Name() + ") after " +
                                    std::to_string(sinceStart.ElapsedMilliseconds()) + " ms.");
        });
}

} // namespace

int main(int argc, char** argv)
{
    const Engine::Core::Stopwatch sinceStart = Engine::Core::Stopwatch::StartNew();
    Engine::App::AppMainOptions options;
    options.programName = "qlx-sample";
    options.displayName = "The framework sample";
    options.firstScene = DIVovoziDozo::Samples::SampleModule::BootScene;
    options.registerContent = [sinceStart](bool)
    {
        DIVovoziDozo::Samples::SampleModule::RegisterTypes();
        DIVovoziDozo::Services::Auth::GooglePlayGamesModule::RegisterTypes();
        ReportFirstScreen(sinceStart);
    };
    return Engine::App::RunAppMain(argc, argv, options);
}
