// Quillmere: boots the engine into the first scene and runs the frame loop, in a window or headless.
#include "framework/audio/AudioModule.h"
#include "game/board/BoardModule.h"
#include "game/boot/GameBootModule.h"
#include "game/levels/LevelsModule.h"
#include "game/play/GamePlayScene.h"
#include "game/serverhost/ServerHost.h"
#include "platform/ads/PlaceholderAdView.h"
#include "platform/app/App.h"
#include "platform/app/AppMain.h"
#include "platform/engine/Scenes.h"
#include "platform/iap/ConfirmDialogView.h"

namespace
{
constexpr const char* kFirstScene = "Boot";

void RegisterContent(bool windowed)
{
    using namespace Engine;
    // Purchases and ads ask the player on screen only in the window; headless runs keep scripted answers.
    if (windowed)
    {
        Iap::ConfirmDialogView::Install();
        Ads::PlaceholderAdView::Install();
    }
    // The embedded cloud answers the game's server functions; developer functions only in development runs.
    QLX::Playground::ServerHostOptions serverOptions;
    serverOptions.development = App::App::IsDebugBuild();
    QLX::Playground::ServerHost::Install(serverOptions);
    // The middleware backend offers itself and the start-up sound banks load before the first scene.
    DIVovoziDozo::Audio::AudioModule::RegisterTypes();
    QLX::Runtime::BoardModule::RegisterTypes();
    QLX::Runtime::LevelsModule::RegisterTypes();
    QLX::Playground::GamePlayScene::Register();
    // A new boot trace for every run, and the scene-flow debug log once the first scene is in.
    QLX::Playground::GameBootModule::RegisterTypes();
    // The first scene is empty until the game's content registers its own boot scene.
    if (!World::Scenes::IsRegistered(kFirstScene))
        World::Scenes::Register(kFirstScene, [](World::Scene&) {});
}

// --level FILE: designers and tests look at any level file before the boot and home exist.
bool ParkLevel(const std::string& file, std::string& error)
{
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
