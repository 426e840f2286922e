#include "game/play/GamePlayScene.h"

#include "game/board/CurrentEnvironment.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/RuntimeLevelConfigStore.h"
#include "game/board/content/BoardStage.h"
#include "game/levels/LevelBakeUtility.h"
#include "game/levels/LevelGenProfile.h"
#include "game/levels/LevelGenerator.h"
#include "game/state/LevelProgressRuntime.h"

#include "platform/core/Log.h"
#include "platform/engine/Scenes.h"

#include <optional>

namespace QLX::Playground
{

using namespace QLX::Runtime;

void GamePlayScene::Register()
{
    // The board reads the environment of the level being played from the player's progress.
    CurrentEnvironment::SetProvider([] { return LevelProgressRuntime::CurrentEnvironmentId(); });
    Engine::World::Scenes::Register(SceneName, [](Engine::World::Scene&) { BuildBoard(); });
}

std::shared_ptr<const LevelRuntimeConfig> GamePlayScene::TakeLevel()
{
    std::shared_ptr<LevelRuntimeConfig> ready;
    if (RuntimeLevelConfigStore::TryConsumeRuntime(ready))
    {
        return ready;
    }
    std::shared_ptr<LevelGenProfile> profile;
    int32_t seed = 0;
    if (RuntimeLevelConfigStore::TryConsume(profile, seed))
    {
        if (auto generated = LevelGenerator::Generate(seed, profile.get()))
        {
            return generated;
        }
        Engine::Core::Log::Warning("[GamePlay] The parked profile made no level; showing the fallback level.");
    }
    return BoardStage::FallbackLevel();
}

void GamePlayScene::BuildBoard()
{
    BoardStage::Build();
    if (auto level = TakeLevel())
    {
        LevelRuntimeLoader::PushPreview(level);
    }
}

bool GamePlayScene::ParkLevelFile(const std::string& path, std::string& error)
{
    std::optional<LevelBlobStatic> blob;
    std::shared_ptr<const LevelRuntimeConfig> config;
    if (!LevelBakeUtility::TryLoad(path, blob, config, error) || !config)
    {
        if (error.empty())
        {
            error = "the file holds no level";
        }
        return false;
    }
    RuntimeLevelConfigStore::Set(config);
    return true;
}

} // namespace QLX::Playground
