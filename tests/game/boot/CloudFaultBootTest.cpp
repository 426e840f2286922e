#include "GameBootWorld.h"

#include "game/home/HomeScreenController.h"
#include "game/serverhost/ServerHost.h"
#include "game/state/LevelProgressStore.h"
#include "game/state/PlayerStateCache.h"
#include "game/state/PlayerStateLocalMirror.h"
#include "platform/cloud/Auth.h"
#include "platform/cloud/Cloud.h"
#include "platform/cloud/CloudErrors.h"
#include "platform/cloud/CloudFaults.h"
#include "platform/engine/Find.h"

namespace QLX::Playground::Testing
{
namespace
{

using Engine::Cloud::CloudFaults;
using Engine::Cloud::CloudOperation;

// The game's server functions answer in the embedded cloud, as in the game executable; gone again afterwards.
struct WithGameServer
{
    WithGameServer() { ServerHost::Install(); }
    ~WithGameServer() { ServerHost::Uninstall(); }
    WithGameServer(const WithGameServer&) = delete;
    WithGameServer& operator=(const WithGameServer&) = delete;
};

template <class T> void Await(GameBootWorld& world, const Engine::World::Task<T>& task)
{
    for (int i = 0; i < 120 && !task.IsCompleted(); ++i)
        world.host.Step();
    ASSERT_TRUE(task.IsCompleted());
    task.Result();
}

// A returning player: the device still holds the cloud session and the copy of the player's state from the last
// run (345 coins), and the network is gone. The game's own Boot scene still reaches the home, which shows the
// copy, and nothing waits on the cloud.
TEST(CloudFaultBoot, AnOfflineBootReachesTheHomeServedFromTheLocalMirror)
{
    Log::ScopedCapture log;
    GameBootWorld world;
    WithGameServer server;
    Await(world, Engine::Cloud::Cloud::InitializeAsync({}));
    Await(world, Engine::Cloud::Auth::SignInAnonymouslyAsync());
    const std::string player = Engine::Cloud::Auth::PlayerId();
    ASSERT_FALSE(player.empty());
    PlayerStateSnapshot copy;
    copy.wallet = CloudWallet{345, 2, 1, 0};
    PlayerStateLocalMirror::Save(player, copy);
    CloudFaults::SetOffline(true);

    world.host.Start(GameScenes::BootScene);
    ASSERT_TRUE(world.StepUntilScene(GameScenes::MainScene));
    world.host.Advance(3.0);

    EXPECT_EQ(LinesWith(log, "[SAVEDATA] PlayerState local mirror preload result=True ready=True.").size(), 1u);
    EXPECT_EQ(LinesWith(log, "step=FIRST_CLOUD_LOGIN_SKIPPED | playerId=" + player + " already initialized.").size(),
              1u);
    // The update gate could not ask and let the boot go on.
    EXPECT_EQ(LinesWith(log, "[FORCE_UPDATE] Remote config check failed: ").size(), 1u);
    EXPECT_EQ(LinesWith(log, "[SCENE_FLOW] Completed to=Home scene=Main loaded=True").size(), 1u);
    CloudWallet wallet;
    ASSERT_TRUE(PlayerStateCache::TryGetWallet(wallet));
    EXPECT_EQ(wallet.coins, 345);
    EXPECT_FALSE(PlayerStateCache::IsOnline()) << "a copy from the device, not an answer";
    auto* home = Engine::World::FindFirst<HomeScreenController>();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->DisplayedCoins(), 345);
}

// The boot's background refresh asks the server for the player's state and, when the answer comes while the
// boot controller still stands, asks the home to refresh. Here the answer may also take 20 s, long after the Boot
// scene has gone: then it is dropped, nothing crashes and the boot asks no home to refresh.
TEST(CloudFaultBoot, ASlowPlayerStateAnswerAfterTheBootSceneWentRefreshesNoHome)
{
    struct Row
    {
        const char* name;
        double latency;
        bool bootSceneGoneFirst;
        int homeRefreshes;
    };
    const std::vector<Row> rows = {
        {"a quick answer reaches the home", 0.0, false, 1},
        {"an answer after the Boot scene went is dropped", 12.0, true, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Log::ScopedCapture log;
        GameBootWorld world;
        WithGameServer server;
        int bootRefreshes = 0;
        SceneBootController::SetHomeRefreshHandler([&bootRefreshes] { ++bootRefreshes; });
        CloudFaults::SetLatencySeconds(CloudOperation::Function("GetPlayerState"), row.latency);
        world.host.Start(GameScenes::BootScene);

        SceneBootController* controller = nullptr;
        for (int i = 0; i < 600 && (controller == nullptr || !controller->IsBootFinished()); ++i)
        {
            world.host.Step();
            controller = Engine::World::FindFirst<SceneBootController>();
        }
        ASSERT_NE(controller, nullptr);
        ASSERT_TRUE(controller->IsBootFinished());
        const Engine::World::Task<> refresh = controller->CloudRefreshTask();
        ASSERT_TRUE(refresh.IsValid());
        const Engine::World::Ref<SceneBootController> alive(controller);

        ASSERT_TRUE(world.StepUntilScene(GameScenes::MainScene));
        world.host.Step(3);
        EXPECT_EQ(alive.Get(), nullptr) << "the Boot scene went with its controller";
        EXPECT_EQ(refresh.IsCompleted(), !row.bootSceneGoneFirst);

        world.host.Advance(row.latency + 5.0);
        EXPECT_TRUE(refresh.IsCompleted());
        EXPECT_EQ(bootRefreshes, row.homeRefreshes);
        EXPECT_TRUE(LinesWith(log, "Background cloud progress refresh failed").empty());
        EXPECT_TRUE(LinesWith(log, "GetPlayerState playerId=").size() > 0);
        EXPECT_TRUE(LinesWith(log, "failed: ").empty());
        // The home's own refresh got its answer too, and the home still stands.
        EXPECT_NE(Engine::World::FindFirst<HomeScreenController>(), nullptr);
        EXPECT_TRUE(PlayerStateCache::IsOnline());
        EXPECT_EQ(Engine::World::Scenes::Active().Name(), GameScenes::MainScene);
    }
}

} // namespace
} // namespace QLX::Playground::Testing
