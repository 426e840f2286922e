/*
 * Checks the boot trace through the log lines it writes: their layout, numbering, timing, text
 * cleaning and reset. The trace state is static, so the fixture resets it before and after each
 * test. A test captures the log, calls the trace, and filters the captured entries down to those
 * with the trace prefix. The first writer opens the trace with an extra SESSION_CREATED line, so
 * line counts and sequence numbers depend on whether a trace is already open.
 */
#include "game/shared/BootTraceDiagnostics.h"

#include "platform/app/TestHost.h"
#include "platform/core/Log.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Time.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace QLX::Runtime
{
namespace
{

using Engine::Core::Log;
using Engine::Core::LogType;

// A started world whose active scene is "Boot", the trace reset as at the start of a run.
class BootTraceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        BootTraceDiagnostics::ResetState();
        Engine::World::Scenes::Register("Boot", [](Engine::World::Scene&) {});
    }
    void TearDown() override { BootTraceDiagnostics::ResetState(); }

    void LoadBoot()
    {
        host.Start("Boot");
        host.Step();
    }

    std::vector<Log::ScopedCapture::Entry> TraceLines(const Log::ScopedCapture& log)
    {
        std::vector<Log::ScopedCapture::Entry> out;
        for (const auto& entry : log.Entries())
            if (entry.text.rfind("[BOOT_TLM]", 0) == 0)
                out.push_back(entry);
        return out;
    }

    Engine::App::TestHost host;
};

TEST_F(BootTraceTest, FirstMarkOpensTheTraceWithSessionLineThenTheMark)
{
    LoadBoot();
    Log::ScopedCapture log;
    BootTraceDiagnostics::Mark("NimboBootstrap", "AWAKE", "signInAnonymously=True");
    const auto lines = TraceLines(log);
    ASSERT_EQ(lines.size(), 2u);

    // Group 1 is the trace id and group 2 the frame number. Both patterns demand t=0ms, as the
    // host's time is not advanced between opening the trace and the mark.
    const std::regex session(
        R"(^\[BOOT_TLM\]#([0-9a-f]{8}) seq=1 t=0ms frame=(\d+) scene='Boot' source=NimboBootstrap step=SESSION_CREATED \| originScene='Boot'$)");
    const std::regex mark(
        R"(^\[BOOT_TLM\]#([0-9a-f]{8}) seq=2 t=0ms frame=(\d+) scene='Boot' source=NimboBootstrap step=AWAKE \| signInAnonymously=True$)");
    std::smatch first;
    std::smatch second;
    ASSERT_TRUE(std::regex_match(lines[0].text, first, session)) << lines[0].text;
    ASSERT_TRUE(std::regex_match(lines[1].text, second, mark)) << lines[1].text;
    EXPECT_EQ(first[1].str(), second[1].str());
    EXPECT_EQ(first[1].str(), BootTraceDiagnostics::TraceId());
    EXPECT_EQ(std::stoll(first[2].str()), Engine::World::Time::FrameIndex());
    EXPECT_EQ(lines[0].type, LogType::Log);
    EXPECT_EQ(lines[1].type, LogType::Log);
}

// The first Mark uses up two numbers, 1 for the session line and 2 for itself, so the warning is 3
// and the error 4. Advancing the host by 1.5 seconds gives t=1500ms.
TEST_F(BootTraceTest, LaterLinesCountOnAndMeasureRealTimeSinceTheStart)
{
    LoadBoot();
    BootTraceDiagnostics::Mark("A", "FIRST");
    host.Advance(1.5);
    // The capture starts after the first Mark, which keeps the session line and that mark out of
    // the count.
    Log::ScopedCapture log;
    BootTraceDiagnostics::Warn("B", "LATER", "x=1");
    BootTraceDiagnostics::Error("C", "BROKEN");
    const auto lines = TraceLines(log);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].text.find(" seq=3 t=1500ms "), std::string::npos) << lines[0].text;
    EXPECT_EQ(lines[0].type, LogType::Warning);
    EXPECT_NE(lines[1].text.find(" seq=4 "), std::string::npos) << lines[1].text;
    EXPECT_EQ(lines[1].type, LogType::Error);
    EXPECT_EQ(BootTraceDiagnostics::Sequence(), 4);
    EXPECT_NEAR(BootTraceDiagnostics::ElapsedMilliseconds(), 1500.0, 0.5);
}

TEST_F(BootTraceTest, ValuesAreCleanedOntoOneLine)
{
    struct Case
    {
        const char* source;
        const char* step;
        const char* details;
        const char* tail;
    };
    // A carriage return and a line feed turn into one space apiece, hence the two spaces between
    // "line one" and "line two"; the outer whitespace is then gone. Details that end up empty lose
    // their " | " separator as well, while a blank source or step keeps its label with nothing
    // after it.
    const std::vector<Case> cases = {
        {"Src", "STEP", "line one\r\nline two\n", "source=Src step=STEP | line one  line two"},
        {"Src", "STEP", "", "source=Src step=STEP"},
        {"Src", "STEP", " \t\r\n ", "source=Src step=STEP"},
        {"  ", "\n", "d=1", "source= step= | d=1"},
        {" Src ", " STEP\r", "  padded  ", "source=Src step=STEP | padded"},
    };
    LoadBoot();
    // Opens the trace up front, so that each case below logs one line and not a session line plus
    // its mark.
    BootTraceDiagnostics::Mark("Test", "OPEN");
    for (const Case& c : cases)
    {
        Log::ScopedCapture log;
        BootTraceDiagnostics::Mark(c.source, c.step, c.details);
        const auto lines = TraceLines(log);
        ASSERT_EQ(lines.size(), 1u) << c.tail;
        const std::string& text = lines[0].text;
        EXPECT_EQ(text.find('\n'), std::string::npos);
        EXPECT_EQ(text.find('\r'), std::string::npos);
        const std::string tail = c.tail;
        // Guards the subtraction below: with a shorter text the unsigned difference would wrap and
        // substr would throw.
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
        // The check above fixes the end of the line; this one also fixes the start of the tail,
        // right after the scene, so stray text in front of the source is noticed.
        EXPECT_NE(text.find("scene='Boot' " + tail), std::string::npos) << text;
    }
}

// LoadBoot is not called here. Reading the elapsed time or the sequence leaves the trace closed,
// whereas the first read of the id opens it and later reads return the same id.
TEST_F(BootTraceTest, BeforeAnyTraceNothingHasElapsedAndTheIdStartsOne)
{
    Log::ScopedCapture log;
    EXPECT_EQ(BootTraceDiagnostics::ElapsedMilliseconds(), 0.0);
    EXPECT_EQ(BootTraceDiagnostics::Sequence(), 0);
    EXPECT_TRUE(TraceLines(log).empty());

    // Reading the id is a writer too: it opens the trace under its own name. No scene is active yet.
    const std::string id = BootTraceDiagnostics::TraceId();
    EXPECT_EQ(id.size(), 8u);
    const auto lines = TraceLines(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("seq=1 "), std::string::npos);
    EXPECT_NE(lines[0].text.find("scene='<none>' source=TraceId step=SESSION_CREATED | originScene='<none>'"),
              std::string::npos)
        << lines[0].text;
    EXPECT_EQ(BootTraceDiagnostics::TraceId(), id);
}

TEST_F(BootTraceTest, ResetStartsANewTrace)
{
    LoadBoot();
    BootTraceDiagnostics::Mark("A", "ONE");
    const std::string first = BootTraceDiagnostics::TraceId();
    BootTraceDiagnostics::ResetState();
    // TraceId on an open trace adds no line, and the capture begins after the reset, so the two
    // lines counted belong to the new trace.
    Log::ScopedCapture log;
    BootTraceDiagnostics::Mark("A", "TWO");
    const auto lines = TraceLines(log);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].text.find(" seq=1 "), std::string::npos);
    EXPECT_NE(lines[0].text.find("step=SESSION_CREATED"), std::string::npos);
    EXPECT_NE(BootTraceDiagnostics::TraceId(), first);
}

} // namespace
} // namespace QLX::Runtime
