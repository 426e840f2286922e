/*
 * Checks the live score display and the star markers against hand-computed numbers. Both fixtures
 * build a scene with a board, loader and timer, then attach the widget under test with or without
 * a ScoringConfig. Tests of a running level push it once the scene is up, then advance the host
 * and read the label, fill or marker positions. The gauge and the markers share one scale, in
 * which a full clock is a fill of 0.5.
 */
#include "PlaySceneFixture.h"

#include "game/board/BoardController.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/play/ScoringConfig.h"
#include "game/play/ScoringMeter.h"
#include "game/play/ScoringService.h"

#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/UiRect.h"

#include <cmath>

namespace QLX::Playground
{
namespace
{

using namespace QLX::Runtime;
using Engine::World::SceneObject;

class ScoringMeterTest : public PlaySceneTest
{
  protected:
    // A board root, a countdown and a meter under a canvas; the level is pushed after everything listens.
    void BuildMeter(bool withService, bool withConfig)
    {
        // The references are wired inside the builder, before the components start. Building again
        // in the same test overwrites the pointers, which then refer to the newest scene.
        LoadScene(
            [this, withService, withConfig]
            {
                auto& root = SceneObject::Create("LevelRoot");
                root.AddComponent<BoardController>();
                loader = root.AddComponent<LevelRuntimeLoader>();
                auto& canvas = SceneObject::Create("Canvas");
                canvas.AddComponent<Engine::UI::Canvas>();
                auto& timerObject = SceneObject::Create("Timer", canvas);
                timer = timerObject.AddComponent<HUDTimer>();
                auto& meterObject = SceneObject::Create("Meter", canvas);
                meter = meterObject.AddComponent<ScoringMeter>();
                auto& labelObject = SceneObject::Create("Points", meterObject);
                label = labelObject.AddComponent<Engine::UI::RichTextLabel>();
                auto& fillObject = SceneObject::Create("Fill", meterObject);
                fill = fillObject.AddComponent<Engine::UI::Image>();
                meter->pointsLabel = label;
                meter->pointsFill = fill;
                if (withConfig)
                    meter->scoringConfig = &config;
                if (withService)
                    SceneObject::Create("ScoringService").AddComponent<ScoringService>();
            });
    }

    // A member and not a local of BuildMeter, because the meter keeps a pointer to it for the rest
    // of the test.
    ScoringConfig config;
    LevelRuntimeLoader* loader = nullptr;
    HUDTimer* timer = nullptr;
    ScoringMeter* meter = nullptr;
    Engine::UI::RichTextLabel* label = nullptr;
    Engine::UI::Image* fill = nullptr;
};

TEST_F(ScoringMeterTest, AtTheStartTheGaugeIsHalfFullAndTheScoreIsTheWholeBase)
{
    for (bool withService : {true, false})
    {
        SCOPED_TRACE(withService ? "through the scoring service" : "with the fixed constants");
        BuildMeter(withService, true);
        // Four shelves and two rules give 1000 + 4 x 250 + 400 = 2400. With the whole time left
        // the multiplier is 0.6 + 0.8 = 1.4, hence 3360 on both routes.
        LevelRuntimeLoader::PushPreview(MakeLevel(RuleId::ColorPalette, RuleId::HeightOrder, 1, false, 4, 120));
        EXPECT_EQ(label->Text(), "3360");
        EXPECT_FLOAT_EQ(fill->Fill(), 0.5f);
    }
}

TEST_F(ScoringMeterTest, TheScoreFallsWithTimeSpentAndIsZeroAtTheEnd)
{
    BuildMeter(true, true);
    LevelRuntimeLoader::PushPreview(MakeLevel(RuleId::ColorPalette, RuleId::None, 1, false, 2, 100));
    // That is 400 frames of 1/8 s, a step that binary floats hold exactly, so the clock gathers no
    // rounding error.
    host.Advance(50.0, 0.125);
    // Half the time spent on one rule, two shelves: 1500 x (0.6 + 0.4).
    EXPECT_EQ(label->Text(), "1500");
    // Half the time is left, and half of the full reading of 0.5 is 0.25.
    EXPECT_NEAR(fill->Fill(), 0.25f, 0.01f);
    host.Advance(50.0, 0.125);
    // The multiplier alone would still leave 1500 x 0.6 = 900 with no time left, so zero at the
    // end is a rule of its own.
    EXPECT_EQ(label->Text(), "0");
    EXPECT_FLOAT_EQ(fill->Fill(), 0.0f);
}

TEST_F(ScoringMeterTest, AddedTimeCountsAsExtensionsOnlyWithAConfiguration)
{
    BuildMeter(true, true);
    // One second past a single 30 s extension counts as a whole second one, so the penalty is 0.9
    // x 0.9 = 0.81. The value is set before the push and must survive it.
    meter->SetBonusSecondsUsed(31.0f);
    LevelRuntimeLoader::PushPreview(MakeLevel(RuleId::ColorPalette, RuleId::None, 1, false, 2, 100));
    // Two extensions of 30 s: 1500 x 1.4 x 0.81.
    EXPECT_EQ(label->Text(), "1701");
    // Negative bonus time is clamped to zero.
    meter->SetBonusSecondsUsed(-5.0f);
    EXPECT_EQ(meter->bonusSecondsUsed, 0.0f);
}

TEST_F(ScoringMeterTest, RefreshesAtMostEveryFiftiethOfASecond)
{
    BuildMeter(false, false);
    // An interval of zero does not mean a refresh in each frame: the meter holds to a floor of
    // 0.05 s.
    meter->updateInterval = 0.0f;
    LevelRuntimeLoader::PushPreview(MakeLevel(RuleId::ColorPalette, RuleId::None, 1, false, 2, 100));
    // Past the refresh the default interval had planned; from here on refreshes are 0.05 s apart.
    host.Step(1, 0.3);
    // A marker text the meter would not write itself, so its disappearance proves a refresh.
    label->SetText("stale");
    // Frames of 1/100 s: four frames stay inside one interval of 0.05 s, a fifth and sixth pass it.
    host.Step(4, 0.01);
    EXPECT_EQ(label->Text(), "stale");
    // Six frames make 0.06 s, which clears the limit even if five sums of 0.01 round to just under
    // 0.05.
    host.Step(2, 0.01);
    EXPECT_NE(label->Text(), "stale");
}

TEST_F(ScoringMeterTest, WarnsOnceWithoutALevel)
{
    // Opened before the scene is built, so a warning from the very first frames is counted as
    // well.
    Engine::Core::Log::ScopedCapture log;
    BuildMeter(false, false);
    // Two seconds pass, long enough for many refreshes, so a warning repeated per refresh would
    // push the count above one.
    host.Step(20, 0.1);
    size_t warnings = 0;
    for (const auto& entry : log.Entries())
        warnings += entry.text.find("[ScoringMeterDBG] LevelRuntimeConfig not available yet.") != std::string::npos;
    EXPECT_EQ(warnings, 1u);
}

// Places markers on a ring with centre (10, 20) and radius 100, as set by the three debug anchors:
// the start lies at the left end and the end at the right. A fill f maps to 180 + 360 x f degrees,
// so 0 is the left end, 0.25 the bottom and 0.5 the right end.
class StarMarkersTest : public PlaySceneTest
{
  protected:
    void Build(size_t count, bool withConfig)
    {
        LoadScene(
            [this, count, withConfig]
            {
                auto& root = SceneObject::Create("LevelRoot");
                root.AddComponent<BoardController>();
                loader = root.AddComponent<LevelRuntimeLoader>();
                auto& canvas = SceneObject::Create("Canvas");
                canvas.AddComponent<Engine::UI::Canvas>();
                timer = SceneObject::Create("Timer", canvas).AddComponent<HUDTimer>();
                auto& arc = SceneObject::Create("Arc", canvas);
                Engine::UI::UiRect::Ensure(arc);
                markers = arc.AddComponent<StarMarkersOnArc>();
                markers->bar = &Engine::UI::UiRect::Ensure(arc);
                auto anchor = [&arc](const char* name, Engine::Math::Vector2 at)
                {
                    auto& object = SceneObject::Create(name, arc);
                    auto& rect = Engine::UI::UiRect::Ensure(object);
                    rect.SetAnchorOffset(at);
                    return &rect;
                };
                markers->debugAnchorCenter = anchor("Centre", {10.0f, 20.0f});
                markers->debugAnchorStart = anchor("Start", {-90.0f, 20.0f});
                markers->debugAnchorEnd = anchor("End", {110.0f, 20.0f});
                for (size_t i = 0; i < count; ++i)
                {
                    markers->stars.emplace_back(anchor("Star", {0.0f, 0.0f}));
                    auto& gray = SceneObject::Create("Gray", arc);
                    Engine::UI::UiRect::Ensure(gray);
                    gray.AddComponent<Engine::UI::Image>();
                    // Grey stars begin hidden, so one that is active later was shown by the
                    // component.
                    gray.SetActive(false);
                    markers->grayStars.emplace_back(&gray);
                }
                if (withConfig)
                    markers->scoringConfig = &config;
            });
    }

    // Recomputes the point from the angle, with y pointing up: 270 degrees gives (10, -80). The
    // tolerance absorbs the rounding of sine and cosine.
    void ExpectAt(size_t index, float degrees)
    {
        const float radians = degrees * 3.14159265f / 180.0f;
        const auto at = markers->stars[index]->AnchorOffset();
        EXPECT_NEAR(at.x, 10.0f + 100.0f * std::cos(radians), 0.01f) << "marker " << index;
        EXPECT_NEAR(at.y, 20.0f + 100.0f * std::sin(radians), 0.01f) << "marker " << index;
    }

    ScoringConfig config;
    LevelRuntimeLoader* loader = nullptr;
    HUDTimer* timer = nullptr;
    StarMarkersOnArc* markers = nullptr;
};

TEST_F(StarMarkersTest, DefaultThresholdsPutTheMarkersAtTheLeftEndLowerLeftAndBottom)
{
    // The limits 0, 0.25 and 0.5 are halved to fills of 0, 0.125 and 0.25, which lie at 180, 225
    // and 270 degrees. Marker 0 belongs to one star and marker 2 to three.
    Build(3, true);
    ExpectAt(0, 180.0f);
    ExpectAt(1, 225.0f);
    ExpectAt(2, 270.0f);
}

TEST_F(StarMarkersTest, WithoutAConfigurationMarkersSpreadOverTheRingAndFillsWinWhenTheyMatch)
{
    // With no limits to read, three markers take evenly spaced fills of 0, 0.25 and 0.5.
    Build(3, false);
    ExpectAt(0, 180.0f);
    ExpectAt(1, 270.0f);
    ExpectAt(2, 360.0f);
    // Given fills are used in the order they come, even descending, and the markers move without a
    // frame being stepped.
    markers->SetFills({0.5f, 0.25f, 0.0f});
    ExpectAt(0, 360.0f);
    ExpectAt(1, 270.0f);
    ExpectAt(2, 180.0f);
    // Not one per marker: back to the spread.
    markers->SetFills({0.1f});
    ExpectAt(0, 180.0f);
}

TEST_F(StarMarkersTest, ThresholdsOutOfOrderStillGiveAscendingPositions)
{
    // Halved, the limits are 0.3, 0.1 and 0.2. A position may not lie below the one before it, so
    // the second and third are raised to 0.3.
    config.star1Speed = 0.6f;
    config.star2Speed = 0.2f;
    config.star3Speed = 0.4f;
    Build(3, true);
    const auto positions = markers->ResolvePositions();
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_FLOAT_EQ(positions[0], 0.3f);
    EXPECT_FLOAT_EQ(positions[1], 0.3f);
    EXPECT_FLOAT_EQ(positions[2], 0.3f);
}

TEST_F(StarMarkersTest, GreyStarsShowForStarsOutOfReach)
{
    Build(3, true);
    LevelRuntimeLoader::PushPreview(MakeLevel(RuleId::ColorPalette, RuleId::None, 1, false, 2, 100));
    // Gives the markers a frame with the new level; at full time no star is out of reach yet.
    host.Step();
    for (const auto& gray : markers->grayStars)
        EXPECT_FALSE(gray->ActiveSelf());
    // Speed 0.3: only the 3-star threshold (0.5) is out of reach.
    host.Advance(70.0, 0.125);
    EXPECT_FALSE(markers->grayStars[0]->ActiveSelf());
    EXPECT_FALSE(markers->grayStars[1]->ActiveSelf());
    EXPECT_TRUE(markers->grayStars[2]->ActiveSelf());
    // The grey star sits on its marker.
    const auto at = dynamic_cast<Engine::UI::UiRect&>(markers->grayStars[2]->Transform()).AnchorOffset();
    EXPECT_NEAR(at.x, markers->stars[2]->AnchorOffset().x, 0.01f);
    EXPECT_NEAR(at.y, markers->stars[2]->AnchorOffset().y, 0.01f);
}

} // namespace
} // namespace QLX::Playground
