#pragma once

#include "framework/audio/FmodBankManager.h"
#include "framework/audio/FmodMusicPlayer.h"
#include "framework/audio/SceneMusicDriverBase.h"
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

// Gives each scene of the game its music on the shared music player. The row's bank group loads at the scene load
// and the group the previous track needed is let go only once the crossfade and a safety margin are over, so the
// outgoing track never loses its samples mid-fade. Sits on the music player's object; one per run.
class SceneMusicDriver : public DIVovoziDozo::FMOD::SceneMusicDriverBase
{
  public:
    SceneMusicDriver();
    ~SceneMusicDriver() override;

    static SceneMusicDriver* Instance() { return static_cast<SceneMusicDriver*>(_instance.Get()); }

    DIVovoziDozo::Audio::AudioBankGroup* PendingReleaseBankGroup() const { return _pendingReleaseBankGroup.Get(); }
    bool HasPendingBankRelease() const { return _pendingBankRelease.IsRunning(); }

    static const Engine::Core::FieldList& Fields();
    static void ResetState();

    Engine::Assets::AssetRef<SceneMusicMap> _map;
    bool _applyOnStart = true;
    float _bankReleaseSafetySeconds = 0.5f;

  protected:
    bool HasMap() const override { return _map.Get() != nullptr; }
    bool TryGetRow(const std::string& sceneName, DIVovoziDozo::FMOD::SceneMusicRow& row) const override;
    std::string InterludeFallbackScene() const override;
    float InterludeCrossfadeSeconds() const override;
    bool AppliesOnStart() const override { return _applyOnStart; }
    Engine::World::Ref<SceneMusicDriverBase>& LiveDriver() const override { return _instance; }
    // The player beside the driver, else the first one found.
    DIVovoziDozo::Audio::FmodMusicPlayer* ResolvePlayer() override;
    void MoveBanks(const DIVovoziDozo::FMOD::SceneMusicRow& row, float crossfade) override;

    void OnCreate() override;
    void OnDestroy() override;

  private:
    void ScheduleBankRelease(DIVovoziDozo::Audio::AudioBankGroup* group, float delaySeconds);
    void CancelBankRelease();
    Engine::World::Routine DelayedBankRelease(Engine::Assets::AssetRef<DIVovoziDozo::Audio::AudioBankGroup> group,
                                              float delaySeconds);

    static Engine::World::Ref<SceneMusicDriverBase> _instance;

    Engine::World::RoutineHandle _pendingBankRelease;
    Engine::Assets::AssetRef<DIVovoziDozo::Audio::AudioBankGroup> _pendingReleaseBankGroup;
    Engine::World::Ref<DIVovoziDozo::Audio::FmodMusicPlayer> _player;
};

} // namespace QLX::Audio
