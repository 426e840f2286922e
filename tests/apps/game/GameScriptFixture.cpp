/*
 * Drives the game as a child process and judges it by the files it leaves behind. SetUp makes the
 * folder, the shell runs the game inside it and waits for its exit, and only then are logs,
 * screenshots and SQLite databases read from disk. The server helpers open the same database from
 * the test process, so a player has to exist there before progress can be seeded for it. Pixel
 * helpers work on decoded RGBA bytes, and TearDown copies pictures and text files out before the
 * folder goes.
 */
#include "GameScriptFixture.h"

#include "server/ServerData.h"
#include "server/ServerSettings.h"

#include <sqlite3.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
// A file that cannot be opened reads as an empty string, so a missing log shows up as text that
// was not found, not as an exception.
std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Valid only while a test is running, since GoogleTest has no current test info outside one. The
// result looks like "EndScreenScriptTest.ALostLevelShowsTheDefeatPopup".
std::string TestName()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

// The game's log prefixes for lines that tell of something gone wrong.
bool IsErrorLine(const std::string& line)
{
    // The prefixes are searched anywhere in the line, so a timestamp or tag in front does not hide
    // them.
    for (const char* prefix : {"Error: ", "Assert: ", "Exception: "})
        if (line.find(prefix) != std::string::npos)
            return true;
    // What the sanitizers and a dying process print.
    for (const char* marker : {"ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer", "terminate called"})
        if (line.find(marker) != std::string::npos)
            return true;
    return false;
}
} // namespace

void GameScriptTest::SetUp()
{
    // The process id keeps test processes running side by side apart, and the test name separates
    // tests within one process.
    folder = fs::temp_directory_path() / ("qlx_" + std::to_string(::getpid()) + "_" + TestName());
    // Process ids get reused, so a folder left by an earlier run could carry old saves into this
    // one.
    fs::remove_all(folder);
    fs::create_directories(DataDir());
}

void GameScriptTest::TearDown()
{
    // The screenshots stay beside the test's build output for a look after the run (and as CI's artefacts).
    std::error_code error;
    const fs::path kept = fs::path(QLX_TEST_ARTEFACTS) / TestName();
    // Cleared first, so pictures of an earlier run are not mistaken for this one's. The error_code
    // overloads keep a failed copy or removal from throwing out of the teardown.
    fs::remove_all(kept, error);
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".png" || entry.path().extension() == ".txt")
        {
            fs::create_directories(kept, error);
            fs::copy_file(entry.path(), kept / entry.path().filename(), fs::copy_options::overwrite_existing, error);
        }
    // Being set is enough, whatever the value: the whole folder then stays, databases included.
    if (std::getenv("QLX_KEEP_SHOTS") == nullptr)
        fs::remove_all(folder, error);
}

int GameScriptTest::RunGame(const std::string& arguments, const std::string& logName, const std::string& environment)
{
    // `environment` sits right before the executable, so the shell reads NAME=value pairs as
    // variables for that one process. `arguments` goes in unquoted and is split by the shell, so
    // callers quote paths themselves. A second run with the same log name overwrites the first
    // log.
    const std::string command = "cd \"" + folder.string() + "\" && " + environment +
                                " \"" QLX_GAME_EXE "\" --data-dir \"" + DataDir().string() + "\" " + arguments +
                                " > \"" + (folder / logName).string() + "\" 2>&1";
    const int status = std::system(command.c_str());
    // std::system gives a wait status, not an exit code: on Linux an exit with 1 arrives as 256
    // and has to be unpacked.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int GameScriptTest::RunScript(const std::string& scriptName, const std::string& arguments, const std::string& logName)
{
    // An absolute path, such as one from WriteScript, is taken as it is; a bare name is looked up
    // among the shipped scripts.
    const fs::path script =
        fs::path(scriptName).is_absolute() ? fs::path(scriptName) : fs::path(QLX_GAME_SCRIPTS) / scriptName;
    return RunGame("--screen 540x960 --script \"" + script.string() + "\" " + arguments, logName);
}

std::string GameScriptTest::Log(const std::string& name) const
{
    return ReadWhole(folder / name);
}

bool GameScriptTest::Logged(const std::string& fragment, const std::string& name) const
{
    return Log(name).find(fragment) != std::string::npos;
}

std::string GameScriptTest::ScriptText(const std::string& scriptName)
{
    return ReadWhole(fs::path(QLX_GAME_SCRIPTS) / scriptName);
}

fs::path GameScriptTest::WriteScript(const std::string& name, const std::string& text) const
{
    const fs::path path = folder / name;
    // The temporary stream closes at the end of this statement, so the text is written out before
    // a game run opens the file.
    std::ofstream(path) << text;
    return path;
}

std::string GameScriptTest::Capture(const std::string& command) const
{
    std::string out;
    const std::string inFolder = "cd \"" + folder.string() + "\" && " + command;
    // The deleter closes the pipe and waits for the command on every return path; its exit status
    // is dropped.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(inFolder.c_str(), "r"), pclose);
    if (!pipe)
        return out;
    // fgets takes at most 511 characters at a time; a longer line arrives in pieces that the loop
    // joins again.
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get()) != nullptr)
        out += buffer.data();
    return out;
}

std::vector<std::string> GameScriptTest::UnexpectedErrors(const std::string& log,
                                                          const std::vector<std::string>& allowed)
{
    std::vector<std::string> found;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
    {
        if (!IsErrorLine(line))
            continue;
        bool expected = false;
        // One matching fragment is enough. An empty fragment would match every line and so allow
        // every error.
        for (const auto& fragment : allowed)
            expected = expected || line.find(fragment) != std::string::npos;
        if (!expected)
            found.push_back(line);
    }
    return found;
}

void GameScriptTest::ExpectNoUnexpectedErrors(const std::string& logName, const std::vector<std::string>& allowed)
{
    // ADD_FAILURE does not stop the test, so all the lines of the log are reported in one run.
    for (const auto& line : UnexpectedErrors(Log(logName), allowed))
        ADD_FAILURE() << logName << ": an error line no one expects: " << line;
}

std::string GameScriptTest::PlayerId() const
{
    sqlite3* db = nullptr;
    std::string id;
    // Read-only, so asking before any run does not create an empty database; the answer is then an
    // empty id.
    if (sqlite3_open_v2(ServerDatabase().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT player_id FROM players;", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            id = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // Finalizing frees the column's text, so the id has to be copied into the string before
        // this.
        sqlite3_finalize(statement);
    }
    // SQLite usually hands back a handle even when opening fails, so the close stands outside the
    // success branch.
    sqlite3_close(db);
    return id;
}

QLX::Server::FunctionAnswer GameScriptTest::CallServer(const std::string& name, const std::string& payloadJson,
                                                       const std::string& receiptKey) const
{
    QLX::Server::ServerSettings settings =
        QLX::Server::ServerSettings::Load(QLX::Server::ServerData::DefaultDirectory());
    settings.databasePath = ServerDatabase().string();
    if (!receiptKey.empty())
        settings.receiptKey = receiptKey;
    QLX::Server::GameServer server(settings);
    // The payload travels as a string inside another JSON object, so {"a":1} becomes {\"a\":1}.
    // Only quotes are escaped: the payload must hold no backslashes or line breaks.
    std::string escaped;
    for (char c : payloadJson)
        escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
    return server.Call({name, PlayerId(), "production", "{\"payload\":\"" + escaped + "\"}"});
}

void GameScriptTest::MakeAPlayer()
{
    const fs::path script = WriteScript("make_player.script", "wait scene Main 60\nwait seconds 1\nquit\n");
    ASSERT_EQ(RunGame("--headless --script \"" + script.string() + "\"", "make_player.txt"), 0)
        << Log("make_player.txt");
    // ASSERT leaves only this function, so a caller that must not go on without a player has to
    // check HasFatalFailure.
    ASSERT_FALSE(PlayerId().empty()) << Log("make_player.txt");
}

void GameScriptTest::SeedWonLevels(int first, int last)
{
    // Levels 1 to 2 give two objects joined by one comma; `first` above `last` gives an empty
    // list.
    std::string progress;
    for (int level = first; level <= last; ++level)
        progress += (level > first ? "," : "") + std::string("{\"levelId\":") + std::to_string(level) +
                    ",\"stars\":3,\"bestCoins\":0}";
    const auto answer = CallServer("ApplyMatchDeltas", "{\"matchId\":\"seed\",\"coinsDelta\":0,\"itemDeltas\":[],"
                                                       "\"progressDelta\":[" +
                                                           progress + "]}");
    ASSERT_EQ(answer.status, QLX::Server::FunctionStatus::Ok) << answer.message;
}

void GameScriptTest::ForgetTheServerCopyOnTheDevice()
{
    sqlite3* db = nullptr;
    // Without the create flag a missing preferences file fails here, so the game must have run
    // once before.
    ASSERT_EQ(sqlite3_open_v2((DataDir() / "prefs.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* error = nullptr;
    const int result =
        sqlite3_exec(db, "DELETE FROM prefs WHERE key LIKE 'QLX.PlayerStateCloudMirror%';", nullptr, nullptr, &error);
    const std::string why = error != nullptr ? error : "";
    sqlite3_free(error);
    // Closed before the check on the result, because a failing ASSERT returns at once and would
    // leave the database open.
    sqlite3_close(db);
    ASSERT_EQ(result, SQLITE_OK) << why;
}

GameScriptTest::Image GameScriptTest::Shot(const std::string& name) const
{
    const std::string text = ReadWhole(folder / name);
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    Image image;
    std::string error;
    // EXPECT, because ASSERT cannot be used in a function that returns a value. The test goes on
    // after a failed decode, so callers check the size before reading single pixels.
    EXPECT_TRUE(Engine::Render::detail::DecodeImage(bytes, image, error)) << name << ": " << error;
    return image;
}

const std::uint8_t* GameScriptTest::Pixel(const Image& image, int x, int yFromTop)
{
    // Four bytes per pixel, rows from the top: in a 540 wide shot (270, 560) starts at byte (560 *
    // 540 + 270) * 4 = 1210680. Nothing is checked here, so the point must lie inside the image.
    return &image.rgba[(static_cast<size_t>(yFromTop) * image.width + x) * 4];
}

int GameScriptTest::Count(const Image& image, int x0, int y0, int x1, int y1, const PixelTest& test)
{
    int count = 0;
    // The rectangle is clipped to the image, so an empty image counts 0. From (80, 420) to (120,
    // 460) there are 40 * 40 = 1600 pixels at most, which bounds any threshold a test can ask for.
    for (int y = std::max(y0, 0); y < y1 && y < image.height; ++y)
        for (int x = std::max(x0, 0); x < x1 && x < image.width; ++x)
            count += test(Pixel(image, x, y)) ? 1 : 0;
    return count;
}

int GameScriptTest::Differing(const Image& a, const Image& b, int x0, int y0, int x1, int y1)
{
    // Two empty images also give -1, so a pair of failed screenshots does not pass as identical.
    if (a.width != b.width || a.height != b.height || a.width == 0)
        return -1;
    int count = 0;
    for (int y = std::max(y0, 0); y < y1 && y < a.height; ++y)
        for (int x = std::max(x0, 0); x < x1 && x < a.width; ++x)
        {
            const std::uint8_t* p = Pixel(a, x, y);
            const std::uint8_t* q = Pixel(b, x, y);
            const int d = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
            // The three channel differences are summed and alpha is ignored: 20 on each channel
            // makes 60 and does not count, one step more does.
            count += d > 60 ? 1 : 0;
        }
    return count;
}

bool GameScriptTest::IsCream(const Image& image, int x, int yFromTop)
{
    // The size is tested before the pixel is read, so an empty image or a point past the right or
    // bottom edge is simply not cream. Negative coordinates are not caught.
    return image.width > x && image.height > yFromTop && Cream(Pixel(image, x, yFromTop));
}

bool GameScriptTest::IsGreen(const Image& image, int x, int yFromTop)
{
    return image.width > x && image.height > yFromTop && Green(Pixel(image, x, yFromTop));
}
