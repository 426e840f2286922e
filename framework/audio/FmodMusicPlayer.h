#pragma once

#include "framework/audio/AudioEvents.h"
#include "platform/assets/Asset.h"
#include "platform/assets/AssetRef.h"
#include "platform/audio/EventInstance.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"

#include <string>
#include <vector>

namespace DIVovoziDozo::Audio
{

// The music tracks the player chooses from.
class FmodMusicCatalog : public Engine::Assets::Asset
{
  public:
    struct MusicTrack
    {
        std::string Id;
        // The middleware event path; unset when empty.
        std::string Event;
        float BaseVolume = 1.0f;

        bool IsValid() const { return !Id.empty() && !Event.empty(); }
        // 0 or less reads 1, capped at 1.
        float GetBaseVolume() const;
        static const Engine::Core::FieldList& Fields();
    };

    const std::string& DefaultTrackId() const { return defaultTrackId; }
    float DefaultCrossfadeSeconds() const { return defaultCrossfadeSeconds < 0.0f ? 0.0f : defaultCrossfadeSeconds; }
    float DefaultStopFadeOutSeconds() const
    {
        return defaultStopFadeOutSeconds < 0.0f ? 0.0f : defaultStopFadeOutSeconds;
    }
    float DefaultFadeInSeconds() const { return defaultFadeInSeconds < 0.0f ? 0.0f : defaultFadeInSeconds; }
    const std::vector<MusicTrack>& Tracks() const { return tracks; }

    // The first track with exactly this id; false and an empty track for an empty id or none.
    bool TryGetTrack(const std::string& trackId, MusicTrack& track) const;

    static const Engine::Core::FieldList& Fields();

    std::string defaultTrackId;
    float defaultCrossfadeSeconds = 1.0f;
    float defaultStopFadeOutSeconds = 0.5f;
    float defaultFadeInSeconds = 0.25f;
    std::vector<MusicTrack> tracks;
};

// Plays the game's music as middleware events, one track at a time, with crossfades, fade-ins and fade-outs worked
// out frame by frame on unscaled time, at the Music channel's volume and mute. Persistent: a second player hands
// its catalog, timing and start track to the surviving one and destroys itself.
class FmodMusicPlayer : public Engine::World::Component
{
  public:
    struct MusicInstance
    {
        std::string TrackId;
        Engine::Audio::EventInstance Instance;
        float BaseVolume = 1.0f;
        float Weight = 1.0f;
        float TargetWeight = 1.0f;
        // Weight per second; 0 = no fade.
        float FadeSpeed = 0.0f;

        MusicInstance() = default;
        MusicInstance(std::string trackId, Engine::Audio::EventInstance instance, float baseVolume)
            : TrackId(std::move(trackId)), Instance(instance), BaseVolume(baseVolume)
        {
        }
        bool InUse() const { return Instance.isValid(); }
        bool HasFade() const { return FadeSpeed > 0.0f; }
        void SetFade(float from, float to, float seconds);
        static const Engine::Core::FieldList& Fields();
    };

    FmodMusicPlayer();
    ~FmodMusicPlayer() override;

    static FmodMusicPlayer* Instance() { return _instance.Get(); }

    // Negative times mean the catalog's defaults.
    void Play(const std::string& trackId, float crossfadeSeconds = -1.0f, float fadeInSeconds = -1.0f);
    void Stop(float fadeOutSeconds = -1.0f);
    // Makes catalog the player's catalog and plays; a missing catalog does nothing.
    void PlayFromCatalog(FmodMusicCatalog* catalog, const std::string& trackId, float crossfadeSeconds = -1.0f,
                         float fadeInSeconds = -1.0f);
    // Play one frame later.
    void PlayNextFrame(const std::string& trackId, float crossfadeSeconds = -1.0f, float fadeInSeconds = -1.0f);

    const MusicInstance& Current() const { return _current; }
    const MusicInstance& Next() const { return _next; }
    bool IsDuplicate() const { return isDuplicate; }
    bool StopRequested() const { return _stopRequested; }
    float ChannelVolume() const { return _channelVolume; }
    bool ChannelMuted() const { return _channelMuted; }

    static const Engine::Core::FieldList& Fields();
    static void ResetState();

    // Authored.
    Engine::Assets::AssetRef<FmodMusicCatalog> _catalog;
    bool playOnStart = false;
    std::string startTrackId;
    float crossfadeSecondsOverride = -1.0f;
    float fadeInSecondsOverride = -1.0f;
    bool stopOnDisable = true;
    bool isDuplicate = false;

    // Read by name from outside.
    MusicInstance _current;

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void CancelPendingPlay();
    float Effective(const MusicInstance& slot) const;
    void StepSlot(MusicInstance& slot, float dt);
    static void StopNow(MusicInstance& slot);
    void OnVolume(const AudioChannelVolumeChangedEvent& e);
    void OnMute(const AudioChannelMuteChangedEvent& e);

    static Engine::World::Ref<FmodMusicPlayer> _instance;

    float _channelVolume = 1.0f;
    bool _channelMuted = false;
    bool _stopRequested = false;
    MusicInstance _next;
    Engine::World::RoutineHandle _pendingPlay;
    bool _subscribed = false;
};

} // namespace DIVovoziDozo::Audio
