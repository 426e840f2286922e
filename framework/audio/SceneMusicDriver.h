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

#include <string>
#include <vector>

namespace DIVovoziDozo::FMOD
{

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

// The framework's music by scene, from a SceneMusicMap: a play lets go of the bank group held until then at once,
// and a pending play ends with the driver. Persistent singleton.
class SceneMusicDriver : public SceneMusicDriverBase
{
  public:
    static SceneMusicDriver* Instance() { return static_cast<SceneMusicDriver*>(_instance.Get()); }

    Audio::AudioBankGroup* HeldBankGroup() const { return LastBankGroup(); }

    static const Engine::Core::FieldList& Fields();
    static void ResetState();

    // Authored.
    Engine::Assets::AssetRef<SceneMusicMap> map;
    bool applyOnStart = true;

  protected:
    bool HasMap() const override { return map.Get() != nullptr; }
    bool TryGetRow(const std::string& sceneName, SceneMusicRow& row) const override;
    std::string InterludeFallbackScene() const override;
    float InterludeCrossfadeSeconds() const override;
    bool AppliesOnStart() const override { return applyOnStart; }
    Engine::World::Ref<SceneMusicDriverBase>& LiveDriver() const override { return _instance; }

    void OnDisable() override;

  private:
    static Engine::World::Ref<SceneMusicDriverBase> _instance;
};

} // namespace DIVovoziDozo::FMOD
