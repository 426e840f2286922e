#include "framework/audio/SceneMusicDriver.h"

#include "framework/audio/FmodBankManager.h"
#include "framework/audio/FmodMusicPlayer.h"
#include "framework/sceneflow/SceneFlowInterludeContext.h"
#include "platform/core/Fields.h"
#include "platform/core/Strings.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"

namespace DIVovoziDozo::FMOD
{

using Audio::FmodBankManager;
using Audio::FmodMusicPlayer;

namespace
{

bool EqualsIgnoreCase(const std::string& a, const std::string& b)
{
    return Engine::Core::Strings::Equals(a, b, Engine::Core::StringComparison::OrdinalIgnoreCase);
}

bool IsBlank(const std::string& s)
{
    return Engine::Core::Strings::Trim(s).empty();
}

} // namespace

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
                                                    .Add("interludeFallbackScene", &M::interludeFallbackScene)
                                                    .Add("interludeCrossfadeSeconds", &M::interludeCrossfadeSeconds)
                                                    .Add("entries", &M::entries);
    return list;
}

bool SceneMusicMap::TryGetEntry(const std::string& sceneName, Entry& entry) const
{
    entry = Entry();
    if (IsBlank(sceneName))
        return false;
    for (const Entry& e : entries)
        if (EqualsIgnoreCase(e.SceneName, sceneName))
        {
            entry = e;
            return true;
        }
    return false;
}

const Engine::Core::FieldList& SceneMusicDriver::Fields()
{
    using D = SceneMusicDriver;
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<D>().Add("map", &D::map).Add("applyOnStart", &D::applyOnStart);
    return list;
}

void SceneMusicDriver::ResetState()
{
    _instance = nullptr;
}

void SceneMusicDriver::OnCreate()
{
    SceneMusicDriver* survivor = _instance.Get();
    if (survivor != nullptr && survivor != this)
    {
        _isDuplicate = true;
        Engine::World::Destroy(Object());
        return;
    }
    _instance = this;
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
                driver->HandleScene(name, driver->_lastSceneName);
                driver->_lastSceneName = name;
            }
        });
}

void SceneMusicDriver::OnStart()
{
    if (_isDuplicate || !applyOnStart)
        return;
    const std::string name = Engine::World::Scenes::Active().Name();
    HandleScene(name, _lastSceneName);
    _lastSceneName = name;
}

void SceneMusicDriver::OnDisable()
{
    // The deferred play is the driver's own routine: it ends with the driver.
    CancelPendingPlay();
    if (_sceneLoaded.IsValid())
        Engine::World::Scenes::SceneLoaded.Remove(_sceneLoaded);
    _sceneLoaded = {};
}

void SceneMusicDriver::OnDestroy()
{
    if (_instance.Get() == this)
        _instance = nullptr;
}

FmodMusicPlayer* SceneMusicDriver::FindPlayer()
{
    if (FmodMusicPlayer* player = FmodMusicPlayer::Instance())
        return player;
    return Engine::World::FindFirst<FmodMusicPlayer>();
}

void SceneMusicDriver::CancelPendingPlay()
{
    if (_pendingPlay.IsValid())
        StopRoutine(_pendingPlay);
    _pendingPlay = {};
}

void SceneMusicDriver::HandleScene(const std::string& sceneName, const std::string& previousSceneName)
{
    SceneMusicMap* m = map.Get();
    if (m == nullptr)
        return;
    if (EqualsIgnoreCase(sceneName, InterludeScene))
    {
        HandleInterlude(previousSceneName);
        return;
    }
    SceneMusicMap::Entry entry;
    if (!m->TryGetEntry(sceneName, entry))
        return;
    FmodMusicPlayer* player = FindPlayer();
    if (player == nullptr)
        return;
    switch (entry.Mode)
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
        if (entry.Catalog)
            StartDeferredPlay(entry, -1.0f);
        return;
    }
}

void SceneMusicDriver::HandleInterlude(const std::string& previousSceneName)
{
    if (EqualsIgnoreCase(previousSceneName, "GamePlay") && SceneFlow::SceneFlowInterludeContext::HasPendingTarget() &&
        SceneFlow::SceneFlowInterludeContext::PendingTarget() == SceneFlow::AppState::Gameplay)
    {
        // Between two gameplay scenes the music simply continues.
        CancelPendingPlay();
        return;
    }
    SceneMusicMap* m = map.Get();
    std::string fallback = m->InterludeFallbackScene();
    if (IsBlank(fallback))
        fallback = "GamePlay";
    SceneMusicMap::Entry entry;
    if (!m->TryGetEntry(fallback, entry))
        return;
    if (FindPlayer() == nullptr)
        return;
    CancelPendingPlay();
    if (entry.Catalog)
        StartDeferredPlay(entry, m->InterludeCrossfadeSeconds());
}

void SceneMusicDriver::StartDeferredPlay(const SceneMusicMap::Entry& entry, float crossfade)
{
    _pendingPlay = StartRoutine(DeferredPlay(entry, crossfade));
}

Engine::World::Routine SceneMusicDriver::DeferredPlay(SceneMusicMap::Entry entry, float crossfade)
{
    if (entry.BankGroup && entry.BankGroup.Get() != _lastBankGroup.Get())
    {
        if (_lastBankGroup)
            FmodBankManager::ReleaseGroup(_lastBankGroup.Get());
        _lastBankGroup = entry.BankGroup;
        FmodBankManager::LoadGroup(_lastBankGroup.Get());
    }
    co_await Engine::World::Wait::NextFrame();
    co_await Engine::World::Wait::NextFrame();
    _pendingPlay = {};
    if (FmodMusicPlayer* player = FindPlayer())
        player->PlayFromCatalog(entry.Catalog.Get(), entry.TrackId, crossfade, -1.0f);
}

} // namespace DIVovoziDozo::FMOD
