/*
 * Follows a locked book from a hint or tap, through the coin charge and the coin's flight, to the
 * breaking of its chains, using a wallet and a coin counter that the tests control. The
 * interaction controller does the work over several frames, so the tests advance time and check
 * just before and just after each event. Further tests cover the free auto-shelf unlock and the
 * developer commands. The sound tests at the end run the same unlocks while rendering the mixer,
 * and check both which events were played and how loud each moment is.
 */
#include "InteractionFixture.h"

#include "framework/audio/AudioModule.h"
#include "framework/audio/AudioService.h"
#include "framework/audio/FmodAudioBackend.h"
#include "framework/core/ServicesLocator.h"
#include "game/board/content/LockedBookEffects.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/Middleware.h"

#include "platform/anim/ParticleSystem.h"
#include "platform/engine/Find.h"
#include "platform/engine/Routines.h"
#include "platform/engine/TaskCompletionSource.h"
#include "platform/input/Key.h"

#include <cmath>
#include <stdexcept>

using namespace QLX::Runtime;
using Engine::Math::Vector2;

namespace
{

// A wallet the test holds: coins, the charges asked for, and optionally a charge or refresh left waiting.
struct FakeWallet
{
    bool ready = true;
    int32_t coins = 5;
    // Each requested change in order, negative for a charge; failed and waiting requests are
    // recorded too.
    std::vector<int32_t> charges;
    bool holdCharges = false;
    bool failCharges = false;
    bool failRefresh = false;
    int refreshes = 0;
    std::vector<Engine::World::TaskCompletionSource<int32_t>> pending;

    // Registers callbacks that hold a pointer to this object, so it must stay at the same address
    // while registered. Flags changed later take effect without installing again.
    void Install()
    {
        BoardWallet::SetProvider({
            .isReady = [this] { return ready; },
            .refresh =
                [this]
            {
                ++refreshes;
                // A failed refresh leaves `ready` as it was, so the wallet can still be not ready
                // on the next attempt.
                if (failRefresh)
                    return Engine::World::Task<bool>::FromException(std::runtime_error("offline"));
                ready = true;
                return Engine::World::Task<bool>::FromResult(true);
            },
            .getCoins = [this] { return std::max(0, coins); },
            .addCoins =
                [this](int32_t delta)
            {
                // Recorded before the failure check, so a test can tell a refused charge from one
                // that was never made.
                charges.push_back(delta);
                if (failCharges)
                    return Engine::World::Task<int32_t>::FromException(std::runtime_error("server said no"));
                // The balance stops at 0: with 1 coin, a charge of 3 is recorded as -3 and leaves
                // 0.
                coins = std::max(0, coins + delta);
                if (holdCharges)
                {
                    // The balance has already changed, but the caller is kept waiting. The stored
                    // source must share its state with the returned task, because the test
                    // completes the task through it.
                    Engine::World::TaskCompletionSource<int32_t> source;
                    pending.push_back(source);
                    return source.Task();
                }
                return Engine::World::Task<int32_t>::FromResult(coins);
            },
        });
    }
};

std::vector<bool> LockedAt(std::initializer_list<int> books)
{
    // Flags for the 12 books of a board of 2 shelves with 6 slots. The ids are used as indices
    // without a check, so they must be 0 to 11.
    std::vector<bool> locked(12, false);
    for (int b : books)
        locked[static_cast<size_t>(b)] = true;
    return locked;
}

} // namespace

// Adds a fake wallet and a coin counter to the interaction fixture. Neither is a real service, so
// what was charged and what was shown can be read back from `wallet.charges` and `shown`.
class LockedBookTest : public InteractionTest
{
  protected:
    void SetUp() override
    {
        InteractionTest::SetUp();
        wallet.Install();
        BoardCoinsDisplay::SetFinder(
            [this]() -> std::optional<BoardCoinsDisplay::Found>
            {
                // No counter exists until BuildLocked creates one, so a test that calls Build
                // directly runs without it.
                if (coinsDisplay == nullptr)
                    return std::nullopt;
                return BoardCoinsDisplay::Found{coinsDisplay, [this](int32_t value) { shown.push_back(value); }};
            });
    }

    // Book 3 (slot 3) locked on the one-swap layout.
    void BuildLocked(std::initializer_list<int> books = {3})
    {
        Build(Level(TestLayouts::OneSwapAway(), 2, 6, LockedAt(books)));
        auto& display = Engine::World::SceneObject::Create("Coins");
        display.Transform().SetPosition(Engine::Math::Vector3(0.0f, 6.0f, -2.0f));
        coinsDisplay = &display.Transform();
        auto& coinTemplate = Engine::World::SceneObject::Create("CoinTemplate");
        // Templates are inactive and only their clones are looked for, by the name ending in
        // "(Clone)".
        coinTemplate.SetActive(false);
        interaction->lockedBookCoinPrefab = &coinTemplate;
        auto& burstTemplate = Engine::World::SceneObject::Create("BurstTemplate");
        burstTemplate.SetActive(false);
        auto* particles = burstTemplate.AddComponent<Engine::Anim::ParticleSystem>();
        // Duration and longest particle life add up to 0.5 + 0.6 = 1.1 s, below the 1.5 s minimum,
        // so the minimum decides when the burst goes.
        particles->Main().duration = 0.5f;
        particles->Main().startLifetime = Engine::Anim::MinMaxValue(0.2f, 0.6f);
        interaction->lockedBookUnlockFxPrefab = &burstTemplate;
    }

    // The hint action with the pointer on a slot: the "h" key, as on a keyboard.
    void HintAt(int32_t slot)
    {
        // The pointer has to be on the slot first, because the key press acts on what lies under
        // it.
        MouseTo(ScreenOf(slot));
        host.Key(Engine::Input::Key::H);
    }

    // Takes a book id while HintAt takes a slot. In the layout used here the two numbers agree for
    // the books that the tests lock.
    bool Locked(int32_t bookId) const { return stage.Controller->IsBookLocked(bookId); }

    FakeWallet wallet;
    Engine::World::Transform* coinsDisplay = nullptr;
    std::vector<int32_t> shown;
};

// Neither a click nor a drag may move, select, unlock or charge for the locked book.
TEST_F(LockedBookTest, ALockedBookIsNeitherPickedUpNorSelected)
{
    BuildLocked();
    Click(ScreenOf(3));
    EXPECT_EQ(interaction->Selected(), nullptr);
    DragMouse(ScreenOf(3), ScreenOf(4));
    EXPECT_FALSE(interaction->IsDragging());
    EXPECT_EQ(Layout(), TestLayouts::OneSwapAway());
    EXPECT_TRUE(Locked(3));
    EXPECT_TRUE(wallet.charges.empty());
}

// Cost 1 with 5 coins: charged through the wallet, the counter shows 4, a coin flies from the counter and the
// chains break 0.715 s after the charge.
TEST_F(LockedBookTest, AHintOnALockedBookChargesFliesACoinAndBreaksTheChainsAsItArrives)
{
    BuildLocked();
    HintAt(3);
    EXPECT_TRUE(Logged("[LOCKDBG] HintDoubleTap bookId=3"));
    EXPECT_EQ(wallet.charges, std::vector<int32_t>{-1});
    EXPECT_EQ(shown, std::vector<int32_t>{4});
    // The log gives the balance before the charge, 5, while the counter already shows 4.
    EXPECT_TRUE(Logged("[LOCKDBG] UnlockStart bookId=3 coins=5 shouldCharge=True"));
    EXPECT_NE(Engine::World::FindObject("CoinTemplate(Clone)"), nullptr);
    EXPECT_TRUE(interaction->IsUnlockInProgress(3));
    host.Advance(0.65);
    // At 0.65 s the coin is still on its way; at 0.80 s, past the 0.715 s mark, the book is free.
    EXPECT_TRUE(Locked(3));
    host.Advance(0.15);
    EXPECT_FALSE(Locked(3));
    EXPECT_FALSE(interaction->IsUnlockInProgress(3));
    EXPECT_TRUE(Logged("[LOCKDBG] UnlockSuccess bookId=3"));
    // The burst plays where the chains were and goes after the longest of 1.5 s and its particles' time.
    auto* burst = Engine::World::FindObject("BurstTemplate(Clone)");
    ASSERT_NE(burst, nullptr);
    EXPECT_TRUE(burst->GetComponent<Engine::Anim::ParticleSystem>()->IsPlaying());
    host.Advance(0.2);
    // 1.0 s after the hint the flying coin has been removed.
    EXPECT_EQ(Engine::World::FindObject("CoinTemplate(Clone)"), nullptr);
    host.Advance(1.4);
    // Now 2.4 s in: a burst that began at about 0.715 s with 1.5 s to live ended at about 2.2 s.
    EXPECT_EQ(Engine::World::FindObject("BurstTemplate(Clone)"), nullptr);
    // Freed: it can be picked up now.
    Click(ScreenOf(3));
    EXPECT_EQ(interaction->Selected(), Book(3));
}

// Each row unlocks the book in the end; only the charge and the flying coin differ.
TEST_F(LockedBookTest, ChargeTable)
{
    struct Row
    {
        const char* name;
        int32_t cost;
        int32_t coins;
        std::vector<int32_t> charges;
        bool coinFlies;
    };
    const Row rows[] = {
        {"no coin: free", 1, 0, {}, false},
        {"cost 0: always free", 0, 5, {}, false},
        {"the full cost above the balance", 3, 1, {-3}, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Assigning keeps the object at the same address, so callbacks that point to it stay valid
        // while the recorded charges are cleared.
        wallet = FakeWallet();
        wallet.coins = row.coins;
        wallet.Install();
        shown.clear();
        BuildLocked();
        // Set after BuildLocked because the cost belongs to the controller that the build sets up.
        interaction->lockedBookCoinCost = row.cost;
        HintAt(3);
        EXPECT_EQ(wallet.charges, row.charges);
        EXPECT_EQ(shown.empty(), !row.coinFlies);
        EXPECT_EQ(Engine::World::FindObject("CoinTemplate(Clone)") != nullptr, row.coinFlies);
        host.Advance(0.8);
        EXPECT_FALSE(Locked(3));
    }
}

TEST_F(LockedBookTest, ASecondRequestWhileTheChargeIsWaitingIsIgnored)
{
    wallet.holdCharges = true;
    BuildLocked();
    HintAt(3);
    HintAt(3);
    ASSERT_EQ(wallet.charges, std::vector<int32_t>{-1});
    // Completes the held charge, and one step lets the waiting unlock go on. The third hint then
    // arrives during the coin's flight and must be ignored as well.
    wallet.pending.front().SetResult(4);
    host.Step(1);
    HintAt(3);
    EXPECT_EQ(wallet.charges, std::vector<int32_t>{-1});
    host.Advance(0.8);
    EXPECT_FALSE(Locked(3));
}

// The two failures are treated differently: once a charge has been tried the book is freed
// whatever the result, but without a ready wallet no charge is tried and the book stays locked.
TEST_F(LockedBookTest, AFailingChargeStillUnlocksAndAFailingRefreshUnlocksNothing)
{
    wallet.failCharges = true;
    BuildLocked({3, 4});
    HintAt(3);
    host.Advance(0.8);
    EXPECT_FALSE(Locked(3));
    EXPECT_EQ(wallet.charges, std::vector<int32_t>{-1});

    wallet.ready = false;
    wallet.failRefresh = true;
    HintAt(4);
    // Longer than a normal unlock takes, so a book that is still locked here was refused and not
    // merely late.
    host.Advance(1.0);
    EXPECT_EQ(wallet.refreshes, 1);
    EXPECT_TRUE(Locked(4));
    // Still just the charge for book 3: the failed refresh stopped the unlock before any charge
    // for book 4.
    EXPECT_EQ(wallet.charges, std::vector<int32_t>{-1});
    // Not stuck: it can be asked again.
    wallet.failRefresh = false;
    HintAt(4);
    host.Advance(0.8);
    EXPECT_FALSE(Locked(4));
}

TEST_F(LockedBookTest, WithoutARegisteredWalletUnlocksAreFree)
{
    // Removes the wallet that SetUp installed.
    BoardWallet::SetProvider({});
    BuildLocked();
    HintAt(3);
    host.Advance(0.8);
    EXPECT_FALSE(Locked(3));
    // With nothing charged, the counter has no new value to show.
    EXPECT_TRUE(shown.empty());
}

TEST_F(LockedBookTest, AHintOnAnUnlockedBookDoesNothing)
{
    BuildLocked();
    HintAt(2);
    host.Advance(0.8);
    EXPECT_TRUE(wallet.charges.empty());
    // The absent log line shows that the request was turned down before any unlock began.
    EXPECT_FALSE(Logged("[LOCKDBG] HintDoubleTap"));
    EXPECT_TRUE(Locked(3));
}

// With the double-tap route off (tap-only polling): two taps on one locked book within the window unlock it; a
// tap on another book or a pause longer than the window starts the count again.
TEST_F(LockedBookTest, TheTapCounterNeedsTwoTapsOnOneBookWithinTheWindow)
{
    Build(Level(TestLayouts::OneSwapAway(), 2, 6, LockedAt({3, 4})), Options{false, true});
    interaction->useHintDoubleTapUnlock = false;
    interaction->lockedBookTapWindowOverride = 0.3f;
    Click(ScreenOf(3));
    // 0.5 s is longer than the 0.3 s window, so the next tap counts as a first one and the reset
    // is logged.
    host.Advance(0.5);
    Click(ScreenOf(3));
    EXPECT_TRUE(Logged("[LOCKDBG] TapReset bookId=3"));
    Click(ScreenOf(4));
    Click(ScreenOf(3));
    EXPECT_TRUE(wallet.charges.empty());
    // The tap on book 4 ended the count for book 3, and coming back to 3 started it again at 1.
    EXPECT_EQ(interaction->LockedTapCount(), 1);
    Click(ScreenOf(3));
    EXPECT_TRUE(Logged("[LOCKDBG] TapUnlockTrigger bookId=3"));
    EXPECT_EQ(wallet.charges, std::vector<int32_t>{-1});
    host.Advance(0.8);
    EXPECT_FALSE(Locked(3));
    EXPECT_TRUE(Locked(4));

    // A required count of 0 still needs one tap: the single click below unlocks book 4.
    interaction->lockedBookTapCount = 0;
    Click(ScreenOf(4));
    host.Advance(0.8);
    EXPECT_FALSE(Locked(4));
}

// Takes between 0.2 and 0.3 s instead of 0.715 s, charges nothing and does not log the success
// line of a paid unlock.
TEST_F(LockedBookTest, TheAutoShelfUnlockIsShortAndFree)
{
    BuildLocked();
    interaction->StartRoutine(interaction->UnlockBookForAutoShelfRoutine(3));
    host.Advance(0.2);
    EXPECT_TRUE(Locked(3));
    host.Advance(0.1);
    EXPECT_FALSE(Locked(3));
    EXPECT_TRUE(wallet.charges.empty());
    EXPECT_FALSE(Logged("[LOCKDBG] UnlockSuccess"));
}

// Two unlocks of one book overlap. The shorter one frees it first, and the paid one must then end
// without reporting success or failure and without giving the coin back.
TEST_F(LockedBookTest, AnAutoShelfUnlockOfAPaidUnlockInFlightKeepsTheCoinSpent)
{
    BuildLocked();
    HintAt(3);
    ASSERT_EQ(wallet.charges, std::vector<int32_t>{-1});
    interaction->StartRoutine(interaction->UnlockBookForAutoShelfRoutine(3));
    host.Advance(0.3);
    EXPECT_FALSE(Locked(3));
    // 0.9 s after the hint, so the paid unlock has passed the moment at which it would have broken
    // the chains.
    host.Advance(0.6);
    EXPECT_FALSE(Logged("[LOCKDBG] UnlockSuccess"));
    EXPECT_FALSE(Logged("[LOCKDBG] UnlockFailed"));
    EXPECT_EQ(wallet.coins, 4);
}

TEST_F(LockedBookTest, TheDeveloperActionsRunAsDebugCommands)
{
    BuildLocked({3, 5});
    // Turns the hint route off so that simulated taps go through the tap counter.
    interaction->useHintDoubleTapUnlock = false;
    ASSERT_TRUE(Engine::Core::DebugCommands::Has(BoardInteractionController::SimulateChainTapCommand));
    EXPECT_TRUE(Engine::Core::DebugCommands::Run(BoardInteractionController::SimulateChainTapCommand));
    // With books 3 and 5 locked, the command taps book 3. One tap of the two needed leaves it
    // locked.
    EXPECT_TRUE(Logged("[LOCKDBG] Tap bookId=3 count=1/2"));
    EXPECT_TRUE(Locked(3));
    EXPECT_TRUE(Engine::Core::DebugCommands::Run(BoardInteractionController::SimulateChainDoubleTapCommand));
    host.Advance(0.3);
    EXPECT_TRUE(Logged("[LOCKDBG] TapUnlockTrigger bookId=3"));
    host.Advance(0.8);
    EXPECT_FALSE(Locked(3));
    EXPECT_TRUE(Locked(5));

    // Gone with the component.
    interaction->SetEnabled(false);
    // Disabling the controller must remove its commands, otherwise they could still be run against
    // a controller that is no longer active.
    EXPECT_FALSE(Engine::Core::DebugCommands::Has(BoardInteractionController::SimulateChainTapCommand));
}

// The level is built without a locked list, so both commands find no target and only log a
// message.
TEST_F(LockedBookTest, WithNoLockedBookTheDeveloperActionsWarn)
{
    Build(Level(TestLayouts::OneSwapAway()));
    Engine::Core::DebugCommands::Run(BoardInteractionController::SimulateChainTapCommand);
    Engine::Core::DebugCommands::Run(BoardInteractionController::SimulateChainDoubleTapCommand);
    EXPECT_TRUE(Logged("[LOCKDBG] No locked book found for chain tap simulation."));
    EXPECT_TRUE(Logged("[LOCKDBG] No locked book found for chain double tap simulation."));
}

namespace
{

// The audio service on the middleware backend, telling each 2D one-shot to the test before it plays.
class ListeningAudio : public DIVovoziDozo::Audio::AudioService
{
  public:
    // Keeps a reference to the caller's list, which must outlive the service.
    explicit ListeningAudio(std::vector<std::string>& played)
        : AudioService({}, std::make_shared<DIVovoziDozo::Audio::FmodAudioBackend>(), nullptr), _played(played)
    {
    }
    DIVovoziDozo::Audio::AudioInstanceHandle PlayOneShot2D(const std::string& path,
                                                           const DIVovoziDozo::Audio::AudioPlaybackOptions& o) override
    {
        // Noted before the base class plays it, so the list holds requests in order whether or not
        // a sound results.
        _played.push_back(path);
        return AudioService::PlayOneShot2D(path, o);
    }

  private:
    std::vector<std::string>& _played;
};

} // namespace

// The unlock heard as the scene places its sounds: what the mixer renders frame by frame beside the steps.
class LockedBookSoundTest : public LockedBookTest
{
  protected:
    void SetUp() override
    {
        LockedBookTest::SetUp();
        DIVovoziDozo::Audio::AudioModule::RegisterTypes();
        Engine::Audio::AudioMixer::ResetForTests();
        Engine::Audio::Middleware::LoadBank("Master", true);
        Engine::Audio::Middleware::LoadBank("SFX", true);
        // Sample data must be loaded before the tests listen, or the first sounds could be missing
        // from the rendered frames.
        Engine::Audio::Middleware::FlushSampleLoading();
        DIVovoziDozo::ServicesLocator::Register<DIVovoziDozo::Audio::IAudioService>(
            std::make_shared<ListeningAudio>(played));
    }

    void TearDown() override
    {
        // The service goes before the mixer it plays through, and both go before the board is torn
        // down.
        DIVovoziDozo::ServicesLocator::ResetForTests();
        Engine::Audio::AudioMixer::ResetForTests();
        LockedBookTest::TearDown();
    }

    void BuildWithSounds()
    {
        // The board comes first, because the sounds are attached to the controller that it sets
        // up.
        BuildLocked();
        LockedBookEffects::AddSounds(Engine::World::SceneObject::Create("LockedBookSounds"), *interaction);
    }

    // Steps `seconds` of frames with the mixer rendering each frame's 800 samples; one loudness per frame.
    std::vector<float> Listen(double seconds)
    {
        std::vector<float> frames;
        // 60 frames a second, rounded to the nearest frame: 0.5 s gives 30 and 1.6 s gives 96. At
        // 800 samples a frame this makes 48000 samples a second.
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i)
        {
            host.Step();
            const std::vector<float> block = Engine::Audio::AudioMixer::Render(800);
            double sum = 0.0;
            for (float v : block)
                sum += static_cast<double>(v) * v;
            // Root mean square of the block, so quiet and loud frames compare fairly whatever the
            // block's length. A block without samples counts as silence and avoids a division by
            // zero.
            frames.push_back(block.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / block.size())));
        }
        return frames;
    }

    // The loudest frame from `from` to `to` seconds of a listening.
    static float Peak(const std::vector<float>& frames, double from, double to)
    {
        float peak = 0.0f;
        // Times become frame indices by cutting off the fraction, and the end is not included:
        // 0.62 to 0.69 s covers frames 37 to 40. A range beyond the recording gives 0.
        for (size_t i = static_cast<size_t>(from * 60.0); i < frames.size() && i < static_cast<size_t>(to * 60.0); ++i)
            peak = std::max(peak, frames[i]);
        return peak;
    }

    std::vector<std::string> played;
};

TEST_F(LockedBookSoundTest, APaidUnlockRattlesClinksAndSnapsAsTheCoinArrives)
{
    BuildWithSounds();
    // Listens before the hint, so that sound heard later must come from the unlock itself.
    EXPECT_LT(Peak(Listen(0.5), 0.0, 0.5), 1e-4f) << "a still board is silent";
    HintAt(3);
    const std::vector<float> heard = Listen(1.6);
    EXPECT_EQ(played, (std::vector<std::string>{"event:/SFX/Chain/Rattle", "event:/SFX/Coins/Clink",
                                                "event:/SFX/Chain/Break"}));
    EXPECT_GT(Peak(heard, 0.0, 0.3), 0.01f) << "the chains rattle and the coin clinks at once";
    // The rattle has died away before the coin reaches the chains; they snap as it arrives, 0.715 s in.
    EXPECT_LT(Peak(heard, 0.62, 0.69), 0.004f);
    EXPECT_GT(Peak(heard, 0.72, 0.95), 0.01f) << "the chains snap";
    // The last two frames only: nothing may still be ringing 1.6 s after the hint.
    EXPECT_LT(Peak(heard, 1.58, 1.6), 1e-4f) << "and the unlock ends in silence";
    EXPECT_FALSE(Locked(3));
}

TEST_F(LockedBookSoundTest, TheAutoShelfUnlockOnlyRattles)
{
    BuildWithSounds();
    interaction->StartRoutine(interaction->UnlockBookForAutoShelfRoutine(3));
    const std::vector<float> heard = Listen(1.5);
    EXPECT_FALSE(Locked(3));
    // A single event: no clink, as no coin is spent, and no break sound when the chains go.
    EXPECT_EQ(played, std::vector<std::string>{"event:/SFX/Chain/Rattle"});
    EXPECT_GT(Peak(heard, 0.0, 0.3), 0.01f);
    EXPECT_LT(Peak(heard, 0.7, 1.5), 1e-4f) << "no snapping after the free unlock";
}

TEST_F(LockedBookSoundTest, EachCountedTapRattlesTheChains)
{
    BuildWithSounds();
    interaction->useHintDoubleTapUnlock = false;
    ASSERT_TRUE(Engine::Core::DebugCommands::Run(BoardInteractionController::SimulateChainTapCommand));
    const std::vector<float> heard = Listen(0.3);
    EXPECT_EQ(played, std::vector<std::string>{"event:/SFX/Chain/Rattle"});
    EXPECT_GT(Peak(heard, 0.0, 0.3), 0.01f);
    // One counted tap is heard but does not unlock, since two are needed.
    EXPECT_TRUE(Locked(3));
}
