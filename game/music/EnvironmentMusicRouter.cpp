/*
 * Turns scene loads, room variant changes and its own enabling into one delayed request to the
 * music player. These triggers all end in ApplyRouting, which sorts the scene into main or
 * gameplay, picks a track from the map and starts DeferredPlay. They share the environment id, the
 * last scene name and a single routine handle, so a newer request replaces the waiting one. The
 * last scene name must be updated after routing, because an interlude may be resolved from the
 * scene before it.
 */
#include "game/music/EnvironmentMusicRouter.h"

#include "game/rooms/RoomVariantId.h"
#include "game/rooms/RoomVariantSwitcher.h"

#include "framework/audio/FmodMusicPlayer.h"
#include "framework/core/DIVovoziDozoSettings.h"
#include "framework/sceneflow/SceneFlowConfig.h"
#include "framework/sceneflow/SceneFlowInterludeContext.h"
#include "platform/assets/Resources.h"
#include "platform/core/Fields.h"
#include "platform/core/Strings.h"
#include "platform/engine/Find.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"

namespace QLX::Audio
{

using DIVovoziDozo::Audio::FmodMusicCatalog;
using DIVovoziDozo::Audio::FmodMusicPlayer;
using DIVovoziDozo::SceneFlow::AppState;
using DIVovoziDozo::SceneFlow::SceneFlowConfig;
using DIVovoziDozo::SceneFlow::SceneFlowInterludeContext;
using Engine::Core::StringComparison;
using Engine::Core::Strings::Equals;
using Engine::Core::Strings::IsNullOrWhiteSpace;
using Playground::RoomVariantId;
using Playground::RoomVariantSwitcher;

namespace
{

bool Is(const std::string& name, const char* expected)
{
    // Ignoring case means a scene called "gameplay" still counts as "GamePlay".
    return Equals(name, expected, StringComparison::OrdinalIgnoreCase);
}

FmodMusicPlayer* FindPlayer()
{
    if (FmodMusicPlayer* player = FmodMusicPlayer::Instance())
        return player;
    // The scene search is only the fallback for when the player has no registered instance.
    return Engine::World::FindFirst<FmodMusicPlayer>();
}

} // namespace

EnvironmentMusicRouter::EnvironmentMusicRouter() = default;
EnvironmentMusicRouter::~EnvironmentMusicRouter() = default;

const Engine::Core::FieldList& EnvironmentMusicRouter::Fields()
{
    using R = EnvironmentMusicRouter;
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<R>().Add("map", &R::map).Add("sceneFlowConfig", &R::sceneFlowConfig);
    return list;
}

void EnvironmentMusicRouter::Bootstrap()
{
    for (EnvironmentMusicRouter* router : Engine::World::FindAll<EnvironmentMusicRouter>())
        if (router != nullptr && router->IsActiveAndEnabled())
            return;
    Engine::World::SceneObject::Create("EnvironmentMusicRouter").AddComponent<EnvironmentMusicRouter>();
}

void EnvironmentMusicRouter::OnCreate()
{
    // Only a root object is marked persistent; a router placed under a parent shares that parent's
    // lifetime.
    if (Object().Transform().Parent() == nullptr)
        Engine::World::Scenes::MarkPersistent(Object());
    // A map assigned beforehand wins over the one in resources.
    if (!map)
        map = Engine::Assets::Resources::Load<EnvironmentMusicMap>(ResourcesPath);
}

void EnvironmentMusicRouter::OnEnable()
{
    // The handler captures a Ref instead of this, so an event that arrives after the router is
    // gone finds null and does nothing.
    Engine::World::Ref<EnvironmentMusicRouter> self(this);
    _sceneLoaded = Engine::World::Scenes::SceneLoaded.Add(
        [self](Engine::World::Scene scene, Engine::World::LoadSceneMode)
        {
            if (EnvironmentMusicRouter* router = self.Get())
            {
                // Binding goes first because the loaded scene may bring its own switcher, and
                // routing reads the environment from it.
                router->BindSwitcher();
                const std::string name = scene.Name();
                // Going from "Main" to "Intermezzo", this passes "Main" as the previous scene, and
                // only then does "Intermezzo" become the last name. Swapping the two steps would
                // make an interlude its own predecessor.
                router->ApplyRouting(name, router->_lastSceneName);
                router->_lastSceneName = name;
            }
        });
    // The scene that is already active is handled here, without waiting for another load event.
    BindSwitcher();
    Engine::World::Scene active = Engine::World::Scenes::Active();
    if (active.IsValid())
    {
        const std::string name = active.Name();
        ApplyRouting(name, _lastSceneName);
        _lastSceneName = name;
    }
}

void EnvironmentMusicRouter::OnDisable()
{
    if (_sceneLoaded.IsValid())
        Engine::World::Scenes::SceneLoaded.Remove(_sceneLoaded);
    _sceneLoaded = {};
    UnbindSwitcher();
}

void EnvironmentMusicRouter::BindSwitcher()
{
    // Inactive switchers are included, so one that is switched off at load time can still be bound
    // and heard later.
    RoomVariantSwitcher* found = Engine::World::FindFirst<RoomVariantSwitcher>(Engine::World::Inactive::Include);
    if (found == _switcher.Get())
        return;
    // The old subscription has to be removed while _switcher still points to its owner, before
    // both are overwritten.
    if (RoomVariantSwitcher* bound = _switcher.Get())
        bound->VariantApplied.Remove(_variantSubscription);
    _variantSubscription = {};
    _switcher = found;
    if (found != nullptr)
    {
        _variantSubscription = found->VariantApplied.Add(this, &EnvironmentMusicRouter::HandleVariantApplied);
        // The new switcher may have applied its variant before this subscription existed, so its
        // state is read once here.
        RefreshCurrentEnvironment();
    }
}

void EnvironmentMusicRouter::UnbindSwitcher()
{
    RoomVariantSwitcher* bound = _switcher.Get();
    if (bound == nullptr)
        return;
    bound->VariantApplied.Remove(_variantSubscription);
    _variantSubscription = {};
    _switcher = nullptr;
}

void EnvironmentMusicRouter::RefreshCurrentEnvironment()
{
    RoomVariantSwitcher* switcher = _switcher.Get();
    // Without a switcher the last known id is kept, so a scene that has none goes on using the
    // previous environment. A switcher with no active variant blanks the id instead, which leads
    // to the fallback track.
    if (switcher == nullptr)
        return;
    RoomVariantId* active = nullptr;
    _currentEnvId = switcher->TryGetActiveVariant(active) && active != nullptr ? active->Id() : std::string();
}

void EnvironmentMusicRouter::HandleVariantApplied(RoomVariantId* variant)
{
    _currentEnvId = variant != nullptr ? variant->Id() : std::string();
    // ApplyRouting reads the switcher again before it looks up a row, so the track follows the
    // switcher's active variant.
    ApplyRouting(Engine::World::Scenes::Active().Name(), _lastSceneName);
}

// Names the scene an interlude leads to, so its music can start early. The pending target of the
// scene flow is tried first; if it gives no usable scene name, the answer is the opposite of the
// previous scene.
std::string EnvironmentMusicRouter::SceneBehindInterlude(const std::string& previousSceneName) const
{
    if (SceneFlowInterludeContext::HasPendingTarget() &&
        SceneFlowInterludeContext::PendingTarget() != AppState::Interlude)
    {
        // The config comes from the router's own field, else from the active settings, else from
        // the settings in resources.
        const SceneFlowConfig* config = sceneFlowConfig.Get();
        if (config == nullptr)
        {
            const DIVovoziDozo::DIVovoziDozoSettings* settings = DIVovoziDozo::DIVovoziDozoSettings::Active();
            if (settings == nullptr)
                settings = DIVovoziDozo::DIVovoziDozoSettings::LoadFromResources();
            if (settings != nullptr)
                config = settings->SceneFlowConfigOverride<SceneFlowConfig>();
        }
        if (config != nullptr)
        {
            const auto* state = config->FindState(SceneFlowInterludeContext::PendingTarget());
            if (state != nullptr && !IsNullOrWhiteSpace(state->sceneName))
                return state->sceneName;
        }
    }
    // With no usable target, an interlude entered from "Main" is taken to lead to "GamePlay", and
    // the reverse below.
    if (Is(previousSceneName, MainScene))
        return GameplayScene;
    if (Is(previousSceneName, GameplayScene))
        return MainScene;
    // An empty name matches neither scene, so ApplyRouting leaves the music alone.
    return {};
}

// Runs through a chain of early exits and touches the player only when map, scene kind, catalog,
// track and player are all there. For example, with the map's default settings "Main" stops at the
// ApplyMain check, while "GamePlay" with an unlisted environment ends up with "Gioco_00_Master".
void EnvironmentMusicRouter::ApplyRouting(const std::string& sceneName, const std::string& previousSceneName)
{
    const EnvironmentMusicMap* routes = map.Get();
    if (routes == nullptr)
        return;
    const bool main = Is(sceneName, MainScene);
    const bool gameplay = Is(sceneName, GameplayScene);
    bool targetGameplay = false;
    bool targetMain = false;
    if (Is(sceneName, InterludeScene))
    {
        const std::string behind = SceneBehindInterlude(previousSceneName);
        targetGameplay = Is(behind, GameplayScene);
        targetMain = Is(behind, MainScene);
    }
    if (!main && !gameplay && !targetGameplay && !targetMain)
        return;
    // An interlude obeys the switch of the scene it leads to, so turning off main routing also
    // silences routing on the way to "Main".
    if ((main || targetMain) && !routes->ApplyMain())
        return;
    if ((gameplay || targetGameplay) && !routes->ApplyGameplay())
        return;
    RefreshCurrentEnvironment();
    const bool gameplayKind = gameplay || targetGameplay;
    EnvironmentMusicMap::Entry row;
    std::string trackId;
    if (routes->TryGetEntry(_currentEnvId, row))
        trackId = gameplayKind ? row.GameplayTrackId : row.MainTrackId;
    // This covers both a missing row and a row whose track for this kind of scene is blank.
    if (IsNullOrWhiteSpace(trackId))
        trackId = gameplayKind ? routes->GameplayFallbackTrackId() : routes->MainFallbackTrackId();
    FmodMusicCatalog* catalog = gameplayKind ? routes->GameplayCatalog() : routes->MainCatalog();
    if (catalog == nullptr || IsNullOrWhiteSpace(trackId))
        return;
    FmodMusicPlayer* player = FindPlayer();
    if (player == nullptr)
        return;
    // Reached only when a new request is certain; a routing that exits earlier leaves a waiting
    // one running.
    CancelPendingPlay();
    _pendingPlay = StartRoutine(DeferredPlay(player, catalog, trackId));
}

void EnvironmentMusicRouter::CancelPendingPlay()
{
    if (_pendingPlay.IsValid())
        StopRoutine(_pendingPlay);
    _pendingPlay = {};
}

// The parameters are held by value because the routine outlives the ApplyRouting call that
// supplied them. The player is a Ref, checked again after the wait, as it may disappear within
// those frames.
Engine::World::Routine EnvironmentMusicRouter::DeferredPlay(Engine::World::Ref<FmodMusicPlayer> player,
                                                            Engine::Assets::AssetRef<FmodMusicCatalog> catalog,
                                                            std::string trackId)
{
    co_await Engine::World::Wait::NextFrame();
    co_await Engine::World::Wait::NextFrame();
    co_await Engine::World::Wait::NextFrame();
    // Cleared before playing, so a later CancelPendingPlay does not try to stop a routine that has
    // done its waiting.
    _pendingPlay = {};
    if (FmodMusicPlayer* target = player.Get())
        target->PlayFromCatalog(catalog.Get(), trackId, -1.0f, -1.0f);
}

} // namespace QLX::Audio
