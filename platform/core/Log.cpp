/*
 * Delivers a log line in two stages: first to stderr, the optional log file and the live captures,
 * then to the MessageReceived handlers. The first stage runs at once on the calling thread; the
 * second belongs to the main thread, so lines from other threads wait in a queue. Write and
 * Exception both end in Dispatch, which runs the stages in that order. One mutex guards the shared
 * state and is released before handlers run, because a handler may log and would otherwise block
 * on it.
 */
#include "platform/core/Log.h"

#include "platform/core/Demangle.h"
#include "platform/core/Errors.h"
#include "platform/core/Object.h"
#include "platform/core/StackTrace.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace Engine::Core
{

// Shared between a capture and the log state. It has its own mutex, so reading a capture does not
// hold up logging elsewhere. Where both mutexes are needed, the state mutex is taken first; keep
// that order to avoid a deadlock.
struct Log::ScopedCapture::Sink
{
    mutable std::mutex mutex;
    std::vector<Entry> entries;
};

namespace
{
// A line from another thread whose event is still to be raised. It has already been written to the
// sinks, so draining must not write it again.
struct QueuedLine
{
    LogType type;
    std::string text;
    std::string stackTrace;
};

struct LogState
{
    // Guards all the fields below. It is not recursive, so code holding it must not call anything
    // that logs.
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::thread::id mainThread = std::this_thread::get_id();
    std::deque<QueuedLine> queue;
    std::vector<std::shared_ptr<Log::ScopedCapture::Sink>> captures;
};

// Never destroyed: logging must keep working while other statics are torn down.
LogState& State()
{
    static LogState* state = new LogState();
    return *state;
}

const char* Prefix(LogType type)
{
    switch (type)
    {
    case LogType::Error:
        return "Error: ";
    case LogType::Assert:
        return "Assert: ";
    case LogType::Warning:
        return "Warning: ";
    case LogType::Log:
        return "Info: ";
    case LogType::Exception:
        return "Exception: ";
    }
    return "";
}

bool CapturesStack(LogType type)
{
    return type == LogType::Error || type == LogType::Assert || type == LogType::Exception;
}

// For example " (context: 'Door' #7)", or nothing without a context. Dispatch builds it before the
// state mutex is taken, so a Name() override that logs does not wait on a mutex its own thread
// holds.
std::string ContextSuffix(const Object* context)
{
    if (context == nullptr)
        return {};
    return " (context: '" + context->Name() + "' #" + std::to_string(context->InstanceId()) + ")";
}

// Writes the line to stderr, the log file and every capture. Stack traces go to the file only, so the console stays
// readable.
void WriteToSinks(LogType type, const std::string& text, const std::string& stackTrace, const std::string& suffix)
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    std::string line = Prefix(type) + text + suffix + "\n";
    std::fputs(line.c_str(), stderr);
    if (state.file != nullptr)
    {
        std::fputs(line.c_str(), state.file);
        if (!stackTrace.empty())
            std::fputs(stackTrace.c_str(), state.file);
        // Flushed after each line, so the text has left the process's buffer if the program
        // crashes next.
        std::fflush(state.file);
    }
    for (auto& capture : state.captures)
    {
        // Captures store the bare text, without the level prefix or context suffix, so tests
        // compare against what the caller passed.
        std::lock_guard captureLock(capture->mutex);
        capture->entries.push_back({type, text});
    }
}

std::string DescribeError(const std::exception& error)
{
    if (const auto* engineError = dynamic_cast<const Engine::Core::Error*>(&error))
        return engineError->TypeName() + ": " + engineError->Message();
    return ShortTypeName(typeid(error)) + ": " + error.what();
}

std::string DescribeCurrent(std::exception_ptr error)
{
    // An exception_ptr cannot be inspected directly; rethrowing it lets the catch clauses sort it
    // by type.
    try
    {
        std::rethrow_exception(error);
    }
    catch (const std::exception& e)
    {
        return DescribeError(e);
    }
    catch (...)
    {
        return "UnknownError: An unknown error was thrown.";
    }
}

// Call this without holding the state mutex: handlers may log, and the failure path below locks
// that mutex itself.
void Notify(LogType type, const std::string& text, const std::string& stackTrace)
{
    Log::MessageReceived.RaiseCatching(
        [](std::exception_ptr error)
        {
            // Reported to the sinks only: raising again could loop through the same failing handler.
            WriteToSinks(LogType::Exception, "[Log] A log message handler failed: " + DescribeCurrent(error), {}, {});
        },
        true, text, stackTrace, type);
}
} // namespace

// constinit guarantees initialization before any dynamic initializer runs, so static constructors
// elsewhere can already subscribe.
constinit Log::MessageEvent Log::MessageReceived;

void Log::Info(std::string_view text, const Object* context)
{
    Write(LogType::Log, text, context);
}

void Log::Warning(std::string_view text, const Object* context)
{
    Write(LogType::Warning, text, context);
}

void Log::Error(std::string_view text, const Object* context)
{
    Write(LogType::Error, text, context);
}

void Log::Exception(const std::exception& error, const Object* context)
{
    std::string stackTrace;
    // The qualified name is required: inside Log, plain Error means the logging method. An engine
    // error supplies the trace it carries; for other exceptions the trace shows where they were
    // logged.
    if (const auto* engineError = dynamic_cast<const Engine::Core::Error*>(&error))
        stackTrace = engineError->StackTraceText();
    else
        stackTrace = StackTrace::Current(1);
    Dispatch(LogType::Exception, DescribeError(error), stackTrace, context);
}

void Log::Assert(bool condition, std::string_view text, const Object* context)
{
    if (!condition)
        Write(LogType::Assert, text, context);
}

void Log::Write(LogType type, std::string_view text, const Object* context)
{
    // Info and warning lines carry an empty trace; errors, failed asserts and exceptions get the
    // current one.
    std::string stackTrace = CapturesStack(type) ? StackTrace::Current(1) : std::string();
    Dispatch(type, std::string(text), stackTrace, context);
}

void Log::Dispatch(LogType type, const std::string& text, const std::string& stackTrace, const Object* context)
{
    WriteToSinks(type, text, stackTrace, ContextSuffix(context));
    // IsMainThread releases the state mutex before it returns, so it can be locked again in this
    // branch.
    if (!IsMainThread())
    {
        LogState& state = State();
        std::lock_guard lock(state.mutex);
        state.queue.push_back({type, text, stackTrace});
        return;
    }
    // Lines queued by other threads came first.
    DrainQueued();
    Notify(type, text, stackTrace);
}

bool Log::SetLogFile(const std::string& path)
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // The old file is closed before the new one is tried. If opening fails, the result is false
    // and lines go on to stderr and the captures without a file.
    if (state.file != nullptr)
    {
        std::fclose(state.file);
        state.file = nullptr;
    }
    if (path.empty())
        return true;
    state.file = std::fopen(path.c_str(), "w");
    return state.file != nullptr;
}

// Holds the mutex only while taking one line off the queue, then raises the event unlocked. Lines
// queued meanwhile are delivered by the same call, in order, until the queue is empty.
void Log::DrainQueued()
{
    LogState& state = State();
    for (;;)
    {
        QueuedLine line;
        {
            std::lock_guard lock(state.mutex);
            if (state.queue.empty())
                return;
            line = std::move(state.queue.front());
            state.queue.pop_front();
        }
        Notify(line.type, line.text, line.stackTrace);
    }
}

void Log::BindMainThread()
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.mainThread = std::this_thread::get_id();
}

bool Log::IsMainThread()
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    return state.mainThread == std::this_thread::get_id();
}

Log::ScopedCapture::ScopedCapture() : _sink(std::make_shared<Sink>())
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.captures.push_back(_sink);
}

Log::ScopedCapture::~ScopedCapture()
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // Removal waits for the state mutex, so no line is halfway into this capture when it leaves
    // the list.
    state.captures.erase(std::remove(state.captures.begin(), state.captures.end(), _sink), state.captures.end());
}

std::vector<Log::ScopedCapture::Entry> Log::ScopedCapture::Entries() const
{
    // Returns a copy made under the lock, so the caller can walk it while other threads keep
    // logging.
    std::lock_guard lock(_sink->mutex);
    return _sink->entries;
}

size_t Log::ScopedCapture::Count(LogType type) const
{
    std::lock_guard lock(_sink->mutex);
    return static_cast<size_t>(
        std::count_if(_sink->entries.begin(), _sink->entries.end(), [type](const Entry& e) { return e.type == type; }));
}

// The search covers the bare text, so a fragment such as "Error: " does not match through the
// level prefix. An empty fragment matches as soon as one line of the type exists.
bool Log::ScopedCapture::Contains(LogType type, std::string_view fragment) const
{
    std::lock_guard lock(_sink->mutex);
    return std::any_of(_sink->entries.begin(), _sink->entries.end(),
                       [&](const Entry& e) { return e.type == type && e.text.find(fragment) != std::string::npos; });
}

bool Log::ScopedCapture::Contains(std::string_view fragment) const
{
    std::lock_guard lock(_sink->mutex);
    return std::any_of(_sink->entries.begin(), _sink->entries.end(),
                       [&](const Entry& e) { return e.text.find(fragment) != std::string::npos; });
}

void Log::ScopedCapture::Clear()
{
    std::lock_guard lock(_sink->mutex);
    _sink->entries.clear();
}

} // namespace Engine::Core
