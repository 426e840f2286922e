#include "platform/io/WebRequest.h"

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/StandInWebTransport.h"
#include "platform/io/ZipWriter.h"
#include "tests/platform/io/TempFolder.h"

#include <gtest/gtest.h>
#include <thread>

namespace Engine::IO
{
namespace
{

struct WebRequestFixture : ::testing::Test
{
    // Drains answers left over from earlier requests, so that the deliveries in a test handle just
    // its own.
    WebRequestFixture() { WebRequest::DeliverPending(); }
    ~WebRequestFixture() override
    {
        WebRequest::DeliverPending();
        WebRequest::SetTransport(nullptr);
        // A test's poster may capture locals of the test body, which are gone by the time this
        // destructor runs. It has to be removed before another request can post through it.
        WebRequest::SetCompletionPoster(nullptr);
    }

    // Sends and lets one main-thread delivery pass, checking the answer did not land inside Send().
    static void SendAndDeliver(WebRequest& request)
    {
        request.Send();
        EXPECT_FALSE(request.IsDone()) << "never completes inside Send()";
        EXPECT_EQ(request.Result(), WebRequestResult::InProgress);
        WebRequest::DeliverPending();
    }

    // Members are destroyed after the fixture's destructor body, so the files still exist while
    // the last pending answers are delivered.
    Testing::TempFolder temp;
};

TEST_F(WebRequestFixture, LocalAddressesReadTheFileAtTheNextDelivery)
{
    Directory::Create(temp / "Shipped Files/Levels");
    File::WriteAllText(temp / "Shipped Files/Levels/levels_manifest.txt", "level_001.qlx\n", true);
    Directory::Create(temp / "pkg/assets/Levels");
    File::WriteAllText(temp / "pkg/assets/Levels/level_001.qlx", "from folder");
    {
        // The inner block ends the writer's life before any request opens the archive. The entry
        // name holds a real space, which the jar address below spells as %20.
        ZipWriter zip(temp / "base.apk");
        zip.AddFile(temp / "pkg/assets/Levels/level_001.qlx", "assets/Levels/level 002.qlx");
        zip.Close();
    }
    struct Case
    {
        std::string url;
        std::string text;
    };
    // The rows cover escaped and raw spaces, an upper-case scheme, a localhost host, a bare path
    // and jar addresses. In a jar address the part after '!' names the entry, so
    // /assets/Levels/level%20002.qlx finds 'assets/Levels/level 002.qlx'. In the last row the part
    // before '!' is a plain folder, and the file is read from inside it.
    const Case kCases[] = {
        {"file://" + temp.Path() + "/Shipped%20Files/Levels/levels_manifest.txt", "level_001.qlx\n"},
        {"FILE://" + temp.Path() + "/Shipped Files/Levels/levels_manifest.txt", "level_001.qlx\n"},
        {"file://localhost" + temp.Path() + "/Shipped%20Files/Levels/levels_manifest.txt", "level_001.qlx\n"},
        {temp / "Shipped Files/Levels/levels_manifest.txt", "level_001.qlx\n"},
        {"jar:file://" + temp.Path() + "/base.apk!/assets/Levels/level%20002.qlx", "from folder"},
        {"jar:file://" + temp.Path() + "/pkg!/assets/Levels/level_001.qlx", "from folder"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.url);
        WebRequest request = WebRequest::Get(c.url);
        SendAndDeliver(request);
        ASSERT_TRUE(request.IsDone());
        EXPECT_EQ(request.Result(), WebRequestResult::Success) << request.Error();
        // A local read that succeeds reports 200, although no HTTP server takes part.
        EXPECT_EQ(request.ResponseCode(), 200);
        EXPECT_EQ(request.Text(), c.text);
    }
}

TEST_F(WebRequestFixture, UnreadableLocalAddressesAreConnectionErrors)
{
    File::WriteAllText(temp / "a.txt", "a");
    {
        ZipWriter zip(temp / "base.apk");
        zip.AddFile(temp / "a.txt", "assets/a.txt");
        zip.Close();
    }
    const std::string kCases[] = {
        "file://" + temp.Path() + "/missing.txt",
        temp / "missing/missing.txt",
        "jar:file://" + temp.Path() + "/base.apk!/assets/missing.txt",
        "jar:file://" + temp.Path() + "/missing.apk!/assets/a.txt",
        "jar:file://" + temp.Path() + "/base.apk",
        "file://relative/a.txt",
        "relative/a.txt",
        "ftp://host/a.txt",
        "",
    };
    for (const auto& url : kCases)
    {
        SCOPED_TRACE(url);
        WebRequest request = WebRequest::Get(url);
        SendAndDeliver(request);
        ASSERT_TRUE(request.IsDone());
        EXPECT_EQ(request.Result(), WebRequestResult::ConnectionError);
        EXPECT_FALSE(request.Error().empty());
        EXPECT_TRUE(request.Bytes().empty());
    }
}

TEST_F(WebRequestFixture, HttpFailsWithAConnectionErrorUnlessATransportAnswers)
{
    // This request is sent before the test installs a transport, so it shows the answer given when
    // there is none.
    WebRequest offline = WebRequest::Get("https://example.com/avatar.png");
    SendAndDeliver(offline);
    EXPECT_EQ(offline.Result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(offline.Error(), "Cannot connect to destination host");

    auto transport = std::make_shared<StandInWebTransport>();
    transport->Respond("https://cdn/a.png", 200, "PNG");
    transport->Respond("https://cdn/gone", 404, "not here");
    transport->Fail("https://cdn/bad", WebRequestResult::DataProcessingError, "decode failed");
    WebRequest::SetTransport(transport);

    struct Case
    {
        const char* url;
        WebRequestResult result;
        long code;
        const char* text;
    };
    // A 404 becomes a ProtocolError but keeps its code and body. Failures without an HTTP answer
    // report code 0, as does the last address, which was not registered with the transport.
    const Case kCases[] = {
        {"https://cdn/a.png", WebRequestResult::Success, 200, "PNG"},
        {"https://cdn/gone", WebRequestResult::ProtocolError, 404, "not here"},
        {"https://cdn/bad", WebRequestResult::DataProcessingError, 0, ""},
        {"http://cdn/unknown", WebRequestResult::ConnectionError, 0, ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.url);
        WebRequest request = WebRequest::Get(c.url);
        SendAndDeliver(request);
        EXPECT_EQ(request.Result(), c.result);
        EXPECT_EQ(request.ResponseCode(), c.code);
        EXPECT_EQ(request.Text(), c.text);
    }
    // Four table rows reached the transport, the unregistered address included. The offline
    // request came earlier and is not counted.
    EXPECT_EQ(transport->RequestedUrls().size(), 4u);
}

TEST_F(WebRequestFixture, AHangingAnswerLandsOnlyWhenReleasedAndNotAfterDispose)
{
    auto transport = std::make_shared<StandInWebTransport>();
    transport->Hang("https://slow/x");
    WebRequest::SetTransport(transport);

    WebRequest waiting = WebRequest::Get("https://slow/x");
    WebRequest disposed = WebRequest::Get("https://slow/x");
    int completions = 0;
    waiting.OnCompleted([&] { ++completions; });
    // Adding 100 makes a stray call visible: if the disposed request also completed, the final
    // count would be 101 instead of 1.
    disposed.OnCompleted([&] { completions += 100; });
    waiting.Send();
    disposed.Send();
    WebRequest::DeliverPending();
    EXPECT_FALSE(waiting.IsDone());
    EXPECT_EQ(transport->HeldCount(), 2u);

    // Dispose settles the request at once, without a delivery. The held answer must not overwrite
    // this result when it is released later.
    disposed.Dispose();
    EXPECT_EQ(disposed.Result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(disposed.Error(), "Request aborted");

    // The answer is registered while the requests are already held, and Release() hands out what
    // is registered at that moment.
    transport->Respond("https://slow/x", 200, "late");
    transport->Release("https://slow/x");
    EXPECT_FALSE(waiting.IsDone()) << "released answers still go through the main thread";
    WebRequest::DeliverPending();
    EXPECT_TRUE(waiting.IsDone());
    EXPECT_EQ(waiting.Text(), "late");
    EXPECT_EQ(disposed.Error(), "Request aborted");
    EXPECT_EQ(completions, 1);
    // A request can be sent once; a second Send() throws even after the first has completed.
    EXPECT_THROW(waiting.Send(), Core::InvalidOperationError);
}

TEST_F(WebRequestFixture, AnswersFromAnotherThreadGoThroughTheInstalledPoster)
{
    std::vector<std::function<void()>> mainQueue;
    std::mutex queueLock;
    WebRequest::SetCompletionPoster(
        [&](std::function<void()> work)
        {
            // The poster is called on the thread that releases the answer, here the worker, so the
            // push needs the lock.
            std::lock_guard guard(queueLock);
            mainQueue.push_back(std::move(work));
        });
    auto transport = std::make_shared<StandInWebTransport>();
    transport->Respond("https://api/x", 200, "threaded");
    transport->Hang("https://api/x");
    WebRequest::SetTransport(transport);

    WebRequest request = WebRequest::Get("https://api/x");
    request.Send();
    std::thread worker([&] { transport->Release("https://api/x"); });
    worker.join();
    EXPECT_FALSE(request.IsDone());
    // join() orders the worker's push before these reads, which is why the queue can be read
    // without the lock.
    ASSERT_EQ(mainQueue.size(), 1u);
    // Running the posted work by hand plays the part of the main loop; the request is not done
    // until then.
    mainQueue.front()();
    EXPECT_TRUE(request.IsDone());
    EXPECT_EQ(request.Text(), "threaded");
}

TEST_F(WebRequestFixture, AFailingCompletionHandlerIsLoggedAndOthersStillRun)
{
    File::WriteAllText(temp / "a.txt", "a");
    Core::Log::ScopedCapture log;
    WebRequest request = WebRequest::Get(temp / "a.txt");
    bool secondRan = false;
    // The throwing handler is added first, so the flag set by the second one proves that the
    // exception neither stopped the handlers after it nor escaped from the delivery.
    request.OnCompleted([] { throw Core::InvalidOperationError("handler broke"); });
    request.OnCompleted([&] { secondRan = true; });
    SendAndDeliver(request);
    EXPECT_TRUE(secondRan);
    EXPECT_TRUE(log.Contains(Core::LogType::Error, "handler broke"));
}

} // namespace
} // namespace Engine::IO
