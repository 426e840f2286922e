#include "tests/platform/render/XvfbDisplay.h"

#include "GameScriptFixture.h"

#include "platform/io/JsonValue.h"
#include "platform/prefs/Preferences.h"

#include <string>

namespace
{

// The options set and kept across a restart: apps/game/playtest_8_options.script switches the language to English,
// turns the music to half and the effects to a quarter, saves; playtest_8_options_again.script starts the game again
// on the same data folder.
class PlaytestOptionsTest : public GameScriptTest
{
  protected:
    void TearDown() override
    {
        Engine::Prefs::Preferences::ResetForTests();
        GameScriptTest::TearDown();
    }

    int RunBoth(const std::string& extra)
    {
        const int first = RunScript("playtest_8_options.script", extra, "first.txt");
        if (first != 0)
            return first;
        return RunScript("playtest_8_options_again.script", extra, "again.txt");
    }

    void CheckKept()
    {
        Engine::Prefs::Preferences::Open((DataDir() / "prefs.sqlite").string());
        const auto progress =
            Engine::IO::JsonValue::Parse(Engine::Prefs::Preferences::GetString("QLX.LevelProgress.PayloadV1"));
        EXPECT_EQ(progress.Get("localeCode").AsString(), "en");
        EXPECT_NEAR(progress.Get("musicVolume").AsDouble(), 0.5, 0.03);
        EXPECT_NEAR(progress.Get("sfxVolume").AsDouble(), 0.25, 0.03);
        // The restart applies the saved language before the home is shown.
        EXPECT_TRUE(Logged("step=LOCALE_APPLY_DONE | selectedLocale=en", "again.txt")) << Log("again.txt");
        ExpectNoUnexpectedErrors("first.txt");
        ExpectNoUnexpectedErrors("again.txt");
    }
};

TEST_F(PlaytestOptionsTest, LanguageAndVolumesAreKeptAcrossARestartInTheWindow)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(RunBoth(""), 0) << Log("first.txt") << Log("again.txt");
    CheckKept();
    const auto set = Shot("playtest_8_3_options_set.png");
    const auto again = Shot("playtest_8_6_restarted_options.png");
    ASSERT_EQ(set.width, 540);
    // The sliders' green fill as the player left them, again after the restart: the music's to its middle, the
    // effects' to a quarter.
    for (const auto* options : {&set, &again})
    {
        EXPECT_GT(Count(*options, 150, 220 - 4, 250, 220 + 4, Green), 300);
        EXPECT_EQ(Count(*options, 300, 220 - 4, 400, 220 + 4, Green), 0);
        EXPECT_GT(Count(*options, 130, 300 - 4, 180, 300 + 4, Green), 150);
        EXPECT_EQ(Count(*options, 230, 300 - 4, 400, 300 + 4, Green), 0);
    }
}

TEST_F(PlaytestOptionsTest, TheSamePlaytestRunsHeadless)
{
    ASSERT_EQ(RunBoth("--headless"), 0) << Log("first.txt") << Log("again.txt");
    CheckKept();
}

} // namespace
