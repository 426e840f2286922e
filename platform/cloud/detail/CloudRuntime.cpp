/*
 * Runs the life cycle of the embedded cloud and delivers its answers on later frames. Initialize
 * schedules the opening of the database, and Finish then publishes the result or returns the state
 * to uninitialized. Requests pass through AuthorisedPlayer, which turns a session token into a
 * player id. One mutex guards the shared state, and a generation counter lets Reset cancel
 * whatever is still waiting.
 */
#include "platform/cloud/detail/CloudRuntime.h"

#include "platform/cloud/CloudErrors.h"
#include "platform/cloud/CloudFaults.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Tasks.h"
#include "platform/io/Directory.h"
#include "platform/io/Hex.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"
#include "platform/io/Sha256.h"

namespace Engine::Cloud::detail
{
namespace
{

// At the earliest on the next frame, and once the latency has passed since the call.
World::Task<> DeliverLater(double dueSeconds, std::function<void()> fn)
{
    // Awaited even when the due time has already passed, so the callback can't run inside the call
    // that scheduled it.
    co_await World::NextFrame();
    // The frame wait counts towards the latency: with 0.5 s asked for and 0.02 s spent on the
    // frame, 0.48 s remain.
    const double remaining = dueSeconds - Core::Clock::MonotonicSeconds();
    if (remaining > 0)
        co_await World::DelaySeconds(remaining);
    fn();
}

std::string Trimmed(const std::string& text)
{
    return Core::Strings::Trim(text, " \t\r\n");
}

std::string TokenHash(const std::string& token)
{
    return IO::Hex::Lower(IO::Sha256(std::string_view(token)));
}

} // namespace

CloudRuntime& CloudRuntime::Instance()
{
    static CloudRuntime runtime;
    return runtime;
}

bool CloudRuntime::IsInitialized()
{
    std::lock_guard lock(_mutex);
    return _state == CloudState::Initialized;
}

// The lock ends with this call, but the reference lives on. Reset gives up the runtime's
// ownership, so fetch the database anew for each piece of work instead of keeping the reference.
CloudDatabase& CloudRuntime::Database()
{
    std::lock_guard lock(_mutex);
    if (_state != CloudState::Initialized || !_database)
        std::rethrow_exception(NotInitializedError());
    return *_database;
}

std::string CloudRuntime::Environment()
{
    std::lock_guard lock(_mutex);
    // Empty unless initialized, also while initialization is still running.
    return _state == CloudState::Initialized ? _environment : std::string();
}

CloudRuntime::Session CloudRuntime::CurrentSession()
{
    std::lock_guard lock(_mutex);
    return _session;
}

void CloudRuntime::SetSession(Session session)
{
    std::lock_guard lock(_mutex);
    _session = std::move(session);
}

// Hashes the token and looks the hash up in the current environment. An empty token is refused
// before the database is touched; an uninitialized cloud surfaces as CloudNotInitializedError from
// Database().
std::string CloudRuntime::AuthorisedPlayer(const std::string& token)
{
    if (token.empty())
        throw RequestFailedError(CommonErrorCodes::InvalidToken, "No player is signed in.");
    const auto player = Database().SessionPlayer(Environment(), TokenHash(token));
    if (!player)
        throw RequestFailedError(CommonErrorCodes::InvalidToken, "The session is no longer valid.");
    return *player;
}

// Delayed work captures this number when it is scheduled and compares it when it runs; a
// difference means that a Reset came in between.
uint64_t CloudRuntime::Generation()
{
    std::lock_guard lock(_mutex);
    return _generation;
}

void CloudRuntime::Deliver(double latencySeconds, std::function<void()> fn)
{
    if (latencySeconds <= 0)
    {
        World::MainThread::PostNextFrame(std::move(fn));
        return;
    }
    // Passes an absolute due time, so time spent before the coroutine resumes isn't added to the
    // latency.
    DeliverLater(Core::Clock::MonotonicSeconds() + latencySeconds, std::move(fn)).Forget();
}

// Holds the completion source of a call that gets no answer until Reset. The void pointer lets
// sources of different result types share one list.
void CloudRuntime::KeepUnanswered(std::shared_ptr<void> source)
{
    std::lock_guard lock(_mutex);
    _unanswered.push_back(std::move(source));
}

World::Task<> CloudRuntime::Initialize(const InitializationOptions& options)
{
    // Held while Schedule runs below, which locks again through Generation() and possibly
    // KeepUnanswered(). That is why the mutex is recursive; a plain one would deadlock here.
    std::lock_guard lock(_mutex);
    // Once initialized, the options are ignored: another environment name takes effect only after
    // a Reset.
    if (_state == CloudState::Initialized)
        return World::Task<>::CompletedTask();
    // Callers that arrive during the start share its task, so the database is opened once.
    if (_state == CloudState::Initializing && _initialization)
        return *_initialization;

    // " staging " becomes "staging", and a name of blanks alone falls back to "production".
    std::string environment = Trimmed(options.environmentName);
    if (environment.empty())
        environment = "production";
    const std::string path =
        _databasePath.empty() ? IO::Paths::PersistentData() + "/EmbeddedCloud/cloud.sqlite" : _databasePath;
    _state = CloudState::Initializing;
    const uint64_t generation = _generation;
    auto start = Schedule<std::shared_ptr<CloudDatabase>>(CloudOperation::Initialize,
                                                          [path]
                                                          {
                                                              // Comes first because the database file needs an
                                                              // existing folder.
                                                              IO::Directory::Create(IO::Path::GetDirectoryName(path));
                                                              return std::make_shared<CloudDatabase>(path);
                                                          });
    // Schedule answers on the next frame at the earliest, so Finish can't clear _initialization
    // before this assignment has stored it.
    _initialization = Finish(std::move(start), environment, generation);
    return *_initialization;
}

World::Task<> CloudRuntime::Finish(World::Task<std::shared_ptr<CloudDatabase>> start, std::string environment,
                                   uint64_t generation)
{
    // The outcome is kept in locals across the await, so the lock is taken only afterwards and is
    // not held while suspended.
    std::exception_ptr failure;
    std::shared_ptr<CloudDatabase> database;
    try
    {
        database = co_await start;
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    std::lock_guard lock(_mutex);
    // A start made under generation 1 must not publish its database after Reset has moved to 2, so
    // it leaves the state untouched.
    if (generation != _generation)
        co_return;
    if (failure)
    {
        // Back to the starting state, so a later Initialize can try again.
        _state = CloudState::Uninitialized;
        _initialization.reset();
        std::string message = "The cloud services could not start.";
        try
        {
            std::rethrow_exception(failure);
        }
        catch (const std::exception& error)
        {
            message = std::string("The cloud services could not start: ") + error.what();
        }
        Core::Log::Warning("[Cloud] " + message);
        throw CloudNotInitializedError(message, failure);
    }
    // Set under one lock with the state, so no reader sees Initialized without its database and
    // environment.
    _database = std::move(database);
    _environment = environment;
    _state = CloudState::Initialized;
    _initialization.reset();
    Core::Log::Info("[Cloud] Initialized environment '" + environment + "'.");
}

CloudState CloudRuntime::State()
{
    std::lock_guard lock(_mutex);
    return _state;
}

// Read only by Initialize, so it doesn't move an open database. Reset clears it: set the path
// after a Reset and before Initialize.
void CloudRuntime::SetDatabasePath(std::string path)
{
    std::lock_guard lock(_mutex);
    _databasePath = std::move(path);
}

void CloudRuntime::Reset()
{
    std::vector<std::shared_ptr<void>> unanswered;
    std::shared_ptr<CloudDatabase> database;
    {
        std::lock_guard lock(_mutex);
        // Scheduled callbacks still hold the old number and return without running their work or
        // setting a result.
        ++_generation;
        _state = CloudState::Uninitialized;
        _environment.clear();
        _databasePath.clear();
        _initialization.reset();
        database = std::move(_database);
        _session = {};
        unanswered.swap(_unanswered);
    }
    // Sources and frames are released outside the lock: destroying a waiting frame may run its destructors.
}

int64_t CloudRuntime::NowMilliseconds()
{
    return Core::Clock::UnixMilliseconds();
}

std::exception_ptr CloudRuntime::NotInitializedError()
{
    return std::make_exception_ptr(
        CloudNotInitializedError("The cloud services are not initialized. Call Cloud::InitializeAsync first."));
}

// Set by the timer in Schedule. The first outcome wins: with an answer at 2 s and a timeout of 5
// s, the timer changes nothing.
std::exception_ptr CloudRuntime::TimeoutError()
{
    return std::make_exception_ptr(
        RequestFailedError(CommonErrorCodes::Timeout, "The cloud did not answer in time (request timed out)."));
}

} // namespace Engine::Cloud::detail
