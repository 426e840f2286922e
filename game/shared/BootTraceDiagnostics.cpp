/*
 * Writes numbered start-up trace lines to the log. Mark, Warn and Error first make sure a session
 * exists, then pass through LogInternal, which builds the line and picks the log level. The trace
 * id, start time and sequence number are shared by all callers, and ResetState clears them
 * together so that the next line opens a new session.
 */
#include "game/shared/BootTraceDiagnostics.h"

#include "platform/core/Format.h"
#include "platform/core/Guid.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Time.h"

#include <algorithm>

namespace QLX::Runtime
{

namespace
{
std::string g_traceId;
// Negative means that no trace has started, which ElapsedMilliseconds reports as 0.
double g_startSeconds = -1;
std::int32_t g_sequence = 0;
} // namespace

void BootTraceDiagnostics::ResetState()
{
    g_traceId.clear();
    g_startSeconds = -1;
    g_sequence = 0;
}

void BootTraceDiagnostics::EnsureSession(std::string_view origin)
{
    // The id doubles as the session flag, so it is the only thing tested here.
    if (!g_traceId.empty())
        return;
    // The "N" form is 32 hex digits without dashes; the first 8 keep the lines short.
    g_traceId = Engine::Core::Guid::New().ToString("N").substr(0, 8);
    g_startSeconds = Engine::World::Time::RealSinceStartExact();
    // Id and clock are set before this line because LogInternal prints both. It takes sequence
    // number 1, so the caller's own first line gets 2.
    LogInternal(Engine::Core::LogType::Log, origin, "SESSION_CREATED", "originScene='" + GetActiveSceneName() + "'",
                nullptr);
}

std::string BootTraceDiagnostics::TraceId()
{
    // Asking for the id can itself start the session and write its first line.
    EnsureSession("TraceId");
    return g_traceId;
}

double BootTraceDiagnostics::ElapsedMilliseconds()
{
    if (g_startSeconds < 0)
        return 0;
    // Seconds become milliseconds: a start at 2.5 and a present time of 2.75 give 250. The lower
    // bound keeps a negative difference out of the log.
    return std::max(0.0, (Engine::World::Time::RealSinceStartExact() - g_startSeconds) * 1000.0);
}

std::int32_t BootTraceDiagnostics::Sequence()
{
    return g_sequence;
}

void BootTraceDiagnostics::Mark(std::string_view source, std::string_view step, std::string_view details,
                                const Engine::Core::Object* context)
{
    EnsureSession(source);
    LogInternal(Engine::Core::LogType::Log, source, step, details, context);
}

void BootTraceDiagnostics::Warn(std::string_view source, std::string_view step, std::string_view details,
                                const Engine::Core::Object* context)
{
    EnsureSession(source);
    LogInternal(Engine::Core::LogType::Warning, source, step, details, context);
}

void BootTraceDiagnostics::Error(std::string_view source, std::string_view step, std::string_view details,
                                 const Engine::Core::Object* context)
{
    EnsureSession(source);
    LogInternal(Engine::Core::LogType::Error, source, step, details, context);
}

std::string BootTraceDiagnostics::GetActiveSceneName()
{
    const std::string name = Engine::World::Scenes::Active().Name();
    return Engine::Core::Strings::IsNullOrWhiteSpace(name) ? std::string("<none>") : name;
}

std::string BootTraceDiagnostics::Sanitize(std::string_view value)
{
    if (Engine::Core::Strings::IsNullOrWhiteSpace(value))
        return {};
    std::string text(value);
    // Each character is replaced on its own, so a "\r\n" pair inside the text becomes two spaces.
    // This keeps every entry on one log line.
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return Engine::Core::Strings::Trim(text);
}

void BootTraceDiagnostics::LogInternal(Engine::Core::LogType level, std::string_view source, std::string_view step,
                                       std::string_view details, const Engine::Core::Object* context)
{
    // Counted before formatting, so Sequence returns the number of the last line written, or 0
    // after a reset.
    ++g_sequence;
    std::string line = Engine::Core::Format("{0}#{1} seq={2} t={3:0}ms frame={4} ", Tag, g_traceId, g_sequence,
                                            ElapsedMilliseconds(), Engine::World::Time::FrameIndex());
    line += "scene='" + GetActiveSceneName() + "' source=" + Sanitize(source) + " step=" + Sanitize(step);
    const std::string cleanDetails = Sanitize(details);
    // Blank details leave out the separator as well.
    if (!cleanDetails.empty())
        line += " | " + cleanDetails;
    switch (level)
    {
    case Engine::Core::LogType::Error:
    case Engine::Core::LogType::Exception:
        Engine::Core::Log::Error(line, context);
        break;
    case Engine::Core::LogType::Warning:
        Engine::Core::Log::Warning(line, context);
        break;
    default:
        Engine::Core::Log::Info(line, context);
        break;
    }
}

} // namespace QLX::Runtime
