/*
 * Checks that server time follows the time that really passed on a device and not the wall clock
 * its player can set. Device simulates the wall clock, the elapsed counter and the boot id;
 * ServerClock is tested on it directly, with a kept Anchor carrying its state over a restart.
 * DailyCycle and RateLimiter are tested for recovery from readings that once ran ahead.
 * ServerOnDevice then joins the parts in a full GameServer, where daily claims show which day the
 * server believes it is.
 */
#include "server/ServerClock.h"
#include "server/DailyCycle.h"
#include "server/GameServer.h"
#include "server/RateLimiter.h"
#include "server/ServerData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace QLX::Server
{
namespace
{

using nlohmann::json;

// Times are in milliseconds, as in ServerClock and RateLimiter. Since kStart is noon, there are 12
// hours to midnight, and steps of a few seconds never change the date by accident.
constexpr int64_t kHour = 3'600'000;
constexpr int64_t kDay = 24 * kHour;
constexpr int64_t kYear = 365 * kDay;
// 2024-03-10 12:00:00 UTC.
constexpr int64_t kStart = 1710072000000;

// A device: its wall clock is the player's to set; real time passes only through Pass(); Reboot() starts the
// machine again (elapsed time from zero, a new boot id).
struct Device
{
    int64_t wall = kStart;
    int64_t elapsed = 5'000;
    int boot = 1;

    void Pass(int64_t ms)
    {
        wall += ms;
        elapsed += ms;
    }
    // The wall clock runs on while the machine is off. The elapsed counter falls back to a small
    // value, so readings from before and after cannot be subtracted; the changed boot id is what
    // tells them apart.
    void Reboot(int64_t offMs)
    {
        wall += offMs;
        elapsed = 3'000;
        ++boot;
    }
    // The readers hold this pointer, so the Device must stay in place and outlive any clock or
    // server built from it.
    DeviceTimeSource Source()
    {
        return {[this] { return wall; }, [this] { return elapsed; }, [this] { return "boot-" + std::to_string(boot); }};
    }
};

TEST(ServerClock, MovesOnlyByRealElapsedTime)
{
    struct Case
    {
        const char* name;
        int64_t wallJump;
        int64_t realPassed;
        int64_t expectedAdvance;
    };
    const Case cases[] = {
        {"clock set a day forward", kDay, 1'000, 1'000},
        {"clock set a year back", -kYear, 2'000, 2'000},
        {"clock untouched", 0, kHour, kHour},
        {"clock set a year forward", kYear, 0, 0},
    };
    for (const auto& c : cases)
    {
        Device device;
        ServerClock clock(device.Source(), std::nullopt);
        // With no anchor the first reading is taken from the wall clock. From then on elapsed time
        // counts: a jump of a day plus 1000 ms of real time moves the result by 1000.
        const int64_t first = clock.NowMilliseconds();
        EXPECT_EQ(first, kStart) << c.name;
        device.wall += c.wallJump;
        device.Pass(c.realPassed);
        EXPECT_EQ(clock.NowMilliseconds(), first + c.expectedAdvance) << c.name;
    }
}

TEST(ServerClock, AnAppRestartOnTheSameMachineKeepsCountingRealTime)
{
    Device device;
    ServerClock::Anchor kept;
    {
        ServerClock clock(device.Source(), std::nullopt);
        clock.NowMilliseconds();
        // Taken after a reading, so the anchor holds a real point in time. The boot id is
        // unchanged for the next clock, which can therefore add the 10000 ms of elapsed difference
        // and ignore the day's jump.
        kept = clock.Current();
    }
    device.wall += kDay; // set forward while the app was closed
    device.Pass(10'000);
    ServerClock clock(device.Source(), kept);
    EXPECT_EQ(clock.NowMilliseconds(), kStart + 10'000);
}

TEST(ServerClock, AcrossAMachineRestartTheWallClockCountsOnlyForward)
{
    struct Case
    {
        const char* name;
        int64_t offFor;
        int64_t wallJumpWhileOff;
        int64_t expected;
    };
    // After a reboot the result is the later of the wall clock and the anchor's time. Eight hours
    // off gives kStart + 8 h; eight hours less a year lies before kStart, so the clock resumes at
    // kStart.
    const Case cases[] = {
        {"a night off", 8 * kHour, 0, kStart + 8 * kHour},
        {"clock corrected a year back while off", 8 * kHour, -kYear, kStart},
        {"no wall clock at all", 0, -kStart, kStart},
    };
    for (const auto& c : cases)
    {
        Device device;
        ServerClock first(device.Source(), std::nullopt);
        first.NowMilliseconds();
        device.Reboot(c.offFor);
        device.wall += c.wallJumpWhileOff;
        ServerClock clock(device.Source(), first.Current());
        EXPECT_EQ(clock.NowMilliseconds(), c.expected) << c.name;
    }
}

TEST(ServerClock, ASourceWithoutBootIdStillIgnoresWallJumpsWithinARun)
{
    int64_t wall = kStart, elapsed = 0;
    ServerClock clock({[&] { return wall; }, [&] { return elapsed; }, [] { return std::string(); }}, std::nullopt);
    clock.NowMilliseconds();
    wall += kDay;
    elapsed += 500;
    // Within one clock object the elapsed difference of 500 ms is enough, and the day added to the
    // wall clock has no effect.
    EXPECT_EQ(clock.NowMilliseconds(), kStart + 500);
}

TEST(DailyCycle, DatesWrittenUnderAClockThatRanAheadLockOutForADayAtMost)
{
    const DailyCycle cycle(8);
    const UtcDate today = *UtcDate::Parse("2024-03-10");
    // Claimed and seen a year ahead, in a cycle that begins a year ahead.
    DailyRecord record{"2025-03-09", "2025-03-10", 1, 0b11, "2025-03-10"};
    // Changes the record in place and returns true because it did. Dates beyond today are pulled
    // back to today and the claim mask is cleared, so today counts as claimed while March 11
    // offers index 0 again.
    EXPECT_TRUE(cycle.RollOver(record, today));
    EXPECT_EQ(record.lastClaimDateUtc, "2024-03-10");
    EXPECT_EQ(record.lastPopupSeenDateUtc, "2024-03-10");
    EXPECT_EQ(record.cycleStartDateUtc, "");
    EXPECT_EQ(record.claimMask, 0);
    EXPECT_FALSE(cycle.View(record, today).canClaimToday);
    const DailyView tomorrow = cycle.View(record, today.AddDays(1));
    EXPECT_TRUE(tomorrow.canClaimToday);
    EXPECT_EQ(tomorrow.claimableDayIndex, 0);
    EXPECT_EQ(cycle.CheckClaim(record, today.AddDays(1), 0), "");
}

TEST(RateLimiter, AClockThatWentBackDoesNotFreezeTheRefill)
{
    RateLimiter limiter(2, 1.0);
    const int64_t ahead = kStart + kYear;
    EXPECT_TRUE(limiter.TryAcquire("p", ahead));
    EXPECT_TRUE(limiter.TryAcquire("p", ahead));
    // Both tokens were spent at the later time. This refused call also brings the limiter to the
    // earlier reading, from which one second then earns one token.
    EXPECT_FALSE(limiter.TryAcquire("p", kStart));
    // Refills from the corrected reading on, not a year later.
    EXPECT_TRUE(limiter.TryAcquire("p", kStart + 1'000));
}

// The game server as the embedded cloud runs it: its time from the device through its own clock, its store in a
// file so that an app restart can be tried.
class ServerOnDevice
{
  public:
    // Process id and counter together give each instance its own file, across parallel runs as
    // well as within one. The Device is held by reference and must outlive this object.
    explicit ServerOnDevice(Device& device)
        : _device(device), _path(::testing::TempDir() + "/server-clock-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(++s_counter) + ".sqlite")
    {
        std::remove(_path.c_str());
        Start();
    }
    ~ServerOnDevice()
    {
        // The server goes first so that the database is closed before its files are removed; -wal
        // and -shm are the side files SQLite keeps in write-ahead mode.
        _server.reset();
        std::remove(_path.c_str());
        std::remove((_path + "-wal").c_str());
        std::remove((_path + "-shm").c_str());
    }

    void Restart()
    {
        // Without the reset, Start() would build the new server while the old one still had the
        // database open, as the old one is released only on assignment.
        _server.reset();
        Start();
    }

    // Returns a null value when the status is not Ok, and leaves that status in lastStatus.
    json Call(const std::string& name, const json& payload)
    {
        const json args{{"payload", payload.dump()}};
        const FunctionAnswer answer = _server->Call({name, "p1", "production", args.dump()});
        lastStatus = answer.status;
        return answer.status == FunctionStatus::Ok ? json::parse(answer.json) : json();
    }
    bool Claim(int day)
    {
        // A failed call gives null, whose missing success field compares unequal to true, so a
        // rate-limited claim also reads as not claimed.
        return Call("ClaimDailyReward", {{"requestedDayIndex", day}, {"multiplier", 1}})["success"] == true;
    }
    json Daily() { return Call("GetPlayerState", {{"levelIds", json::array()}})["daily"]; }

    FunctionStatus lastStatus = FunctionStatus::Ok;

  private:
    void Start()
    {
        ServerSettings settings = ServerSettings::Load(ServerData::DefaultDirectory());
        settings.databasePath = _path;
        settings.receiptKey = "k";
        // Small limits, so a test has to let device time pass between bursts of calls.
        settings.limits.rateLimitBurst = 5;
        settings.limits.rateLimitPerSecond = 1;
        settings.deviceTime = _device.Source();
        _server = std::make_unique<GameServer>(std::move(settings));
    }

    static inline int s_counter = 0;
    Device& _device;
    std::string _path;
    std::unique_ptr<GameServer> _server;
};

TEST(GameServerClock, MovingTheClockForwardBetweenCallsClaimsNothingMore)
{
    Device device;
    ServerOnDevice server(device);
    int claimed = 0;
    for (int day = 0; day < 8; ++day)
    {
        // Day 0 succeeds. Each round then adds just 2 s of real time, 16 s in all, so the server
        // stays on March 10 and refuses days 1 to 7. Those 2 s also refill the rate limit, so it
        // cannot be the cause.
        claimed += server.Claim(day) ? 1 : 0;
        device.wall += kDay; // the cheat
        device.Pass(2'000);
    }
    EXPECT_EQ(claimed, 1);
    // Restarting the app after moving the clock does not help either.
    device.wall += kDay;
    server.Restart();
    EXPECT_FALSE(server.Claim(1));
    // A real day later the next day is there.
    device.Pass(kDay);
    EXPECT_TRUE(server.Claim(1));
}

TEST(GameServerClock, AClockOnceAYearAheadAndCorrectedLocksNobodyOut)
{
    Device device;
    device.wall += kYear; // the device starts a year ahead
    ServerOnDevice server(device);
    EXPECT_TRUE(server.Claim(0));
    // The server began a year ahead and stays there: it adds the real day to its own time, and to
    // it the next day has come.
    device.wall -= kYear; // corrected
    device.Pass(kDay);
    EXPECT_TRUE(server.Claim(1));
    // Corrected while the machine was off: still no lock-out.
    device.Reboot(kHour);
    // The corrected wall clock is now far behind the anchor, so the server resumes from the anchor
    // and needs the following real day to reach index 2.
    server.Restart();
    device.Pass(kDay);
    EXPECT_TRUE(server.Claim(2));
    // The rate limit keeps refilling: a burst, then one call a second.
    for (int i = 0; i < 5; ++i)
        server.Daily();
    // Five calls with no time between them use up the burst, so the next one depends on the token
    // this second brings.
    device.Pass(1'000);
    server.Daily();
    EXPECT_EQ(server.lastStatus, FunctionStatus::Ok);
}

TEST(GameServerClock, TheClockSetBackNeverTakesTheServerBack)
{
    Device device;
    ServerOnDevice server(device);
    EXPECT_TRUE(server.Claim(0));
    device.wall -= 3 * kDay;
    device.Pass(kDay);
    // The wall clock now shows two days before the start, while the server stands one day after
    // it.
    const json daily = server.Daily();
    EXPECT_EQ(daily["claimableDayIndex"], 1);
    EXPECT_EQ(daily["canClaimToday"], true);
    EXPECT_TRUE(server.Claim(1));
}

} // namespace
} // namespace QLX::Server
