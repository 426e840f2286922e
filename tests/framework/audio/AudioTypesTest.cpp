/*
 * Checks the plain audio types on their own, with no fixture, host or sound: playback options,
 * handles, the catalog, the event history and the overlay's text. Options and handles are built
 * with out-of-range values to show where a value is kept raw and where it is clamped or refused.
 * The catalog and history tests then work on growing lists, where the order of the calls decides
 * which entry is found or dropped.
 */
#include "framework/audio/AudioTypes.h"
#include "framework/audio/AudioCatalog.h"

#include <gtest/gtest.h>

namespace DIVovoziDozo::Audio
{
namespace
{

// Writes the raw fields directly, so out-of-range values get in unclamped. The order is volume,
// pitch, blend, loop, fade-in, fade-out.
AudioPlaybackOptions Options(float volume, float pitch, float blend, bool loop, float fadeIn, float fadeOut)
{
    AudioPlaybackOptions o;
    o.volume = volume;
    o.pitch = pitch;
    o.spatialBlend = blend;
    o.loop = loop;
    o.fadeInSeconds = fadeIn;
    o.fadeOutSeconds = fadeOut;
    return o;
}

// Zero means not set. Volume, pitch and fade-out show it, as they change from 0 to 1, 1 and 0.1.
TEST(AudioPlaybackOptionsTest, ZeroFieldsFilledFromTheDefaultsGiveTheDefaults)
{
    const AudioPlaybackOptions filled = AudioPlaybackOptions().WithDefaults(AudioPlaybackOptions::Default());
    EXPECT_FLOAT_EQ(filled.Volume(), 1.0f);
    EXPECT_FLOAT_EQ(filled.Pitch(), 1.0f);
    EXPECT_FLOAT_EQ(filled.SpatialBlend(), 0.0f);
    EXPECT_FALSE(filled.Loop());
    EXPECT_FLOAT_EQ(filled.FadeInSeconds(), 0.0f);
    EXPECT_FLOAT_EQ(filled.FadeOutSeconds(), 0.1f);
}

// A field's own value is carried over raw, while a filled one comes through the fallback's
// clamping accessor. Each case therefore checks the field and its accessor separately. A false
// loop cannot switch off a looping fallback.
TEST(AudioPlaybackOptionsTest, StoredValuesAreKeptAndThePropertiesClampThem)
{
    struct Case
    {
        AudioPlaybackOptions self;
        AudioPlaybackOptions fallback;
        float storedVolume, volume, storedPitch, pitch;
        bool loop;
    };
    const Case cases[] = {
        // Volume 3 stays 3 in the field and reads 1.
        {Options(3, 0, 0, false, 0, 0), AudioPlaybackOptions::Default(), 3.0f, 1.0f, 1.0f, 1.0f, false},
        // Pitch 0.2 is kept; it reads 0.5.
        {Options(0, 0.2f, 0, false, 0, 0), AudioPlaybackOptions::Default(), 1.0f, 1.0f, 0.2f, 0.5f, false},
        // Pitch 0 filled from a fallback of 5 gets 2 (the fallback's property).
        {Options(0, 0, 0, false, 0, 0), Options(0, 5, 0, false, 0, 0), 1.0f, 1.0f, 2.0f, 2.0f, false},
        // A looping fallback makes the result loop.
        {Options(0.5f, 1, 0, false, 0, 0), Options(0, 0, 0, true, 0, 0), 0.5f, 0.5f, 1.0f, 1.0f, true},
    };
    for (const Case& c : cases)
    {
        const AudioPlaybackOptions r = c.self.WithDefaults(c.fallback);
        EXPECT_FLOAT_EQ(r.volume, c.storedVolume);
        EXPECT_FLOAT_EQ(r.Volume(), c.volume);
        EXPECT_FLOAT_EQ(r.pitch, c.storedPitch);
        EXPECT_FLOAT_EQ(r.Pitch(), c.pitch);
        EXPECT_EQ(r.Loop(), c.loop);
    }
    // Clamping happens on reading, without WithDefaults: a fade of -2 reads 0 and a blend of 7
    // reads 1.
    EXPECT_FLOAT_EQ(Options(0, 0, 0, false, -2, -1).FadeInSeconds(), 0.0f);
    EXPECT_FLOAT_EQ(Options(0, 0, 7, false, 0, 0).SpatialBlend(), 1.0f);
}

// A plain handle keeps a negative id and counts as valid, but an instance handle turns -3 into 0.
// Code that checks validity must not assume one rule for both.
TEST(AudioHandlesTest, OnlyIdZeroIsAnInvalidHandleAndInstanceHandlesRefuseNegatives)
{
    EXPECT_TRUE(AudioHandle::Create(-3, AudioChannel::Sfx).IsValid());
    EXPECT_FALSE(AudioHandle::Invalid().IsValid());
    EXPECT_EQ(AudioHandle::Invalid().Channel, AudioChannel::Music);
    // Equality covers the channel too, so the same id on two channels gives two different handles.
    EXPECT_NE(AudioHandle::Create(4, AudioChannel::Sfx), AudioHandle::Create(4, AudioChannel::Ui));
    EXPECT_EQ(AudioInstanceHandle::Create(-3).id, 0);
    EXPECT_FALSE(AudioInstanceHandle::Create(-3).IsValid());
    EXPECT_TRUE(AudioSnapshotHandle::Create(2).IsValid());
    EXPECT_FALSE(AudioSnapshotHandle::Create(-1).IsValid());
}

AudioEntry Entry(const std::string& key, const std::string& path)
{
    AudioEntry e;
    e.Key = key;
    e.FmodEventPath = path;
    return e;
}

// Entries are pushed straight into the public list, past AddOrUpdateEntry, so a lookup has to
// notice the change itself. The list grows from one to three between two lookups, and the second
// ui/click replaces the first.
TEST(AudioCatalogTest, LookupsRebuildWhenTheListChangedAndTheLaterDuplicateWins)
{
    auto catalog = AudioCatalog::CreateRuntimeCatalog();
    AudioEntry found;
    EXPECT_FALSE(catalog->TryGetEntry("", found));
    catalog->entries.push_back(Entry("ui/click", "event:/A"));
    ASSERT_TRUE(catalog->TryGetEntry("ui/click", found)) << "an entry added behind the map's back is found";
    EXPECT_EQ(found.FmodEventPath, "event:/A");
    catalog->entries.push_back(Entry("ui/click", "event:/B"));
    catalog->entries.push_back(Entry("other", "event:/C"));
    ASSERT_TRUE(catalog->TryGetEntry("ui/click", found));
    EXPECT_EQ(found.FmodEventPath, "event:/B");
    EXPECT_FALSE(catalog->TryGetEntry("UI/CLICK", found)) << "keys are case-sensitive";
}

// An empty key is refused even with overwrite on. Replacing "a" keeps the list at one element, so
// the update happens in place and leaves no duplicate behind.
TEST(AudioCatalogTest, AddOrUpdateAppendsReplacesOrRefuses)
{
    auto catalog = AudioCatalog::CreateRuntimeCatalog();
    EXPECT_FALSE(catalog->AddOrUpdateEntry(Entry("", "event:/X"), true));
    EXPECT_TRUE(catalog->AddOrUpdateEntry(Entry("a", "event:/1"), false));
    EXPECT_FALSE(catalog->AddOrUpdateEntry(Entry("a", "event:/2"), false));
    AudioEntry found;
    catalog->TryGetEntry("a", found);
    EXPECT_EQ(found.FmodEventPath, "event:/1") << "without overwrite nothing changes";
    ASSERT_EQ(catalog->Entries().size(), 1u);
    EXPECT_TRUE(catalog->AddOrUpdateEntry(Entry("a", "event:/2"), true));
    ASSERT_EQ(catalog->Entries().size(), 1u);
    EXPECT_EQ(catalog->Entries()[0].FmodEventPath, "event:/2");
}

TEST(AudioEventHistoryTest, KeepsTheLastEventsInArrivalOrder)
{
    // Five events and zero warnings are asked for. Seven events push out e0 and e1; the warning
    // limit is raised to 1, so "two" pushes out "one".
    AudioEventHistory history(5, 0);
    for (int i = 0; i < 7; ++i)
        history.AddEvent("e" + std::to_string(i), "Sfx");
    ASSERT_EQ(history.Events().size(), 5u);
    EXPECT_EQ(history.Events().front().Name, "e2");
    EXPECT_EQ(history.Events().back().Name, "e6");
    history.AddWarning("");
    history.AddWarning("one");
    history.AddWarning("two");
    ASSERT_EQ(history.Warnings().size(), 1u) << "capacity is at least 1";
    EXPECT_EQ(history.Warnings()[0], "two");
}

TEST(AudioDebugOverlayTest, ListsAndEventLinesUseTheOverlayFormat)
{
    EXPECT_EQ(AudioDebugOverlay::DrawList("Warnings", {}), (std::vector<std::string>{"Warnings", "(none)"}));
    const auto lines = AudioDebugOverlay::DrawEvents("Events", {{"ui/click", "Sfx", 12.5f}, {"music", "", 3.0f}});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "12.50s  ui/click [Sfx]");
    EXPECT_EQ(lines[2], "3.00s  music");
}

} // namespace
} // namespace DIVovoziDozo::Audio
