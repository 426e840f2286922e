#pragma once

#include "framework/audio/FmodBankManager.h"
#include "framework/audio/FmodMusicPlayer.h"
#include "platform/assets/Asset.h"
#include "platform/assets/AssetRef.h"
#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"

#include <string>
#include <vector>

namespace DIVovoziDozo::FMOD
{

enum class SceneMusicMode : std::int32_t
{
    Play = 0,
    KeepPrevious = 1,
    Stop = 2,
};

// Which music each scene plays, keeps or stops, and the bank group that music needs.
class SceneMusicMap : public Engine::Assets::Asset
{
  public:
    struct Entry
    {
        std::string SceneName;
        SceneMusicMode Mode = SceneMusicMode::Play;
        Engine::Assets::AssetRef<Audio::FmodMusicCatalog> Catalog;
        // Blank: the catalog's default track.
        std::string TrackId;
        Engine::Assets::AssetRef<Audio::AudioBankGroup> BankGroup;
        static const Engine::Core::FieldList& Fields();
    };

    const std::string& InterludeFallbackScene() const { return interludeFallbackScene; }
    float InterludeCrossfadeSeconds() const { return interludeCrossfadeSeconds; }

    // The first entry whose scene name matches ignoring case; false and an empty entry for a blank name or none.
    bool TryGetEntry(const std::string& sceneName, Entry& entry) const;

    static const Engine::Core::FieldList& Fields();

    std::string interludeFallbackScene = "GamePlay";
    float interludeCrossfadeSeconds = 1.0f;
    std::vector<Entry> entries;
};

// Chooses the music by scene: on every scene load it looks the scene up in its map and tells the music player to
// play, keep or stop, swapping the bank group the music needs. Through the interlude "Intermezzo" the gameplay
// music plays on between two gameplay scenes; otherwise the interlude already starts it. Persistent singleton.
class SceneMusicDriver : public Engine::World::Component
{
  public:
    static constexpr const char* InterludeScene = "Intermezzo";

    static SceneMusicDriver* Instance() { return _instance.Get(); }

    Audio::AudioBankGroup* HeldBankGroup() const { return _lastBankGroup.Get(); }
    bool HasPendingPlay() const { return _pendingPlay.IsRunning(); }

    static const Engine::Core::FieldList& Fields();
    static void ResetState();

    // Authored.
    Engine::Assets::AssetRef<SceneMusicMap> map;
    bool applyOnStart = true;

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void HandleScene(const std::string& sceneName, const std::string& previousSceneName);
    void HandleInterlude(const std::string& previousSceneName);
    void CancelPendingPlay();
    void StartDeferredPlay(const SceneMusicMap::Entry& entry, float crossfade);
    Engine::World::Routine DeferredPlay(SceneMusicMap::Entry entry, float crossfade);
    static Audio::FmodMusicPlayer* FindPlayer();

    static Engine::World::Ref<SceneMusicDriver> _instance;
    bool _isDuplicate = false;
    Engine::World::RoutineHandle _pendingPlay;
    Engine::Assets::AssetRef<Audio::AudioBankGroup> _lastBankGroup;
    std::string _lastSceneName;
    Engine::Core::Subscription _sceneLoaded;
};

} // namespace DIVovoziDozo::FMOD
