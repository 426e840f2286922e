#include "game/composition/GameModules.h"

#include "framework/audio/AudioModule.h"
#include "framework/boot/BootModule.h"
#include "framework/core/CoreModule.h"
#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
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
#include "platform/core/Log.h"
#include "platform/iap/ConfirmDialogView.h"

#include <cstdlib>
#include <string>

namespace QLX::Playground
{

namespace
{

Engine::World::Task<> ShowInterstitialIfDue(const std::string& context, const std::string& placement, bool force)
{
    InterstitialOrchestrator* orchestrator = InterstitialOrchestrator::GetOrCreate();
    if (orchestrator == nullptr)
        return Engine::World::Task<>::CompletedTask();
    return orchestrator->TryShowIfDueAsync(context, placement, force);
}

} // namespace

void GameModules::Register(bool windowed)
{
    using namespace Engine;
    // Purchases ask the player on screen only in the window; headless runs keep scripted answers. The placeholder
    // ad is the player's in both, so a script that watches an ad and closes it runs the same way headless.
    if (windowed)
        Iap::ConfirmDialogView::Install();
    Ads::PlaceholderAdView::Install();
    // The embedded cloud answers the game's server functions; developer functions only in development runs.
    ServerHostOptions serverOptions;
    serverOptions.development = App::App::IsDebugBuild();
    // Another set of server data (remote configuration, economy) for runs that must meet, say, a blocking update.
    if (const char* serverData = std::getenv("QLX_SERVER_DATA_DIR"); serverData != nullptr && *serverData != '\0')
    {
        serverOptions.dataDirectory = serverData;
        Core::Log::Warning(std::string("[SERVER] Server data read from ") + serverData + " (QLX_SERVER_DATA_DIR).");
    }
    ServerHost::Install(serverOptions);
    // The framework's modules: the core boot, its services, sign-in, the scene flow and the UI core.
    DIVovoziDozo::CoreModule::RegisterTypes();
    DIVovoziDozo::BootModule::RegisterTypes();
    DIVovoziDozo::Services::ServicesModule::RegisterTypes();
    DIVovoziDozo::Services::Auth::GooglePlayGamesModule::RegisterTypes();
    DIVovoziDozo::SceneFlow::SceneFlowModule::RegisterTypes();
    DIVovoziDozo::UI::UIModule::RegisterTypes();
    // The middleware backend offers itself and the start-up sound banks load before the first scene.
    DIVovoziDozo::Audio::AudioModule::RegisterTypes();
    Runtime::BoardModule::RegisterTypes();
    Runtime::LevelsModule::RegisterTypes();
    GamePlayScene::Register();
    // The end screen and the boosters join the gameplay scene.
    EndScreenModule::Register();
    // The ad SDK offers its types by name, as a linked SDK would; the ads area finds it there. The cloud bootstrap
    // builds the ad-mediation service and the interstitial orchestrator from the ads area.
    Ads::AdSdkSurface::Publish();
    AdsModule::RegisterTypes();
    InstallAdsIntoBoot();
    // Leaving a result shows an interstitial when the orchestrator says one is due.
    EndScreenController::CurrentServices().showInterstitial = &ShowInterstitialIfDue;
    // Every loaded "Main" gets its start-up coordinator.
    HomeModule::RegisterTypes();
    // The library room of the main scene, its pre-level popup and the "Room" scene that shows it alone.
    RoomsModule::RegisterTypes();
    // The tutorial popups: their director comes up before the first scene and binds the service once it exists.
    QLX::Tutorials::TutorialsModule::RegisterTypes();
    // The music player with the game's scene music and the environment router, before the first scene.
    QLX::Audio::MusicModule::Install();
    UI::Store::StoreModule::Register();
    // A new boot trace for every run, and the scene-flow debug log once the first scene is in.
    GameBootModule::RegisterTypes();
    // The Boot scene, the Intermezzo, the home and the scene-flow table that joins them.
    GameScenes::Register();
}

void GameModules::ResetStatics()
{
    DIVovoziDozo::EventBus::ResetForTests();
    DIVovoziDozo::ServicesLocator::ResetForTests();
    DIVovoziDozo::CoreModule::ResetStatics();
    DIVovoziDozo::Services::ServicesModule::ResetStatics();
    DIVovoziDozo::SceneFlow::SceneFlowModule::ResetStatics();
    DIVovoziDozo::UI::UIModule::ResetStatics();
    DIVovoziDozo::Audio::AudioModule::ResetStatics();
    Runtime::BoardModule::ResetStatics();
    AdsModule::ResetStatics();
    RoomsModule::ResetStatics();
    QLX::Tutorials::TutorialsModule::ResetStatics();
    QLX::Audio::MusicModule::ResetStatics();
    GameBootModule::ResetStatics();
}

} // namespace QLX::Playground
