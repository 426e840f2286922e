/*
 * Picks the music for each newly loaded scene and passes it to the FmodMusicPlayer. The scene-load
 * callback and OnStart both call ApplyMap, which gets a row from the derived class and stops,
 * keeps or plays music. A play moves the banks at once and leaves the track to a routine that
 * waits two frames. _pendingPlay holds that routine, and each new decision cancels it first, so an
 * older choice cannot start late.
 */
#include "framework/audio/SceneMusicDriverBase.h"

#include "framework/sceneflow/SceneFlowInterludeContext.h"
#include "platform/core/Strings.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"

namespace DIVovoziDozo::FMOD
{

using Audio::AudioBankGroup;
using Audio::FmodBankManager;
using Audio::FmodMusicCatalog;
using Audio::FmodMusicPlayer;
using Engine::Core::StringComparison;
using Engine::Core::Strings::Equals;
using Engine::Core::Strings::IsNullOrWhiteSpace;

bool SceneNameMatches(const std::string& rowScene, const std::string& sceneName)
{
    // A blank scene name matches nothing, not even a row whose own name is blank.
    return !IsNullOrWhiteSpace(sceneName) && Equals(rowScene, sceneName, StringComparison::OrdinalIgnoreCase);
}

float SceneMusicDriverBase::ResolveCrossfadeSeconds(float overrideSeconds, const FmodMusicCatalog* catalog)
{
    // Zero counts as a real override: 0 gives 0, while -1 with a catalog default of 1 gives 1.
    if (overrideSeconds >= 0.0f)
        return overrideSeconds;
    return catalog != nullptr ? catalog->DefaultCrossfadeSeconds() : 0.0f;
}

bool SceneMusicDriverBase::TryPlayCatalogTrack(FmodMusicPlayer* player, FmodMusicCatalog* catalog,
                                               const std::string& trackId, float crossfadeSeconds)
{
    if (player == nullptr || catalog == nullptr)
        return false;
    // The player's own catalog becomes the row's, so its defaults (fade-in, stop time) follow the row.
    player->PlayFromCatalog(catalog, IsNullOrWhiteSpace(trackId) ? std::string() : trackId, crossfadeSeconds, -1.0f);
    return true;
}

bool SceneMusicDriverBase::IsInterludeScene(const std::string& sceneName)
{
    return Equals(sceneName, InterludeScene, StringComparison::OrdinalIgnoreCase);
}

bool SceneMusicDriverBase::IsInterludeBetweenGameplay(const std::string& previousSceneName)
{
    using SceneFlow::SceneFlowInterludeContext;
    // PendingTarget is read only once HasPendingTarget has confirmed that there is one.
    return Equals(previousSceneName, GameplayScene, StringComparison::OrdinalIgnoreCase) &&
           SceneFlowInterludeContext::HasPendingTarget() &&
           SceneFlowInterludeContext::PendingTarget() == SceneFlow::AppState::Gameplay;
}

void SceneMusicDriverBase::OnCreate()
{
    Engine::World::Ref<SceneMusicDriverBase>& live = LiveDriver();
    SceneMusicDriverBase* survivor = live.Get();
    // A driver already on its way out leaves the place to the new one.
    if (survivor != nullptr && survivor != this && !survivor->IsPendingDestroy())
    {
        // OnEnable and OnStart test this flag, so a duplicate waiting for destruction neither
        // subscribes nor touches the music.
        _isDuplicate = true;
        Engine::World::Destroy(Object());
        return;
    }
    live = this;
    if (Object().Transform().Parent() == nullptr)
        Engine::World::Scenes::MarkPersistent(Object());
}

void SceneMusicDriverBase::OnEnable()
{
    if (_isDuplicate)
        return;
    Engine::World::Ref<SceneMusicDriverBase> self(this);
    _sceneLoaded = Engine::World::Scenes::SceneLoaded.Add(
        [self](Engine::World::Scene scene, Engine::World::LoadSceneMode)
        {
            if (SceneMusicDriverBase* driver = self.Get())
            {
                const std::string name = scene.Name();
                // ApplyMap has to run before _lastSceneName is overwritten, because the interlude
                // check needs the scene that came before.
                driver->ApplyMap(name, driver->_lastSceneName);
                driver->_lastSceneName = name;
            }
        });
}

void SceneMusicDriverBase::OnStart()
{
    if (_isDuplicate || !AppliesOnStart())
        return;
    const std::string name = Engine::World::Scenes::Active().Name();
    ApplyMap(name, _lastSceneName);
    _lastSceneName = name;
}

void SceneMusicDriverBase::OnDisable()
{
    if (_sceneLoaded.IsValid())
        Engine::World::Scenes::SceneLoaded.Remove(_sceneLoaded);
    _sceneLoaded = {};
}

void SceneMusicDriverBase::OnDestroy()
{
    Engine::World::Ref<SceneMusicDriverBase>& live = LiveDriver();
    // A duplicate being destroyed must not clear the slot that the surviving driver holds.
    if (live.Get() == this)
        live = nullptr;
}

FmodMusicPlayer* SceneMusicDriverBase::ResolvePlayer()
{
    if (FmodMusicPlayer* player = FmodMusicPlayer::Instance())
        return player;
    return Engine::World::FindFirst<FmodMusicPlayer>();
}

void SceneMusicDriverBase::MoveBanks(const SceneMusicRow& row, float)
{
    // A row without a group keeps the held one. For rows with groups A, A, none, B, A is loaded
    // once and stays until the last row, which releases A and loads B.
    if (!row.bankGroup || row.bankGroup.Get() == _lastBankGroup.Get())
        return;
    if (_lastBankGroup)
        FmodBankManager::ReleaseGroup(_lastBankGroup.Get());
    _lastBankGroup = row.bankGroup;
    FmodBankManager::LoadGroup(_lastBankGroup.Get());
}

void SceneMusicDriverBase::CancelPendingPlay()
{
    if (_pendingPlay.IsValid())
        StopRoutine(_pendingPlay);
    _pendingPlay = {};
}

void SceneMusicDriverBase::ApplyMap(const std::string& sceneName, const std::string& previousSceneName)
{
    if (!HasMap())
        return;
    // Tested before the row lookup, so a row named after the interlude scene is not consulted.
    if (IsInterludeScene(sceneName))
    {
        HandleInterlude(previousSceneName);
        return;
    }
    SceneMusicRow row;
    if (!TryGetRow(sceneName, row))
        return;
    FmodMusicPlayer* player = ResolvePlayer();
    if (player == nullptr)
        return;
    switch (row.mode)
    {
    case SceneMusicMode::Stop:
        // Without this, a play still waiting would start the music again after the stop.
        CancelPendingPlay();
        player->Stop(-1.0f);
        return;
    case SceneMusicMode::KeepPrevious:
        CancelPendingPlay();
        return;
    case SceneMusicMode::Play:
        CancelPendingPlay();
        // A play row without a catalog drops the waiting play but leaves the current track
        // running.
        if (row.catalog)
            StartDeferredPlay(player, row, -1.0f);
        return;
    }
}

void SceneMusicDriverBase::HandleInterlude(const std::string& previousSceneName)
{
    if (IsInterludeBetweenGameplay(previousSceneName))
    {
        // Between two levels the music simply runs on.
        CancelPendingPlay();
        return;
    }
    std::string fallback = InterludeFallbackScene();
    if (IsNullOrWhiteSpace(fallback))
        fallback = GameplayScene;
    // The interlude borrows the row of the scene expected next, so that music can fade in early;
    // its catalog decides, not its mode.
    SceneMusicRow row;
    if (!TryGetRow(fallback, row))
        return;
    FmodMusicPlayer* player = ResolvePlayer();
    if (player == nullptr)
        return;
    CancelPendingPlay();
    if (row.catalog)
        StartDeferredPlay(player, row, InterludeCrossfadeSeconds());
}

void SceneMusicDriverBase::StartDeferredPlay(FmodMusicPlayer* player, const SceneMusicRow& row, float crossfade)
{
    // The banks move inside this call, at the scene load; only the track waits.
    MoveBanks(row, crossfade);
    _pendingPlay = StartRoutine(DeferredPlay(player, row, crossfade));
}

// Player and row are taken by value because the routine outlives the caller's local row; a
// reference would dangle after the first wait.
Engine::World::Routine SceneMusicDriverBase::DeferredPlay(Engine::World::Ref<FmodMusicPlayer> player, SceneMusicRow row,
                                                          float crossfade)
{
    co_await Engine::World::Wait::NextFrame();
    co_await Engine::World::Wait::NextFrame();
    // Cleared after the waits, once StartDeferredPlay has stored the handle, so a later cancel
    // does not try to stop a finished routine.
    _pendingPlay = {};
    TryPlayCatalogTrack(player.Get(), row.catalog.Get(), row.trackId, crossfade);
}

} // namespace DIVovoziDozo::FMOD
