/*
 * Feeds JSON bank text straight to ParseBankManifest and LoadEventSamples to pin down the limits
 * that keep extreme authored values and oversized banks within fixed bounds.
 */
#include "platform/audio/detail/BankManifest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Engine::Audio;
using namespace Engine::Audio::detail;

TEST(BankManifestBounds, VolumesAndTimesAreClampedOnTheWayIn)
{
    const std::string text = R"({"events": [
        {"path": "event:/Loud", "volume": 1e300, "fadeOut": 1e300, "minDistance": -1e300, "maxDistance": 1e300,
         "clips": [{"synth": "silence", "seconds": 0.01}]}],
      "snapshots": [{"path": "snapshot:/S", "fadeIn": 1e300, "buses": {"bus:/Music": 1e300, "bus:/Sfx": -3}}]})";
    BankManifest bank;
    std::string error;
    ASSERT_TRUE(ParseBankManifest(text, "B", ".", bank, error)) << error;
    // Snapshots land in the same Events list as the events and come after them, which is why index
    // 1 below is the snapshot.
    ASSERT_EQ(bank.Events.size(), 2u);
    const EventDef& loud = *bank.Events[0].Def;
    EXPECT_EQ(loud.Volume, 16.0f);
    EXPECT_EQ(loud.FadeOutSeconds, 3600.0f);
    EXPECT_EQ(loud.MinDistance, 0.0f);
    // 1e300 is beyond the range of a float, so the distance has to be limited before it is
    // narrowed.
    EXPECT_TRUE(std::isfinite(loud.MaxDistance));
    const EventDef& snapshot = *bank.Events[1].Def;
    EXPECT_EQ(snapshot.SnapshotFadeInSeconds, 3600.0f);
    EXPECT_EQ(snapshot.SnapshotBusGains.at("bus:/Music"), 16.0f);
    EXPECT_EQ(snapshot.SnapshotBusGains.at("bus:/Sfx"), 0.0f);
}

TEST(BankManifestBounds, ABankRendersAtMostItsSampleBudget)
{
    // Twelve two-minute clips: 69 million samples asked for, more than the budget allows.
    std::string text = R"({"events": [)";
    for (int i = 0; i < 12; ++i)
        text += std::string(i ? "," : "") + R"({"path": "event:/Long)" + std::to_string(i) +
                R"(", "clips": [{"synth": "silence", "seconds": 120}]})";
    text += "]}";
    BankManifest bank;
    std::string error;
    ASSERT_TRUE(ParseBankManifest(text, "B", ".", bank, error)) << error;
    std::vector<std::string> warnings;
    int64_t total = 0;
    for (EventEntry& entry : bank.Events)
    {
        LoadEventSamples(bank, entry, warnings);
        for (const auto& clip : entry.Def->Clips)
            total += static_cast<int64_t>(clip->Samples.size());
    }
    EXPECT_LE(total, BankManifest::SynthSampleBudget);
    // Each clip is 120 * SampleRate samples. Five fit the budget and a sixth would pass it, so the
    // other seven add nothing to the total and leave one warning each: 5 + 7 = 12.
    EXPECT_EQ(total, 5 * 120 * SoundSynth::SampleRate);
    ASSERT_EQ(warnings.size(), 7u);
    EXPECT_NE(warnings.front().find("budget"), std::string::npos) << warnings.front();
}
