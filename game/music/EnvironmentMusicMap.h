#pragma once

#include "framework/audio/FmodMusicPlayer.h"
#include "platform/assets/Asset.h"
#include "platform/assets/AssetRef.h"

#include <string>
#include <vector>

namespace QLX::Audio
{

// Which track each library environment plays in the main scene and in the gameplay scene ("EnvironmentMusicMap").
class EnvironmentMusicMap : public Engine::Assets::Asset
{
  public:
    static constexpr const char* ResourcesPath = "EnvironmentMusicMap";

    struct Entry
    {
        std::string EnvId;
        std::string MainTrackId;
        std::string GameplayTrackId;

        static const Engine::Core::FieldList& Fields();
    };

    bool ApplyMain() const { return applyMain; }
    bool ApplyGameplay() const { return applyGameplay; }
    DIVovoziDozo::Audio::FmodMusicCatalog* MainCatalog() const { return mainCatalog.Get(); }
    DIVovoziDozo::Audio::FmodMusicCatalog* GameplayCatalog() const { return gameplayCatalog.Get(); }
    const std::string& MainFallbackTrackId() const { return mainFallbackTrackId; }
    const std::string& GameplayFallbackTrackId() const { return gameplayFallbackTrackId; }

    // The first row whose environment matches ignoring case; false and an empty row for a blank id or none.
    bool TryGetEntry(const std::string& envId, Entry& entry) const;

    static const Engine::Core::FieldList& Fields();

    bool applyMain = false;
    bool applyGameplay = true;
    Engine::Assets::AssetRef<DIVovoziDozo::Audio::FmodMusicCatalog> mainCatalog;
    Engine::Assets::AssetRef<DIVovoziDozo::Audio::FmodMusicCatalog> gameplayCatalog;
    std::string mainFallbackTrackId;
    std::string gameplayFallbackTrackId = "Gioco_00_Master";
    std::vector<Entry> entries;
};

} // namespace QLX::Audio
