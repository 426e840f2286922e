/*
 * Checks the music player by listening to it: tests start and stop tracks, move the host's clock
 * and measure the loudness of the rendered output. The player works with two slots, a current
 * track and a next one that fades in and then takes the current place. Loudness is predictable
 * because the two test events play at steady levels, 0.5 for the loud one and 0.25 for the quiet
 * one. Instance counts back this up by showing that finished tracks are really gone.
 */
#include "AudioTestSupport.h"

#include "framework/audio/AudioEvents.h"
#include "framework/audio/FmodMusicPlayer.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

namespace DIVovoziDozo::Audio
{
namespace
{

using Testing::AudioWorld;
using Testing::RenderRms;

class MusicPlayerTest : public AudioWorld
{
  protected:
    void SetUp() override
    {
        AudioWorld::SetUp();
        StartWithLevelBank();
        catalog = Engine::Assets::Asset::Create<FmodMusicCatalog>();
        catalog->defaultTrackId = "loud";
        // Several tracks share one event and differ in base volume alone, so a difference in
        // loudness between them comes from how the player reads that volume. The "broken" track
        // has no event and counts as invalid.
        catalog->tracks = {{"loud", "event:/Level/MusicA", 1.0f}, {"quiet", "event:/Level/MusicQuiet", 1.0f},
                           {"zero", "event:/Level/MusicA", 0.0f}, {"over", "event:/Level/MusicA", 1.7f},
                           {"half", "event:/Level/MusicA", 0.5f}, {"broken", "", 1.0f}};
        player = MakePlayer("Music");
    }

    // The object stays inactive until the fields are set, because the player reads its catalog and
    // start track once it becomes active. Override times of -1 leave the catalog's times in force,
    // while 0 or more replaces them.
    FmodMusicPlayer* MakePlayer(const std::string& name, bool playOnStart = false, std::string start = {},
                                float overrideTimes = -1.0f)
    {
        auto& object = Engine::World::SceneObject::Create(name);
        object.SetActive(false);
        auto* p = object.AddComponent<FmodMusicPlayer>();
        p->_catalog = catalog;
        p->playOnStart = playOnStart;
        p->startTrackId = std::move(start);
        p->crossfadeSecondsOverride = overrideTimes;
        p->fadeInSecondsOverride = overrideTimes;
        object.SetActive(true);
        return p;
    }

    Engine::Assets::AssetRef<FmodMusicCatalog> catalog;
    FmodMusicPlayer* player = nullptr;
};

TEST_F(MusicPlayerTest, ACrossfadeShowsInTheLoudnessOverTime)
{
    player->Play("loud");
    host.Step();
    EXPECT_LT(RenderRms(), 0.5f) << "fading in over the default 0.25 s";
    // 0.3 s outlasts the 0.25 s fade-in, so the track is at its full 0.5.
    host.Advance(0.3);
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3);

    player->Play("quiet");
    ASSERT_TRUE(player->Next().InUse());
    // Output = 0.5 x weight(loud) + 0.25 x weight(quiet), the weights moving 1/s in opposite directions.
    std::vector<float> loudness;
    // After 0.2 s the weights are 0.8 and 0.2: 0.5 x 0.8 + 0.25 x 0.2 = 0.45. Each further step
    // moves 0.2 of weight across and lowers the sum by 0.05, down to 0.25 after 1 s.
    for (int i = 0; i < 5; ++i)
    {
        host.Advance(0.2);
        loudness.push_back(RenderRms());
    }
    const float expected[] = {0.45f, 0.40f, 0.35f, 0.30f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(loudness[i], expected[i], 0.01f) << "after " << 0.2 * (i + 1) << " s";
    EXPECT_NEAR(loudness[4], 0.25f, 1e-3) << "the incoming track took over";
    EXPECT_EQ(player->Current().TrackId, "quiet");
    EXPECT_FALSE(player->Next().InUse());
    EXPECT_EQ(Engine::Audio::Middleware::InstanceCount(), 1) << "the outgoing instance was stopped and released";
}

TEST_F(MusicPlayerTest, ACrossfadeOfZeroStopsTheCurrentTrackAtOnceAndFadesTheNewOneIn)
{
    // The second argument is the crossfade time and the third the fade-in time; -1 picks the
    // default and 0 means no fade.
    player->Play("loud", -1, 0);
    host.Step();
    player->Play("quiet", 0, -1);
    // Counted before a frame runs: the loud instance is already gone and just the quiet one is
    // left.
    EXPECT_EQ(Engine::Audio::Middleware::InstanceCount(), 1);
    host.Step();
    EXPECT_LT(RenderRms(), 0.25f);
    host.Advance(0.3);
    EXPECT_NEAR(RenderRms(), 0.25f, 1e-3);
    player->Play("quiet");
    EXPECT_EQ(Engine::Audio::Middleware::InstanceCount(), 1) << "playing the current track again does nothing";
}

TEST_F(MusicPlayerTest, StopFadesBothSlotsOutAndAReplayWhileFadingOutIsIgnored)
{
    player->Play("loud", -1, 0);
    host.Step();
    player->Stop(-1);
    // Half of the 0.5 s has passed, so the level is 0.5 x 0.5 = 0.25.
    host.Advance(0.25);
    EXPECT_NEAR(RenderRms(), 0.25f, 0.02f) << "halfway through the default 0.5 s stop fade";
    player->Play("loud");
    // 0.25 + 0.3 = 0.55 s passes the end of the stop fade. Had the replay been accepted, there
    // would be sound and an instance here.
    host.Advance(0.3);
    EXPECT_FLOAT_EQ(RenderRms(), 0.0f) << "the same track while it fades out is not restarted";
    EXPECT_EQ(Engine::Audio::Middleware::InstanceCount(), 0);
    EXPECT_FALSE(player->StopRequested());
    player->Play("loud", -1, 0);
    player->Stop(0);
    EXPECT_EQ(Engine::Audio::Middleware::InstanceCount(), 0) << "a stop of 0 stops at once";
}

TEST_F(MusicPlayerTest, TheMusicChannelsVolumeAndMuteApplyOnTheNextFrame)
{
    player->Play("loud", -1, 0);
    host.Step();
    EventBus::Publish(AudioChannelVolumeChangedEvent(AudioChannel::Music, 0.5f));
    // Rendering does not run a frame, so the player has heard the event but not yet applied it.
    // After the step the level is 0.5 x 0.5 = 0.25.
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3) << "not before the next frame";
    host.Step();
    EXPECT_NEAR(RenderRms(), 0.25f, 1e-3);
    EventBus::Publish(AudioChannelVolumeChangedEvent(AudioChannel::Sfx, 0.1f));
    EventBus::Publish(AudioChannelMuteChangedEvent(AudioChannel::Ui, true));
    host.Step();
    EXPECT_NEAR(RenderRms(), 0.25f, 1e-3) << "other channels change nothing";
    EventBus::Publish(AudioChannelMuteChangedEvent(AudioChannel::Music, true));
    host.Step();
    EXPECT_FLOAT_EQ(RenderRms(), 0.0f);
}

TEST_F(MusicPlayerTest, BaseVolumesReadOneForZeroAndAreCappedAtOne)
{
    struct Case
    {
        const char* track;
        float rms;
    };
    // A volume of 0 is read as 1 and 1.7 is capped at 1, so both play at 0.5; "half" gives 0.5 x
    // 0.5 = 0.25. Both times are 0, so one frame is enough to reach the level.
    for (const Case c : {Case{"zero", 0.5f}, Case{"over", 0.5f}, Case{"half", 0.25f}})
    {
        player->Play(c.track, 0, 0);
        host.Step();
        EXPECT_NEAR(RenderRms(), c.rms, 1e-3) << c.track;
    }
    // "half" is still playing from the last case, and its 0.25 must survive both failed requests.
    player->Play("broken", 0, 0);
    player->Play("missing", 0, 0);
    host.Step();
    EXPECT_NEAR(RenderRms(), 0.25f, 1e-3) << "an invalid or missing track changes nothing";
}

TEST_F(MusicPlayerTest, ASecondPlayerHandsItsStartTrackToTheSurvivorAndGoes)
{
    player->Play("loud", -1, 0);
    host.Step();
    auto* second = MakePlayer("SecondMusic", true, "quiet", 0.0f);
    // The duplicate is recognised as soon as it is activated, but its object still exists until
    // the next frame.
    EXPECT_TRUE(second->IsDuplicate());
    EXPECT_EQ(FmodMusicPlayer::Instance(), player);
    host.Step();
    // The search includes inactive objects, so it would also find a second player that was merely
    // switched off.
    EXPECT_EQ(Engine::World::FindFirst<FmodMusicPlayer>(Engine::World::Inactive::Include), player);
    host.Step();
    EXPECT_EQ(player->Current().TrackId, "quiet") << "played a frame later with the second player's times";
    EXPECT_NEAR(RenderRms(), 0.25f, 1e-3);
}

TEST_F(MusicPlayerTest, FadesCompleteWhileTheGameTimeIsFrozen)
{
    // The scale is set through a static call, so it is put back to 1 at the end.
    Engine::World::Time::SetTimeScale(0.0f);
    player->Play("loud");
    host.Advance(0.3);
    EXPECT_NEAR(RenderRms(), 0.5f, 1e-3);
    Engine::World::Time::SetTimeScale(1.0f);
}

TEST_F(MusicPlayerTest, TheCatalogAndCurrentTrackAreReadableByName)
{
    player->Play("loud", 0, 0);
    // The fields are looked up by their string names and exact types, so renaming either one or
    // changing its type in the player breaks this test.
    auto current = Engine::Core::TypeRegistry::GetField<FmodMusicPlayer::MusicInstance>(*player, "_current");
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(current->TrackId, "loud");
    auto cat = Engine::Core::TypeRegistry::GetField<Engine::Assets::AssetRef<FmodMusicCatalog>>(*player, "_catalog");
    ASSERT_TRUE(cat.has_value());
    EXPECT_EQ(cat->Get(), catalog.Get());
}

} // namespace
} // namespace DIVovoziDozo::Audio
