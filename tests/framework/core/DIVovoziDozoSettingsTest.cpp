/*
 * Checks the values that the settings asset and its nested records give when freshly made, and how
 * their getters combine or limit the stored fields. No scene or bootstrap takes part: a test
 * creates the object, writes its underscore fields directly and reads the result through the
 * getters. TearDown resets the asset registry, so assets made by one test do not carry over to the
 * next.
 */
#include "framework/core/DIVovoziDozoSettings.h"

#include "framework/services/save/CloudSaveSettings.h"
#include "framework/services/save/SaveSystemConfiguration.h"
#include "platform/assets/Asset.h"
#include "platform/assets/AssetRegistry.h"

#include <gtest/gtest.h>

namespace DIVovoziDozo
{
namespace
{

class DIVovoziDozoSettingsTest : public testing::Test
{
  protected:
    void TearDown() override { Engine::Assets::AssetRegistry::ResetForTests(); }
};

TEST_F(DIVovoziDozoSettingsTest, FreshAssetTurnsEveryServiceOnWithLocalSavesOnly)
{
    auto settings = Engine::Assets::Asset::Create<DIVovoziDozoSettings>();
    for (bool flag :
         {settings->RegisterAuthService(), settings->CreateLocalJsonProvider(), settings->RegisterSaveService(),
          settings->RegisterSaveSystem(), settings->RegisterAudioService(), settings->InitializeAudioOnStart(),
          settings->RegisterAnalyticsService(), settings->InitializeAnalyticsOnStart(), settings->RegisterAdsService(),
          settings->InitializeAdsOnStart(), settings->InitializeLocalization(), settings->RememberLocalePreference()})
        EXPECT_TRUE(flag);
    // Local JSON saving is on while cloud sync is off, so a new asset saves locally until someone
    // changes it.
    EXPECT_FALSE(settings->EnableCloudSync());
    EXPECT_EQ(settings->AudioBackend(), AudioBackendType::Vantor);
    EXPECT_EQ(settings->DefaultLocaleCode(), "en");
    EXPECT_EQ(settings->FallbackLocaleCode(), "en");
    EXPECT_FALSE(settings->SceneTransitionFailureUi().AutoShowPopup());
    // The getter returns the {reason} marker as plain text and does not fill it in.
    EXPECT_EQ(settings->SceneTransitionFailureUi().GenericErrorMessage(),
              "Unable to load the requested scene.\n{reason}");
    EXPECT_EQ(settings->SceneTransitionFailureUi().CancelledMessage(), "Loading cancelled.");
    EXPECT_EQ(settings->SceneTransitionFailureUi().FallbackState(), SceneFlow::AppState::Home);
    EXPECT_TRUE(settings->SceneTransitionFailureUi().RetryOnConfirm());
}

// Covers all four combinations. EnableCloudSync() is not a plain read of _enableCloudSync: with
// the switch on but no cloud settings assigned it still answers false.
TEST_F(DIVovoziDozoSettingsTest, CloudSyncNeedsBothTheSwitchAndTheCloudSettings)
{
    struct Case
    {
        bool flag;
        bool cloudSettings;
        bool expected;
    };
    for (const Case& c :
         {Case{false, false, false}, Case{true, false, false}, Case{false, true, false}, Case{true, true, true}})
    {
        auto settings = Engine::Assets::Asset::Create<DIVovoziDozoSettings>();
        settings->_enableCloudSync = c.flag;
        if (c.cloudSettings)
            settings->_cloudSaveSettings = Engine::Assets::Asset::Create<Services::Save::CloudSaveSettings>().Get();
        // On failure the row is named by its two flags printed together, such as truefalse for the
        // switch without cloud settings.
        EXPECT_EQ(settings->EnableCloudSync(), c.expected) << c.flag << c.cloudSettings;
    }
}

TEST_F(DIVovoziDozoSettingsTest, FreshSaveSystemRecordGivesTheDefaultConfiguration)
{
    // The record is converted untouched, so these are the values in force when nobody edits the
    // save system part of the settings.
    const SaveSystem::SaveSystemConfiguration configuration = SaveSystemBootstrapConfig().ToRuntimeConfiguration();
    EXPECT_EQ(configuration.MetadataKey(), "divovozidozo/save-system/meta");
    EXPECT_EQ(configuration.SlotKeyPrefix(), "divovozidozo/save-system/slots/");
    EXPECT_TRUE(configuration.AutoCreateDefaultSlot());
    EXPECT_TRUE(configuration.SetDefaultSlotActive());
    EXPECT_EQ(configuration.DefaultSlotDisplayName(), "Profile 1");
    EXPECT_TRUE(configuration.DefaultCloudEnabled());
}

TEST_F(DIVovoziDozoSettingsTest, OverlayStyleReadsItsFieldsWithinTheirRanges)
{
    SceneTransitionOverlayStyle style;
    EXPECT_FLOAT_EQ(style.FadeInDuration(), 0.35f);
    EXPECT_FLOAT_EQ(style.FadeOutDuration(), 0.25f);
    EXPECT_FLOAT_EQ(style.TimeProgressCap(), 0.9f);
    EXPECT_FLOAT_EQ(style.BackgroundColor().a, 0.72f);
    // Out-of-range values go straight into the fields and the getters limit them: the durations -1
    // and -2 read as 0, and the cap 1.7 reads as 1.
    style._fadeInDuration = -1.0f;
    style._minVisibleSeconds = -2.0f;
    style._timeProgressCap = 1.7f;
    // A curve without keys is replaced on reading by the default curve, which gives 0.5 at the
    // halfway point.
    style._fadeOutCurve = Engine::Math::Curve();
    EXPECT_EQ(style.FadeInDuration(), 0.0f);
    EXPECT_EQ(style.MinVisibleSeconds(), 0.0f);
    EXPECT_EQ(style.TimeProgressCap(), 1.0f);
    EXPECT_TRUE(style.FadeOutCurve() == SceneTransitionOverlayStyle::NewDefaultCurve());
    EXPECT_FLOAT_EQ(style.FadeOutCurve().Evaluate(0.5f), 0.5f);
}

} // namespace
} // namespace DIVovoziDozo
