/*
 * Checks that tween components drive the right UI value for the Fade, Color and AnchoredPosition
 * types, and what becomes of a tween whose target is destroyed or was never there. Tweened adds
 * the component, configures it and starts it. The tests then step frames of 0.1 seconds and read
 * the value from the group, the image or the rect, so the expected numbers follow from the linear
 * ease and the one-second duration.
 */
#include "UiTestSupport.h"

#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/tween/TweenComponent.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiGroup.h"

#include <functional>

using namespace Engine;
using Tween::TweenComponent;
using Tween::TweenComponentType;

namespace
{
class UiTweenComponentTargetsTest : public UiTest
{
  protected:
    // A linear one-second tween component of `type`, made and playing, on an image of the canvas.
    TweenComponent& Tweened(World::SceneObject& object, TweenComponentType type,
                            const std::function<void(TweenComponent&)>& end)
    {
        auto* tween = object.AddComponent<TweenComponent>();
        tween->SetAnimationType(type);
        tween->SetEaseType(Tween::Ease::Linear);
        // With auto play off, the CreateTween call below is what starts the tween, once the type,
        // ease, duration and end value are all in place.
        tween->SetAutoPlay(false);
        tween->SetDuration(1.0f);
        end(*tween);
        tween->CreateTween(true, true);
        return *tween;
    }
};
} // namespace

TEST_F(UiTweenComponentTargetsTest, FadeColourAndAnchoredPositionDriveUiValues)
{
    auto& canvas = MakeCanvas();
    struct Case
    {
        const char* name;
        TweenComponentType type;
        bool withGroup;
        // The end value is a float, a colour or a vector depending on the type, so each row brings
        // its own setter and its own way to read the result.
        std::function<void(TweenComponent&)> end;
        // The driven value at half time and at the end, as one float each.
        std::function<float(World::SceneObject&)> value;
        // Halfway between start and end: alpha and green run from 1 to 0, which gives 0.5, and the
        // anchor offset runs from x = 100 to 300, which gives 200.
        float half;
        float done;
    };
    const Case kCases[] = {
        {"fade drives the group alpha", TweenComponentType::Fade, true,
         [](TweenComponent& t) { t.SetEndValueFloat(0.0f); },
         [](World::SceneObject& o) { return o.GetComponent<UI::UiGroup>()->Alpha(); }, 0.5f, 0.0f},
        {"fade without a group drives the graphic alpha", TweenComponentType::Fade, false,
         [](TweenComponent& t) { t.SetEndValueFloat(0.0f); },
         [](World::SceneObject& o) { return o.GetComponent<UI::Image>()->Color().a; }, 0.5f, 0.0f},
        {"colour drives the graphic colour", TweenComponentType::Color, false,
         [](TweenComponent& t) { t.SetEndValueColor(Math::Color(0, 0, 0, 1)); },
         [](World::SceneObject& o) { return o.GetComponent<UI::Image>()->Color().g; }, 0.5f, 0.0f},
        {"anchored position drives the anchor offset", TweenComponentType::AnchoredPosition, false,
         [](TweenComponent& t) {
             t.SetEndValueV2({300.0f, 100.0f});
         },
         [](World::SceneObject& o) { return UI::UiRect::Ensure(o).AnchorOffset().x; }, 200.0f, 300.0f},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        auto& image = MakeWidget(canvas, c.name, {100.0f, 100.0f});
        // The group has to exist before Tweened runs, since the tween is to take it as its target
        // in place of the image.
        if (c.withGroup)
            image.Object().AddComponent<UI::UiGroup>();
        Tweened(image.Object(), c.type, c.end);
        // Six frames leave five that advance the tween: 5 * 0.1 = 0.5 seconds, half its duration.
        Step(6, 0.1); // the first frame starts the tween
        EXPECT_NEAR(c.value(image.Object()), c.half, 1e-3f);
        // Ten more frames run well past the one-second end, so this also checks that the value
        // stays there.
        Step(10, 0.1);
        EXPECT_NEAR(c.value(image.Object()), c.done, 1e-3f);
        if (c.withGroup)
        {
            EXPECT_FLOAT_EQ(image.Color().a, 1.0f) << "the graphic keeps its own alpha";
        }
    }
}

TEST_F(UiTweenComponentTargetsTest, TheTweenEndsWithItsTargetAndNonUiObjectsHaveNothing)
{
    auto& canvas = MakeCanvas();
    auto& image = MakeWidget(canvas, "Image", {100.0f, 100.0f});
    auto* group = image.Object().AddComponent<UI::UiGroup>();
    auto& tween = Tweened(image.Object(), TweenComponentType::Fade, [](TweenComponent& t) { t.SetEndValueFloat(0); });
    ASSERT_TRUE(tween.Tween().IsValid());
    // Kill returns how many tweens it stopped for that target, so 1 shows that the tween is
    // registered under the group and not under the image.
    EXPECT_EQ(Tween::Tweens::Kill(group), 1) << "the group is the tween's target";

    // Its group destroyed mid-way, the tween stops without touching freed memory.
    auto& other = MakeWidget(canvas, "Other", {300.0f, 100.0f});
    auto* otherGroup = other.Object().AddComponent<UI::UiGroup>();
    auto& second = Tweened(other.Object(), TweenComponentType::Fade, [](TweenComponent& t) { t.SetEndValueFloat(0); });
    // The tween is under way but far from its end when its group goes. Only the group is
    // destroyed, not the object, so `second` can still be asked afterwards.
    Step(3, 0.1);
    World::Destroy(*otherGroup);
    Step(3, 0.1);
    EXPECT_FALSE(second.Tween().IsActive());

    // A plain 3D object has no UI value: the component warns and makes no tween.
    auto& plain = World::SceneObject::Create("Plain");
    // The capture must be in place before Tweened runs, because the warning comes while the tween
    // is being made.
    Core::Log::ScopedCapture log;
    auto& none = Tweened(plain, TweenComponentType::AnchoredPosition, [](TweenComponent& t) { t.SetEndValueV2({}); });
    EXPECT_FALSE(none.Tween().IsValid());
    EXPECT_TRUE(log.Contains(Core::LogType::Warning, "nothing to"));
    // The cast only looks. UiRect::Ensure would give the object a UI rect and spoil the check.
    EXPECT_EQ(dynamic_cast<UI::UiRect*>(&plain.Transform()), nullptr) << "asking did not make it a UI rect";
}
