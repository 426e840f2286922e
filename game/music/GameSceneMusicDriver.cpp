#include "game/music/GameSceneMusicDriver.h"

#include "framework/sceneflow/SceneFlowInterludeContext.h"
#include "platform/core/Fields.h"
#include "platform/core/Strings.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"

#include <algorithm>

namespace QLX::Audio
{

using DIVovoziDozo::Audio::AudioBankGroup;
using DIVovoziDozo::Audio::FmodBankManager;
using DIVovoziDozo::Audio::FmodMusicCatalog;
using DIVovoziDozo::Audio::FmodMusicPlayer;
using Engine::Core::StringComparison;
using Engine::Core::Strings::Equals;
using Engine::Core::Strings::IsNullOrWhiteSpace;

Engine::World::Ref<SceneMusicDriver> SceneMusicDriver::_instance;

const Engine::Core::FieldList& SceneMusicMap::Entry::Fields()
{
    using E = Entry;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<E>()
                                                    .Add("SceneName", &E::SceneName)
                                                    .Add("Mode", &E::Mode)
                                                    .Add("Catalog", &E::Catalog)
                                                    .Add("TrackId", &E::TrackId)
                                                    .Add("BankGroup", &E::BankGroup);
    return list;
}

const Engine::Core::FieldList& SceneMusicMap::Fields()
{
    using M = SceneMusicMap;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<M>()
                                                    .Add("_interludeFallbackScene", &M::_interludeFallbackScene)
                                                    .Add("_interludeCrossfadeSeconds", &M::_interludeCrossfadeSeconds)
                                                    .Add("_entries", &M::_entries);
    return list;
}

bool SceneMusicMap::TryGetEntry(const std::string& sceneName, Entry& entry) const
{
    entry = Entry();
    if (IsNullOrWhiteSpace(sceneName))
        return false;
    for (const Entry& row : _entries)
    {
        if (Equals(row.SceneName, sceneName, StringComparison::OrdinalIgnoreCase))
        {
            entry = row;
            return true;
        }
    }
    return false;
}

SceneMusicDriver::SceneMusicDriver() = default;
SceneMusicDriver::~SceneMusicDriver() = default;

const Engine::Core::FieldList& SceneMusicDriver::Fields()
{
    using D = SceneMusicDriver;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<D>()
                                                    .Add("_map", &D::_map)
                                                    .Add("_applyOnStart", &D::_applyOnStart)
                                                    .Add("_bankReleaseSafetySeconds", &D::_bankReleaseSafetySeconds);
    return list;
}

void SceneMusicDriver::ResetState()
{
    _instance = nullptr;
}

float SceneMusicDriver::ResolveCrossfadeSeconds(float overrideSeconds, const FmodMusicCatalog* catalog)
{
    if (overrideSeconds >= 0.0f)
        return overrideSeconds;
    return catalog != nullptr ? catalog->DefaultCrossfadeSeconds() : 0.0f;
}

bool SceneMusicDriver::TryPlayCatalogTrack(FmodMusicPlayer* player, FmodMusicCatalog* catalog,
                                           const std::string& trackId, float crossfadeSeconds)
{
    if (player == nullptr || catalog == nullptr)
        return false;
    // The player's own catalog field becomes the row's, so its defaults (fade-in, stop time) follow the row.
    player->_catalog = catalog;
    player->Play(IsNullOrWhiteSpace(trackId) ? std::string() : trackId, crossfadeSeconds, -1.0f);
    return true;
}

bool SceneMusicDriver::IsInterludeScene(const std::string& sceneName)
{
    return Equals(sceneName, InterludeScene, StringComparison::OrdinalIgnoreCase);
}

bool SceneMusicDriver::IsInterludeBetweenGameplay(const std::string& previousSceneName)
{
    using DIVovoziDozo::SceneFlow::SceneFlowInterludeContext;
    return Equals(previousSceneName, GameplayScene, StringComparison::OrdinalIgnoreCase) &&
           SceneFlowInterludeContext::HasPendingTarget() &&
           SceneFlowInterludeContext::PendingTarget() == DIVovoziDozo::SceneFlow::AppState::Gameplay;
}

void SceneMusicDriver::OnCreate()
{
    SceneMusicDriver* live = _instance.Get();
    if (live != nullptr && live != this && !live->IsPendingDestroy())
    {
        _isDuplicate = true;
        Engine::World::Destroy(Object());
        return;
    }
    _instance = this;
    _player = GetComponent<FmodMusicPlayer>();
    if (Object().Transform().Parent() == nullptr)
        Engine::World::Scenes::MarkPersistent(Object());
}

void SceneMusicDriver::OnEnable()
{
    if (_isDuplicate)
        return;
    Engine::World::Ref<SceneMusicDriver> self(this);
    _sceneLoaded = Engine::World::Scenes::SceneLoaded.Add(
        [self](Engine::World::Scene scene, Engine::World::LoadSceneMode)
        {
            if (SceneMusicDriver* driver = self.Get())
            {
                const std::string name = scene.Name();
                driver->ApplyMap(name, driver->_lastSceneName);
                driver->_lastSceneName = name;
            }
        });
}

void SceneMusicDriver::OnStart()
{
    if (_isDuplicate || !_applyOnStart)
        return;
    const std::string name = Engine::World::Scenes::Active().Name();
    ApplyMap(name, _lastSceneName);
    _lastSceneName = name;
}

void SceneMusicDriver::OnDisable()
{
    if (_sceneLoaded.IsValid())
        Engine::World::Scenes::SceneLoaded.Remove(_sceneLoaded);
    _sceneLoaded = {};
}

void SceneMusicDriver::OnDestroy()
{
    if (_isDuplicate)
        return;
    // The waiting release goes with the driver; its group stays loaded.
    CancelBankRelease();
    if (_instance.Get() == this)
        _instance = nullptr;
}

FmodMusicPlayer* SceneMusicDriver::ResolvePlayer()
{
    if (FmodMusicPlayer* player = _player.Get())
        return player;
    FmodMusicPlayer* found = Engine::World::FindFirst<FmodMusicPlayer>();
    _player = found;
    return found;
}

void SceneMusicDriver::ApplyMap(const std::string& sceneName, const std::string& previousSceneName)
{
    const SceneMusicMap* m = _map.Get();
    if (m == nullptr)
        return;
    if (IsInterludeScene(sceneName))
    {
        HandleInterlude(previousSceneName);
        return;
    }
    SceneMusicMap::Entry row;
    if (!m->TryGetEntry(sceneName, row))
        return;
    FmodMusicPlayer* player = ResolvePlayer();
    if (player == nullptr)
        return;
    switch (row.Mode)
    {
    case SceneMusicMode::Stop:
        CancelPendingPlay();
        player->Stop(-1.0f);
        return;
    case SceneMusicMode::KeepPrevious:
        CancelPendingPlay();
        return;
    case SceneMusicMode::Play:
        CancelPendingPlay();
        if (row.Catalog)
            StartDeferredPlay(player, row, -1.0f);
        return;
    }
}

void SceneMusicDriver::HandleInterlude(const std::string& previousSceneName)
{
    if (IsInterludeBetweenGameplay(previousSceneName))
    {
        CancelPendingPlay();
        return;
    }
    const SceneMusicMap* m = _map.Get();
    std::string fallback = m->InterludeFallbackScene();
    if (IsNullOrWhiteSpace(fallback))
        fallback = GameplayScene;
    SceneMusicMap::Entry row;
    if (!m->TryGetEntry(fallback, row))
        return;
    FmodMusicPlayer* player = ResolvePlayer();
    if (player == nullptr)
        return;
    CancelPendingPlay();
    // Whatever that row's mode: the interlude already starts the music of what comes after it.
    if (row.Catalog)
        StartDeferredPlay(player, row, m->InterludeCrossfadeSeconds());
}

void SceneMusicDriver::CancelPendingPlay()
{
    if (_pendingPlay.IsValid())
        StopRoutine(_pendingPlay);
    _pendingPlay = {};
}

void SceneMusicDriver::StartDeferredPlay(FmodMusicPlayer* player, const SceneMusicMap::Entry& row, float crossfade)
{
    // The banks move at once, inside this call: the new group loads at the scene load, and the old one stays for
    // the whole crossfade and the margin.
    AudioBankGroup* group = row.BankGroup.Get();
    if (group != nullptr && group == _pendingReleaseBankGroup.Get())
        CancelBankRelease();
    if (group != nullptr && group != _lastBankGroup.Get())
    {
        AudioBankGroup* previous = _lastBankGroup.Get();
        _lastBankGroup = group;
        FmodBankManager::LoadGroup(group);
        if (previous != nullptr)
            ScheduleBankRelease(previous,
                                ResolveCrossfadeSeconds(crossfade, row.Catalog.Get()) + _bankReleaseSafetySeconds);
    }
    _pendingPlay = StartRoutine(DeferredPlay(player, row, crossfade));
}

Engine::World::Routine SceneMusicDriver::DeferredPlay(Engine::World::Ref<FmodMusicPlayer> player,
                                                      SceneMusicMap::Entry row, float crossfade)
{
    co_await Engine::World::Wait::NextFrame();
    co_await Engine::World::Wait::NextFrame();
    _pendingPlay = {};
    TryPlayCatalogTrack(player.Get(), row.Catalog.Get(), row.TrackId, crossfade);
}

void SceneMusicDriver::CancelBankRelease()
{
    if (_pendingBankRelease.IsValid())
        StopRoutine(_pendingBankRelease);
    _pendingBankRelease = {};
    _pendingReleaseBankGroup = nullptr;
}

void SceneMusicDriver::ScheduleBankRelease(AudioBankGroup* group, float delaySeconds)
{
    if (group == nullptr)
        return;
    // One slot: a newer release replaces the one waiting, whose group then stays loaded.
    CancelBankRelease();
    _pendingReleaseBankGroup = group;
    _pendingBankRelease = StartRoutine(DelayedBankRelease(group, std::max(0.0f, delaySeconds)));
}

Engine::World::Routine SceneMusicDriver::DelayedBankRelease(Engine::Assets::AssetRef<AudioBankGroup> group,
                                                            float delaySeconds)
{
    if (delaySeconds > 0.0f)
        co_await Engine::World::Wait::RealSeconds(delaySeconds);
    if (group.Get() != nullptr && group.Get() == _pendingReleaseBankGroup.Get())
        FmodBankManager::ReleaseGroup(group.Get());
    _pendingReleaseBankGroup = nullptr;
    _pendingBankRelease = {};
}

} // namespace QLX::Audio
