#pragma once

#include "framework/audio/FmodBankManager.h"
#include "framework/audio/FmodMusicPlayer.h"
#include "platform/assets/Asset.h"
#include "platform/assets/AssetRef.h"
#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QLX::Audio
{

enum class SceneMusicMode : std::int32_t
{
    Play = 0,
    KeepPrevious = 1,
    Stop = 2,
};

// The game's table of music by scene: play a track (with the bank group it needs), keep what plays, or stop.
class SceneMusicMap : public Engine::Assets::Asset
{
  public:
    struct Entry
    {
        std::string SceneName;
        SceneMusicMode Mode = SceneMusicMode::Play;
        Engine::Assets::AssetRef<DIVovoziDozo::Audio::FmodMusicCatalog> Catalog;
        // Blank: the catalog's default track.
        std::string TrackId;
        Engine::Assets::AssetRef<DIVovoziDozo::Audio::AudioBankGroup> BankGroup;

        static const Engine::Core::FieldList& Fields();
    };

    // Blank reads as "GamePlay".
    const std::string& InterludeFallbackScene() const { return _interludeFallbackScene; }
    float InterludeCrossfadeSeconds() const { return _interludeCrossfadeSeconds; }

    // A copy of the first row whose scene matches ignoring case; false and an empty row for a blank name or none.
    bool TryGetEntry(const std::string& sceneName, Entry& entry) const;

    static const Engine::Core::FieldList& Fields();

    std::string _interludeFallbackScene = "GamePlay";
    float _interludeCrossfadeSeconds = 1.0f;
    std::vector<Entry> _entries;
};

// Gives each scene of the game its music on the shared music player: the row's bank group loads at the scene load,
// the track is asked for two frames later, and the group the previous track needed is let go once the crossfade
// and a safety margin are over. Between two levels through the interlude the gameplay music simply runs on. Sits on
// the music player's object; one per run.
class SceneMusicDriver : public Engine::World::Component
{
  public:
    static constexpr const char* InterludeScene = "Intermezzo";
    static constexpr const char* GameplayScene = "GamePlay";

    SceneMusicDriver();
    ~SceneMusicDriver() override;

    static SceneMusicDriver* Instance() { return _instance.Get(); }

    // overrideSeconds when 0 or more; else the catalog's default crossfade (0 without a catalog).
    static float ResolveCrossfadeSeconds(float overrideSeconds, const DIVovoziDozo::Audio::FmodMusicCatalog* catalog);
    // Makes the catalog the player's and plays the track (blank: the catalog's default); false without a player or
    // a catalog.
    static bool TryPlayCatalogTrack(DIVovoziDozo::Audio::FmodMusicPlayer* player,
                                    DIVovoziDozo::Audio::FmodMusicCatalog* catalog, const std::string& trackId,
                                    float crossfadeSeconds);
    static bool IsInterludeScene(const std::string& sceneName);
    // Leaving a level for the interlude on the way to the next level.
    static bool IsInterludeBetweenGameplay(const std::string& previousSceneName);

    DIVovoziDozo::Audio::AudioBankGroup* LastBankGroup() const { return _lastBankGroup.Get(); }
    DIVovoziDozo::Audio::AudioBankGroup* PendingReleaseBankGroup() const { return _pendingReleaseBankGroup.Get(); }
    bool HasPendingPlay() const { return _pendingPlay.IsRunning(); }
    bool HasPendingBankRelease() const { return _pendingBankRelease.IsRunning(); }

    static const Engine::Core::FieldList& Fields();
    static void ResetState();

    Engine::Assets::AssetRef<SceneMusicMap> _map;
    bool _applyOnStart = true;
    float _bankReleaseSafetySeconds = 0.5f;

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void ApplyMap(const std::string& sceneName, const std::string& previousSceneName);
    void HandleInterlude(const std::string& previousSceneName);
    DIVovoziDozo::Audio::FmodMusicPlayer* ResolvePlayer();
    void CancelPendingPlay();
    void StartDeferredPlay(DIVovoziDozo::Audio::FmodMusicPlayer* player, const SceneMusicMap::Entry& row,
                           float crossfade);
    Engine::World::Routine DeferredPlay(Engine::World::Ref<DIVovoziDozo::Audio::FmodMusicPlayer> player,
                                        SceneMusicMap::Entry row, float crossfade);
    void ScheduleBankRelease(DIVovoziDozo::Audio::AudioBankGroup* group, float delaySeconds);
    void CancelBankRelease();
    Engine::World::Routine DelayedBankRelease(Engine::Assets::AssetRef<DIVovoziDozo::Audio::AudioBankGroup> group,
                                              float delaySeconds);

    static Engine::World::Ref<SceneMusicDriver> _instance;

    bool _isDuplicate = false;
    Engine::World::RoutineHandle _pendingPlay;
    Engine::World::RoutineHandle _pendingBankRelease;
    Engine::Assets::AssetRef<DIVovoziDozo::Audio::AudioBankGroup> _lastBankGroup;
    Engine::Assets::AssetRef<DIVovoziDozo::Audio::AudioBankGroup> _pendingReleaseBankGroup;
    std::string _lastSceneName;
    Engine::World::Ref<DIVovoziDozo::Audio::FmodMusicPlayer> _player;
    Engine::Core::Subscription _sceneLoaded;
};

} // namespace QLX::Audio
