/*
 * Checks the on-screen views of the placeholder ads against the presenter that drives them. Tests
 * call the presenter directly, with no ad object or SDK init between, then step frames so that
 * views are created, updated or destroyed to match its state. Taps at widget positions go back
 * through the buttons to the presenter, whose callbacks append to the event list. A full-screen ad
 * gets a view of its own, while banners appear as strips under one root object.
 */
#include "../ui/UiTestSupport.h"

#include "platform/ads/AdsStandIn.h"
#include "platform/ads/PlaceholderAdView.h"
#include "platform/ads/PlaceholderBannerView.h"
#include "platform/engine/Find.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"

#include <string>
#include <vector>

using namespace Engine;
using Engine::Ads::PlaceholderAdView;

namespace
{

class PlaceholderAdViewTest : public UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Ads::AdsStandIn::ResetForTests();
        presenter = PlaceholderAdView::Install(1.0);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the view installation goes before the UI world it lives in.
        PlaceholderAdView::Uninstall();
        Ads::AdsStandIn::ResetForTests();
        UiTest::TearDown();
    }

    void Show(Ads::AdFormat format, const std::string& unit = "unit")
    {
        presenter->ShowFullScreen(
            {format, unit, "placement"}, [this] { events.push_back("reward"); },
            [this] { events.push_back("closed"); });
    }

    // Taps the centre, the average of two opposite corners: corners at (100, 200) and (220, 320)
    // give (160, 260).
    void TapOn(const UI::UiComponent& widget)
    {
        auto corners = widget.Rect().WorldCorners();
        Tap((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f);
    }

    std::shared_ptr<Ads::PlaceholderAdPresenter> presenter;
    std::vector<std::string> events;
};

TEST_F(PlaceholderAdViewTest, TheCloseButtonWorksOnlyOnceTheCountdownHasRun)
{
    Show(Ads::AdFormat::Interstitial);
    Step();
    auto* view = PlaceholderAdView::Active();
    ASSERT_NE(view, nullptr);
    // The ad has to outlast a scene change and lie above the game's own canvases, hence the
    // persistent scene and the high sorting order.
    EXPECT_TRUE(view->Object().Scene().IsPersistent());
    EXPECT_GE(view->Object().GetComponent<UI::Canvas>()->SortingOrder(), 1000);
    EXPECT_EQ(view->AdLabel()->Text(), "Ad");
    EXPECT_EQ(view->CountdownLabel()->Text(), "1");
    EXPECT_EQ(view->RewardButton(), nullptr) << "an interstitial has no reward";
    ASSERT_NE(view->CloseButton(), nullptr);
    auto size = view->CloseButton()->Rect().Size();
    EXPECT_GE(size.x, 120.0f);
    EXPECT_GE(size.y, 120.0f);
    EXPECT_FALSE(view->CloseButton()->Interactable());

    // The guarded reference can tell that the view has been destroyed; the raw pointer cannot and
    // must not be used after that.
    World::Ref<PlaceholderAdView> held(view);
    TapOn(*view->CloseButton());
    EXPECT_TRUE(events.empty()) << "a tap during the countdown closes nothing";
    EXPECT_TRUE(held.IsAlive());

    Step(60); // well past the one-second countdown
    ASSERT_TRUE(held.IsAlive());
    EXPECT_TRUE(view->CloseButton()->Interactable());
    EXPECT_EQ(view->CountdownLabel()->Text(), "");
    TapOn(*view->CloseButton());
    EXPECT_EQ(events, (std::vector<std::string>{"closed"}));
    Step();
    EXPECT_FALSE(held.IsAlive()) << "the view is destroyed once the ad closes";
    EXPECT_EQ(PlaceholderAdView::Active(), nullptr);
    Step(3);
    EXPECT_EQ(PlaceholderAdView::Active(), nullptr) << "a closed ad opens no new view";
}

TEST_F(PlaceholderAdViewTest, CountdownShowsWholeSecondsRoundedUp)
{
    presenter = PlaceholderAdView::Install(2.5);
    Show(Ads::AdFormat::Interstitial);
    struct Case
    {
        int frames;
        const char* expected;
        bool closable;
    };
    // 0.25 s frames: 2.25 left, 1.25, 0.25, then 0.
    const Case cases[] = {{1, "3", false}, {4, "2", false}, {4, "1", false}, {1, "", true}};
    // Frame counts add up from case to case: 1, 5, 9 and 10 frames. The 2.25 s left after the
    // first reads as 3. The tenth frame brings exactly zero, since 0.25 has an exact binary form,
    // so the text empties and the button opens.
    for (const Case& c : cases)
    {
        Step(c.frames, 0.25);
        auto* view = PlaceholderAdView::Active();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->CountdownLabel()->Text(), c.expected);
        EXPECT_EQ(view->CloseButton()->Interactable(), c.closable) << c.expected;
    }
}

TEST_F(PlaceholderAdViewTest, ARewardedAdGrantsItsRewardOnceFromItsButton)
{
    Show(Ads::AdFormat::Rewarded);
    Step();
    auto* view = PlaceholderAdView::Active();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->RewardButton(), nullptr);
    EXPECT_TRUE(view->RewardButton()->Interactable());
    auto* caption = view->RewardButton()->Object().GetInChildren<UI::TextLabel>();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->Text(), "Grant reward");

    TapOn(*view->RewardButton());
    EXPECT_EQ(events, (std::vector<std::string>{"reward"}));
    EXPECT_FALSE(view->RewardButton()->Interactable());
    // The second tap lands on the disabled button, so the grant does not repeat.
    TapOn(*view->RewardButton());
    EXPECT_EQ(events, (std::vector<std::string>{"reward"})) << "once per ad";

    Step(60);
    World::Ref<PlaceholderAdView> held(view);
    TapOn(*view->CloseButton());
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"reward", "closed"}));
    EXPECT_FALSE(held.IsAlive());
}

// Showing the second ad ends the first, which calls its closed callback, and the second runs a
// full countdown. Its view is a new one and not the old one refilled, as the dead reference and
// the added reward button show.
TEST_F(PlaceholderAdViewTest, AReplacingAdGetsAFreshView)
{
    Show(Ads::AdFormat::Interstitial, "first");
    Step();
    World::Ref<PlaceholderAdView> first(PlaceholderAdView::Active());
    ASSERT_TRUE(first.IsAlive());
    EXPECT_EQ(first->RewardButton(), nullptr);

    Show(Ads::AdFormat::Rewarded, "second");
    Step(2);
    EXPECT_FALSE(first.IsAlive());
    auto* second = PlaceholderAdView::Active();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->RewardButton(), nullptr);
    EXPECT_FALSE(second->CloseButton()->Interactable()) << "the new ad runs its own countdown";
    EXPECT_EQ(events, (std::vector<std::string>{"closed"})) << "the replaced ad counts as closed";
}

TEST_F(PlaceholderAdViewTest, BannerStripsFollowThePresentersBanners)
{
    using Ads::PlaceholderBannerView;
    Step();
    // The root exists only while there are banners to show.
    EXPECT_EQ(PlaceholderBannerView::Root(), nullptr);
    presenter->ShowBanner({Ads::AdFormat::Banner, "banner-unit", "main_banner"}, Ads::BannerPosition::BottomCenter);
    Step();
    // Held so the test can tell rebuilt strips from kept ones: unchanged banners keep this root, a
    // moved one replaces it.
    World::Ref<World::SceneObject> root(PlaceholderBannerView::Root());
    ASSERT_TRUE(root.IsAlive());
    World::SceneObject* bottom = World::FindObject("PlaceholderBanner/BottomBanner");
    ASSERT_NE(bottom, nullptr);
    auto* rect = dynamic_cast<UI::UiRect*>(&bottom->Transform());
    ASSERT_NE(rect, nullptr);
    // An upper anchor of 0 puts the strip's anchors at the bottom of its parent.
    EXPECT_EQ(rect->AnchorMax().y, 0.0f) << "along the bottom edge";
    Step(3);
    EXPECT_EQ(PlaceholderBannerView::Root(), root.Get()) << "unchanged banners keep their strips";

    // The same unit ID at another position moves the banner, so no strip stays at the old place.
    presenter->ShowBanner({Ads::AdFormat::Banner, "banner-unit", "main_banner"}, Ads::BannerPosition::TopCenter);
    Step(2);
    EXPECT_FALSE(root.IsAlive());
    EXPECT_NE(World::FindObject("PlaceholderBanner/TopBanner"), nullptr);
    EXPECT_EQ(World::FindObject("PlaceholderBanner/BottomBanner"), nullptr);

    presenter->HideBanner("banner-unit");
    Step(2);
    EXPECT_EQ(PlaceholderBannerView::Root(), nullptr);
    EXPECT_EQ(World::FindObject("PlaceholderBanner"), nullptr);
}

} // namespace
