#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine::Core
{
class Object;
enum class LogType;
} // namespace Engine::Core

namespace QLX::Runtime
{

// One ordered story of the start-up for the whole run: every line carries the run's trace id, a running sequence
// number, the real milliseconds since the trace began, the frame, the active scene, the writer and a step name, so
// the log of one device reads in order even when several components write into it. Main thread only.
class BootTraceDiagnostics
{
  public:
    static constexpr const char* Tag = "[BOOT_TLM]";

    // No trace yet: the next line starts a new one. Run at start-up registration, so every run has its own trace.
    static void ResetState();
    // Starts the trace (id, clock, a "SESSION_CREATED" line from `origin`) when none is running.
    static void EnsureSession(std::string_view origin);
    static std::string TraceId();
    // 0 before the trace began.
    static double ElapsedMilliseconds();
    static std::int32_t Sequence();

    static void Mark(std::string_view source, std::string_view step, std::string_view details = {},
                     const Engine::Core::Object* context = nullptr);
    static void Warn(std::string_view source, std::string_view step, std::string_view details = {},
                     const Engine::Core::Object* context = nullptr);
    static void Error(std::string_view source, std::string_view step, std::string_view details = {},
                      const Engine::Core::Object* context = nullptr);

    // "<none>" when the active scene has a blank name.
    static std::string GetActiveSceneName();
    // Blank becomes empty, line breaks become spaces, then trimmed.
    static std::string Sanitize(std::string_view value);
    static void LogInternal(Engine::Core::LogType level, std::string_view source, std::string_view step,
                            std::string_view details, const Engine::Core::Object* context);
};

} // namespace QLX::Runtime
