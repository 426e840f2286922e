#include "tests/framework/services/ServicesTestWorld.h"

#include "framework/playgames/GooglePlayGamesAuth.h"
#include "framework/playgames/GooglePlayGamesModule.h"
#include "framework/services/auth/AuthServiceRegistrar.h"
#include "framework/services/auth/AuthSignedInEvent.h"
#include "framework/services/auth/AuthSignedOutEvent.h"
#include "framework/services/auth/AvatarCache.h"
#include "framework/services/auth/GuestAuthService.h"
#include "platform/app/App.h"
#include "platform/cloud/CloudErrors.h"
#include "platform/engine/CancellationTokenSource.h"
#include "platform/engine/MainThread.h"
#include "platform/io/StandInWebTransport.h"
#include "platform/io/WebRequest.h"
#include "platform/playgames/PlayGames.h"
#include "platform/playgames/PlayGamesStandIn.h"
#include "platform/render/Texture.h"
#include "platform/ui/Sprite.h"

#include <optional>

namespace DIVovoziDozo::Services::Auth
{
namespace
{

using Engine::App::App;
using Engine::App::AppPlatform;
using Engine::PlayGames::CallbackThread;
using Engine::PlayGames::LocalUser;
using Engine::PlayGames::PlayGamesStandIn;
using Engine::PlayGames::SignInStatus;
using Services::Testing::Is;
using Services::Testing::MessageOf;
using Services::Testing::ServicesTestWorld;

// Stripped by TraceLines, so expected lists hold just the text after it. Checks that search a
// capture directly have to put it back in front.
const std::string kTrace = "[DIVOVOZIDOZO_AUTH_TRACE] ";
// Real time the plugin's worker threads get to call back.
constexpr double kThreadSeconds = 5.0;

// Returns the matching entries in the order they were logged. Trace lines lose their prefix, while
// "[FIX LOGIN]" lines keep theirs so that the two kinds stay distinguishable in the expected
// lists. Other entries are dropped, so unrelated logging does not disturb a comparison.
std::vector<std::string> TraceLines(const Engine::Core::Log::ScopedCapture& capture)
{
    std::vector<std::string> lines;
    // Searching backwards from position 0 can match only at the very start, which makes each rfind
    // a starts-with test: a prefix quoted in the middle of an entry does not count.
    for (const auto& entry : capture.Entries())
        if (entry.text.rfind(kTrace, 0) == 0)
            lines.push_back(entry.text.substr(kTrace.size()));
        else if (entry.text.rfind("[FIX LOGIN]", 0) == 0)
            lines.push_back(entry.text);
    return lines;
}

// The defaults describe a fully enabled service, so a test spells out just the setting it changes.
// Callers keep the result in a named object because the service takes its settings by address.
AndroidAuthSettings Settings(bool enabled = true, bool serverAuthCode = true, std::string webClientId = "web-client")
{
    AndroidAuthSettings settings;
    settings._enableGooglePlayGames = enabled;
    settings._requestServerAuthCode = serverAuthCode;
    settings._webClientId = std::move(webClientId);
    return settings;
}

// What the handlers of the sign-in events saw, and on which thread.
struct Observed
{
    std::vector<std::string> events;
    // Both flags are folded with &&, so one bad event leaves them false for good. They also stay
    // true when no event arrives, which is why they are checked together with the list of events.
    bool allOnMainThread = true;
    bool currentSetBeforeTheEvent = true;
    std::shared_ptr<IAuthService> service;
    Engine::Core::Subscription in;
    Engine::Core::Subscription out;

    // The handlers capture this object by address, which ties the subscriptions to its lifetime.
    explicit Observed(std::shared_ptr<IAuthService> s) : service(std::move(s))
    {
        in = EventBus::Subscribe<AuthSignedInEvent>(
            [this](const AuthSignedInEvent& e)
            {
                allOnMainThread = allOnMainThread && Engine::World::MainThread::IsMainThread();
                // Compares the service's identity with the one in the event while the event is
                // being delivered, because a check after the sign-in could not tell which came
                // first.
                currentSetBeforeTheEvent = currentSetBeforeTheEvent && service->Current() == e.Identity();
                events.push_back("in " + e.Identity()->UserId());
            });
        out = EventBus::Subscribe<AuthSignedOutEvent>(
            [this](const AuthSignedOutEvent&)
            {
                allOnMainThread = allOnMainThread && Engine::World::MainThread::IsMainThread();
                // Records the state at the moment of publishing: "while signed in" means that the
                // identity had not been cleared yet when the handler ran.
                events.push_back(std::string("out ") + (service->Current() ? "while signed in" : "after clearing"));
            });
    }
    // Both subscriptions must end here, otherwise a later event would call a handler with a
    // dangling pointer.
    ~Observed()
    {
        EventBus::Unsubscribe<AuthSignedInEvent>(in);
        EventBus::Unsubscribe<AuthSignedOutEvent>(out);
    }
    // A copy would share the subscriptions while the handlers went on writing to the original, and
    // both destructors would unsubscribe.
    Observed(const Observed&) = delete;
    Observed& operator=(const Observed&) = delete;
};

// Pretend Android with the plugin present and calling back on a worker thread, as the real one may.
class GooglePlayGamesAuthTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        GooglePlayGamesAuth::ResetForTests();
        App::SetPlatformOverride(AppPlatform::Android);
        PlayGamesStandIn::SetAvailable(true);
        PlayGamesStandIn::SetCallbackThread(CallbackThread::Worker);
        PlayGamesStandIn::SetDelay(0.05);
    }
    // Passing nullopt removes the platform override, so tests that run later see the real platform
    // again.
    void TearDown() override
    {
        PlayGamesStandIn::ResetForTests();
        App::SetPlatformOverride(std::nullopt);
        GooglePlayGamesAuth::ResetForTests();
    }

    // As a member it is constructed before SetUp runs and destroyed after TearDown.
    ServicesTestWorld world;
};

// Runs one sign-in per row with a new service, then compares the log, the number of dialogs, the
// result and the published events. The rows cover a session that already exists, the interactive
// outcomes, and the refusals that come before the plugin is asked.
TEST_F(GooglePlayGamesAuthTest, SignInOutcomesWithWorkerThreadCallbacks)
{
    struct Case
    {
        const char* name;
        bool enabled;
        // False runs the row as Linux with the plugin still marked available, so the platform
        // alone causes the refusal.
        bool android;
        bool alreadyAuthenticated;
        // The answer to an interactive sign-in. It has no effect in rows that expect no dialog,
        // where Success is just a filler.
        SignInStatus manual;
        // Empty: the sign-in succeeds as "gpg-player-1".
        std::string error;
        // Whether the task must end cancelled. Dismissing the dialog does so, while InternalError
        // ends it as an ordinary failure, although both carry a message.
        bool cancellation;
        std::vector<std::string> lines;
        // How many interactive sign-ins the plugin must have been asked for: none when a session
        // exists or the service refuses early.
        int dialogs;
    };
    const std::vector<Case> cases = {
        {"already signed in with the plugin",
         true,
         true,
         true,
         SignInStatus::Success,
         "",
         false,
         {"GPG platform initialized (Activate).", "GPG sign-in started.", "GPG sign-in already authenticated."},
         0},
        {"interactive sign-in",
         true,
         true,
         false,
         SignInStatus::Success,
         "",
         false,
         {"GPG platform initialized (Activate).", "GPG sign-in started.", "GPG sign-in completed (Success)."},
         1},
        {"the player dismisses the dialog",
         true,
         true,
         false,
         SignInStatus::Canceled,
         "Google Play Games sign-in cancelled.",
         true,
         {"GPG platform initialized (Activate).", "GPG sign-in started.", "GPG sign-in cancelled by user."},
         1},
        {"the plugin fails",
         true,
         true,
         false,
         SignInStatus::InternalError,
         "Google Play Games sign-in failed (InternalError).",
         false,
         {"GPG platform initialized (Activate).", "GPG sign-in started.",
          "GPG sign-in failed with status: InternalError."},
         1},
        {"switched off in the settings",
         false,
         true,
         false,
         SignInStatus::Success,
         "Google Play Games auth is disabled in AuthPlatformSettings.",
         false,
         {"GPG sign-in skipped: disabled in settings."},
         0},
        {"not on Android",
         true,
         false,
         false,
         SignInStatus::Success,
         "Google Play Games platform could not be initialised.",
         false,
         {"GPG sign-in aborted: initialization failed."},
         0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears the count of manual sign-ins among other things. The second, third and fourth
        // rows each expect exactly 1, which would add up to 3 if the count carried over.
        PlayGamesStandIn::ResetForTests();
        PlayGamesStandIn::SetAvailable(true);
        PlayGamesStandIn::SetCallbackThread(CallbackThread::Worker);
        PlayGamesStandIn::SetDelay(0.05);
        PlayGamesStandIn::SetAuthenticated(c.alreadyAuthenticated);
        PlayGamesStandIn::SetManualOutcome(c.manual);
        // Wrapping both arms in std::optional gives them the type that the override takes, where
        // an empty value would mean no override.
        App::SetPlatformOverride(c.android ? std::optional(AppPlatform::Android) : std::optional(AppPlatform::Linux));
        const AndroidAuthSettings settings = Settings(c.enabled);
        auto auth = std::make_shared<GooglePlayGamesAuth>(&settings);
        // Subscribed before the sign-in starts, so that its event cannot be missed.
        Observed observed(auth);
        // Opened after the service is built, so anything its constructor logs stays out of the
        // expected lines.
        Engine::Core::Log::ScopedCapture capture;

        const auto task = auth->SignInAsync({});
        // Runs the world until the task ends and hands back its error, or null on success, so one
        // call serves both kinds of row.
        const auto error = world.ErrorOf(task, 30, kThreadSeconds);
        EXPECT_EQ(TraceLines(capture), c.lines);
        EXPECT_EQ(PlayGamesStandIn::ManualSignIns(), c.dialogs);
        EXPECT_EQ(PlayGamesStandIn::OffMainThreadReads(), 0) << "nothing after a callback ran on the plugin's thread";
        if (c.error.empty())
        {
            ASSERT_EQ(error, nullptr) << MessageOf(error);
            const PlayerIdentityPtr identity = task.Result();
            EXPECT_EQ(identity->UserId(), "gpg-player-1");
            EXPECT_EQ(identity->DisplayName(), "Player");
            EXPECT_EQ(identity->Provider(), AuthProvider::GooglePlayGames);
            EXPECT_TRUE(identity->IsAuthenticated());
            EXPECT_EQ(auth->Current(), identity);
            EXPECT_EQ(observed.events, (std::vector<std::string>{"in gpg-player-1"}));
            // The callback came from a worker thread, so this holds only if the service switched
            // threads before publishing.
            EXPECT_TRUE(observed.allOnMainThread);
            EXPECT_TRUE(observed.currentSetBeforeTheEvent);
        }
        else
        {
            EXPECT_EQ(MessageOf(error), c.error);
            EXPECT_EQ(task.IsCanceled(), c.cancellation);
            // An unsuccessful sign-in leaves no trace: neither a current identity nor an event.
            EXPECT_EQ(auth->Current(), nullptr);
            EXPECT_TRUE(observed.events.empty());
        }
    }
}

// Signs in once for each plugin user and checks how every field is carried over, including the
// substitutes for missing ones.
TEST_F(GooglePlayGamesAuthTest, TheIdentityComesFromThePluginsLocalUser)
{
    auto image = Engine::Render::Texture::FromPixels(2, 2, std::vector<Engine::Math::Color32>(4, {9, 9, 9, 255}));
    // The name matters: it becomes the avatar address when the user has an image but no address.
    image->SetName("gpg-image");
    struct Case
    {
        LocalUser user;
        std::string displayName;
        std::string avatarUrl;
        bool texture;
    };
    // An empty name turns into "GPG Player". An image without an address reports the image's name
    // as its address, as "g-3" shows. When both are present, as for "g-4", the real address wins
    // and the texture is still passed on.
    const std::vector<Case> cases = {
        {LocalUser{"g-1", "Ada", nullptr, ""}, "Ada", "", false},
        {LocalUser{"g-2", "", nullptr, ""}, "GPG Player", "", false},
        {LocalUser{"g-3", "Bo", image, ""}, "Bo", "gpg-image", true},
        {LocalUser{"g-4", "Cy", image, "https://avatars.example/cy.png"}, "Cy", "https://avatars.example/cy.png", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.user.Id);
        // The previous row left the plugin signed in. Clearing that sends each row through the
        // interactive path with its own user.
        PlayGamesStandIn::SetAuthenticated(false);
        PlayGamesStandIn::SetUser(c.user);
        auto auth = std::make_shared<GooglePlayGamesAuth>();
        const PlayerIdentityPtr identity = world.Await(auth->SignInAsync({}), 30, kThreadSeconds);
        EXPECT_EQ(identity->UserId(), c.user.Id);
        EXPECT_EQ(identity->DisplayName(), c.displayName);
        EXPECT_EQ(identity->AvatarUrl(), c.avatarUrl);
        EXPECT_EQ(identity->AvatarTexture() != nullptr, c.texture);
    }
    PlayGamesStandIn::SetAuthenticated(false);
    // An empty id fails the sign-in, unlike an empty name, which gets a substitute above. Without
    // an id there would be nothing to tell players apart by.
    PlayGamesStandIn::SetUser(LocalUser{"", "Nobody", nullptr, ""});
    auto auth = std::make_shared<GooglePlayGamesAuth>();
    EXPECT_EQ(MessageOf(world.ErrorOf(auth->SignInAsync({}), 30, kThreadSeconds)),
              "Google Play Games user information is not available.");
}

TEST_F(GooglePlayGamesAuthTest, CancellingWhileThePluginWaitsEndsTheCallCancelled)
{
    // No outcome at all means that the plugin never calls back, so only the token can end the
    // call.
    PlayGamesStandIn::SetManualOutcome(std::nullopt);
    auto auth = std::make_shared<GooglePlayGamesAuth>();
    Engine::World::CancellationTokenSource source;
    const auto task = auth->SignInAsync(source.Token());
    world.Step(5);
    EXPECT_FALSE(task.IsCompleted()) << "the plugin never answers and the service sets no time-out";
    source.Cancel();
    // Gives the cancellation two steps to reach the task before its state is checked.
    world.Step(2);
    EXPECT_TRUE(task.IsCanceled());
    Engine::World::CancellationTokenSource cancelled;
    // Here the token is cancelled before the call. The plugin still never answers, so the call has
    // to notice the token by itself. The check asks for some error, not for a particular kind.
    cancelled.Cancel();
    EXPECT_TRUE(world.ErrorOf(auth->SignInAsync(cancelled.Token())) != nullptr);
}

// Signs out twice, once before any sign-in and once after, to separate what depends on having an
// identity from what happens each time.
TEST_F(GooglePlayGamesAuthTest, SignOutClearsOnlyTheLocalIdentity)
{
    auto auth = std::make_shared<GooglePlayGamesAuth>();
    Observed observed(auth);
    Engine::Core::Log::ScopedCapture capture;
    world.Await(auth->SignOutAsync({}));
    EXPECT_TRUE(observed.events.empty()) << "signed out already: nothing published";
    world.Await(auth->SignInAsync({}), 30, kThreadSeconds);
    world.Await(auth->SignOutAsync({}));
    // By the time the task has ended the identity is gone, although the event handler below still
    // saw it: the event is published first and the identity cleared after it.
    EXPECT_EQ(auth->Current(), nullptr);
    EXPECT_EQ(observed.events, (std::vector<std::string>{"in gpg-player-1", "out while signed in"}));
    EXPECT_TRUE(Engine::PlayGames::PlayGames::Instance().IsAuthenticated()) << "the plugin's session stays";
    // The parentheses build two equal strings, one for each sign-out. The first one had nothing to
    // clear and published nothing, yet it logs the same line.
    EXPECT_EQ(
        Services::Testing::LinesWith(capture, "GPG sign-out not supported"),
        (std::vector<std::string>(2, kTrace + "GPG sign-out not supported by plugin; clearing local identity only.")));
}

// Asks for one token per row. A refusal shows up as an invalid token and a warning, not as an
// exception, so each row can simply await the result.
TEST_F(GooglePlayGamesAuthTest, TokenRequestsAndTheirRefusals)
{
    struct Case
    {
        const char* name;
        AndroidAuthSettings settings;
        bool android;
        // Sets the plugin's own session. The service itself is never signed in here, which shows
        // that a token request depends on the plugin's state and not on the service's current
        // identity.
        bool signedIn;
        std::string codeAccount;
        // Empty: no warning.
        std::string warning;
        bool valid;
        // Tells a refusal before the plugin is asked (0) from a bad answer after it (1). An empty
        // code still counts as one request.
        size_t accessRequests;
    };
    // Four rows stop before the plugin is reached. The blank web client id only warns and goes on
    // to a valid token, and its two spaces show that white space counts as empty. The last row
    // reaches the plugin but gets nothing usable.
    const std::vector<Case> cases = {
        {"a code for the signed-in player", Settings(), true, true, "gpg-player-1", "", true, 1},
        {"switched off in the settings", Settings(false), true, true, "gpg-player-1",
         "GPG auth code request skipped: disabled in settings.", false, 0},
        {"server auth codes not asked for", Settings(true, false), true, true, "gpg-player-1",
         "GPG auth code request skipped: RequestServerAuthCode disabled.", false, 0},
        {"not on Android", Settings(), false, true, "gpg-player-1",
         "GPG auth code request aborted: initialization failed.", false, 0},
        {"before any sign-in", Settings(), true, false, "gpg-player-1",
         "GPG auth code request skipped: user is not authenticated. Trigger manual sign-in before requesting auth "
         "code.",
         false, 0},
        {"no web client id configured", Settings(true, true, "  "), true, true, "gpg-player-1",
         "GPG WebClientId is empty; ensure the plugin GameInfo Web Client ID is configured.", true, 1},
        {"the plugin answers an empty code", Settings(), true, true, "",
         "GPG auth code request returned empty response.", false, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlayGamesStandIn::ResetForTests();
        PlayGamesStandIn::SetAvailable(true);
        PlayGamesStandIn::SetCallbackThread(CallbackThread::Worker);
        PlayGamesStandIn::SetAuthenticated(c.signedIn);
        PlayGamesStandIn::SetServerCodeAccount(c.codeAccount);
        App::SetPlatformOverride(c.android ? std::optional(AppPlatform::Android) : std::optional(AppPlatform::Linux));
        // The case list outlives the service, so the address of the row's settings stays valid
        // throughout.
        auto auth = std::make_shared<GooglePlayGamesAuth>(&c.settings);
        Engine::Core::Log::ScopedCapture capture;
        const ExternalAuthToken token = world.Await(auth->GetExternalAuthTokenAsync({}), 30, kThreadSeconds);
        EXPECT_EQ(token.Provider(), AuthProvider::GooglePlayGames);
        EXPECT_EQ(token.IsValid(), c.valid);
        // These two stay empty and zero even for a valid token, whose only payload is the code.
        EXPECT_EQ(token.TeamPlayerId(), "");
        EXPECT_EQ(token.Timestamp(), 0u);
        EXPECT_EQ(PlayGamesStandIn::ServerAccessRequests().size(), c.accessRequests);
        EXPECT_EQ(PlayGamesStandIn::ManualSignIns(), 0) << "a token request never starts a sign-in";
        EXPECT_EQ(PlayGamesStandIn::OffMainThreadReads(), 0);
        const auto warnings = capture.Count(Engine::Core::LogType::Warning);
        // A row without a warning must log none at all. For the others it is enough that the
        // expected one is among the entries.
        if (c.warning.empty())
        {
            EXPECT_EQ(warnings, 0u);
        }
        else
        {
            EXPECT_TRUE(capture.Contains(Engine::Core::LogType::Warning, kTrace + c.warning));
        }
        // The guard is needed for refused rows: searching for an empty string succeeds at position
        // 0 of any text, so each entry would look like a leak.
        for (const auto& entry : capture.Entries())
            if (!token.Token().empty())
            {
                EXPECT_EQ(entry.text.find(token.Token()), std::string::npos) << "no code in the log";
            }
    }
}

// Follows a code from the plugin to the cloud sign-in and shows that it works once, while a second
// request gives a new code for the same account.
TEST_F(GooglePlayGamesAuthTest, TheTokenSignsInToTheCloudOnceAndForcesARefreshWhenAsked)
{
    world.StartCloud();
    AndroidAuthSettings settings = Settings();
    settings._forceRefreshAuthCode = true;
    auto auth = std::make_shared<GooglePlayGamesAuth>(&settings);
    world.Await(auth->SignInAsync({}), 30, kThreadSeconds);
    const ExternalAuthToken token = world.Await(auth->GetExternalAuthTokenAsync({}), 30, kThreadSeconds);
    ASSERT_TRUE(token.IsValid());
    // One request was made, and it carried the refresh flag.
    EXPECT_EQ(PlayGamesStandIn::ServerAccessRequests(), (std::vector<bool>{true}));
    world.Await(Engine::Cloud::Auth::SignInWithGooglePlayGamesAsync(token.Token()));
    EXPECT_TRUE(Engine::Cloud::Auth::IsSignedIn());
    // Kept from before the sign-out, to be compared with the player that the fresh code leads to.
    const std::string player = Engine::Cloud::Auth::PlayerId();
    Engine::Cloud::Auth::SignOut(true);
    const auto replay = world.ErrorOf(Engine::Cloud::Auth::SignInWithGooglePlayGamesAsync(token.Token()));
    EXPECT_TRUE(Is<Engine::Cloud::AuthenticationError>(replay)) << "the same code twice";
    // No new sign-in is needed: signing out of the cloud left the plugin's session alone.
    const ExternalAuthToken next = world.Await(auth->GetExternalAuthTokenAsync({}), 30, kThreadSeconds);
    world.Await(Engine::Cloud::Auth::SignInWithGooglePlayGamesAsync(next.Token()));
    EXPECT_EQ(Engine::Cloud::Auth::PlayerId(), player) << "a fresh code of the same account reaches the same player";
}

TEST_F(GooglePlayGamesAuthTest, CancellingATokenRequestWhileThePluginWaits)
{
    // Without a session the request would be refused at once and finish, so there would be no
    // waiting call to cancel.
    PlayGamesStandIn::SetAuthenticated(true);
    // The plugin takes the request but never delivers a code.
    PlayGamesStandIn::SetServerCodeAnswers(false);
    const AndroidAuthSettings settings = Settings();
    auto auth = std::make_shared<GooglePlayGamesAuth>(&settings);
    Engine::World::CancellationTokenSource source;
    const auto task = auth->GetExternalAuthTokenAsync(source.Token());
    world.Step(5);
    EXPECT_FALSE(task.IsCompleted());
    source.Cancel();
    world.Step(2);
    EXPECT_TRUE(task.IsCanceled());
}

TEST_F(GooglePlayGamesAuthTest, AvailabilityInitialisesThePluginOnlyOnAndroid)
{
    {
        App::SetPlatformOverride(AppPlatform::Linux);
        auto auth = std::make_shared<GooglePlayGamesAuth>();
        Engine::Core::Log::ScopedCapture capture;
        EXPECT_FALSE(auth->IsAvailable());
        EXPECT_EQ(TraceLines(capture), (std::vector<std::string>{"GPG IsAvailable check."}));
        EXPECT_FALSE(Engine::PlayGames::PlayGames::IsActivated()) << "the plugin is not touched";
    }
    {
        App::SetPlatformOverride(AppPlatform::Android);
        AndroidAuthSettings settings = Settings();
        // These flags have to reappear in the configuration handed to the plugin, which is read
        // back at the end of the block.
        settings._requestEmail = true;
        settings._requestIdToken = true;
        settings._forceRefreshAuthCode = true;
        settings._enableDebugLogs = true;
        PlayGamesStandIn::SetClientConfigurationPresent(true);
        // Leads to the line about the missing web client id. It is only a notice, as the service
        // still reports itself available.
        PlayGamesStandIn::SetWebClientIdInitialized(false);
        auto auth = std::make_shared<GooglePlayGamesAuth>(&settings);
        Engine::Core::Log::ScopedCapture capture;
        EXPECT_TRUE(auth->IsAvailable());
        // The second call adds nothing but its own check line, so the plugin is initialised once
        // and not on every query.
        EXPECT_TRUE(auth->IsAvailable());
        EXPECT_EQ(
            TraceLines(capture),
            (std::vector<std::string>{"GPG IsAvailable check.", "GPG platform initialized (Activate).",
                                      "GPG WebClientId is not initialized in plugin GameInfo. Run the GPG setup to "
                                      "generate it.",
                                      "GPG IsAvailable check."}));
        EXPECT_TRUE(PlayGamesStandIn::DebugLogEnabled());
        // Empty unless the plugin was given a configuration, so it is tested before being
        // dereferenced.
        const auto configuration = PlayGamesStandIn::InitializedConfiguration();
        ASSERT_TRUE(configuration.has_value());
        EXPECT_TRUE(configuration->RequestsEmail());
        EXPECT_TRUE(configuration->RequestsIdToken());
        EXPECT_TRUE(configuration->RequestsServerAuthCode());
        EXPECT_TRUE(configuration->ForceRefresh());
    }
    {
        // A plugin without the client configuration is only activated.
        PlayGamesStandIn::ResetForTests();
        PlayGamesStandIn::SetAvailable(true);
        auto auth = std::make_shared<GooglePlayGamesAuth>();
        EXPECT_TRUE(auth->IsAvailable());
        EXPECT_TRUE(Engine::PlayGames::PlayGames::IsActivated());
        EXPECT_FALSE(PlayGamesStandIn::InitializedConfiguration().has_value());
    }
    {
        // The platform is still Android and the plugin still available from the blocks above, so
        // the setting alone makes the answer false.
        AndroidAuthSettings off = Settings(false);
        auto auth = std::make_shared<GooglePlayGamesAuth>(&off);
        EXPECT_FALSE(auth->IsAvailable());
    }
}

// First shows that building a second service leaves a replaced loader in place, then calls the
// real loader directly with different avatar addresses.
TEST_F(GooglePlayGamesAuthTest, TheAvatarLoaderIsRegisteredOnceAndReadsThePluginsUser)
{
    auto transport = std::make_shared<Engine::IO::StandInWebTransport>();
    Engine::IO::WebRequest::SetTransport(transport);
    // A 6 x 6 image needs 36 pixels. It is served as encoded PNG, so finding a width of 6 later
    // shows that the download was decoded.
    const auto png =
        Engine::Render::Texture::FromPixels(6, 6, std::vector<Engine::Math::Color32>(36, {1, 2, 3, 255}))->EncodePng();
    transport->Respond("https://avatars.example/g.png", 200, png);
    PlayGamesStandIn::SetUser(LocalUser{"g-av", "Av", nullptr, "https://avatars.example/g.png"});

    // Building the first service registers its loader for this provider, which the test then
    // replaces with its own.
    auto first = std::make_shared<GooglePlayGamesAuth>();
    int ownLoaderCalls = 0;
    AvatarCache::RegisterAvatarLoader(AuthProvider::GooglePlayGames,
                                      [&](PlayerIdentityPtr, Engine::World::CancellationToken)
                                      {
                                          ++ownLoaderCalls;
                                          return Engine::World::Task<AvatarCache::TexturePtr>::FromResult(nullptr);
                                      });
    // Had this constructor registered again, it would have displaced the counting loader and the
    // count below would be 0.
    auto second = std::make_shared<GooglePlayGamesAuth>();
    // This identity brings no avatar of its own, so the sprite request has to go to the provider's
    // loader.
    const auto identity =
        std::make_shared<const PlayerIdentity>("g-x", "X", "", AuthProvider::GooglePlayGames, true, nullptr);
    world.Await(AvatarCache::GetAvatarSpriteAsync(identity, nullptr, {}));
    EXPECT_EQ(ownLoaderCalls, 1) << "the second instance did not register the loader again";

    // The loader itself: the plugin's current user, signed in, with an avatar address.
    world.Await(first->SignInAsync({}), 30, kThreadSeconds);
    // Works with a null identity because the loader goes by the plugin's current user and ignores
    // the one passed in.
    const AvatarCache::TexturePtr texture = world.Await(GooglePlayGamesAuth::LoadGooglePlayAvatarAsync(nullptr, {}));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 6);
    EXPECT_EQ(texture->Name(), "avatar:https://avatars.example/g.png");
    // A file address yields null instead of a texture or an error, and so does the empty address
    // after it.
    PlayGamesStandIn::SetUser(LocalUser{"g-av", "Av", nullptr, "file:///etc/hostname"});
    EXPECT_EQ(world.Await(GooglePlayGamesAuth::LoadGooglePlayAvatarAsync(nullptr, {})), nullptr);
    PlayGamesStandIn::SetUser(LocalUser{"g-av", "Av", nullptr, ""});
    EXPECT_EQ(world.Await(GooglePlayGamesAuth::LoadGooglePlayAvatarAsync(nullptr, {})), nullptr);
}

// Uses no fixture, because each row needs a new world whose start-up runs inside a log capture.
TEST(GooglePlayGamesRegistration, TheRegistrarFindsTheServiceByNameOrThroughItsFactory)
{
    // Has to come before the rows that look the service up by module and type name.
    GooglePlayGamesModule::RegisterTypes();
    struct Case
    {
        const char* name;
        // False makes the row drop the factory, which leaves the lookup by name as the only way to
        // the service.
        bool viaFactory;
        bool android;
        std::vector<std::string> lines;
        // True expects the platform service in the locator, false the guest service.
        bool platformChosen;
    };
    // Off Android the type is still found and asked whether it is available, and only that answer
    // leads to the guest service. The factory row has no lines about loading or resolving, since
    // the factory is tried without them.
    const std::vector<Case> cases = {
        {"by module and type name on Android",
         false,
         true,
         {"[FIX LOGIN] GPG assembly loaded explicitly.",
          "[FIX LOGIN] GooglePlayGamesAuth type resolved via reflection.", "GPG IsAvailable check.",
          "GPG platform initialized (Activate).", "Registered platform auth service: GooglePlayGamesAuth."},
         true},
        {"by name off Android",
         false,
         false,
         {"[FIX LOGIN] GPG assembly loaded explicitly.",
          "[FIX LOGIN] GooglePlayGamesAuth type resolved via reflection.", "GPG IsAvailable check.",
          "GPG unavailable. Guest auth will be used.", "[FIX LOGIN] GooglePlayGamesAuth not available on this build.",
          "Falling back to GuestAuthService."},
         false},
        {"through the factory the start-up hook registered",
         true,
         true,
         {"[FIX LOGIN] Creating GPG auth via factory.", "GPG IsAvailable check.",
          "GPG platform initialized (Activate).", "Registered platform auth service: GooglePlayGamesAuth."},
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Opened before the world, because the hook logs its line while the world is being built.
        Engine::Core::Log::ScopedCapture startCapture;
        ServicesTestWorld world;
        EXPECT_TRUE(startCapture.Contains("[FIX LOGIN] GPG auth factory registered."))
            << "the module's start-up hook hands the registrar its factory before the first scene";
        if (!c.viaFactory)
            AuthServiceRegistrar::ResetForTests();
        App::SetPlatformOverride(c.android ? AppPlatform::Android : AppPlatform::Linux);
        PlayGamesStandIn::SetAvailable(true);
        GooglePlayGamesAuth::ResetForTests();
        // A second capture leaves the start-up lines out of the comparison.
        Engine::Core::Log::ScopedCapture capture;
        AuthServiceRegistrar::EnsureRegistered(nullptr);
        EXPECT_EQ(TraceLines(capture), c.lines);
        const auto registered = ServicesTestWorld::Registered<IAuthService>();
        // The two casts must give opposite answers, so exactly one of the services is registered.
        EXPECT_EQ(std::dynamic_pointer_cast<GooglePlayGamesAuth>(registered) != nullptr, c.platformChosen);
        EXPECT_EQ(std::dynamic_pointer_cast<GuestAuthService>(registered) != nullptr, !c.platformChosen);
        if (c.platformChosen)
        {
            EXPECT_NE(dynamic_cast<IExternalAuthTokenProvider*>(registered.get()), nullptr)
                << "callers find the token provider on the registered service";
        }
        // There is no TearDown here, and the next row's world must not be built under this row's
        // platform.
        App::SetPlatformOverride(std::nullopt);
    }
}

} // namespace
} // namespace DIVovoziDozo::Services::Auth
