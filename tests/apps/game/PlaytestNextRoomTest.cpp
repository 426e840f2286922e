#include "tests/platform/render/XvfbDisplay.h"

#include "GameScriptFixture.h"

#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The first room completed, played by apps/game/playtest_6_next_room.script on a player who has won levels 1 to 6:
// the seventh is won and the home opens on the next room, the garden; the map leads back to the finished room,
// whose open door leads on to the garden again, and the garden's first level plays there.
class PlaytestNextRoomTest : public GameScriptTest
{
  protected:
    int Run(const std::string& extra)
    {
        MakeAPlayer();
        SeedWonLevels(1, 6);
        ForgetTheServerCopyOnTheDevice();
        return RunScript("playtest_6_next_room.script", extra);
    }

    // The rooms the switcher announced, in order.
    std::vector<std::string> AnnouncedRooms() const
    {
        std::vector<std::string> rooms;
        std::istringstream lines(Log());
        const std::string marker = "step=APPLY_VARIANT_DONE | current=";
        for (std::string line; std::getline(lines, line);)
            if (const auto at = line.find(marker); at != std::string::npos)
                rooms.push_back(
                    line.substr(at + marker.size(), line.find(':', at + marker.size()) - at - marker.size()));
        return rooms;
    }

    void CheckTheRoomIsDone()
    {
        EXPECT_TRUE(Logged("\"progressDelta\":[{\"levelId\":7,\"stars\":3")) << Log();
        const auto state = CallServer("GetPlayerState", "{\"levelIds\":[7]}");
        ASSERT_EQ(state.status, QLX::Server::FunctionStatus::Ok) << state.message;
        EXPECT_NE(state.json.find("\"totalStars\":21"), std::string::npos) << state.json;
        // The start, the return from the win (the device's copy first, then the server's garden, never the first
        // room again after it), the map's pick and the door. A stale room after a newer one is a flicker.
        EXPECT_EQ(AnnouncedRooms(),
                  (std::vector<std::string>{"Env_Base", "Env_Base", "Env_Flower", "Env_Base", "Env_Flower"}));
        // What the music player played at each stop, settled: the first room's home and level tracks, the
        // garden's home track after the win, the first room's again by the map, the garden's through the door and
        // its level track.
        const std::string settled = " weight=1.00 state=Playing next=''";
        for (const char* track : {"home", "library_warm", "home_garden", "library_garden"})
            EXPECT_TRUE(Logged("[MusicNowPlaying] current='" + std::string(track) + "'" + settled)) << track;
        EXPECT_TRUE(Logged("[ENV_LIB] Apply env='Env_Flower'")) << "the garden's level in the garden's look";
        ExpectNoUnexpectedErrors("log.txt");
    }

    // Each "[MusicNowPlaying]" line: the track it names as current and the game time it was written at.
    std::vector<std::pair<std::string, double>> MusicStops() const
    {
        std::vector<std::pair<std::string, double>> stops;
        std::istringstream lines(Log());
        for (std::string line; std::getline(lines, line);)
        {
            const auto current = line.find("[MusicNowPlaying] current='");
            const auto time = line.rfind(" t=");
            if (current == std::string::npos || time == std::string::npos)
                continue;
            const auto from = current + std::string("[MusicNowPlaying] current='").size();
            stops.emplace_back(line.substr(from, line.find('\'', from) - from), std::stod(line.substr(time + 3)));
        }
        return stops;
    }

    // Left-channel samples of the capture from..to seconds.
    static std::vector<float> Stretch(const Engine::Audio::AudioClip& clip, double from, double to)
    {
        const int rate = clip.Frequency();
        const int begin = std::max(0, static_cast<int>(from * rate));
        const int end = std::min(clip.Samples(), static_cast<int>(to * rate));
        std::vector<float> stereo(static_cast<size_t>(std::max(0, end - begin)) * clip.Channels());
        std::vector<float> left;
        if (stereo.empty() || !clip.GetData(stereo, begin))
            return left;
        for (size_t i = 0; i < stereo.size(); i += static_cast<size_t>(clip.Channels()))
            left.push_back(stereo[i]);
        return left;
    }

    // How much more a stretch sounds of the first major key than of the second: the energy, over the notes C3 to
    // B5, of the pitch classes only the first scale holds over that of those only the second holds.
    static double KeyLean(const std::vector<float>& x, int rate, int firstKey, int secondKey)
    {
        static const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
        auto inScale = [](int key, int pc) {
            return std::any_of(std::begin(kMajor), std::end(kMajor), [&](int step) { return (key + step) % 12 == pc; });
        };
        std::array<double, 12> energy{};
        for (int note = 48; note < 84; ++note)
        {
            const double coeff = 2.0 * std::cos(2.0 * M_PI * 440.0 * std::pow(2.0, (note - 69) / 12.0) / rate);
            double s1 = 0.0;
            double s2 = 0.0;
            for (float v : x)
            {
                const double s0 = v + coeff * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            energy[note % 12] += s1 * s1 + s2 * s2 - coeff * s1 * s2;
        }
        double onlyFirst = 1e-12;
        double onlySecond = 1e-12;
        for (int pc = 0; pc < 12; ++pc)
        {
            if (inScale(firstKey, pc) && !inScale(secondKey, pc))
                onlyFirst += energy[pc];
            if (inScale(secondKey, pc) && !inScale(firstKey, pc))
                onlySecond += energy[pc];
        }
        return onlyFirst / onlySecond;
    }

    static float Rms(const std::vector<float>& x)
    {
        double sum = 0.0;
        for (float v : x)
            sum += static_cast<double>(v) * v;
        return x.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(x.size())));
    }

    // The first room's floor is warm wood; the second's is a pale green.
    static bool Wood(const std::uint8_t* p) { return p[0] > p[1] + 30 && p[1] > p[2]; }
    static bool PaleGreen(const std::uint8_t* p) { return p[1] > p[0] + 10 && p[1] > p[2] + 10 && p[1] > 150; }
    // In a level the room stands behind the bookcase: the first room's walnut and honey wood, the garden's pink
    // walls and green floor.
    static bool Greenish(const std::uint8_t* p) { return p[1] > p[0] + 8 && p[1] > p[2] + 8; }
    static bool Pink(const std::uint8_t* p) { return p[0] > 200 && p[0] > p[1] + 15 && p[2] > p[1]; }
};

TEST_F(PlaytestNextRoomTest, TheSeventhWinLeadsIntoTheNextRoomAndTheDoorLeadsThereAgainInTheWindow)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run(""), 0) << Log();
    CheckTheRoomIsDone();
    const auto first = Shot("playtest_6_1_first_room.png");
    const auto next = Shot("playtest_6_4_next_room.png");
    const auto back = Shot("playtest_6_5_first_room_door_open.png");
    const auto through = Shot("playtest_6_6_through_the_door.png");
    ASSERT_EQ(first.width, 540);
    ASSERT_EQ(next.width, 540);
    ASSERT_EQ(back.width, 540);
    ASSERT_EQ(through.width, 540);
    // The floor right of the rug, below the second shelf of the room: wood in the first room, green in the garden.
    EXPECT_GT(Count(first, 310, 470, 390, 505, Wood), 1400);
    EXPECT_LT(Count(first, 310, 470, 390, 505, PaleGreen), 100);
    EXPECT_GT(Count(next, 310, 470, 390, 505, PaleGreen), 1400);
    EXPECT_GT(Count(back, 310, 470, 390, 505, Wood), 1400);
    EXPECT_GT(Count(through, 310, 470, 390, 505, PaleGreen), 1400);
    const auto level7 = Shot("playtest_6_2_level_7.png");
    const auto level8 = Shot("playtest_6_7_garden_level.png");
    ASSERT_EQ(level7.width, 540);
    ASSERT_EQ(level8.width, 540);
    // The wall above the bookcase between the exit button and the clock, and the floor below it.
    EXPECT_EQ(Count(level7, 100, 120, 180, 150, Pink), 0);
    EXPECT_GT(Count(level8, 100, 120, 180, 150, Pink), 1500);
    EXPECT_LT(Count(level7, 30, 800, 510, 860, Greenish), 500);
    EXPECT_GT(Count(level8, 30, 800, 510, 860, Greenish), 10000);
}

// Headless, with everything the mixer played kept: in the two seconds before each stop the music is heard, in the
// key of the track the player names (the first room's home and level tracks in C and F major, the garden's in E and
// A major), so the room's music is what sounds, not only what the player holds.
TEST_F(PlaytestNextRoomTest, TheSamePlaytestRunsHeadlessAndEachRoomSoundsInItsOwnKey)
{
    const std::string wav = (folder / "music.wav").string();
    ASSERT_EQ(Run("--headless --audio-capture \"" + wav + "\""), 0) << Log();
    CheckTheRoomIsDone();
    std::string error;
    const auto clip = Engine::Audio::AudioClip::LoadWav(wav, error);
    ASSERT_NE(clip, nullptr) << error;
    // Each track's key, and the key of its counterpart in the other room.
    const std::map<std::string, std::pair<int, int>> keys = {
        {"home", {60, 64}}, {"home_garden", {64, 60}}, {"library_warm", {53, 57}}, {"library_garden", {57, 53}}};
    const auto stops = MusicStops();
    ASSERT_EQ(stops.size(), 6u) << Log();
    for (const auto& [track, at] : stops)
    {
        SCOPED_TRACE(track + " at " + std::to_string(at) + " s");
        ASSERT_TRUE(keys.contains(track));
        const auto heard = Stretch(*clip, at - 2.0, at);
        ASSERT_GT(heard.size(), static_cast<size_t>(clip->Frequency()));
        EXPECT_GT(Rms(heard), 0.01f);
        EXPECT_GT(KeyLean(heard, clip->Frequency(), keys.at(track).first, keys.at(track).second), 10.0);
    }
}

} // namespace
