#pragma once

#include "platform/core/Event.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Core
{

class Object;

enum class LogType
{
    Error,
    Assert,
    Warning,
    Log,
    Exception
};

// The engine log. Text is written verbatim (callers put their bracketed tag first); the sink adds a level prefix
// and, when given, the context object's name and instance id. Lines go to stderr and the log file. Safe to call
// from any thread: MessageReceived is raised on the main thread, so lines from other threads wait in a queue until
// the frame loop calls DrainQueued().
class Log
{
  public:
    // (text, stackTrace, type). Handlers run in subscription order; a handler that logs is not re-entered, and a
    // handler's error is written to the sink without raising the event again.
    using MessageEvent = Event<const std::string&, const std::string&, LogType>;
    static MessageEvent MessageReceived;

    static void Info(std::string_view text, const Object* context = nullptr);
    static void Warning(std::string_view text, const Object* context = nullptr);
    static void Error(std::string_view text, const Object* context = nullptr);
    // Text = type name + ": " + message; engine errors give their own captured stack trace.
    static void Exception(const std::exception& error, const Object* context = nullptr);
    // Logs only when the condition is false.
    static void Assert(bool condition, std::string_view text, const Object* context = nullptr);
    static void Write(LogType type, std::string_view text, const Object* context = nullptr);

    // Also write every line to this file (truncated on open); an empty path closes it.
    static bool SetLogFile(const std::string& path);
    // Raise MessageReceived for lines logged on other threads. Main thread only.
    static void DrainQueued();
    // The thread that runs the frame loop; the first thread to log until someone binds.
    static void BindMainThread();
    static bool IsMainThread();

    // Collects every line logged (on any thread) while it is alive; for tests.
    class ScopedCapture
    {
      public:
        struct Entry
        {
            LogType type;
            std::string text;
        };

        ScopedCapture();
        ~ScopedCapture();
        ScopedCapture(const ScopedCapture&) = delete;
        ScopedCapture& operator=(const ScopedCapture&) = delete;

        std::vector<Entry> Entries() const;
        size_t Count(LogType type) const;
        // True when a line of this type contains the fragment.
        bool Contains(LogType type, std::string_view fragment) const;
        bool Contains(std::string_view fragment) const;
        void Clear();

        struct Sink;

      private:
        std::shared_ptr<Sink> _sink;
    };

  private:
    static void Dispatch(LogType type, const std::string& text, const std::string& stackTrace, const Object* context);
};

} // namespace Engine::Core
