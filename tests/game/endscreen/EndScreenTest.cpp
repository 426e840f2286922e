/*
 * Tests the end of a level: how a win or loss is decided once, what it pays, how the coins reach
 * the wallet and where the buttons lead, together with the boosters used while the level runs, the
 * result jingles and the trace texts. Fixtures build on one another: the basic one makes a board,
 * a countdown and an end screen with plain panels, and others add boosters, feedback effects,
 * music or the real popups. A test usually loads a scene, calls Start with a level and a time, and
 * raises the win or loss by hand. It then advances the host so that tasks and tweens can run.
 * Level progress and the player's balance live in static caches, which the fixtures reset around a
 * test.
 */
#include "../ads/ScriptedAdsService.h"
#include "../play/PlaySceneFixture.h"

#include "game/board/BoardController.h"
#include "game/board/BoardGrid.h"
#include "game/board/BoardState.h"
#include "game/board/BoardValidationResult.h"
#include "game/board/BoardView.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/endscreen/EndScreenController.h"
#include "game/endscreen/EndScreenModule.h"
#include "game/endscreen/GameplayBoostersController.h"
#include "game/play/BoostersConfig.h"
#include "game/play/ScoringConfig.h"
#include "game/play/ScoringService.h"
#include "game/serverhost/ServerHost.h"
#include "game/shared/CoinsDisplay.h"
#include "game/shared/PopupSequencePlayer.h"
#include "game/shared/StorePurchaseEvents.h"
#include "game/shared/StorePurchaseUpdate.h"
#include "game/state/CloudCodeApi.h"
#include "game/state/LevelProgressData.h"
#include "game/state/LevelProgressRuntime.h"
#include "game/state/LevelProgressStore.h"
#include "game/state/PlayerStateCache.h"

#include "framework/audio/AudioModule.h"
#include "framework/audio/AudioService.h"
#include "framework/audio/FmodMusicPlayer.h"
#include "framework/audio/VantorAudioBackend.h"
#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "framework/records/SceneTransitionRequestEvent.h"
#include "framework/sceneflow/SceneFlowInterludeContext.h"
#include "framework/services/ads/IAdsService.h"
#include "platform/anim/MinMaxValue.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/assets/Asset.h"
#include "platform/assets/Resources.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/Middleware.h"
#include "platform/cloud/Auth.h"
#include "platform/cloud/Cloud.h"
#include "platform/cloud/CloudFaults.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenComponent.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace QLX::Playground
{
namespace
{

using namespace QLX::Runtime;
using Engine::Core::LogType;
using Engine::World::SceneObject;

// Both flags are true and the list is empty: the result the end screen takes as a win. No book has
// to be moved for it.
BoardValidationResult Solved()
{
    return BoardValidationResult(true, true, {});
}

// Fills the player cache as an answer from the server would, without a server. The best coins go
// in only for a level above 0, keyed by the level number as text: GoOnline(100, 0, 0, 0, 7, 30)
// means 100 coins and a best of 30 on level 7, while GoOnline(100) leaves the levels without a
// best.
void GoOnline(int32_t coins, int32_t extend = 0, int32_t stop = 0, int32_t shelf = 0, int32_t bestLevel = 0,
              int32_t best = 0)
{
    ApplyMatchDeltasResponse answer;
    answer.wallet = CloudWallet{coins, extend, stop, shelf};
    if (bestLevel > 0)
        answer.levelBestCoins.emplace_back(std::to_string(bestLevel), best);
    PlayerStateCache::ApplyMatchResponse(answer);
}

class EndScreenTest : public PlaySceneTest
{
  protected:
    void SetUp() override
    {
        PlaySceneTest::SetUp();
        // The caches are static, so balances, bests and pending matches of an earlier test would
        // otherwise change what a win pays here.
        PlayerStateCache::ResetForTests();
        LevelProgressRuntime::ResetForTests();
        EndScreenController::Services services;
        // Records lock calls in order, true for lock and false for unlock. The tests compare the
        // whole history, which also catches a repeated lock.
        services.setPermanentInputLock = [this](bool locked) { locks.push_back(locked); };
        EndScreenController::SetServices(services);
    }

    void TearDown() override
    {
        // The server is removed only if SignIn installed it; tests that fill the cache through
        // GoOnline run without one.
        if (_serverInstalled)
            ServerHost::Uninstall();
        // The service callbacks capture this fixture. They are replaced with empty ones before the
        // fixture goes, or a later call would reach a destroyed object.
        EndScreenController::SetServices({});
        GameplayBoostersController::SetServices({});
        DIVovoziDozo::ServicesLocator::Unregister<DIVovoziDozo::Services::Ads::IAdsService>();
        PlayerStateCache::ResetForTests();
        LevelProgressRuntime::ResetForTests();
        PlaySceneTest::TearDown();
    }

    // A board, its loader and countdown, scoring, and an end screen in panel mode (the editor's presentation).
    void Build(bool withCoins = false)
    {
        // The config keeps its default values, and the numbers in the tests follow from them: a
        // win after 5 of 120 seconds is worth 3 stars and 50 coins.
        scoring = Engine::Assets::Asset::Create<ScoringConfig>();
        LoadScene(
            [this, withCoins]
            {
                auto& root = SceneObject::Create("LevelRoot");
                board = root.AddComponent<BoardController>();
                loader = root.AddComponent<LevelRuntimeLoader>();
                SceneObject::Create("ScoringService").AddComponent<ScoringService>();
                auto& canvas = SceneObject::Create("Canvas");
                canvas.AddComponent<Engine::UI::Canvas>();
                timer = SceneObject::Create("Timer", canvas).AddComponent<HUDTimer>();
                auto& screenObject = SceneObject::Create("EndScreen", canvas);
                // The object stays inactive until its fields are filled in, and is switched on as
                // the last step of the scene. The controller is then enabled with its panels,
                // labels and flags already in place.
                screenObject.SetActive(false);
                victory = &SceneObject::Create("VictoryPanel", screenObject);
                defeat = &SceneObject::Create("DefeatPanel", screenObject);
                victory->SetActive(false);
                defeat->SetActive(false);
                screen = screenObject.AddComponent<EndScreenController>();
                screen->scoringConfig = scoring;
                // Silent by default, so that the tests need neither music nor sound banks. The
                // jingle tests turn this on again after Build.
                screen->playResultJingle = false;
                screen->playVictoryShelfWave = false;
                auto& label = Engine::UI::Place(canvas, "Reward", {0.5f, 0.5f}, {0.0f, 0.0f}, {200.0f, 80.0f});
                rewardLabel = &Engine::UI::AddLabel(label, "", 40.0f, true, {0, 0, 0, 1});
                screen->victoryCoinsAmountLabel = rewardLabel;
                // Without this part the screen has no coin template and no target, and collecting
                // pays without a flight. With it coins start at the reward label and land on the
                // wallet, whose CoinsDisplay shows the balance.
                if (withCoins)
                {
                    auto& cameraObject = SceneObject::Create("Camera");
                    cameraObject.SetTag(Engine::Render::Camera::kMainCameraTag);
                    cameraObject.AddComponent<Engine::Render::Camera>();
                    auto& coin = Engine::UI::Place(canvas, "Coin", {0.5f, 0.5f}, {0.0f, 0.0f}, {40.0f, 40.0f});
                    coin.AddComponent<Engine::UI::Image>();
                    // The coin is a template to be copied, so it stays hidden itself.
                    coin.SetActive(false);
                    auto& wallet = Engine::UI::Place(canvas, "Wallet", {0.5f, 1.0f}, {0.0f, -100.0f}, {200.0f, 80.0f});
                    walletLabel = wallet.AddComponent<Engine::UI::RichTextLabel>();
                    wallet.AddComponent<CoinsDisplay>()->coinsLabel = walletLabel;
                    screen->coinPrefab = &coin;
                    screen->coinTarget = &wallet.Transform();
                    screen->coinStartAnchor = &label.Transform();
                }
                screenObject.SetActive(true);
            });
    }

    void Start(int32_t level = 7, int32_t seconds = 120)
    {
        // The pending level tells the end screen which level the result belongs to, so it is set
        // before the new configuration arrives. Level 0 stands for a playground run without stored
        // progress.
        LevelProgressRuntime::SetPendingLevel(level);
        LevelRuntimeLoader::PushPreview(MakeLevel(RuleId::ColorPalette, RuleId::None, 1, false, 2, seconds));
        host.Step();
        // Starting a level itself unlocks input, which leaves a false in the list. Clearing it
        // here lets a test's history begin with its own first event.
        locks.clear();
    }

    // Raises the evaluation event directly, so that a test can place the win at a chosen moment
    // and even after the countdown has expired.
    void Win() { board->BoardEvaluated.Raise(Solved()); }

    // Steps frames until the task is done, at most the given number, so a task that hangs fails
    // the test and does not block it. A failed assertion in here leaves this helper but not the
    // calling test.
    template <class T> void Await(const Engine::World::Task<T>& task, int frames = 600)
    {
        for (int i = 0; i < frames && !task.IsCompleted(); ++i)
            host.Step();
        ASSERT_TRUE(task.IsCompleted());
        task.Result();
    }

    // The game's server in the embedded cloud with a new player signed in, as in a real run.
    void SignIn()
    {
        // The flag is set right after the install and before the waits, so TearDown removes the
        // server even when initializing or signing in fails.
        ServerHost::Install({});
        _serverInstalled = true;
        Await(Engine::Cloud::Cloud::InitializeAsync({}));
        Await(Engine::Cloud::Auth::SignInAnonymouslyAsync());
    }
    bool _serverInstalled = false;
    // Raises the expiry without letting the clock run. Tests that care about the remaining time
    // advance the host past the end of the countdown instead.
    void Lose() { timer->TimerExpired.Raise(); }

    Engine::Assets::AssetRef<ScoringConfig> scoring;
    // These point into the loaded scene and are not owned here. Another Build in the same test
    // sets them anew, so a pointer copied before it must not be used afterwards.
    BoardController* board = nullptr;
    LevelRuntimeLoader* loader = nullptr;
    HUDTimer* timer = nullptr;
    EndScreenController* screen = nullptr;
    SceneObject* victory = nullptr;
    SceneObject* defeat = nullptr;
    Engine::UI::TextLabel* rewardLabel = nullptr;
    Engine::UI::RichTextLabel* walletLabel = nullptr;
    std::vector<bool> locks;
};

TEST_F(EndScreenTest, TheFirstResultOfARunStandsAndLocksInput)
{
    enum Event
    {
        W,
        L
    };
    struct Case
    {
        const char* name;
        std::vector<Event> events;
        bool victoryShown;
        bool defeatShown;
        std::vector<bool> locks;
    };
    // The later event of a pair changes nothing: after a win the expiry neither shows the defeat
    // panel nor adds a second lock, and the same holds the other way round.
    const Case cases[] = {
        {"win first", {W}, true, false, {true}},
        {"loss first", {L}, false, true, {true}},
        {"win then expiry", {W, L}, true, false, {true}},
        {"expiry then solved board", {L, W}, false, true, {true}},
        {"a second solved validation", {W, W}, true, false, {true}},
    };
    Build();
    for (const Case& c : cases)
    {
        // One scene serves the cases in turn, so Start also has to clear the result of the case
        // before; a leftover would make the next one fail.
        Start();
        for (Event e : c.events)
            e == W ? Win() : Lose();
        EXPECT_EQ(victory->ActiveSelf(), c.victoryShown) << c.name;
        EXPECT_EQ(defeat->ActiveSelf(), c.defeatShown) << c.name;
        EXPECT_EQ(locks, c.locks) << c.name;
        EXPECT_TRUE(screen->ResultFinalized()) << c.name;
    }
    Start();
    EXPECT_FALSE(victory->ActiveSelf()) << "a new level hides the result";
    EXPECT_EQ(locks, std::vector<bool>{}) << "cleared in Start";
}

TEST_F(EndScreenTest, ANewLevelUnlocksInputAndClearsTheResult)
{
    Build();
    Start();
    Win();
    // The level is pushed here without Start, because Start clears the lock list and the unlock
    // this test looks for would be lost.
    LevelRuntimeLoader::PushPreview(MakeLevel(RuleId::ColorPalette, RuleId::None));
    host.Step();
    EXPECT_EQ(locks, (std::vector<bool>{true, false}));
    EXPECT_FALSE(screen->ResultFinalized());
    EXPECT_FALSE(screen->HasRewardResult());
    EXPECT_EQ(rewardLabel->Text(), "0");
}

TEST_F(EndScreenTest, AWinPaysOnlyWhatItAddsToTheLevelsBestCoins)
{
    struct Case
    {
        int32_t level;
        int32_t storedBest;
        int32_t pays;
    };
    // A quick win scores 3 stars and 50 coins under the default scoring.
    for (const Case& c : {Case{7, 30, 20}, Case{7, 50, 0}, Case{7, 80, 0}, Case{7, 0, 50}, Case{0, 30, 50}})
    {
        PlayerStateCache::ResetForTests();
        GoOnline(100, 0, 0, 0, 7, c.storedBest);
        Build();
        Start(c.level);
        host.Advance(5.0);
        Win();
        EXPECT_EQ(screen->LastStars(), 3) << c.storedBest;
        // The score of the run stays 50 whatever the payment is. It is the value to store as the
        // new best, while PendingCoins is the amount that goes to the wallet.
        EXPECT_EQ(screen->PendingBestCoins(), 50) << c.storedBest;
        EXPECT_EQ(screen->PendingCoins(), c.pays) << c.level << " " << c.storedBest;
        EXPECT_EQ(screen->RewardCoinsTarget(), c.pays);
        EXPECT_EQ(rewardLabel->Text(), std::to_string(c.pays));
    }
}

TEST_F(EndScreenTest, ALossPaysNothingAndScoresZero)
{
    Build();
    Start();
    // A loss from a fresh start: no stars, no coins and no reward result that could be collected.
    Lose();
    EXPECT_EQ(screen->LastStars(), 0);
    EXPECT_EQ(screen->PendingCoins(), 0);
    EXPECT_FALSE(screen->HasRewardResult());
}

TEST_F(EndScreenTest, CollectingReportsTheResultOnceAndPaysOnce)
{
    // With a best of 30 the 50 scored coins pay 20. The wallet therefore goes from 100 to 120, and
    // the best kept for level 7 rises to 50.
    GoOnline(100, 0, 0, 0, 7, 30);
    Build();
    Start(7);
    host.Advance(5.0);
    Win();
    std::vector<std::pair<int32_t, int32_t>> persisted;
    // Collects the calls of the event, so the comparison below checks the number of reports as
    // well as their stars and coins.
    screen->VictoryRewardsPersisted.Add([&](int32_t stars, int32_t coins) { persisted.emplace_back(stars, coins); });
    auto first = screen->CollectCoinsAsync(nullptr, false);
    host.Advance(20.0);
    ASSERT_TRUE(first.IsCompleted());
    EXPECT_FALSE(first.Result()) << "no flight without a coin template";
    EXPECT_TRUE(screen->ResultPersisted());
    EXPECT_EQ(persisted, (std::vector<std::pair<int32_t, int32_t>>{{3, 20}}));
    int32_t best = 0;
    ASSERT_TRUE(PlayerStateCache::TryGetLevelBestCoins(7, best));
    EXPECT_EQ(best, 50);
    EXPECT_EQ(PlayerStateCache::GetCoins(), 120);

    // Opened after the first collection has finished, so a warning found in it can come only from
    // the second call.
    Engine::Core::Log::ScopedCapture log;
    auto second = screen->CollectCoinsAsync(nullptr, false);
    host.Step();
    ASSERT_TRUE(second.IsCompleted());
    EXPECT_FALSE(second.Result());
    EXPECT_TRUE(
        log.Contains(LogType::Warning, "[EndScreenController] CollectCoinsAsync skipped: coins already collected."));
    // The balance is checked a second time: a repeated collection has to answer false and must
    // leave the 120 coins as they were.
    EXPECT_EQ(PlayerStateCache::GetCoins(), 120);
}

TEST_F(EndScreenTest, AWinWithoutImprovementStillReportsAndFlushesWithZeroCoins)
{
    // The stored best equals the 50 coins this run scores, so the win adds nothing.
    GoOnline(100, 0, 0, 0, 7, 50);
    Build();
    Start(7);
    host.Advance(5.0);
    Win();
    std::vector<int32_t> coins;
    screen->VictoryRewardsPersisted.Add([&](int32_t, int32_t delta) { coins.push_back(delta); });
    // With true as the second argument the task answers true although this scene has no coin
    // template. The same scene with false answered false in the test before.
    auto task = screen->CollectCoinsAsync(nullptr, true);
    host.Advance(20.0);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_TRUE(task.Result());
    // One report with a delta of zero: the result is still passed on when there is nothing to pay,
    // and the coins count as collected afterwards.
    EXPECT_EQ(coins, std::vector<int32_t>{0});
    EXPECT_TRUE(screen->CoinsCollected());
}

TEST_F(EndScreenTest, NextLevelFollowsTheRoom)
{
    struct Case
    {
        int32_t current, start, end;
        std::vector<int32_t> completed;
        int32_t next;
    };
    // Columns are the current level, the first and last level of the room, the completed ones and
    // the expected answer. Inside the room the next number follows (3 gives 4), and the last level
    // gives 0 even with levels still open. From outside the room it is the first level not yet
    // completed (1 and 2 done gives 3), or 0 if there is none. A room that starts at 0, or that
    // starts after its end, gives 0.
    const Case cases[] = {
        {3, 1, 5, {}, 4}, {5, 1, 5, {}, 0}, {9, 1, 5, {1, 2}, 3}, {9, 1, 5, {1, 2, 3, 4, 5}, 0},
        {3, 0, 5, {}, 0}, {3, 6, 5, {}, 0},
    };
    for (const Case& c : cases)
    {
        // Stands in for stored progress: a level counts as completed if the row lists it.
        auto done = [&c](int32_t level)
        { return std::find(c.completed.begin(), c.completed.end(), level) != c.completed.end(); };
        EXPECT_EQ(EndScreenController::ResolveNextLevel(c.current, c.start, c.end, done), c.next)
            << c.current << " in " << c.start << ".." << c.end;
    }
}

TEST_F(EndScreenTest, CoinValuesAddUpToTheAward)
{
    struct Case
    {
        int32_t coins, maxVisuals;
        std::vector<int32_t> values;
    };
    // The coins are spread as evenly as possible over at most maxVisuals pieces, with the
    // remainder at the front: 7 over 3 gives 3, 2, 2. A cap of 0 means no cap, and a cap above the
    // award gives one piece per coin. No coins give no pieces, so the sum matches the award in
    // each row.
    for (const Case& c :
         {Case{7, 3, {3, 2, 2}}, Case{1, 0, {1}}, Case{5, 0, {1, 1, 1, 1, 1}}, Case{2, 12, {1, 1}}, Case{0, 3, {}}})
        EXPECT_EQ(EndScreenController::SplitCoinValues(c.coins, c.maxVisuals), c.values) << c.coins;
}

TEST_F(EndScreenTest, TheCoinFlightLandsEveryCoinOnTheWallet)
{
    // A best of 43 leaves 7 of the 50 coins to pay. With the cap of 3 set below, three coins fly
    // with the values 3, 2 and 2.
    GoOnline(100, 0, 0, 0, 7, 43);
    Build(true);
    screen->maxCoinVisuals = 3;
    Start(7);
    host.Advance(5.0);
    Win();
    ASSERT_EQ(screen->PendingCoins(), 7);
    auto collect = screen->CollectCoinsAsync(nullptr, true);
    host.Advance(10.0);
    ASSERT_TRUE(collect.IsCompleted());
    ASSERT_TRUE(collect.Result());
    // The flight was started with the balance before the award on the wallet.
    auto wait = screen->WaitForCoinAnimationCompleteAsync();
    host.Advance(3.0);
    EXPECT_TRUE(wait.IsCompleted());
    // 100 coins plus the 7 carried over by the flight. The reward label has counted down to 0
    // meanwhile, and no coin object is left in the scene.
    EXPECT_EQ(walletLabel->Text(), "107");
    EXPECT_EQ(rewardLabel->Text(), "0");
    EXPECT_EQ(screen->LiveCoinObjects(), 0u);
    EXPECT_FALSE(screen->CoinsCollecting());
}

TEST_F(EndScreenTest, ClearingTheFlightHalfwayEndsTheWait)
{
    GoOnline(100, 0, 0, 0, 7, 0);
    Build(true);
    Start(7);
    host.Advance(5.0);
    Win();
    auto collect = screen->CollectCoinsAsync(nullptr, true);
    // Before the flush answers nothing flies; step until the first coins are out.
    for (int i = 0; i < 600 && screen->LiveCoinObjects() == 0; ++i)
        host.Step();
    ASSERT_EQ(screen->LiveCoinObjects(), 50u) << "one coin per coin with no cap";
    // The wait starts while coins are in the air and must still be open a frame later, or its
    // completion below would prove nothing.
    auto wait = screen->WaitForCoinAnimationCompleteAsync();
    host.Step();
    EXPECT_FALSE(wait.IsCompleted());
    // A new level removes the flying coins. The waiting task has to be completed by that as well,
    // since no coin will land any more to complete it.
    LevelRuntimeLoader::PushPreview(MakeLevel(RuleId::ColorPalette, RuleId::None));
    host.Step(2);
    EXPECT_TRUE(wait.IsCompleted());
    EXPECT_EQ(screen->LiveCoinObjects(), 0u);
}

TEST_F(EndScreenTest, TheRewardedDoubleCountsUpAndIsKeptOncePerLevel)
{
    // The win pays 20, so the double brings the target to 40. The pending amount itself keeps its
    // single value.
    GoOnline(100, 0, 0, 0, 7, 30);
    Build();
    Start(7);
    host.Advance(5.0);
    Win();
    int32_t completed = 0;
    screen->RewardedAdCompleted.Add([&] { ++completed; });
    screen->NotifyVictoryRewardedAdCompleted();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(screen->RewardCoinsTarget(), 40);
    EXPECT_EQ(screen->PendingCoins(), 20) << "the single amount stays";
    // The label counts from 20 to 40 over time. After a tenth of a second it has to lie strictly
    // between them, which tells a running count from a jump; a second later it has arrived.
    host.Advance(0.1);
    EXPECT_GT(std::stoi(rewardLabel->Text()), 20) << "counting up";
    EXPECT_LT(std::stoi(rewardLabel->Text()), 40);
    host.Advance(1.0);
    EXPECT_EQ(rewardLabel->Text(), "40");
    // The use is stored in the preferences under a key that ends in the level number. This is what
    // still blocks the double further down, after the player cache has been reset.
    EXPECT_EQ(Engine::Prefs::Preferences::GetInt(std::string(EndScreenController::RewardedX2KeyPrefix) + "7", 0), 1);
    screen->NotifyVictoryRewardedAdCompleted();
    EXPECT_EQ(completed, 1) << "once per run";

    // The same level again: the device's quota of one is used up.
    PlayerStateCache::ResetForTests();
    GoOnline(100, 0, 0, 0, 7, 0);
    Start(7);
    host.Advance(5.0);
    Win();
    screen->NotifyVictoryRewardedAdCompleted();
    EXPECT_EQ(completed, 1);
    // With no stored best the win pays 50. The refused double leaves the target there and does not
    // raise it to 100.
    EXPECT_EQ(screen->RewardCoinsTarget(), 50);

    // A playground run keeps no quota.
    Start(0);
    host.Advance(5.0);
    Win();
    screen->NotifyVictoryRewardedAdCompleted();
    EXPECT_EQ(completed, 2);
}

TEST_F(EndScreenTest, AGrantedContinueAddsTimeAndTheNextResultCountsAgain)
{
    DIVovoziDozo::ServicesLocator::Register<DIVovoziDozo::Services::Ads::IAdsService>(
        std::make_shared<Testing::ScriptedAdsService>());
    Build();
    Start(7, 30);
    // The 30-second countdown really runs out here, rather than through Lose, so the time added by
    // the continue can be measured from zero.
    host.Advance(31.0);
    ASSERT_TRUE(screen->ResultFinalized()) << "the countdown expired";
    ASSERT_TRUE(defeat->ActiveSelf());
    screen->OnContinueAuthorized();
    EXPECT_FALSE(screen->ResultFinalized());
    EXPECT_EQ(screen->DefeatContinueUses(), 1);
    // One lock from the loss and one unlock from the continue. Without the unlock the countdown
    // would run on over a board that takes no input.
    EXPECT_EQ(locks, (std::vector<bool>{true, false}));
    EXPECT_FALSE(defeat->ActiveSelf());
    // The continue grants 15 seconds. The tolerance leaves room for the frames in which the timer
    // has already run.
    EXPECT_NEAR(timer->TimeRemaining(), 15.0f, 0.05f);
    host.Advance(1.0);
    EXPECT_NEAR(timer->TimeRemaining(), 14.0f, 0.05f) << "the countdown runs again";
    // The continue has withdrawn the loss, so a result can be decided again and this time the win
    // stands.
    Win();
    EXPECT_TRUE(victory->ActiveSelf()) << "a solved board after a continue is a win";

    // The default allows one continue per run.
    Start(7, 30);
    host.Advance(31.0);
    screen->OnContinueAuthorized();
    // The 15 granted seconds run out within 16, giving a second loss in the same run. The use
    // count began again with Start, so the refusal that follows comes from this run's own
    // continue.
    host.Advance(16.0);
    ASSERT_TRUE(screen->ResultFinalized());
    screen->OnContinueAuthorized();
    EXPECT_TRUE(screen->ResultFinalized()) << "no second continue";
    EXPECT_EQ(screen->DefeatContinueUses(), 1);
}

TEST_F(EndScreenTest, AContinueRewardAfterANewLevelAddsNoTime)
{
    DIVovoziDozo::ServicesLocator::Register<DIVovoziDozo::Services::Ads::IAdsService>(
        std::make_shared<Testing::ScriptedAdsService>());
    Build();
    Start(7, 30);
    host.Advance(31.0);
    // The ad's answer arrives late, after the player has already begun another level. The grant
    // belongs to the lost run, so the new countdown must keep its value and the new run its unused
    // continue.
    Start(7, 30);
    const float before = timer->TimeRemaining();
    screen->OnContinueAuthorized();
    EXPECT_FLOAT_EQ(timer->TimeRemaining(), before);
    EXPECT_EQ(screen->DefeatContinueUses(), 0);
}

TEST_F(EndScreenTest, WithoutPresentationTargetsTheLevelIsIgnored)
{
    LoadScene(
        [this]
        {
            auto& root = SceneObject::Create("LevelRoot");
            board = root.AddComponent<BoardController>();
            loader = root.AddComponent<LevelRuntimeLoader>();
            timer = SceneObject::Create("Timer").AddComponent<HUDTimer>();
            // The controller gets no panels and no popups. Locking the input for a result that
            // cannot be shown would leave the player stuck, so neither event may finalize anything
            // or call the lock.
            screen = SceneObject::Create("EndScreen").AddComponent<EndScreenController>();
        });
    Start();
    Win();
    Lose();
    EXPECT_FALSE(screen->ResultFinalized());
    EXPECT_TRUE(locks.empty());
}

// Boosters ----------------------------------------------------------------------------------------------------------

class BoostersTest : public EndScreenTest
{
  protected:
    void BuildBoosters()
    {
        Build();
        auto& object = SceneObject::Create("Boosters");
        // Inactive until the references are wired and the services are set, because the boosters
        // begin to work when they are enabled.
        object.SetActive(false);
        boosters = object.AddComponent<GameplayBoostersController>();
        boostersConfig = Engine::Assets::Asset::Create<BoostersConfig>();
        boosters->config = boostersConfig;
        boosters->timer = timer;
        boosters->boardController = board;
        // The loop goes over the addresses of the three members, so one call creates a button and
        // stores it in its own field.
        for (auto* slot : {&extendButton, &stopButton, &shelfButton})
            *slot = &Engine::UI::AddButton(object, "Button", "", {0.5f, 0.5f}, {0, 0}, {100, 100}, {1, 1, 1, 1}, 20.0f,
                                           {0, 0, 0, 1});
        boosters->timeExtendButton = extendButton;
        boosters->timeStopButton = stopButton;
        boosters->autoShelfButton = shelfButton;
        GameplayBoostersController::Services services;
        // The id is the length of the list after adding the reason, so the first lock gets 1.
        // Tests that expect 1 in the released list check that the same lock is given back.
        services.acquireInputLock = [this](const std::string& reason)
        {
            lockReasons.push_back(reason);
            return static_cast<int32_t>(lockReasons.size());
        };
        services.releaseInputLock = [this](int32_t id) { released.push_back(id); };
        GameplayBoostersController::SetServices(services);
        object.SetActive(true);
        host.Advance(1.0);
    }

    // The store sells the boosters while the level runs.
    static void Own(int32_t extend, int32_t stop, int32_t shelf)
    {
        using UI::Store::StorePurchaseUpdate;
        // Passes the stock as absolute counts and no deltas, with the coins marked as not carried,
        // so the balance stays out of it. The boosters have to be enabled at this moment, since
        // they do not follow purchases while disabled.
        auto counts = std::make_shared<StorePurchaseUpdate::ItemMap>(
            StorePurchaseUpdate::ItemMap{{"TIME_EXTEND", extend}, {"TIME_PAUSE", stop}, {"AUTO_SHELF", shelf}});
        UI::Store::StorePurchaseEvents::Raise(
            StorePurchaseUpdate("test", StorePurchaseUpdate::CoinsNotCarried, 0, counts, nullptr));
    }

    GameplayBoostersController* boosters = nullptr;
    Engine::Assets::AssetRef<BoostersConfig> boostersConfig;
    Engine::UI::Button* extendButton = nullptr;
    Engine::UI::Button* stopButton = nullptr;
    Engine::UI::Button* shelfButton = nullptr;
    std::vector<std::string> lockReasons;
    std::vector<int32_t> released;
};

TEST_F(BoostersTest, ButtonsFollowUnlockLevelsCountsAndTheOnlineRule)
{
    struct Case
    {
        int32_t level;
        bool online;
        bool extendShown, stopShown, shelfShown;
        bool extendUsable;
    };
    // At level 7 no button is shown, at 8 the time extend, at 16 also the time stop and at 22 all
    // three. The last row is level 22 offline: the buttons stay visible but the extend cannot be
    // used.
    const Case cases[] = {
        {7, true, false, false, false, false}, {8, true, true, false, false, true},
        {16, true, true, true, false, true},   {22, true, true, true, true, true},
        {22, false, true, true, true, false},
    };
    SignIn();
    for (const Case& c : cases)
    {
        // Offline: the cache has not heard from the server in this run.
        Engine::Cloud::CloudFaults::SetOffline(!c.online);
        if (!c.online)
            PlayerStateCache::ResetForTests();
        LevelProgressRuntime::SetPendingLevel(c.level);
        BuildBoosters();
        Start(c.level);
        boosters->RefreshFromSave();
        host.Advance(1.0);
        // Two of each are in stock before the checks, so a button that cannot be used is down to
        // the level or the connection and not to an empty stock.
        Own(2, 2, 2);
        // Shown is read from the object's own active flag, usable from the button. The two are
        // separate because an offline player still sees the buttons.
        EXPECT_EQ(extendButton->Object().ActiveSelf(), c.extendShown) << c.level;
        EXPECT_EQ(stopButton->Object().ActiveSelf(), c.stopShown) << c.level;
        EXPECT_EQ(shelfButton->Object().ActiveSelf(), c.shelfShown) << c.level;
        EXPECT_EQ(extendButton->Interactable(), c.extendUsable)
            << c.level << " online=" << c.online << " loaded=" << boosters->ProgressLoaded()
            << " count=" << boosters->Progress().timeExtendCount << " inPlay=" << boosters->LevelInPlay();
    }
}

TEST_F(BoostersTest, ATimeExtendSpendsThroughThePendingMatchAndAddsTime)
{
    SignIn();
    LevelProgressRuntime::SetPendingLevel(20);
    BuildBoosters();
    Start(20, 60);
    host.Advance(1.0);
    // Level 20 has the extend and the stop unlocked, so the stock covers these two. One extend is
    // left after the use below, which lets the test look for its button to come back after the
    // stop.
    Own(2, 1, 0);
    int32_t used = 0;
    boosters->TimeExtendUsed.Add([&] { ++used; });
    const float before = timer->TimeRemaining();
    boosters->HandleTimeExtendPressed();
    EXPECT_EQ(used, 1);
    EXPECT_NEAR(timer->TimeRemaining(), before + 15.0f, 0.01f);
    // The use is noted as a delta of -1 in the pending match, while the count shown to the player
    // drops from 2 to 1 at once.
    EXPECT_EQ(LevelProgressRuntime::PendingItemDeltas().at("TIME_EXTEND"), -1);
    EXPECT_EQ(boosters->Progress().timeExtendCount, 1);

    // A time stop pauses the countdown, locks the board and holds every button while it is shown.
    boosters->HandleTimeStopPressed();
    EXPECT_EQ(lockReasons, std::vector<std::string>{"TimeStop"});
    EXPECT_TRUE(boosters->TimeStopActive());
    EXPECT_FALSE(extendButton->Interactable());
    const float paused = timer->TimeRemaining();
    // Five seconds pass on the host and none on the countdown, so the remaining time must be equal
    // and not just close.
    host.Advance(5.0);
    EXPECT_FLOAT_EQ(timer->TimeRemaining(), paused);
    // With the five seconds before, 16 have passed, one more than the 15 the stop lasts. The lock
    // is released by its id and the buttons take input again.
    host.Advance(11.0);
    EXPECT_EQ(released, std::vector<int32_t>{1});
    EXPECT_FALSE(boosters->TimeStopActive());
    EXPECT_TRUE(extendButton->Interactable());
}

TEST_F(BoostersTest, AFinishedLevelTakesNoBooster)
{
    SignIn();
    LevelProgressRuntime::SetPendingLevel(22);
    BuildBoosters();
    Start(22, 30);
    host.Advance(1.0);
    Own(2, 2, 2);
    ASSERT_TRUE(extendButton->Interactable());
    // Together with the second before the purchase this makes 31 seconds, one more than the level
    // has.
    host.Advance(30.0);
    ASSERT_TRUE(screen->ResultFinalized());
    EXPECT_FALSE(extendButton->Interactable()) << "refreshed when the countdown stops";
    // The handlers are called directly and so get past the disabled buttons. The refusal has to
    // sit in the handlers themselves, or a press arriving in the last frame could still spend a
    // booster.
    boosters->HandleTimeExtendPressed();
    boosters->HandleTimeStopPressed();
    boosters->HandleAutoShelfPressed();
    EXPECT_TRUE(LevelProgressRuntime::PendingItemDeltas().empty()) << "nothing spent after the countdown expired";
    EXPECT_EQ(boosters->Progress().timeExtendCount, 2);
}

TEST_F(BoostersTest, OfflineBoostersSpendNothing)
{
    LevelProgressRuntime::SetPendingLevel(22);
    BuildBoosters();
    // There is no SignIn here and the cache has been reset, so the press meets a run that has not
    // heard from a server. Nothing may enter the pending match.
    Start(22, 60);
    boosters->HandleTimeExtendPressed();
    EXPECT_TRUE(LevelProgressRuntime::PendingItemDeltas().empty());
}

TEST_F(BoostersTest, PurchasesSetOrAddToTheCounts)
{
    using UI::Store::StorePurchaseUpdate;
    SignIn();
    LevelProgressRuntime::SetPendingLevel(22);
    BuildBoosters();
    Start(22, 60);
    host.Advance(1.0);
    Own(1, 1, 1);
    struct Case
    {
        StorePurchaseUpdate::ItemMap counts, deltas;
        int32_t extend, stop, shelf;
    };
    // The rows build on each other, starting from 1, 1, 1. A count replaces the stock (the stop
    // becomes 5) and a delta adds to it (the extend goes from 1 to 3). If both name the same item
    // the count wins, and -4 ends at 0 in spite of the delta of 3. A delta of -9 on 5 also stops
    // at 0. Keys are case-sensitive, so time_extend changes nothing.
    const Case cases[] = {
        {{{"TIME_PAUSE", 5}}, {}, 1, 5, 1},
        {{}, {{"TIME_EXTEND", 2}}, 3, 5, 1},
        {{{"AUTO_SHELF", -4}}, {{"AUTO_SHELF", 3}}, 3, 5, 0},
        {{}, {{"TIME_PAUSE", -9}}, 3, 0, 0},
        {{{"time_extend", 7}}, {}, 3, 0, 0},
    };
    for (const Case& c : cases)
    {
        UI::Store::StorePurchaseEvents::Raise(StorePurchaseUpdate(
            "p", StorePurchaseUpdate::CoinsNotCarried, 0, std::make_shared<StorePurchaseUpdate::ItemMap>(c.counts),
            std::make_shared<StorePurchaseUpdate::ItemMap>(c.deltas)));
        EXPECT_EQ(boosters->Progress().timeExtendCount, c.extend);
        EXPECT_EQ(boosters->Progress().timeStopCount, c.stop);
        EXPECT_EQ(boosters->Progress().autoShelfCount, c.shelf);
    }
    EXPECT_FALSE(stopButton->Interactable()) << "refreshed: none left";
    // Disabling the object must end its subscription to purchases. The stop count was 0 before, so
    // the 4 raised next would show at once if it were still listening.
    boosters->Object().SetActive(false);
    Own(4, 4, 4);
    EXPECT_EQ(boosters->Progress().timeStopCount, 0) << "not followed while disabled";
}

} // namespace
} // namespace QLX::Playground

// Auto shelf --------------------------------------------------------------------------------------------------------

namespace QLX::Playground
{
namespace
{

// A colour level: `colours[id]` is book id's colour; layouts list book ids slot by slot (shelf, row, column).
std::shared_ptr<const LevelRuntimeConfig>
ColourLevel(int32_t shelves, int32_t columns, const std::vector<int32_t>& colours, const std::vector<int32_t>& start,
            const std::vector<int32_t>& goal, std::vector<int32_t> lockedIds = {},
            std::vector<int32_t> blockedSlots = {})
{
    // A shelf has one row here, so slot numbers run along the shelves: with 4 columns, shelf 1
    // begins at slot 4. There are as many books as slots, and colours, start and goal need that
    // many entries.
    const int32_t count = shelves * columns;
    std::vector<BookMeta> catalog;
    std::vector<BookVisualDescriptor> visuals;
    for (int32_t i = 0; i < count; ++i)
    {
        BookMeta book;
        book.Id = i;
        book.GroupMask = static_cast<BookGroupMask>(7);
        // Index and book id are the same number, so the colour list is read by id and not by the
        // place a book stands in.
        book.ColorIndex = colours[static_cast<size_t>(i)];
        catalog.push_back(book);
        visuals.emplace_back("BOOK_SIZE_M", std::vector<BookOverlayRequest>{});
    }
    // Two lists of equal length with different meanings: locked is indexed by book id and travels
    // with the book, blocked is indexed by slot and stays in its place.
    std::vector<bool> locked(static_cast<size_t>(count), false);
    for (int32_t id : lockedIds)
        locked[static_cast<size_t>(id)] = true;
    std::vector<bool> blocked(static_cast<size_t>(count), false);
    for (int32_t slot : blockedSlots)
        blocked[static_cast<size_t>(slot)] = true;
    // Colour is the one rule, so a row counts as solved when its colours match the goal. Which of
    // several books of one colour stands in a slot makes no difference.
    return std::make_shared<const LevelRuntimeConfig>(LevelRuntimeConfig::Params{
        .seed = 3,
        .dimensions = BoardDimensions(shelves, 1, columns),
        .primaryRule = RuleId::ColorPalette,
        .secondaryRule = RuleId::None,
        .timeSeconds = 120,
        .libraryId = "LIBRARY_DEFAULT",
        .catalog = catalog,
        .startLayout = start,
        .goalLayout = goal,
        .visuals = visuals,
        .lockedBooks = locked,
        .blockedSlots = blocked,
        .logicalBandsPerShelf = 1,
    });
}

class AutoShelfTest : public BoostersTest
{
  protected:
    // Pushes a prepared level in place of the one from Start. The pending level is left alone, so
    // the unlocks follow whatever the test set before.
    void Play(const std::shared_ptr<const LevelRuntimeConfig>& level)
    {
        LevelRuntimeLoader::PushPreview(level);
        host.Step();
    }

    std::vector<int32_t> Layout() const
    {
        // Copies the span into a vector, so a layout taken before a move keeps its values while
        // the board goes on changing.
        auto span = board->Grid()->WorkingState()->Layout();
        return std::vector<int32_t>(span.begin(), span.end());
    }
};

// The plan names a row and the book wanted in each of its slots, without moving anything. For a
// row to be chosen, a colour has to stand together in the goal and has to have exactly as many
// books as the row wants of it.
TEST_F(AutoShelfTest, ThePlanPicksARowWhoseBooksCanAllBeBroughtThere)
{
    struct Case
    {
        // shelf and desired matter only in rows with found set; the loop skips them otherwise.
        const char* name;
        int32_t shelves, columns;
        std::vector<int32_t> colours, start, goal, locked, blocked;
        bool found;
        int32_t shelf;
        std::vector<int32_t> desired;
    };
    // In the first row the goal wants four books of colour 0 on shelf 0. They stand in slots 0, 2,
    // 4 and 6 as books 0, 2, 1 and 3, and this order becomes the plan. In the second, shelf 0
    // wants two books of colour 1 where three exist, and shelf 2 wants four of colour 2 where
    // seven exist, so no shelf fits. With slot 2 blocked, shelf 0 cannot fetch book 1 from it and
    // shelf 1 contains it, so both drop out.
    const Case cases[] = {
        {"two colours, the first unsolved row, its books in slot order",
         2,
         4,
         {0, 0, 0, 0, 1, 1, 1, 1},
         {0, 4, 2, 6, 1, 5, 3, 7},
         {0, 1, 2, 3, 4, 5, 6, 7},
         {},
         {},
         true,
         0,
         {0, 2, 1, 3}},
        {"groups A A B B with 2 A and 3 B books fit no row",
         3,
         4,
         {0, 0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2},
         {5, 0, 2, 6, 1, 7, 3, 8, 9, 4, 10, 11},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         {},
         {},
         false,
         0,
         {}},
        {"a group split by another (A B A) refuses the row, and the other row's groups hold more books than it has",
         2,
         3,
         {0, 1, 0, 1, 1, 0},
         {3, 0, 1, 2, 4, 5},
         {0, 1, 2, 3, 4, 5},
         {},
         {},
         false,
         0,
         {}},
        {"A A B B with exactly two of each is planned, A books first",
         2,
         4,
         {0, 0, 1, 1, 2, 2, 2, 2},
         {2, 4, 0, 5, 3, 1, 6, 7},
         {0, 1, 2, 3, 4, 5, 6, 7},
         {},
         {},
         true,
         0,
         {0, 1, 2, 3}},
        {"a blocked slot in the row refuses it; the other row is taken",
         2,
         2,
         {0, 0, 1, 1},
         {0, 2, 1, 3},
         {0, 1, 2, 3},
         {},
         {0},
         true,
         1,
         {2, 3}},
        {"a needed book in a blocked slot of another row refuses the row",
         2,
         2,
         {0, 0, 1, 1},
         {0, 2, 1, 3},
         {0, 1, 2, 3},
         {},
         {2},
         false,
         0,
         {}},
        {"a locked book in the way does not refuse the row",
         2,
         2,
         {0, 0, 1, 1},
         {0, 2, 1, 3},
         {0, 1, 2, 3},
         {2},
         {},
         true,
         0,
         {0, 1}},
    };
    BuildBoosters();
    for (const Case& c : cases)
    {
        Play(ColourLevel(c.shelves, c.columns, c.colours, c.start, c.goal, c.locked, c.blocked));
        int32_t shelf = -1, row = -1;
        std::vector<int32_t> desired;
        std::vector<bool> solved;
        const bool found = boosters->TrySelectAutoShelfTarget(shelf, row, desired, solved);
        EXPECT_EQ(found, c.found) << c.name;
        // Without a plan the outputs mean nothing. If only one side says found, the comparison
        // above has already failed.
        if (!found || !c.found)
            continue;
        EXPECT_EQ(shelf, c.shelf) << c.name;
        EXPECT_EQ(row, 0) << c.name;
        EXPECT_EQ(desired, c.desired) << c.name;
    }
}

TEST_F(AutoShelfTest, TheRoutineSwapsTheRowIntoPlaceUnlockingBooksWithTheCountdownPaused)
{
    SignIn();
    LevelProgressRuntime::SetPendingLevel(22);
    BuildBoosters();
    // The view sits under the board's object, and the field on the boosters is left empty on the
    // next line.
    SceneObject::Create("BoardView", board->Object()).AddComponent<BoardView>();
    boosters->boardView = nullptr;
    // Book 1 is locked and stands in row 0; red books 0, 1, 2 belong in row 0.
    const std::vector<int32_t> colours = {0, 0, 0, 1, 1, 1};
    // Shelf 0 starts with books 3, 1, 4 and shelf 1 with 0, 5, 2. Books 0 and 2 have to come over,
    // while 3 and 4 of the other colour leave. The last argument locks book 3, which stands in
    // slot 0 and would block the exchange unless it is freed.
    Play(ColourLevel(2, 3, colours, {3, 1, 4, 0, 5, 2}, {0, 1, 2, 3, 4, 5}, {3}));
    host.Advance(1.0);
    Own(0, 0, 1);
    ASSERT_TRUE(shelfButton->Interactable());
    int32_t used = 0;
    boosters->AutoShelfUsed.Add([&] { ++used; });
    boosters->HandleAutoShelfPressed();
    // Checked before a frame has passed: the stock is spent, the input locked and the countdown
    // paused by the press itself, not by a later step of the routine.
    EXPECT_EQ(used, 1);
    EXPECT_TRUE(boosters->AutoShelfRunning());
    EXPECT_EQ(lockReasons, std::vector<std::string>{"AutoShelf"});
    EXPECT_TRUE(timer->IsPaused());
    EXPECT_FALSE(extendButton->Interactable());
    EXPECT_EQ(LevelProgressRuntime::PendingItemDeltas().at("AUTO_SHELF"), -1);
    // Two seconds are enough for the swaps. Afterwards the pause and the lock have to be gone, or
    // the level could not go on.
    host.Advance(2.0);
    EXPECT_FALSE(boosters->AutoShelfRunning());
    EXPECT_FALSE(timer->IsPaused());
    EXPECT_EQ(released, std::vector<int32_t>{1});
    const std::vector<int32_t> layout = Layout();
    // Compares colours and not ids, because the three books of colour 0 may stand in any order in
    // the solved row.
    for (int32_t column = 0; column < 3; ++column)
        EXPECT_EQ(colours[static_cast<size_t>(layout[static_cast<size_t>(column)])], 0) << "column " << column;
    // Sorting brings the ids back to 0 to 5 if the routine did nothing but swap; a lost or doubled
    // book would show here.
    std::vector<int32_t> sorted = layout;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int32_t>{0, 1, 2, 3, 4, 5})) << "still a permutation";
    EXPECT_FALSE(board->IsBookLocked(3)) << "the locked book in the way was freed at no cost";
}

TEST_F(AutoShelfTest, NoRowToCompleteSpendsNothing)
{
    SignIn();
    LevelProgressRuntime::SetPendingLevel(22);
    BuildBoosters();
    SceneObject::Create("BoardView", board->Object()).AddComponent<BoardView>();
    // The same layout that the planning test gives as fitting no row. The booster is in stock and
    // the button is pressed, so the missing plan is the sole reason for the refusal.
    Play(ColourLevel(3, 4, {0, 0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {5, 0, 2, 6, 1, 7, 3, 8, 9, 4, 10, 11},
                     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    host.Advance(1.0);
    Own(0, 0, 1);
    // Taken before the press to show that the board is untouched, in addition to the stock and the
    // pending match.
    const std::vector<int32_t> before = Layout();
    boosters->HandleAutoShelfPressed();
    EXPECT_TRUE(LevelProgressRuntime::PendingItemDeltas().empty());
    EXPECT_EQ(boosters->Progress().autoShelfCount, 1);
    EXPECT_EQ(Layout(), before);
}

} // namespace
} // namespace QLX::Playground

// The end screen as the gameplay scene builds it ----------------------------------------------------------------------

namespace QLX::Playground
{
namespace
{

using DIVovoziDozo::SceneFlow::AppState;

// Runs the end screen with the popups that the module builds, and replaces what lies behind them:
// ads between levels and the summary before a level are lists and callbacks here, and requested
// scene changes are collected from the bus. A test presses the real buttons and then reads these
// lists.
class EndScreenPopupTest : public EndScreenTest
{
  protected:
    void SetUp() override
    {
        // The base goes first because it installs a fresh set of services. The callbacks below are
        // added to that set through a reference and would be lost if the order were reversed.
        EndScreenTest::SetUp();
        transitions = DIVovoziDozo::EventBus::Subscribe<DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent>(
            [this](const DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent& e)
            { requested.push_back(e.TargetState()); });
        auto& services = EndScreenController::CurrentServices();
        services.showInterstitial = [this](const std::string& context, const std::string& placement, bool force)
        {
            // Turns a request into one line for comparison: the context, then " forced" if asked
            // for, then the placement if there is one. An unforced request without a placement is
            // just its context, such as match_finished_timeout.
            interstitials.push_back(context + (force ? " forced" : "") + (placement.empty() ? "" : " " + placement));
            return Engine::World::Task<>::CompletedTask();
        };
        services.showPreLevelSummary =
            [this](const EndScreenController::Services::PreLevelRequest& request, std::function<void(int32_t)> onClosed)
        {
            // Keeps the callback so that the test can play the player. Calling closeSummary with 0
            // starts the level, with 1 cancels, and with 2 reports the custom close used for a
            // visit to the store.
            summaries.push_back(request.levelId);
            closeSummary = std::move(onClosed);
            return EndScreenController::Services::PreLevelShown::Popup;
        };
    }

    void TearDown() override
    {
        // The handler writes into this fixture, so it leaves the bus before the fixture is torn
        // down.
        DIVovoziDozo::EventBus::Unsubscribe<DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent>(transitions);
        EndScreenTest::TearDown();
    }

    void BuildScene()
    {
        scoring = Engine::Assets::Asset::Create<ScoringConfig>();
        LoadScene(
            [this]
            {
                auto& root = SceneObject::Create("LevelRoot");
                board = root.AddComponent<BoardController>();
                loader = root.AddComponent<LevelRuntimeLoader>();
                SceneObject::Create("ScoringService").AddComponent<ScoringService>();
                auto& hud = OverlayCanvas("CanvasHUD", 0);
                auto& runtime = SceneObject::Create("RuntimeUI", hud);
                Engine::UI::UiRect::Ensure(runtime).StretchToFill();
                timer = SceneObject::Create("Timer", runtime).AddComponent<HUDTimer>();
                // Sorting order 10 against 0 for the HUD puts the popups in front, so they get the
                // clicks as well.
                auto& popups = OverlayCanvas("CanvasPopUp", 10);
                const EndScreenModule::Built built = EndScreenModule::Build(runtime, popups);
                screen = built.endScreen;
                screen->scoringConfig = scoring;
                screen->playResultJingle = false;
                screen->playVictoryShelfWave = false;
                // The module builds the screen without knowing the board, the loader or the timer;
                // this call connects them. Without it no result event would reach the screen.
                screen->BindRuntime(board, loader, timer, nullptr);
            });
    }

    static SceneObject& OverlayCanvas(const char* name, int order)
    {
        auto& object = SceneObject::Create(name);
        auto* canvas = object.AddComponent<Engine::UI::Canvas>();
        canvas->SetSortingOrder(order);
        // A canvas without a raycaster would be drawn but would take no pointer input.
        object.AddComponent<Engine::UI::UiRaycaster>();
        return object;
    }

    std::string Scenario() const
    {
        auto* player = screen->VictoryPopupInstance()->GetInChildren<UI::PopupSequencePlayer>(
            Engine::World::Inactive::Include, true);
        return player != nullptr ? player->ActiveScenarioId() : "<none>";
    }

    Engine::Core::Subscription transitions;
    std::vector<AppState> requested;
    std::vector<std::string> interstitials;
    std::vector<int32_t> summaries;
    std::function<void(int32_t)> closeSummary;
};

TEST_F(EndScreenPopupTest, TheVictoryPopupPlaysTheScenarioOfItsStarCount)
{
    struct Case
    {
        double seconds;
        int32_t stars;
    };
    BuildScene();
    SceneObject* instance = nullptr;
    // Of the 120 seconds, 5 used give three stars, 75 give two and 100 give one. The last row
    // returns to three stars, to show that the reused popup leaves the one-star scenario again.
    for (const Case& c : {Case{5.0, 3}, Case{75.0, 2}, Case{100.0, 1}, Case{5.0, 3}})
    {
        Start(0);
        host.Advance(c.seconds);
        Win();
        host.Step();
        ASSERT_NE(screen->VictoryPopupInstance(), nullptr);
        // Remembers the popup of the first win; the later rows have to show the same object and
        // not build another.
        if (instance == nullptr)
            instance = screen->VictoryPopupInstance();
        EXPECT_EQ(screen->VictoryPopupInstance(), instance) << "one popup, shown again";
        EXPECT_TRUE(instance->ActiveSelf());
        EXPECT_EQ(screen->LastStars(), c.stars) << c.seconds;
        EXPECT_EQ(Scenario(), std::to_string(c.stars)) << c.seconds;
    }
}

TEST_F(EndScreenPopupTest, TheRewardedContinueThroughItsGateResumesTheCountdown)
{
    auto ads = std::make_shared<Testing::ScriptedAdsService>();
    // The scripted service answers the rewarded ad as watched to the end, so the press goes
    // through the whole gate and not around it as a direct OnContinueAuthorized would.
    ads->result = DIVovoziDozo::Services::Ads::AdsShowResult::Completed();
    DIVovoziDozo::ServicesLocator::Register<DIVovoziDozo::Services::Ads::IAdsService>(ads);
    BuildScene();
    Start(7, 20);
    host.Advance(21.0);
    ASSERT_NE(screen->DefeatPopupInstance(), nullptr);
    ASSERT_TRUE(screen->DefeatPopupInstance()->ActiveSelf());
    Engine::UI::Button* extra = screen->defeatContinueButton.Get();
    ASSERT_NE(extra, nullptr) << "found by name in the popup";
    EXPECT_TRUE(extra->Interactable());
    EXPECT_EQ(extra->Object().GetInChildren<Engine::UI::TextLabel>(Engine::World::Inactive::Include, true)->Text(),
              "+15s");
    extra->Press();
    host.Step(5);
    EXPECT_EQ(ads->rewardedPlacements.size(), 1u) << "one ad for one press";
    EXPECT_FALSE(screen->ResultFinalized());
    EXPECT_FALSE(screen->DefeatPopupInstance()->ActiveSelf());
    // 15 seconds were granted and five frames have run, so a little less than 15 is left. A
    // countdown still standing at zero fails here.
    EXPECT_GT(timer->TimeRemaining(), 14.0f);
    // One second more than was granted, so the run is lost a second time. The popup comes back,
    // but its continue stays disabled.
    host.Advance(16.0);
    ASSERT_TRUE(screen->DefeatPopupInstance()->ActiveSelf()) << "the next expiry is a new loss";
    EXPECT_FALSE(extra->Interactable()) << "the run's one continue is used";
}

TEST_F(EndScreenPopupTest, TheDoubleCoinsButtonDoublesThroughTheAd)
{
    auto ads = std::make_shared<Testing::ScriptedAdsService>();
    ads->result = DIVovoziDozo::Services::Ads::AdsShowResult::Completed();
    DIVovoziDozo::ServicesLocator::Register<DIVovoziDozo::Services::Ads::IAdsService>(ads);
    // Level 9 pays 20 over its best of 30 and the ad makes it 40. The quota key contains the level
    // number, so this use is kept apart from that of level 7.
    GoOnline(100, 0, 0, 0, 9, 30);
    BuildScene();
    Start(9);
    host.Advance(5.0);
    Win();
    Engine::UI::Button* x2 = screen->victoryCollectX2Button.Get();
    ASSERT_NE(x2, nullptr);
    EXPECT_TRUE(x2->Interactable());
    x2->Press();
    // Gives the ad's answer and the counting label time to finish before the text is read.
    host.Advance(1.0);
    EXPECT_TRUE(screen->RewardX2Applied());
    EXPECT_EQ(screen->RewardCoinsTarget(), 40);
    EXPECT_EQ(screen->victoryCoinsAmountLabel->Text(), "40");
    EXPECT_FALSE(x2->Interactable()) << "once per level";
}

TEST_F(EndScreenPopupTest, HomeCollectsOnceAndAsksForHomeOnce)
{
    GoOnline(100, 0, 0, 0, 7, 0);
    BuildScene();
    // Without a coin template no flight delays the way home.
    screen->coinPrefab = nullptr;
    Start(7);
    host.Advance(5.0);
    Win();
    // Two presses in a row with no frame between them, as from a quick double tap. The second has
    // to be ignored while the first is still working, or the payment, the interstitial and the
    // scene request would come twice.
    screen->victoryMainButton->Press();
    screen->victoryMainButton->Press();
    host.Advance(20.0);
    EXPECT_EQ(requested, std::vector<AppState>{AppState::Home});
    EXPECT_EQ(interstitials, std::vector<std::string>{"match_finished_timeout"});
    EXPECT_EQ(PlayerStateCache::GetCoins(), 150);
    EXPECT_FALSE(screen->VictoryPopupInstance()->ActiveSelf());
}

TEST_F(EndScreenPopupTest, ReplayAfterAWinKeepsTheWonResult)
{
    GoOnline(100, 0, 0, 0, 7, 0);
    BuildScene();
    Start(7);
    host.Advance(5.0);
    Win();
    std::vector<std::pair<int32_t, int32_t>> replays;
    // The event carries the stars and coins of the win that is being left, so they are read before
    // the restart clears them.
    screen->VictoryReplayRequested.Add([&](int32_t stars, int32_t coins) { replays.emplace_back(stars, coins); });
    screen->victoryReplayButton->Press();
    host.Advance(20.0);
    EXPECT_EQ(replays, (std::vector<std::pair<int32_t, int32_t>>{{3, 50}}));
    // Not signed in, the match stays pending with the result in it.
    ASSERT_EQ(LevelProgressRuntime::PendingProgressDeltas().count(7), 1u);
    EXPECT_EQ(LevelProgressRuntime::PendingProgressDeltas().at(7).stars, 3)
        << "the won stars are recorded before the level starts again";
    EXPECT_EQ(LevelProgressRuntime::PendingProgressDeltas().at(7).bestCoins, 50);
    EXPECT_EQ(PlayerStateCache::GetCoins(), 150);
    // The same level stays pending. The way back leads through the interlude scene, whose target
    // is set to gameplay, so two steps replace a direct reload.
    EXPECT_EQ(LevelProgressRuntime::PendingLevelId(), 7);
    EXPECT_EQ(requested, std::vector<AppState>{AppState::Interlude});
    EXPECT_EQ(DIVovoziDozo::SceneFlow::SceneFlowInterludeContext::PendingTarget(), AppState::Gameplay);
}

TEST_F(EndScreenPopupTest, ACancelledSummaryLeavesTheLevelAndNextShowsItAgainWithoutPayingTwice)
{
    const std::map<int32_t, std::string> files = {
        {1, "SCENA_001_LEVEL_001.qlx"}, {2, "SCENA_001_LEVEL_002.qlx"}, {3, "SCENA_001_LEVEL_003.qlx"}};
    // Gives the room its level range, 1 to 3, which decides that level 2 follows level 1.
    LevelProgressRuntime::SetRoomContext(1, 1, 3, &files);
    GoOnline(100, 0, 0, 0, 1, 0);
    BuildScene();
    screen->coinPrefab = nullptr;
    Start(1);
    host.Advance(5.0);
    Win();
    screen->victoryNextButton->Press();
    host.Advance(20.0);
    // Next collects first and then opens the summary of level 2. The level being played stays the
    // pending one while the player decides.
    ASSERT_EQ(summaries, std::vector<int32_t>{2});
    EXPECT_EQ(LevelProgressRuntime::PendingLevelId(), 1) << "nothing moves before the next level starts";
    EXPECT_TRUE(screen->VictoryNextTransitionPending());
    const int32_t coins = PlayerStateCache::GetCoins();
    EXPECT_EQ(coins, 150);

    // The cancel has to free the transition, or the next press would be refused as still running.
    closeSummary(1);
    host.Step(2);
    EXPECT_FALSE(screen->VictoryNextTransitionPending());
    screen->victoryNextButton->Press();
    host.Advance(20.0);
    // Both summaries are for level 2. Had the first press already moved the pending level on, the
    // second would have asked for level 3.
    EXPECT_EQ(summaries, (std::vector<int32_t>{2, 2})) << "the same next level, not the one after";
    EXPECT_EQ(PlayerStateCache::GetCoins(), coins) << "paid once";

    // Only this close moves the pending level to 2. The second that follows gives the local save
    // time to take it over.
    closeSummary(0);
    EXPECT_EQ(LevelProgressRuntime::PendingLevelId(), 2) << "starting it moves the level on";
    host.Advance(1.0);
    EXPECT_EQ(LevelProgressStore::LoadLocalOnly().lastSelectedLevelId, 2);
}

TEST_F(EndScreenPopupTest, ASummaryBackFromTheStoreStartsTheNextLevelAsTheNextLevel)
{
    struct Case
    {
        const char* name;
        bool replay;
        int32_t pending;
    };
    // Two ways to go on after the visit: playing from the summary moves to level 2, a replay stays
    // on 1. In both, closing the summary for the store must not decide it.
    for (const Case& c : {Case{"the returning summary's Play", false, 2}, Case{"Replay instead", true, 1}})
    {
        const std::map<int32_t, std::string> files = {
            {1, "SCENA_001_LEVEL_001.qlx"}, {2, "SCENA_001_LEVEL_002.qlx"}, {3, "SCENA_001_LEVEL_003.qlx"}};
        LevelProgressRuntime::SetRoomContext(1, 1, 3, &files);
        GoOnline(100, 0, 0, 0, 1, 0);
        // The fixture's list lasts across the loop, so the summary of the first case would spoil
        // the second comparison.
        summaries.clear();
        BuildScene();
        screen->coinPrefab = nullptr;
        Start(1);
        host.Advance(5.0);
        Win();
        screen->victoryNextButton->Press();
        host.Advance(20.0);
        ASSERT_EQ(summaries, std::vector<int32_t>{2}) << c.name;
        // A booster on the summary visits the store: the summary closes as Custom and comes back by itself after.
        closeSummary(2);
        host.Step(2);
        EXPECT_EQ(LevelProgressRuntime::PendingLevelId(), 1) << c.name << ": the visit itself moves nothing";
        if (c.replay)
        {
            screen->victoryReplayButton->Press();
            host.Advance(5.0);
        }
        else
        {
            // Stands for Play on the summary that came back: that summary is not tied to the
            // callback above, so the start shows only as a request for the interlude with gameplay
            // as its target.
            DIVovoziDozo::SceneFlow::SceneFlowInterludeContext::SetPendingTarget(AppState::Gameplay);
            DIVovoziDozo::EventBus::Publish(DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent(AppState::Interlude));
            host.Advance(1.0);
            EXPECT_EQ(LevelProgressStore::LoadLocalOnly().lastSelectedLevelId, 2) << c.name;
        }
        EXPECT_EQ(LevelProgressRuntime::PendingLevelId(), c.pending) << c.name;
        // A later start of the same scene's level does not move it again.
        DIVovoziDozo::SceneFlow::SceneFlowInterludeContext::SetPendingTarget(AppState::Gameplay);
        // The same request once more. The move to the next level is used up or withdrawn by now,
        // so the pending level stays at 2 after Play and at 1 after the replay.
        DIVovoziDozo::EventBus::Publish(DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent(AppState::Interlude));
        EXPECT_EQ(LevelProgressRuntime::PendingLevelId(), c.pending) << c.name;
    }
}

TEST_F(EndScreenPopupTest, NextOnTheRoomsLastLevelGoesHomeWithTheForcedInterstitial)
{
    const std::map<int32_t, std::string> files = {{1, "SCENA_001_LEVEL_001.qlx"}, {2, "SCENA_001_LEVEL_002.qlx"}};
    LevelProgressRuntime::SetRoomContext(1, 1, 2, &files);
    BuildScene();
    screen->coinPrefab = nullptr;
    // Level 2 is the last of a room from 1 to 2, so there is no next level and no summary to show.
    Start(2);
    host.Advance(5.0);
    Win();
    screen->victoryNextButton->Press();
    host.Advance(20.0);
    EXPECT_TRUE(summaries.empty());
    EXPECT_EQ(interstitials, std::vector<std::string>{"environment_complete_return_to_main forced"});
    EXPECT_EQ(requested, std::vector<AppState>{AppState::Home});
    // The selection is stored as 3, one past the end of the room, although the player goes home.
    EXPECT_EQ(LevelProgressStore::LoadLocalOnly().lastSelectedLevelId, 3);
    EXPECT_FALSE(screen->VictoryActionInProgress());
}

} // namespace
} // namespace QLX::Playground

namespace QLX::Playground
{
namespace
{

TEST_F(EndScreenPopupTest, AFailedReportStillTakesThePlayerHomeAndLeavesTheButtonsUsable)
{
    struct Case
    {
        const char* button;
        bool next;
    };
    for (const Case& c : {Case{"Home", false}, Case{"Next", true}})
    {
        const std::map<int32_t, std::string> files = {{1, "SCENA_001_LEVEL_001.qlx"}, {2, "SCENA_001_LEVEL_002.qlx"}};
        LevelProgressRuntime::SetRoomContext(1, 1, 2, &files);
        int32_t reports = 0;
        // Replaces the report with one that fails and counts its calls. The captured counter is
        // local to the loop body, so each case begins with a new one.
        EndScreenController::CurrentServices().reportResult = [&reports](int32_t, int32_t, int32_t)
        {
            ++reports;
            return Engine::World::Task<>::FromException(std::runtime_error("store unavailable"));
        };
        requested.clear();
        BuildScene();
        Start(1);
        host.Advance(5.0);
        Win();
        Engine::Core::Log::ScopedCapture log;
        (c.next ? screen->victoryNextButton : screen->victoryMainButton)->Press();
        host.Advance(5.0);
        EXPECT_EQ(reports, 1) << c.button;
        // The player is taken home from either button. With Next the summary is skipped too,
        // because the result it would build on was not reported.
        EXPECT_EQ(requested, std::vector<AppState>{AppState::Home}) << c.button << " falls back to Home";
        // Both flags have to fall on the failure path as well as on success; a flag left standing
        // would turn away later presses.
        EXPECT_FALSE(screen->VictoryActionInProgress()) << c.button;
        EXPECT_FALSE(screen->VictoryNextTransitionPending()) << c.button;
        EXPECT_TRUE(
            log.Contains(LogType::Warning, "[EndScreenController] Reporting the result failed: store unavailable"))
            << c.button;
        EXPECT_TRUE(summaries.empty()) << c.button;
    }
}

} // namespace
} // namespace QLX::Playground

namespace QLX::Playground
{
namespace
{

TEST_F(EndScreenPopupTest, TheCollectedWinIsOnTheServerAfterARestart)
{
    SignIn();
    Await(PlayerStateCache::RefreshAsync({1}, true, {}, true));
    // The balance is read from the server's answer and not assumed, so the check further down
    // holds for whatever a new player starts with.
    const int32_t before = PlayerStateCache::GetCoins();
    BuildScene();
    screen->coinPrefab = nullptr;
    Start(1);
    host.Advance(5.0);
    Win();
    screen->victoryMainButton->Press();
    host.Advance(10.0);
    ASSERT_EQ(requested, std::vector<AppState>{AppState::Home});
    EXPECT_FALSE(LevelProgressRuntime::HasPendingChanges()) << "the match reached the server";

    // A new run: nothing of the last one is left on the device but what the server answers.
    PlayerStateCache::ResetForTests();
    LevelProgressRuntime::ResetForTests();
    // After both resets the values can come only from the server. A new player has no best on
    // level 1, so the full 50 coins have been added to the earlier balance.
    Await(PlayerStateCache::RefreshAsync({1}, true, {}, true));
    EXPECT_EQ(PlayerStateCache::GetCoins(), before + 50);
    int32_t stars = 0;
    ASSERT_TRUE(PlayerStateCache::TryGetLevelStars(1, stars));
    EXPECT_EQ(stars, 3);
    int32_t best = 0;
    ASSERT_TRUE(PlayerStateCache::TryGetLevelBestCoins(1, best));
    EXPECT_EQ(best, 50);
}

} // namespace
} // namespace QLX::Playground

namespace QLX::Playground
{
namespace
{

class JingleTest : public EndScreenTest
{
  protected:
    void SetUp() override
    {
        EndScreenTest::SetUp();
        // Music players of earlier tests went with their engine, not with the bus.
        DIVovoziDozo::EventBus::ResetForTests();
        DIVovoziDozo::Audio::AudioModule::RegisterTypes();
        Engine::Audio::AudioMixer::ResetForTests();
        // The banks and their samples are loaded before a test starts, because the tests measure
        // loudness and a sound still loading would count as silence.
        for (const char* bank : {"Master", "SFX", "Music"})
            Engine::Audio::Middleware::LoadBank(bank, true);
        Engine::Audio::Middleware::FlushSampleLoading();
    }

    void TearDown() override
    {
        // The services and the music player's state are static too and are cleared here, so that a
        // muted channel or a stopped track does not carry over.
        DIVovoziDozo::ServicesLocator::ResetForTests();
        DIVovoziDozo::Audio::FmodMusicPlayer::ResetState();
        EndScreenTest::TearDown();
    }

    void StartMusic()
    {
        auto& object = SceneObject::Create("Music");
        player = object.AddComponent<DIVovoziDozo::Audio::FmodMusicPlayer>();
        player->_catalog =
            Engine::Assets::Resources::Load<DIVovoziDozo::Audio::FmodMusicCatalog>("FmodMusicCatalog_GamePlay");
        ASSERT_NE(player->_catalog.Get(), nullptr);
        // Starts with both fade arguments at zero, so the music is at its level when the measuring
        // begins.
        player->Play("library_warm", 0.0f, 0.0f);
        ASSERT_TRUE(player->Current().InUse());
    }

    // Steps frames with the mixer rendering beside them; the loudness of the whole stretch.
    float Run(double seconds)
    {
        std::vector<float> all;
        // Sixty frames make a second: Run(0.1) steps 6 frames and renders 800 samples after each.
        // The mixer moves on only through these calls, so a test that used host.Advance would let
        // the game run ahead of the sound.
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i)
        {
            host.Step();
            const std::vector<float> block = Engine::Audio::AudioMixer::Render(800);
            all.insert(all.end(), block.begin(), block.end());
        }
        // The root of the mean square: squaring keeps the positive and negative halves of the wave
        // from cancelling out. A stretch too short for one frame gives 0.
        double sum = 0.0;
        for (float v : all)
            sum += static_cast<double>(v) * v;
        return all.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(all.size())));
    }

    // Runs until the jingle has ended (at most ten seconds); its loudness.
    float RunJingle()
    {
        std::vector<float> rms;
        // Measures slices of a tenth of a second and returns the loudest, so the quiet end of a
        // jingle does not pull the value down. If no jingle plays, the result is 0.
        for (int i = 0; i < 100 && screen->JinglePlaying(); ++i)
            rms.push_back(Run(0.1));
        return rms.empty() ? 0.0f : *std::max_element(rms.begin(), rms.end());
    }

    DIVovoziDozo::Audio::FmodMusicPlayer* player = nullptr;
};

TEST_F(JingleTest, TheVictoryJingleInterruptsTheMusicWhichThenResumes)
{
    Build();
    // Build has switched the jingle off, so it is turned on again before the result.
    screen->playResultJingle = true;
    StartMusic();
    Start(7);
    EXPECT_GT(Run(1.0), 0.01f) << "the level's music plays";
    Win();
    ASSERT_TRUE(screen->JinglePlaying());
    EXPECT_TRUE(player->StopRequested()) << "the music fades out for the jingle";
    EXPECT_GT(RunJingle(), 0.05f) << "the jingle is heard";
    EXPECT_FALSE(screen->JinglePlaying());
    EXPECT_EQ(player->Current().TrackId, "library_warm");
    // The first stretch after the jingle is thrown away, since the music may still be fading in;
    // the half second after it is measured.
    Run(1.5);
    EXPECT_GT(Run(0.5), 0.01f) << "the music is back";
    // The countdown expiring after the win is ignored: no second jingle.
    Lose();
    EXPECT_FALSE(screen->JinglePlaying());
}

TEST_F(JingleTest, AMutedMusicChannelSilencesTheJingleAndStillResumesTheMusic)
{
    auto audio = std::make_shared<DIVovoziDozo::Audio::AudioService>(
        Engine::Assets::AssetRef<DIVovoziDozo::Audio::AudioCatalog>(),
        std::make_shared<DIVovoziDozo::Audio::VantorAudioBackend>(), nullptr);
    DIVovoziDozo::ServicesLocator::Register<DIVovoziDozo::Audio::IAudioService>(audio);
    Build();
    screen->playResultJingle = true;
    StartMusic();
    // Muted before the level starts, so the jingle meets a channel that is already silent.
    audio->SetMuted(DIVovoziDozo::Audio::AudioChannel::Music, true);
    Start(7);
    Run(1.0);
    Lose();
    ASSERT_TRUE(screen->JinglePlaying());
    Run(0.3);
    // The limit is fifty times lower than the one a heard jingle has to pass. The jingle still
    // runs to its end unheard, and this is what lets the music come back.
    EXPECT_LT(RunJingle(), 0.001f) << "the defeat jingle plays at the muted volume";
    EXPECT_FALSE(screen->JinglePlaying());
    EXPECT_EQ(player->Current().TrackId, "library_warm");
}

TEST_F(JingleTest, AJingleMissingFromTheCatalogIsSkippedWithAWarning)
{
    Build();
    screen->playResultJingle = true;
    // The id is looked up before the music is asked to stop. In the other order a misspelt id
    // would silence the music with nothing to end the pause.
    screen->victoryJingleId = "NoSuchJingle";
    StartMusic();
    Start(7);
    Engine::Core::Log::ScopedCapture log;
    Win();
    EXPECT_FALSE(screen->JinglePlaying());
    EXPECT_FALSE(player->StopRequested()) << "the music goes on";
    EXPECT_TRUE(log.Contains(LogType::Warning, "[EndScreenController] Jingle 'NoSuchJingle' not found in catalog "
                                               "'FmodMusicCatalog_GamePlay'."));
}

} // namespace
} // namespace QLX::Playground

// Booster feedback and the end screen's trace lines ---------------------------------------------------------------

namespace QLX::Playground
{
namespace
{

// Adds tweens, labels and particle bursts to the boosters, wired as a scene would have them.
// AddFeedback has to follow BuildBoosters, because it hangs its objects under the boosters' own.
class BoosterFeedbackTest : public BoostersTest
{
  protected:
    // A burst that lasts `duration` + its particles' `lifetime`, playing only when asked.
    static Engine::Anim::ParticleSystem& Burst(SceneObject& parent, const char* name, float duration, float lifetime)
    {
        auto& object = SceneObject::Create(name, parent);
        auto* system = object.AddComponent<Engine::Anim::ParticleSystem>();
        system->Main().duration = duration;
        // A looping system would have no end, and the wait for the finishing burst could not be
        // worked out.
        system->Main().loop = false;
        system->Main().playOnEnable = false;
        system->Main().startLifetime = Engine::Anim::MinMaxValue(lifetime);
        system->Main().useUnscaledTime = true;
        // Twelve particles at once at time 0, so a few frames after the start there is something
        // to count.
        system->Emission().bursts = {Engine::Anim::ParticleBurst{0.0f, 12}};
        return *system;
    }

    // Kept after it completes, as authored feedback tweens are, so it can be rewound and played again.
    static Engine::Tween::TweenComponent& Punch(SceneObject& object, float duration)
    {
        auto* tween = object.AddComponent<Engine::Tween::TweenComponent>();
        tween->SetAutoKill(false);
        tween->SetAnimationType(Engine::Tween::TweenComponentType::Scale);
        tween->SetEndValueV3(Engine::Math::Vector3(1.3f, 1.3f, 1.0f));
        tween->SetDuration(duration);
        // The tween must start when the booster is used and not when its object is shown.
        tween->SetAutoPlay(false);
        tween->SetUnscaled(true);
        return *tween;
    }

    void AddFeedback()
    {
        SceneObject& root = boosters->Object();
        auto& extendFeedback = SceneObject::Create("ExtendFeedback", root);
        // Hidden at first, so the test can tell that using the booster shows it.
        extendFeedback.SetActive(false);
        extendTween = &Punch(extendFeedback, 0.4f);
        boosters->timeExtendTween = extendTween;
        boosters->timeExtendSecondsLabel = &Engine::UI::AddLabel(extendFeedback, "", 30.0f, true, {0, 0, 0, 1});
        auto& extendBurst = Burst(root, "ExtendBurst", 0.3f, 0.3f);
        extendBurst.Object().SetActive(false);
        boosters->timeExtendParticle = &extendBurst;

        primary = &SceneObject::Create("StopCountdown", root);
        secondary = &SceneObject::Create("StopIcon", root);
        boosters->timeStopPrimaryRoot = primary;
        boosters->timeStopSecondaryRoot = secondary;
        boosters->timeStopCountdownLabel = &Engine::UI::AddLabel(*primary, "", 30.0f, true, {0, 0, 0, 1});
        intro = &Punch(*secondary, 0.5f);
        countdown = &Punch(*primary, 4.0f);
        boosters->timeStopIntroTween = intro;
        boosters->timeStopCountdownTween = countdown;
        // Alone this burst would last 0.5 + 0.4 = 0.9 seconds. The nested spark below ends at 1.0,
        // so the longer of the two decides when the effect is put away.
        complete = &Burst(root, "StopComplete", 0.5f, 0.4f);
        boosters->timeStopCompleteEffect = complete;
        // A nested spark that starts late lengthens the wait.
        Burst(complete->Object(), "LateSpark", 0.2f, 0.2f).Main().startDelay = Engine::Anim::MinMaxValue(0.6f);
        // The effect's resting state is hidden, in agreement with the object being switched off on
        // the next line.
        boosters->timeStopEffectInitialActive = false;
        complete->Object().SetActive(false);
    }

    Engine::Tween::TweenComponent* extendTween = nullptr;
    Engine::Tween::TweenComponent* intro = nullptr;
    Engine::Tween::TweenComponent* countdown = nullptr;
    Engine::Anim::ParticleSystem* complete = nullptr;
    SceneObject* primary = nullptr;
    SceneObject* secondary = nullptr;
};

TEST_F(BoosterFeedbackTest, ATimeExtendPlaysItsBurstAndItsTweenAgainOnEveryUse)
{
    SignIn();
    LevelProgressRuntime::SetPendingLevel(20);
    BuildBoosters();
    AddFeedback();
    Start(20, 60);
    host.Advance(1.0);
    Own(2, 0, 0);
    // The second round is the real test: the tween is complete and the scale stands at 1.3, so a
    // simple play would have nothing left to do. It must be rewound, which the scale of 1.0 right
    // after the press shows.
    for (int use = 1; use <= 2; ++use)
    {
        boosters->HandleTimeExtendPressed();
        Engine::Anim::ParticleSystem* burst = boosters->timeExtendParticle.Get();
        EXPECT_TRUE(burst->Object().ActiveSelf()) << use;
        EXPECT_TRUE(burst->IsPlaying()) << use;
        EXPECT_TRUE(extendTween->Object().ActiveSelf()) << use;
        EXPECT_TRUE(extendTween->Tween().IsPlaying()) << use;
        EXPECT_NEAR(extendTween->Transform().LocalScale().x, 1.0f, 0.02f) << use << ": played again from its start";
        EXPECT_EQ(boosters->timeExtendSecondsLabel->Text(), "+15");
        host.Step(3);
        EXPECT_GT(burst->ParticleCount(), 0) << use;
        // A second is longer than the tween's 0.4 and the burst's 0.3 + 0.3, so the next use
        // begins after both have ended.
        host.Advance(1.0);
        EXPECT_TRUE(extendTween->Tween().IsComplete()) << use;
        EXPECT_NEAR(extendTween->Transform().LocalScale().x, 1.3f, 0.01f) << use;
    }
}

TEST_F(BoosterFeedbackTest, ATimeStopRunsItsIntroThenItsCountdownAndRestsAfterItsFinishingBurst)
{
    SignIn();
    LevelProgressRuntime::SetPendingLevel(20);
    BuildBoosters();
    AddFeedback();
    Start(20, 60);
    host.Advance(1.0);
    Own(0, 1, 0);
    EXPECT_TRUE(primary->ActiveSelf()) << "at rest";
    EXPECT_FALSE(complete->Object().ActiveSelf()) << "the burst rests hidden";

    boosters->HandleTimeStopPressed();
    host.Step(2);
    EXPECT_TRUE(intro->Tween().IsPlaying()) << "the intro first";
    // The tween may not have been created yet, so its validity is asked before its state.
    EXPECT_FALSE(countdown->Tween().IsValid() && countdown->Tween().IsPlaying()) << "the countdown waits for it";
    EXPECT_EQ(boosters->timeStopCountdownLabel->Text(), "15");
    host.Advance(1.0);
    EXPECT_TRUE(intro->Tween().IsComplete());
    EXPECT_TRUE(countdown->Tween().IsPlaying());
    EXPECT_EQ(boosters->timeStopCountdownLabel->Text(), "15") << "counting from the full stop";
    // About six seconds after the press, half a second of which went to the intro. Some 5.5
    // seconds of the 15 are counted, and the remaining 9.5 are shown as 10; a count that began
    // with the press would already show 9.
    host.Advance(5.0);
    EXPECT_EQ(boosters->timeStopCountdownLabel->Text(), "10");

    // The stop has now been over for about half a second, less than the burst's full second, so
    // this catches the moment between the end and the return to rest.
    host.Advance(10.0);
    EXPECT_FALSE(boosters->TimeStopActive());
    EXPECT_FALSE(primary->ActiveSelf()) << "hidden while the finishing burst plays";
    EXPECT_FALSE(secondary->ActiveSelf());
    EXPECT_TRUE(complete->Object().ActiveSelf());
    EXPECT_TRUE(complete->IsPlaying());
    EXPECT_FALSE(countdown->Tween().IsPlaying()) << "the countdown's tween stopped with it";
    EXPECT_FLOAT_EQ(GameplayBoostersController::EffectLifetime(*complete), 1.0f) << "the late spark's 0.6 + 0.2 + 0.2";

    // Well past the burst's second: the effect is hidden, the label shows the full 15 again and
    // the scale is back at 1.0, ready for another stop.
    host.Advance(1.5);
    EXPECT_FALSE(complete->Object().ActiveSelf()) << "put away after its lifetime";
    EXPECT_TRUE(primary->ActiveSelf()) << "back at rest";
    EXPECT_TRUE(secondary->ActiveSelf());
    EXPECT_EQ(boosters->timeStopCountdownLabel->Text(), "15");
    EXPECT_NEAR(secondary->Transform().LocalScale().x, 1.0f, 0.01f) << "the intro rewound";
    EXPECT_FALSE(intro->Tween().IsPlaying());
}

TEST_F(EndScreenTest, TheTraceWritersDescribeTheEndScreenItsTargetsRuntimeAndNextLevel)
{
    const std::map<int32_t, std::string> files = {{1, "a.qlx"}, {2, "b.qlx"}, {3, "c.qlx"}};
    LevelProgressRuntime::SetRoomContext(1, 1, 3, &files);
    Build();
    Start(2);
    Engine::Core::Log::ScopedCapture log;
    struct Case
    {
        EndScreenController::TraceChannel channel;
        const char* tag;
    };
    // The three channels differ in their tag alone; the description of the screen and the message
    // after it are built in the same way.
    for (const Case& c : {Case{EndScreenController::TraceChannel::EndScreen, "[ENDSCREEN_TLM][EndScreenController] "},
                          Case{EndScreenController::TraceChannel::NextLevel, "[NEXTLEVEL_TLM][EndScreenController] "},
                          Case{EndScreenController::TraceChannel::PopupIo, "[POPUP_IO][EndScreenController] "}})
    {
        screen->WriteTrace(c.channel, "hello");
        // The scene's name and the instance id change from run to run, so they are read from the
        // screen and not written out.
        const std::string expected = std::string(c.tag) + "EndScreenController('EndScreen',scene='" +
                                     screen->Object().Scene().Name() +
                                     "',active=True,id=" + std::to_string(screen->InstanceId()) + ") hello";
        EXPECT_TRUE(log.Contains(LogType::Log, expected)) << expected;
    }
    EXPECT_EQ(EndScreenController::DescribeObject("X", nullptr, 1), "<null>");

    const std::string targets = screen->DescribeTargets();
    // Just the beginning is compared, so fields added at the end leave the test valid. The popup
    // root is null because Build uses plain panels.
    EXPECT_EQ(targets.rfind("targets(victoryPanel='VictoryPanel', defeatPanel='DefeatPanel', ", 0), 0u) << targets;
    EXPECT_NE(targets.find("victoryPopupRoot=<null>"), std::string::npos) << targets;
    const std::string runtime = screen->DescribeRuntime();
    EXPECT_EQ(runtime.rfind("runtime(board='LevelRoot', loader='LevelRoot', timer='Timer', watcher=<null>", 0), 0u)
        << runtime;
    const std::string next = screen->DescribeNextRuntime();
    EXPECT_EQ(next.rfind("nextRuntime(pendingLevel=2, ", 0), 0u) << next;
    EXPECT_NE(next.find("room=[1-3], config(seed=7, library='LIBRARY_DEFAULT', primary=ColorPalette, "),
              std::string::npos)
        << next;

    LevelProgressData progress;
    progress.lastSelectedLevelId = 2;
    // Levels 1 and 3 have stars and 2 has none, so completed lists 1 and 3 and the first open
    // level is 2, although a later one is done.
    progress.SetStars(1, 3);
    progress.SetStars(3, 1);
    progress.Normalize();
    EXPECT_EQ(EndScreenController::DescribeProgressWindow(progress, 1, 4),
              "progress(lastSelected=2, lastCompleted=" + std::to_string(progress.lastCompletedLevelId) +
                  ", window=[1-4], completed=[1,3], firstIncomplete=2)");

    // Build gives its canvas no raycaster, so these 14 are the whole count. Twelve are named with
    // two quotes each, which makes the 24 counted below, and the other two are covered by the
    // dots.
    for (int i = 0; i < 14; ++i)
        SceneObject::Create("Caster" + std::to_string(i)).AddComponent<Engine::UI::UiRaycaster>();
    const std::string casters = EndScreenController::DescribeUiRaycasters();
    EXPECT_EQ(casters.rfind("uiRaycasters=14[", 0), 0u) << casters;
    EXPECT_EQ(std::count(casters.begin(), casters.end(), '\''), 24) << "twelve named: " << casters;
    EXPECT_NE(casters.find(", ...]"), std::string::npos) << casters;
}

} // namespace
} // namespace QLX::Playground
