// Quillmere: boots the engine into the first scene and runs the frame loop, in a window or headless.
#include "game/boot/GameScenes.h"
#include "game/composition/GameModules.h"
#include "game/play/GamePlayScene.h"
#include "platform/app/AppMain.h"

namespace
{
constexpr const char* kFirstScene = QLX::Playground::GameScenes::BootScene;

// Every framework and game module the game uses; the boot benchmark starts from the same list.
void RegisterContent(bool windowed)
{
    QLX::Playground::GameModules::Register(windowed);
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
