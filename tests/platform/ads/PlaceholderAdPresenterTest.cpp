/*
 * Checks the placeholder presenter by showing ads through the SDK and reading the presenter's own
 * state. A test alternates between frame steps, which deliver the SDK's answers, and calls on the
 * presenter, which play the viewer: Update runs down the countdown, while GrantReward and Close
 * act as the buttons.
 */
#include "platform/ads/PlaceholderAdPresenter.h"
#include "platform/ads/AdSdk.h"
#include "platform/ads/AdsStandIn.h"
#include "platform/ads/BannerAd.h"
#include "platform/ads/RewardedAd.h"
#include "platform/engine/MainThread.h"

#include <gtest/gtest.h>

using namespace Engine::Ads;
using Engine::World::MainThread;

namespace
{

void Step(int frames = 1)
{
    for (int i = 0; i < frames; ++i)
    {
        MainThread::BeginFrame();
        MainThread::Drain();
    }
}

class PlaceholderAdPresenterTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        MainThread::BindCurrentThread();
        MainThread::ResetForTests();
        AdsStandIn::ResetForTests();
        presenter = std::make_shared<PlaceholderAdPresenter>(5.0);
        AdsStandIn::SetPresenter(presenter);
        AdSdk::Init("key");
        Step();
    }
    void TearDown() override
    {
        AdsStandIn::ResetForTests();
        MainThread::ResetForTests();
    }
    std::shared_ptr<PlaceholderAdPresenter> presenter;
};

TEST_F(PlaceholderAdPresenterTest, CloseWorksOnlyAfterTheCountdownAndTheRewardIsTheViewersChoice)
{
    RewardedAd ad("unit");
    std::vector<std::string> events;
    ad.RewardGranted().Add([&] { events.push_back("Reward"); });
    ad.Closed().Add([&] { events.push_back("Closed"); });
    ad.Load();
    Step();
    ad.Show("end_screen");
    Step();
    ASSERT_TRUE(presenter->Current().has_value());
    EXPECT_EQ(presenter->Current()->Ad.Placement, "end_screen");
    EXPECT_FALSE(presenter->CanClose());
    presenter->Close();
    EXPECT_TRUE(presenter->Current().has_value()) << "the close button waits for the countdown";
    presenter->Update(4.0);
    EXPECT_FALSE(presenter->CanClose());
    EXPECT_DOUBLE_EQ(presenter->Current()->SecondsUntilClose, 1.0);
    presenter->GrantReward();
    presenter->GrantReward();
    presenter->Update(1.5);
    ASSERT_TRUE(presenter->CanClose());
    presenter->Close();
    EXPECT_FALSE(presenter->Current().has_value());
    EXPECT_EQ(events, (std::vector<std::string>{"Reward", "Closed"}));
}

TEST_F(PlaceholderAdPresenterTest, BannersShowAsStripsAtTheirPosition)
{
    BannerAd banner("banner", BannerAd::Config::Builder().SetPosition(BannerPosition::TopCenter).Build());
    banner.Load();
    Step();
    // Load is enough here: the config leaves display on load at its default, which shows the
    // banner. Hide then removes the strip without a step.
    ASSERT_EQ(presenter->Banners().size(), 1u);
    EXPECT_EQ(presenter->Banners()[0].Position, BannerPosition::TopCenter);
    banner.Hide();
    EXPECT_TRUE(presenter->Banners().empty());
}

} // namespace
