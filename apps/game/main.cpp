// Quillmere: boots the engine into the first scene and runs the frame loop, in a window or headless.
#include "framework/audio/AudioModule.h"
#include "framework/boot/BootModule.h"
#include "framework/core/CoreModule.h"
#include "framework/playgames/GooglePlayGamesModule.h"
#include "framework/sceneflow/SceneFlowModule.h"
#include "framework/services/ServicesModule.h"
#include "framework/ui/UIModule.h"
#include "game/ads/AdsModule.h"
#include "game/ads/InterstitialOrchestrator.h"
#include "game/board/BoardModule.h"
#include "game/boot/AdsBootWiring.h"
#include "game/boot/GameBootModule.h"
#include "game/boot/GameScenes.h"
#include "game/endscreen/EndScreenController.h"
#include "game/endscreen/EndScreenModule.h"
#include "game/home/HomeModule.h"
#include "game/levels/LevelsModule.h"
#include "game/music/MusicModule.h"
#include "game/play/GamePlayScene.h"
#include "game/rooms/RoomsModule.h"
#include "game/serverhost/ServerHost.h"
#include "game/store/StoreModule.h"
#include "game/tutorials/TutorialsModule.h"
#include "platform/ads/AdSdkSurface.h"
#include "platform/ads/PlaceholderAdView.h"
#include "platform/app/App.h"
#include "platform/app/AppMain.h"
#include "platform/core/DebugCommands.h"
#include "platform/iap/ConfirmDialogView.h"

namespace
{
constexpr const char* kFirstScene = QLX::Playground::GameScenes::BootScene;

Engine::World::Task<> ShowInterstitialIfDue(const std::string& context, const std::string& placement, bool force);

void RegisterContent(bool windowed)
{
    using namespace Engine;
    // Purchases and ads ask the player on screen only in the window; headless runs keep scripted answers.
    if (windowed)
    {
        Iap::ConfirmDialogView::Install();
        Ads::PlaceholderAdView::Install();
    }
    // A script that watches an ad to its end brings the window's placeholder up headless too, so the same steps
    // (its countdown, its close button) run in both.
    Core::DebugCommands::Register("Debug/Ads/Show Placeholder Ads", [] { Ads::PlaceholderAdView::Install(); });
    // The embedded cloud answers the game's server functions; developer functions only in development runs.
    QLX::Playground::ServerHostOptions serverOptions;
    serverOptions.development = App::App::IsDebugBuild();
    QLX::Playground::ServerHost::Install(serverOptions);
    // The framework's modules: the core boot, its services, sign-in, the scene flow and the UI core.
    DIVovoziDozo::CoreModule::RegisterTypes();
    DIVovoziDozo::BootModule::RegisterTypes();
    DIVovoziDozo::Services::ServicesModule::RegisterTypes();
    DIVovoziDozo::Services::Auth::GooglePlayGamesModule::RegisterTypes();
    DIVovoziDozo::SceneFlow::SceneFlowModule::RegisterTypes();
    DIVovoziDozo::UI::UIModule::RegisterTypes();
    // The middleware backend offers itself and the start-up sound banks load before the first scene.
    DIVovoziDozo::Audio::AudioModule::RegisterTypes();
    QLX::Runtime::BoardModule::RegisterTypes();
    QLX::Runtime::LevelsModule::RegisterTypes();
    QLX::Playground::GamePlayScene::Register();
    // The end screen and the boosters join the gameplay scene.
    QLX::Playground::EndScreenModule::Register();
    // The ad SDK offers its types by name, as a linked SDK would; the ads area finds it there. The cloud bootstrap
    // builds the ad-mediation service and the interstitial orchestrator from the ads area.
    Ads::AdSdkSurface::Publish();
    QLX::Playground::AdsModule::RegisterTypes();
    QLX::Playground::InstallAdsIntoBoot();
    // Leaving a result shows an interstitial when the orchestrator says one is due.
    QLX::Playground::EndScreenController::CurrentServices().showInterstitial = &ShowInterstitialIfDue;
    // Every loaded "Main" gets its start-up coordinator.
    QLX::Playground::HomeModule::RegisterTypes();
    // The library room of the main scene, its pre-level popup and the "Room" scene that shows it alone.
    QLX::Playground::RoomsModule::RegisterTypes();
    // The tutorial popups: their director comes up before the first scene and binds the service once it exists.
    QLX::Tutorials::TutorialsModule::RegisterTypes();
    // The music player with the game's scene music and the environment router, before the first scene.
    QLX::Audio::MusicModule::Install();
    QLX::Playground::UI::Store::StoreModule::Register();
    // A new boot trace for every run, and the scene-flow debug log once the first scene is in.
    QLX::Playground::GameBootModule::RegisterTypes();
    // The Boot scene, the Intermezzo, the home and the scene-flow table that joins them.
    QLX::Playground::GameScenes::Register();
}

Engine::World::Task<> ShowInterstitialIfDue(const std::string& context, const std::string& placement, bool force)
{
    QLX::Playground::InterstitialOrchestrator* orchestrator = QLX::Playground::InterstitialOrchestrator::GetOrCreate();
    if (orchestrator == nullptr)
        return Engine::World::Task<>::CompletedTask();
    return orchestrator->TryShowIfDueAsync(context, placement, force);
}

// --level FILE: designers and tests look at any level file before the boot and home exist.
// With --scene Boot as well, the boot runs first and then plays it, as a player who has just signed in.
bool ParkLevel(const std::string& file, std::string& error)
{
    QLX::Playground::GameScenes::SetBootContinuesToGameplay(true);
    return QLX::Playground::GamePlayScene::ParkLevelFile(file, error);
}
} // namespace

int main(int argc, char** argv)
{
    Engine::App::AppMainOptions options;
    options.programName = "quillmere";
    options.displayName = "Quillmere";
    options.firstScene = kFirstScene;
    options.registerContent = RegisterContent;
    options.levelScene = QLX::Playground::GamePlayScene::SceneName;
    options.parkLevel = ParkLevel;
    return Engine::App::RunAppMain(argc, argv, options);
}
