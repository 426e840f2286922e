#pragma once

namespace QLX::Audio
{

// The game's music routing: the scene music driver on the music player, and the environment router beside it.
class MusicModule
{
  public:
    static constexpr const char* ModuleName = "QLX.Audio";
    static constexpr const char* MusicObjectName = "GameMusic";
    static constexpr const char* SceneMusicMapPath = "Audio/GameSceneMusicMap";
    static constexpr const char* MusicCatalogPath = "Audio/MusicCatalog";

    static void RegisterTypes();
    // The types and the start-up hooks that make the music objects before the first scene: what the game calls.
    static void Install();
    // Start-up hook: the persistent music player with the game's scene driver, then the environment router. Does
    // nothing when the game's driver already exists.
    static void CreateMusicObjects();
    static void ResetStatics();
};

} // namespace QLX::Audio
