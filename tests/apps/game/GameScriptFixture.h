#pragma once

#include "platform/render/detail/ImageCodec.h"
#include "server/GameServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The game executable run as a player runs it, in a folder of its own per test: its data folder, the scripts it
// replays, its logs and its screenshots. Every whole-app script test shares this, so the way the game is started,
// a screenshot is read and a log is searched is written once.
class GameScriptTest : public testing::Test
{
  protected:
    using Image = Engine::Render::detail::DecodedImage;
    using PixelTest = std::function<bool(const std::uint8_t*)>;

    void SetUp() override;
    void TearDown() override;

    // Runs the game in the test's folder with `arguments` after its --data-dir; standard output and error go to
    // `logName` there. The exit code of the game (-1 when it did not exit by itself).
    int RunGame(const std::string& arguments, const std::string& logName = "log.txt",
                const std::string& environment = "ASAN_OPTIONS=detect_leaks=0");
    // The same with a script from apps/game and --screen 540x960 in front.
    int RunScript(const std::string& scriptName, const std::string& arguments = "",
                  const std::string& logName = "log.txt");

    std::string Log(const std::string& name = "log.txt") const;
    bool Logged(const std::string& fragment, const std::string& name = "log.txt") const;
    // A script from apps/game as text, or a text written to the test's folder as a script file.
    static std::string ScriptText(const std::string& scriptName);
    std::filesystem::path WriteScript(const std::string& name, const std::string& text) const;
    // Standard output of a command run in the test's folder, or empty when it cannot start.
    std::string Capture(const std::string& command) const;

    // The error, assert and exception lines of a log that hold none of the allowed fragments.
    static std::vector<std::string> UnexpectedErrors(const std::string& log, const std::vector<std::string>& allowed);
    // Fails the test on each of them, naming the log it came from.
    void ExpectNoUnexpectedErrors(const std::string& logName, const std::vector<std::string>& allowed = {});

    // The embedded cloud's database in the data folder, the one player a run made there, and a call of one of the
    // server's functions for that player, as the game makes it.
    std::filesystem::path ServerDatabase() const { return DataDir() / "EmbeddedCloud" / "game-server.sqlite"; }
    std::string PlayerId() const;
    QLX::Server::FunctionAnswer CallServer(const std::string& name, const std::string& payloadJson,
                                           const std::string& receiptKey = "") const;

    // A player made by a first short headless run, and levels first..last recorded as won with three stars on the
    // server, as a match reports them (the run's log is "make_player.txt").
    void MakeAPlayer();
    void SeedWonLevels(int first, int last);
    // Drops the device's copy of the player's server state, as on a new install of the same player, so the next
    // start reads what the server holds (levels seeded there included).
    void ForgetTheServerCopyOnTheDevice();

    Image Shot(const std::string& name) const;
    static const std::uint8_t* Pixel(const Image& image, int x, int yFromTop);
    // Pixels of the rectangle [x0, x1) x [y0, y1) (from the top left) that pass the test.
    static int Count(const Image& image, int x0, int y0, int x1, int y1, const PixelTest& test);
    // Pixels of a rectangle that differ clearly between two shots of the same size (-1 when they differ in size).
    static int Differing(const Image& a, const Image& b, int x0, int y0, int x1, int y1);

    // The popups' and the HUD's cream panels (0.98, 0.95, 0.88).
    static bool Cream(const std::uint8_t* p) { return p[0] > 235 && p[1] > 225 && p[2] > 205 && p[2] < 235; }
    // The buy, claim, play and confirm buttons' green (0.30, 0.69, 0.31).
    static bool Green(const std::uint8_t* p) { return p[1] > 140 && p[0] < 110 && p[2] < 110; }
    // Stars and coins.
    static bool Gold(const std::uint8_t* p) { return p[0] > 220 && p[1] > 150 && p[1] < 235 && p[2] < 110; }
    static bool IsCream(const Image& image, int x, int yFromTop);
    static bool IsGreen(const Image& image, int x, int yFromTop);

    std::filesystem::path folder;
    std::filesystem::path DataDir() const { return folder / "data"; }
};
