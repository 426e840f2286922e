/*
 * Exercises the logger through its outputs, which are MessageReceived handlers, a ScopedCapture
 * and a log file, and also checks the instance ids of Object. Log is shared by the whole process,
 * so a test that adds handlers keeps their tokens and removes them before it ends. Handlers run on
 * the logging thread at once when that is the main thread, while lines from other threads wait
 * until DrainQueued is called.
 */
#include "platform/core/Log.h"
#include "platform/core/Errors.h"
#include "platform/core/Object.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using Engine::Core::Log;
using Engine::Core::LogType;

namespace
{
struct Named : Engine::Core::Object
{
    std::string Name() const override { return "Lamp"; }
};

struct Received
{
    std::string text;
    std::string stackTrace;
    LogType type;
};
} // namespace

TEST(Log, MessageReceivedCarriesTypeTextAndStackForErrorsOnly)
{
    std::vector<Received> received;
    auto token = Log::MessageReceived.Add(
        [&](const std::string& text, const std::string& stack, LogType type) {
            received.push_back({text, stack, type});
        });
    Log::Info("[TAG] hello");
    Log::Warning("[TAG] careful");
    Log::Error("[TAG] broken");
    Log::Assert(true, "not logged");
    Log::Assert(false, "[TAG] assert");
    // The handler holds a reference to received, so it is removed before the ASSERT below, which
    // can leave the test early.
    Log::MessageReceived.Remove(token);

    // Five calls give four entries, because an assertion that holds logs nothing.
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0].text, "[TAG] hello");
    EXPECT_EQ(received[0].type, LogType::Log);
    EXPECT_TRUE(received[0].stackTrace.empty());
    EXPECT_EQ(received[1].type, LogType::Warning);
    EXPECT_TRUE(received[1].stackTrace.empty());
    EXPECT_EQ(received[2].type, LogType::Error);
    EXPECT_FALSE(received[2].stackTrace.empty());
    EXPECT_EQ(received[3].type, LogType::Assert);
    EXPECT_EQ(received[3].text, "[TAG] assert");
}

TEST(Log, ExceptionTextIsTypeNameAndMessage)
{
    Log::ScopedCapture capture;
    // The type name is logged without its namespace, followed by a colon and the message.
    Log::Exception(Engine::Core::InvalidOperationError("nope"));
    auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, LogType::Exception);
    EXPECT_EQ(entries[0].text, "InvalidOperationError: nope");
}

TEST(Log, HandlerThatLogsIsNotReentered)
{
    int calls = 0;
    std::vector<std::string> others;
    // This handler is added first, so its nested line reaches the second handler before the outer
    // line does. That is why "from handler" comes ahead of "outer" in others, while this handler
    // itself is skipped for the nested line and calls stays 1.
    auto first = Log::MessageReceived.Add(
        [&](const std::string&, const std::string&, LogType)
        {
            ++calls;
            Log::Info("from handler");
        });
    auto second =
        Log::MessageReceived.Add([&](const std::string& text, const std::string&, LogType) { others.push_back(text); });
    Log::Info("outer");
    Log::MessageReceived.Remove(first);
    Log::MessageReceived.Remove(second);
    EXPECT_EQ(calls, 1);
    // The other handler still hears the nested line.
    EXPECT_EQ(others, (std::vector<std::string>{"from handler", "outer"}));
}

TEST(Log, FailingHandlerIsReportedAndOthersStillRun)
{
    Log::ScopedCapture capture;
    int after = 0;
    // The exception must not escape from Log::Info. It turns into an Exception entry in the
    // capture, and that report is not sent on to the counting handler, so after is 1 and not 2.
    auto failing = Log::MessageReceived.Add([](const std::string&, const std::string&, LogType)
                                            { throw std::runtime_error("handler broke"); });
    auto counting = Log::MessageReceived.Add([&](const std::string&, const std::string&, LogType) { ++after; });
    Log::Info("line");
    Log::MessageReceived.Remove(failing);
    Log::MessageReceived.Remove(counting);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(capture.Contains(LogType::Exception, "handler broke"));
}

TEST(Log, LinesFromOtherThreadsAreQueuedForTheMainThread)
{
    std::vector<std::string> received;
    std::thread::id handlerThread;
    auto token = Log::MessageReceived.Add(
        [&](const std::string& text, const std::string&, LogType)
        {
            received.push_back(text);
            handlerThread = std::this_thread::get_id();
        });
    // Makes the test's thread the one that handlers run on, so the worker's line has to be queued.
    Log::BindMainThread();
    std::thread worker([] { Log::Warning("from worker"); });
    worker.join();
    // The worker has already finished here, so an empty list shows that the line was held back,
    // and received can be read without a lock.
    EXPECT_TRUE(received.empty());
    Log::DrainQueued();
    Log::MessageReceived.Remove(token);
    EXPECT_EQ(received, (std::vector<std::string>{"from worker"}));
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
}

TEST(Log, LogFileGetsPrefixedLinesWithContext)
{
    // The process id in the name keeps test runs that overlap from writing to the same file.
    auto path = std::filesystem::temp_directory_path() / ("qlx_log_test_" + std::to_string(::getpid()) + ".txt");
    ASSERT_TRUE(Log::SetLogFile(path.string()));
    Named lamp;
    Log::Warning("[Room] dim", &lamp);
    Log::SetLogFile("");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(path);
    EXPECT_EQ(text.str(), "Warning: [Room] dim (context: 'Lamp' #" + std::to_string(lamp.InstanceId()) + ")\n");
}

TEST(Object, InstanceIdsAreUniqueAndCopiesGetNewOnes)
{
    Named a;
    Named b;
    Named c = a;
    EXPECT_NE(a.InstanceId(), b.InstanceId());
    EXPECT_NE(a.InstanceId(), c.InstanceId());
    int64_t before = b.InstanceId();
    // Assignment leaves the target's id alone, whereas copy construction, as for c above, gives
    // the new object an id of its own.
    b = a;
    EXPECT_EQ(b.InstanceId(), before);
}
