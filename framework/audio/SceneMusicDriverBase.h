#pragma once

#include "framework/audio/FmodBankManager.h"
#include "framework/audio/FmodMusicPlayer.h"
#include "platform/assets/AssetRef.h"
#include "platform/core/Event.h"
#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"

#include <cstdint>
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

// What a scene's row of a music table asks for, whichever table asset it was read from.
struct SceneMusicRow
{
    SceneMusicMode mode = SceneMusicMode::Play;
    Engine::Assets::AssetRef<Audio::FmodMusicCatalog> catalog;
    // Blank: the catalog's default track.
    std::string trackId;
    Engine::Assets::AssetRef<Audio::AudioBankGroup> bankGroup;
};

// Scene names compare ignoring case; a blank name matches nothing.
bool SceneNameMatches(const std::string& rowScene, const std::string& sceneName);

// A copy of the first entry whose SceneName matches; false and an empty entry for a blank name or none.
template <class Entry>
bool FindSceneMusicEntry(const std::vector<Entry>& entries, const std::string& sceneName, Entry& entry)
{
    entry = Entry();
    for (const Entry& row : entries)
        if (SceneNameMatches(row.SceneName, sceneName))
        {
            entry = row;
            return true;
        }
    return false;
}

// The serialised fields of a table's entry type: SceneName, Mode, Catalog, TrackId and BankGroup.
template <class Entry> Engine::Core::FieldList SceneMusicEntryFields()
{
    return Engine::Core::FieldList::Of<Entry>()
        .Add("SceneName", &Entry::SceneName)
        .Add("Mode", &Entry::Mode)
        .Add("Catalog", &Entry::Catalog)
        .Add("TrackId", &Entry::TrackId)
        .Add("BankGroup", &Entry::BankGroup);
}

// Chooses the music by scene: on every scene load it reads the scene's row and tells the music player to play,
// keep or stop. A play moves the bank groups at once and asks for the track two frames later, when the new scene
// has settled. Through the interlude "Intermezzo" the gameplay music plays on between two gameplay scenes;
// otherwise the interlude already starts the music of its fallback row, whatever that row's mode. One live driver
// per kind: a later one destroys itself. A driver says where its table is, who its player is and how its banks move.
class SceneMusicDriverBase : public Engine::World::Component
{
  public:
    static constexpr const char* InterludeScene = "Intermezzo";
    static constexpr const char* GameplayScene = "GamePlay";

    // overrideSeconds when 0 or more; else the catalog's default crossfade (0 without a catalog).
    static float ResolveCrossfadeSeconds(float overrideSeconds, const Audio::FmodMusicCatalog* catalog);
    // Makes the catalog the player's and plays the track (blank: the catalog's default); false without a player or
    // a catalog.
    static bool TryPlayCatalogTrack(Audio::FmodMusicPlayer* player, Audio::FmodMusicCatalog* catalog,
                                    const std::string& trackId, float crossfadeSeconds);
    static bool IsInterludeScene(const std::string& sceneName);
    // Leaving a level for the interlude on the way to the next level.
    static bool IsInterludeBetweenGameplay(const std::string& previousSceneName);

    Audio::AudioBankGroup* LastBankGroup() const { return _lastBankGroup.Get(); }
    bool HasPendingPlay() const { return _pendingPlay.IsRunning(); }

  protected:
    virtual bool HasMap() const = 0;
    virtual bool TryGetRow(const std::string& sceneName, SceneMusicRow& row) const = 0;
    // Blank reads as "GamePlay".
    virtual std::string InterludeFallbackScene() const = 0;
    virtual float InterludeCrossfadeSeconds() const = 0;
    virtual bool AppliesOnStart() const = 0;
    // Where the one live driver of this kind is kept.
    virtual Engine::World::Ref<SceneMusicDriverBase>& LiveDriver() const = 0;
    // The shared player, else the first one found.
    virtual Audio::FmodMusicPlayer* ResolvePlayer();
    // Takes the row's bank group before its track is asked for; the group held until then is let go at once.
    virtual void MoveBanks(const SceneMusicRow& row, float crossfade);

    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;
    void OnDestroy() override;

    bool IsDuplicate() const { return _isDuplicate; }
    void CancelPendingPlay();

    Engine::Assets::AssetRef<Audio::AudioBankGroup> _lastBankGroup;

  private:
    void ApplyMap(const std::string& sceneName, const std::string& previousSceneName);
    void HandleInterlude(const std::string& previousSceneName);
    void StartDeferredPlay(Audio::FmodMusicPlayer* player, const SceneMusicRow& row, float crossfade);
    Engine::World::Routine DeferredPlay(Engine::World::Ref<Audio::FmodMusicPlayer> player, SceneMusicRow row,
                                        float crossfade);

    bool _isDuplicate = false;
    Engine::World::RoutineHandle _pendingPlay;
    std::string _lastSceneName;
    Engine::Core::Subscription _sceneLoaded;
};

} // namespace DIVovoziDozo::FMOD
