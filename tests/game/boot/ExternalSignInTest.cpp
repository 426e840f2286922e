/*
 * Drives NimboBootstrap's external sign-in with scripted providers and checks the result, the
 * player who is signed in afterwards and the lines it logs. FakeExternalAuth supplies the tokens
 * or failures, while BootTestWorld steps frames until each awaited task completes. The order
 * matters: the bootstrap is started first, then the session, faults or service a case needs are
 * put in place, and only then does the attempt run. The cloud session, the player cache and the
 * service registry are static state, so the table tests build a new world for each row. The
 * two-device test instead keeps one world and resets that state itself between devices.
 */
#include "BootTestWorld.h"

#include "framework/services/auth/GuestAuthService.h"
#include "game/serverhost/ServerHost.h"
#include "game/state/CloudCodeApi.h"
#include "platform/cloud/CloudErrors.h"
#include "platform/engine/TaskCompletionSource.h"
#include "platform/io/Paths.h"

#include <filesystem>

namespace QLX::Playground::Testing
{
namespace
{

using Engine::Cloud::CloudFaults;
using Engine::Cloud::Fault;
using Engine::Core::Log;
using Answer = FakeExternalAuth::Answer;

// The cloud session a row's device has when the attempt begins. It decides the route: an open
// session leads to a link, a signed-out device to a plain sign-in, and an account owned elsewhere
// to a link that is refused and then a switch.
enum class Start
{
    // The boot's anonymous session is open.
    Anonymous,
    // The bootstrap has run but nobody has signed in, so a player found afterwards was created by
    // the attempt or its fallback.
    SignedOut,
    // "acct-owned" belongs to another player; this device has a new anonymous player.
    AnonymousOtherOwnsAccount,
};

// Which player the attempt must leave behind, judged by comparing the player id before and after
// it, and with the account's owner where there is one.
enum class PlayerAfter
{
    // The same id as before, and a session that still has a player.
    Unchanged,
    // A player the device had not seen in this row.
    New,
    // The player the account belonged to.
    Owner,
    // No open session at all, as when an attempt fails and the anonymous fallback is not allowed.
    SignedOut,
};

// One case of the outcome table: the starting session, the provider's behaviour, the cloud faults,
// and what must come out.
struct OutcomeRow
{
    const char* name;
    // Applied after the bootstrap has started, except that the other player's link is made before
    // it.
    Start start;
    // Null: no provider at all.
    std::function<std::shared_ptr<FakeExternalAuth>()> provider;
    // May be empty. It runs after the row's own sign-ins, so an injected fault can hit only the
    // attempt under test.
    std::function<void()> faults;
    // Whether a failed attempt may open an anonymous session when no session is left. With a
    // session still open the flag changes nothing.
    bool allowFallback;
    // True only when the external account was linked or signed in. A fallback that opens an
    // anonymous session still gives false, so this must be read together with the player.
    bool result;
    PlayerAfter player;
    // Steps that must appear in the trace. Their order is not checked and further steps are
    // allowed, so a row lists just those that tell its route apart.
    std::vector<std::string> steps;
};

// Makes a Google Play Games provider for the account. With no answers given, each token request
// issues a new server code; otherwise the answers are used in turn and the last one repeats. The
// concrete type is returned so that a row can still change fields such as the salt.
std::shared_ptr<FakeExternalAuth> Provider(std::string account, std::deque<Answer> answers = {})
{
    auto provider = std::make_shared<FakeExternalAuth>(std::move(account));
    provider->answers = std::move(answers);
    return provider;
}

// Runs each row in its own world: prepare the session, inject the faults, make one attempt, then
// compare the result, the player and the trace.
TEST(NimboExternalSignIn, OutcomeTable)
{
    const std::vector<OutcomeRow> rows = {
        {"no provider",
         Start::SignedOut,
         nullptr,
         {},
         true,
         false,
         PlayerAfter::SignedOut,
         {"EXTERNAL_SIGNIN_SKIPPED"}},
        {"the provider throws, with the fallback",
         Start::SignedOut,
         [] { return Provider("acct-a", {Answer::Throws}); },
         {},
         true,
         false,
         PlayerAfter::New,
         {"EXTERNAL_SIGNIN_BEGIN", "EXTERNAL_TOKEN_FAILED", "NIMBO_CALL"}},
        {"the provider throws, no fallback",
         Start::SignedOut,
         [] { return Provider("acct-a", {Answer::Throws}); },
         {},
         false,
         false,
         PlayerAfter::SignedOut,
         {"EXTERNAL_TOKEN_FAILED"}},
        {"empty token, with the fallback",
         Start::SignedOut,
         [] { return Provider("acct-b", {Answer::Empty}); },
         {},
         true,
         false,
         PlayerAfter::New,
         {"EXTERNAL_TOKEN_INVALID"}},
        {"empty token while signed in: the fallback has nothing to do",
         Start::Anonymous,
         [] { return Provider("acct-b", {Answer::Empty}); },
         {},
         true,
         false,
         PlayerAfter::Unchanged,
         {"EXTERNAL_TOKEN_INVALID"}},
        {"a Game Center token without its salt is unusable",
         Start::SignedOut,
         []
         {
             // The service itself keeps its default provider, Google Play Games. It is the
             // GameCenter answer that makes the token a Game Center one, so the token's own
             // provider decides which fields it needs.
             auto p = Provider("team-1", {Answer::GameCenter});
             p->salt = "";
             return p;
         },
         {},
         false,
         false,
         PlayerAfter::SignedOut,
         {"EXTERNAL_TOKEN_INVALID"}},
        {"signed in: link",
         Start::Anonymous,
         [] { return Provider("acct-c"); },
         {},
         true,
         true,
         PlayerAfter::Unchanged,
         {"EXTERNAL_SIGNIN_DONE"}},
        {"signed out: sign-in",
         Start::SignedOut,
         [] { return Provider("acct-d"); },
         {},
         false,
         true,
         PlayerAfter::New,
         {"EXTERNAL_SIGNIN_DONE"}},
        {"a complete Game Center token signs in",
         Start::SignedOut,
         [] { return Provider("team-2", {Answer::GameCenter}); },
         {},
         false,
         true,
         PlayerAfter::New,
         {"EXTERNAL_SIGNIN_DONE"}},
        {"already linked: switch to the owner",
         Start::AnonymousOtherOwnsAccount,
         [] { return Provider("acct-owned"); },
         {},
         true,
         true,
         PlayerAfter::Owner,
         {"EXTERNAL_ALREADY_LINKED", "EXTERNAL_SWITCH_DONE"}},
        {"already linked, refreshed token invalid: no switch, still signed in",
         Start::AnonymousOtherOwnsAccount,
         [] {
             // The link takes Code, which is popped; the switch then asks again and gets Empty.
             // The refreshed token is refused before the old session is reset, which is why the
             // player stays unchanged.
             return Provider("acct-owned", {Answer::Code, Answer::Empty});
         },
         {},
         true,
         false,
         PlayerAfter::Unchanged,
         {"EXTERNAL_ALREADY_LINKED", "EXTERNAL_SWITCH_FAILED"}},
        {"already linked, sign-in after the reset fails: a new anonymous player",
         Start::AnonymousOtherOwnsAccount,
         [] { return Provider("acct-owned"); },
         []
         {
             // The fault names only the sign-in operation, so the link still gets its
             // already-linked refusal and the session is reset before the failure. The old
             // anonymous player is gone by then, and the fallback has to create another.
             CloudFaults::Inject("Auth.SignInWithGooglePlayGames",
                                 Fault::Request(Engine::Cloud::CommonErrorCodes::TransportError), 1);
         },
         true,
         false,
         PlayerAfter::New,
         {"EXTERNAL_ALREADY_LINKED", "EXTERNAL_SWITCH_FAILED"}},
        {"already linked, sign-in after the reset fails, no fallback: signed out",
         Start::AnonymousOtherOwnsAccount,
         [] { return Provider("acct-owned"); },
         []
         {
             // The same failure after the reset, but without the fallback nothing opens a session
             // again, so the device ends signed out.
             CloudFaults::Inject("Auth.SignInWithGooglePlayGames",
                                 Fault::Request(Engine::Cloud::CommonErrorCodes::TransportError), 1);
         },
         false,
         false,
         PlayerAfter::SignedOut,
         {"EXTERNAL_ALREADY_LINKED", "EXTERNAL_SWITCH_FAILED"}},
        {"the link fails otherwise",
         Start::Anonymous,
         [] { return Provider("acct-e"); },
         [] {
             // A timeout does not say that the account belongs to someone else, so no switch is
             // tried and the anonymous session stays as it was.
             CloudFaults::Inject("Auth.LinkWithGooglePlayGames",
                                 Fault::Request(Engine::Cloud::CommonErrorCodes::Timeout), 1);
         },
         true,
         false,
         PlayerAfter::Unchanged,
         {"EXTERNAL_SIGNIN_FAILED"}},
    };
    for (const OutcomeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        BootTestWorld world;
        std::string owner;
        if (row.start == Start::AnonymousOtherOwnsAccount)
            owner = LinkAccountToAnotherPlayer(world, "acct-owned");
        // Started after the other player's link, so the bootstrap comes up on a device that this
        // player has already left.
        NimboBootstrap* boot = world.StartBootstrap();
        // For AnonymousOtherOwnsAccount this creates the second player: the helper signed the
        // owner out and cleared the credentials, so the sign-in cannot bring the owner back.
        if (row.start != Start::SignedOut)
            world.Await(Engine::Cloud::Auth::SignInAnonymouslyAsync());
        const std::string before = Engine::Cloud::Auth::PlayerId();
        if (row.faults)
            row.faults();
        // Built for each row because a provider uses up its answers. An empty factory gives a null
        // provider, which is the "no provider" case.
        std::shared_ptr<FakeExternalAuth> provider = row.provider ? row.provider() : nullptr;

        // Capturing starts here so that steps traced by the bootstrap's start and the row's own
        // sign-ins cannot satisfy the expectations below.
        Log::ScopedCapture log;
        const bool result = world.Await(boot->SignInWithExternalProviderAsync(provider, row.allowFallback));
        EXPECT_EQ(result, row.result);
        const std::string after = Engine::Cloud::Auth::PlayerId();
        switch (row.player)
        {
        // Equal ids alone would also hold if both were empty, so a player is required as well.
        case PlayerAfter::Unchanged:
            EXPECT_EQ(after, before);
            EXPECT_FALSE(after.empty());
            break;
        // Must differ from the owner too: after a failed switch, landing on the owner's player
        // would mean that the sign-in had worked after all. In rows without an owner that
        // comparison adds nothing.
        case PlayerAfter::New:
            EXPECT_FALSE(after.empty());
            EXPECT_NE(after, before);
            EXPECT_NE(after, owner);
            break;
        case PlayerAfter::Owner:
            EXPECT_EQ(after, owner);
            EXPECT_NE(after, before);
            break;
        case PlayerAfter::SignedOut:
            EXPECT_FALSE(Engine::Cloud::Auth::IsSignedIn());
            break;
        }
        const auto steps = TraceSteps(log);
        for (const std::string& step : row.steps)
            EXPECT_NE(std::find(steps.begin(), steps.end(), step), steps.end()) << step;
        // The boot path reports expected failures as false, never as an error.
        EXPECT_EQ(log.Count(Engine::Core::LogType::Error), 0u);
    }
}

// Pins the exact wording of a successful link. Each fragment must occur in exactly one captured
// entry, so both a reworded line and a line logged twice fail here.
TEST(NimboExternalSignIn, TraceAndLogLinesOfALink)
{
    BootTestWorld world;
    NimboBootstrap* boot = world.StartBootstrap();
    world.Await(Engine::Cloud::Auth::SignInAnonymouslyAsync());
    const std::string player = Engine::Cloud::Auth::PlayerId();
    Log::ScopedCapture log;
    EXPECT_TRUE(world.Await(boot->SignInWithExternalProviderAsync(std::make_shared<FakeExternalAuth>("acct-l"), true)));
    EXPECT_EQ(LinesWith(log, "[Nimbo] External sign-in requested provider=GooglePlayGames allowAnonymousFallback=True")
                  .size(),
              1u);
    EXPECT_EQ(
        LinesWith(log, "step=EXTERNAL_SIGNIN_BEGIN | provider=GooglePlayGames allowAnonymousFallback=True").size(), 1u);
    // The team player id is missing because a Play Games token carries only the provider and the
    // server code.
    EXPECT_EQ(LinesWith(log, "[Nimbo] External token received provider=GooglePlayGames valid=True teamPlayerId=missing")
                  .size(),
              1u);
    EXPECT_EQ(LinesWith(log, "[Nimbo] Nimbo already signed in, linking external provider.").size(), 1u);
    EXPECT_EQ(LinesWith(log, "step=NIMBO_CALL | service=Authentication reason=Collega GooglePlayGames").size(), 1u);
    EXPECT_EQ(LinesWith(log, "[SAVEDATA] Nimbo playerId=" + player + " source=ExternalLink").size(), 1u);
    EXPECT_EQ(LinesWith(log, "step=SIGNED_IN_PLAYER | source=ExternalLink playerId=" + player).size(), 1u);
    EXPECT_EQ(LinesWith(log, "step=EXTERNAL_SIGNIN_DONE | provider=GooglePlayGames mode=link").size(), 1u);
    // The token itself is never written anywhere.
    for (const auto& entry : log.Entries())
        EXPECT_EQ(entry.text.find("acct-l"), std::string::npos) << entry.text;
}

// Two devices share one cloud: device A links its Play Games account; device B starts anonymous, links the same
// account, is told it is already linked, switches and plays on as A's player. B's anonymous player is gone.
TEST(NimboExternalSignIn, TwoDevicesOneAccountTheSecondSwitchesToTheFirstsPlayer)
{
    BootTestWorld world;
    const std::string shared = world.host.DataFolder() + "/SharedCloud";
    const std::string deviceA = world.host.DataFolder() + "/DeviceA";
    const std::string deviceB = world.host.DataFolder() + "/DeviceB";
    std::filesystem::create_directories(shared);
    std::filesystem::create_directories(deviceA);
    std::filesystem::create_directories(deviceB);
    // Both devices install the server with these same options, so a purchase made on device A is
    // still known when device B asks.
    ServerHostOptions server;
    server.databasePath = shared + "/game-server.sqlite";
    server.receiptKey = "two-device-test-key";

    // Turns the process into another device. The cloud, preferences and player cache are reset and
    // the data folder changes, while the cloud and server databases stay the shared files. That is
    // how B meets A's account link without holding A's session.
    auto useDevice = [&](const std::string& folder)
    {
        Engine::Cloud::Cloud::ResetForTests();
        Engine::Prefs::Preferences::ResetForTests();
        PlayerStateCache::ResetForTests();
        Engine::IO::Paths::SetPersistentDataOverride(folder);
        Engine::Cloud::Cloud::SetDatabasePath(shared + "/cloud.sqlite");
        ServerHost::Install(server);
        Engine::Cloud::CloudProject::SetRemoteConfiguration(kRemoteConfig);
    };

    // Device A: an anonymous player links the account and buys a time extend.
    useDevice(deviceA);
    NimboBootstrap* bootA = world.StartBootstrap();
    world.Await(Engine::Cloud::Auth::SignInAnonymouslyAsync());
    const std::string playerA = Engine::Cloud::Auth::PlayerId();
    EXPECT_TRUE(
        world.Await(bootA->SignInWithExternalProviderAsync(std::make_shared<FakeExternalAuth>("gpg-reader"), true)));
    EXPECT_EQ(Engine::Cloud::Auth::PlayerId(), playerA);
    // The purchase makes A's wallet differ from a new player's. Without it, the wallet comparisons
    // below could not tell the two players apart.
    ASSERT_TRUE(world.Await(CloudCodeApi::PurchaseVirtualAsync("BUY_EXTENDER_TIME")).has_value());
    ASSERT_TRUE(world.Await(PlayerStateCache::RefreshAsync({}, true, {}, true)));
    // Copied by value, because the switch to device B resets the cache it is read from.
    const CloudWallet walletA = *PlayerStateCache::Wallet();

    // Device B: a fresh install, its own anonymous player with its own cache.
    useDevice(deviceB);
    // Also forgets device A's bootstrap slots and registered services. The registry is then empty,
    // so the service types are registered again before the second bootstrap is created.
    BootTestWorld::ResetStatics();
    DIVovoziDozo::Services::ServicesModule::RegisterTypes();
    NimboBootstrap* bootB = world.StartBootstrap();
    world.Await(Engine::Cloud::Auth::SignInAnonymouslyAsync());
    const std::string playerB = Engine::Cloud::Auth::PlayerId();
    ASSERT_NE(playerB, playerA);
    ASSERT_TRUE(world.Await(PlayerStateCache::RefreshAsync({}, true, {}, true)));
    EXPECT_EQ(PlayerStateCache::CachedPlayerId(), playerB);
    EXPECT_NE(*PlayerStateCache::Wallet(), walletA);

    Log::ScopedCapture log;
    auto provider = std::make_shared<FakeExternalAuth>("gpg-reader");
    EXPECT_TRUE(world.Await(bootB->SignInWithExternalProviderAsync(provider, true)));
    EXPECT_EQ(Engine::Cloud::Auth::PlayerId(), playerA);
    EXPECT_EQ(LinesWith(log, "[Nimbo] External account already linked: 10003. Switching to external sign-in.").size(),
              1u);
    EXPECT_EQ(LinesWith(log, "step=EXTERNAL_ALREADY_LINKED | provider=GooglePlayGames errorCode=10003").size(), 1u);
    EXPECT_EQ(LinesWith(log, "step=NIMBO_CALL | service=Authentication reason=Logout reset sessione").size(), 1u);
    EXPECT_EQ(LinesWith(log, "step=SIGNED_IN_PLAYER | source=ExternalSwitch playerId=" + playerA).size(), 1u);
    // The spent code of the refused link is not used again: the switch asked for a fresh one.
    EXPECT_EQ(provider->tokenRequests, 2);

    // The cache still holds B's state until its next use, which empties it for A's player.
    EXPECT_EQ(PlayerStateCache::CachedPlayerId(), playerB);
    // Any use of the cache has to notice the changed player. Here it takes A's id and holds no
    // wallet, so B's coins cannot show up under A's name before the refresh brings A's own.
    PlayerStateCache::TryHydrateFromLocalMirror();
    EXPECT_EQ(PlayerStateCache::CachedPlayerId(), playerA);
    CloudWallet wallet;
    EXPECT_FALSE(PlayerStateCache::TryGetWallet(wallet));
    ASSERT_TRUE(world.Await(PlayerStateCache::RefreshAsync({}, true, {}, true)));
    EXPECT_EQ(*PlayerStateCache::Wallet(), walletA);

    // B's anonymous player cannot be reached again from B: its credentials went with the switch.
    Engine::Cloud::Auth::SignOut(false);
    // Which player this sign-in yields is left open; it just must not be B.
    world.Await(Engine::Cloud::Auth::SignInAnonymouslyAsync());
    EXPECT_NE(Engine::Cloud::Auth::PlayerId(), playerB);
    ServerHost::Uninstall();
}

// ---- Manual Google Play Games sign-in ----

TEST(NimboManualGoogleSignIn, OutcomesByRegisteredService)
{
    using Status = NimboBootstrap::GoogleManualSignInStatus;
    // One case of the manual sign-in: the service that is registered, and the exact status and
    // error text expected.
    struct Row
    {
        const char* name;
        // Runs after the world is built and the bootstrap started, so the sign-in has to look the
        // service up when it is asked, not at start.
        std::function<void()> registerService;
        Status status;
        std::string error;
    };
    // Gives back a function that registers the service, instead of registering it at once: the
    // world's constructor resets the registry, so a service registered while the table is built
    // would be lost. The change is captured by value because it must outlive this call.
    auto fake = [](std::function<void(FakeExternalAuth&)> change)
    {
        return [change]
        {
            auto service = std::make_shared<FakeExternalAuth>("gpg-manual");
            change(*service);
            DIVovoziDozo::ServicesLocator::Register<Auth::IAuthService>(service);
        };
    };
    // The errors are compared in full. A cancelled dialog gives the fixed text "cancelled" and not
    // the exception's message, while a failed sign-in passes the message on. An unavailable
    // service is reported by its class name.
    const std::vector<Row> rows = {
        {"no service", [] {}, Status::NotAvailable, "AuthService not available."},
        {"the guest service",
         []
         { DIVovoziDozo::ServicesLocator::Register<Auth::IAuthService>(std::make_shared<Auth::GuestAuthService>()); },
         Status::NotAvailable, "AuthService unavailable: GuestAuthService"},
        {"unavailable", fake([](FakeExternalAuth& s) { s.available = false; }), Status::NotAvailable,
         "AuthService unavailable: FakeExternalAuth"},
        {"not Google Play Games", fake([](FakeExternalAuth& s) { s.provider = Auth::AuthProvider::GameCenter; }),
         Status::NotAvailable, "Google Play Games token provider unavailable."},
        {"dialog cancelled",
         fake([](FakeExternalAuth& s) { s.signInOutcome = FakeExternalAuth::SignInOutcome::Cancelled; }),
         Status::Cancelled, "cancelled"},
        {"sign-in fails", fake([](FakeExternalAuth& s) { s.signInOutcome = FakeExternalAuth::SignInOutcome::Fails; }),
         Status::Failed, "Play Games is not signed in."},
        {"token unusable", fake([](FakeExternalAuth& s) { s.answers = {Answer::Empty}; }), Status::Failed,
         "External sign-in/link returned false."},
        {"signed in and linked", fake([](FakeExternalAuth&) {}), Status::Success, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        BootTestWorld world;
        NimboBootstrap* boot = world.StartBootstrap();
        row.registerService();
        const auto result = world.Await(boot->SignInWithGooglePlayGamesManuallyAsync());
        EXPECT_EQ(result.Status(), row.status);
        EXPECT_EQ(result.Error(), row.error);
        EXPECT_EQ(result.IsSuccess(), row.status == Status::Success);
        // The manual path never opens an anonymous session on its own.
        if (row.status != Status::Success)
            EXPECT_FALSE(Engine::Cloud::Auth::IsSignedIn());
    }
}

// Holds the sign-in dialog open to tap twice during one attempt, then taps once more after it has
// ended.
TEST(NimboManualGoogleSignIn, ASecondTapDuringAnAttemptSharesItAndALaterTapStartsAnother)
{
    BootTestWorld world;
    NimboBootstrap* boot = world.StartBootstrap();
    auto service = std::make_shared<FakeExternalAuth>("gpg-taps");
    Engine::World::TaskCompletionSource<> dialog;
    // SignInAsync waits on this task after counting the call, so the attempt stays pending until
    // SetResult, and a second call to the service would still be counted.
    service->signInGate = std::make_shared<Engine::World::Task<>>(dialog.Task());
    DIVovoziDozo::ServicesLocator::Register<Auth::IAuthService>(service);

    auto first = boot->SignInWithGooglePlayGamesManuallyAsync();
    world.Step(3);
    EXPECT_TRUE(boot->IsManualGoogleSignInInProgress());
    auto second = boot->SignInWithGooglePlayGamesManuallyAsync();
    // Both taps get the same task, not just equal results, so a single dialog answers both.
    EXPECT_TRUE(first == second);
    dialog.SetResult();
    EXPECT_TRUE(world.Await(first).IsSuccess());
    EXPECT_FALSE(boot->IsManualGoogleSignInInProgress());
    EXPECT_EQ(service->signIns, 1);

    // Without the gate the next sign-in runs straight through. It starts with the cloud session
    // opened by the first attempt and must still succeed.
    service->signInGate = nullptr;
    auto third = boot->SignInWithGooglePlayGamesManuallyAsync();
    // A finished attempt is not handed out again, and the count of two below confirms that the
    // service was really asked a second time.
    EXPECT_FALSE(third == first);
    EXPECT_TRUE(world.Await(third).IsSuccess());
    EXPECT_EQ(service->signIns, 2);
}

} // namespace
} // namespace QLX::Playground::Testing
