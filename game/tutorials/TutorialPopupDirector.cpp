/*
 * Turns matches from the tutorial service into popups, shown one at a time from a queue.
 * HandleTutorialMatched queues a copy of the catalog entry with the current scene's name, and
 * TryShowNext, run on matches, scene loads, frame updates and closes, shows the head once
 * template, popup manager and scene allow. The level is held from just before the popup is shown
 * until it closes, is lost or the director is disabled. Entries leave the queue through
 * DismissHead or OnPopupClosed, which tell the service, if bound, how they ended.
 */
#include "game/tutorials/TutorialPopupDirector.h"

#include "game/board/BoardInteractionController.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/QLXGameplayInput.h"

#include "framework/core/ServicesLocator.h"
#include "framework/services/tutorial/ITutorialService.h"
#include "framework/services/tutorial/TutorialMatchedEvent.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopup.h"
#include "framework/ui/UIPopupManager.h"
#include "platform/assets/Resources.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Template.h"

#include <utility>

namespace QLX::Tutorials
{

using DIVovoziDozo::Services::Tutorial::ITutorialService;
using DIVovoziDozo::Services::Tutorial::TutorialMatchedEvent;
using Engine::Core::Log;
using Engine::Core::Strings::Trim;
using Engine::World::Component;
using Engine::World::FindFirst;
using Engine::World::Inactive;

namespace
{

TutorialPopupDirector::GameplayFinders& Finders()
{
    static TutorialPopupDirector::GameplayFinders finders;
    return finders;
}

// The component on an active object, enabled or not: a disabled one still counts as there.
Component* FindActive(const std::function<Component*()>& finder)
{
    Component* found = finder ? finder() : nullptr;
    // A component about to be destroyed is refused too, so a level on its way out does not pass
    // for a ready one.
    return found != nullptr && !found->IsPendingDestroy() && found->Object().ActiveInHierarchy() ? found : nullptr;
}

Component* FindInteraction()
{
    const auto& finder = Finders().interaction;
    return FindActive(finder ? finder : [] { return FindFirst<Runtime::BoardInteractionController>(); });
}

Component* FindInput()
{
    const auto& finder = Finders().input;
    return FindActive(finder ? finder : [] { return FindFirst<Runtime::QLXGameplayInput>(); });
}

std::string ActiveSceneName()
{
    return Engine::World::Scenes::Active().Name();
}

} // namespace

Engine::World::Ref<TutorialPopupDirector> TutorialPopupDirector::_instance;

// Only the argument is trimmed, as HandleTutorialMatched stored SceneName trimmed already. A
// request queued in "GamePlay" passes for " GamePlay " but not for "gameplay", and then
// TryShowNext drops it.
bool TutorialPopupDirector::QueuedPopupRequest::CanShowInScene(const std::string& sceneName) const
{
    const std::string given = Trim(sceneName);
    return SceneName.empty() || given.empty() || SceneName == given;
}

void TutorialPopupDirector::SetGameplayFinders(GameplayFinders finders)
{
    Finders() = std::move(finders);
}

TutorialPopupDirector::TutorialPopupDirector() = default;
TutorialPopupDirector::~TutorialPopupDirector() = default;

const Engine::Core::FieldList& TutorialPopupDirector::Fields()
{
    using D = TutorialPopupDirector;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<D>()
                                                    .Add("catalog", &D::catalog)
                                                    .Add("dontDestroyOnLoad", &D::dontDestroyOnLoad)
                                                    .Add("verboseLogs", &D::verboseLogs);
    return list;
}

// Without clearing the reference, a director still alive from before would make OnCreate treat the
// next one as a duplicate.
void TutorialPopupDirector::ResetState()
{
    _instance = nullptr;
    Finders() = {};
}

void TutorialPopupDirector::OnCreate()
{
    TutorialPopupDirector* live = _instance.Get();
    if (live != nullptr && live != this && !live->IsPendingDestroy())
    {
        // Should other callbacks still arrive before the object is gone, the flag keeps OnEnable,
        // OnUpdate and OnDisable from subscribing, binding or releasing anything.
        _isDuplicate = true;
        Engine::World::Destroy(Object());
        return;
    }
    _instance = this;
    if (dontDestroyOnLoad && Object().Transform().Parent() == nullptr)
        Engine::World::Scenes::MarkPersistent(Object());
    RebuildEntryCache();
}

void TutorialPopupDirector::OnEnable()
{
    if (_isDuplicate)
        return;
    // The handler holds a Ref instead of this, so a scene load after the director is gone finds
    // null and does nothing.
    Engine::World::Ref<TutorialPopupDirector> self(this);
    _sceneLoaded = Engine::World::Scenes::SceneLoaded.Add(
        [self](Engine::World::Scene, Engine::World::LoadSceneMode)
        {
            if (TutorialPopupDirector* director = self.Get())
            {
                director->TryBindService();
                director->TryShowNext();
            }
        });
    TryBindService();
}

void TutorialPopupDirector::OnUpdate()
{
    if (_isDuplicate)
        return;
    if (_tutorialService == nullptr)
        TryBindService();
    TryShowNext();
}

// Drops both subscriptions and releases the level even if a popup is still open. The queue and
// _popupInFlight stay, so a later close still removes the head entry.
void TutorialPopupDirector::OnDisable()
{
    if (_isDuplicate)
        return;
    if (_sceneLoaded.IsValid())
        Engine::World::Scenes::SceneLoaded.Remove(_sceneLoaded);
    _sceneLoaded = {};
    UnbindService();
    ReleaseGameplayPause();
}

void TutorialPopupDirector::OnDestroy()
{
    // A duplicate being destroyed must not clear the reference to the live director.
    if (_instance.Get() == this)
        _instance = nullptr;
}

void TutorialPopupDirector::Initialize(TutorialPopupCatalog* runtimeCatalog)
{
    if (runtimeCatalog == nullptr)
        return;
    catalog = runtimeCatalog;
    // Needed although PushDefinitionsToService rebuilds too, because that method returns early
    // while no service is bound.
    RebuildEntryCache();
    PushDefinitionsToService();
}

void TutorialPopupDirector::RebuildEntryCache()
{
    _entriesById.clear();
    const TutorialPopupCatalog* source = catalog.Get();
    if (source == nullptr)
        return;
    for (const TutorialPopupEntry& entry : source->Entries())
    {
        if (!entry.IsValid())
            continue;
        const std::string id = entry.TutorialId();
        // emplace keeps the entry already there, so the first of two entries with id "intro"
        // supplies the popup and the second is skipped.
        if (!_entriesById.emplace(id, entry).second && verboseLogs)
            Log::Warning("[TutorialPopupDirector] Duplicate tutorial id '" + id + "' ignored.", this);
    }
}

void TutorialPopupDirector::PushDefinitionsToService()
{
    if (_tutorialService == nullptr)
        return;
    // Rebuilt together with the definitions so that both come from the same catalog contents and a
    // matched id can be found in the cache. With no catalog the service gets an empty list.
    RebuildEntryCache();
    const TutorialPopupCatalog* source = catalog.Get();
    _tutorialService->SetDefinitions(source != nullptr
                                         ? source->BuildDefinitions()
                                         : std::vector<DIVovoziDozo::Services::Tutorial::TutorialTriggerDefinition>{});
}

// Leaves at once when bound, which prevents a second subscription and so each match being queued
// twice.
void TutorialPopupDirector::TryBindService()
{
    if (_tutorialService != nullptr)
        return;
    std::shared_ptr<ITutorialService> service;
    if (!DIVovoziDozo::ServicesLocator::TryGet(service) || service == nullptr)
        return;
    _tutorialService = service;
    _matchedSubscription = _tutorialService->TutorialMatched().Add(this, &TutorialPopupDirector::HandleTutorialMatched);
    PushDefinitionsToService();
}

void TutorialPopupDirector::UnbindService()
{
    if (_tutorialService != nullptr)
        _tutorialService->TutorialMatched().Remove(_matchedSubscription);
    _matchedSubscription = {};
    _tutorialService = nullptr;
}

void TutorialPopupDirector::HandleTutorialMatched(const TutorialMatchedEvent& evt)
{
    if (_tutorialService == nullptr)
        return;
    const auto found = _entriesById.find(evt.TutorialId());
    if (found != _entriesById.end())
    {
        // The entry is copied, so a rebuilt cache does not change what is waiting. The scene is
        // fixed now, not when the popup is finally shown.
        _queue.push_back(QueuedPopupRequest{found->second, Trim(ActiveSceneName())});
        TryShowNext();
        return;
    }
    _tutorialService->DismissPending(evt.TutorialId());
    if (verboseLogs)
        Log::Warning("[TutorialPopupDirector] No popup content configured for tutorial '" + evt.TutorialId() + "'.",
                     this);
}

// Drops the head without marking it seen; the queue must not be empty. The id is copied first
// because pop_front destroys the entry it comes from.
void TutorialPopupDirector::DismissHead()
{
    const std::string id = _queue.front().Entry.TutorialId();
    _queue.pop_front();
    if (_tutorialService != nullptr)
        _tutorialService->DismissPending(id);
}

void TutorialPopupDirector::TryShowNext()
{
    // A popup taken away without being closed (its layer went with a scene) never calls back; without this the
    // director would wait for it for the rest of the run. The tutorial stays unseen so it can come back.
    if (_popupInFlight && _shownPopup.Get() == nullptr)
    {
        _popupInFlight = false;
        ResumeGameplayForPopup();
        if (!_queue.empty())
            DismissHead();
    }
    if (_popupInFlight || _queue.empty())
        return;
    const TutorialPopupCatalog* source = catalog.Get();
    Engine::World::Template* popupTemplate = source != nullptr ? source->PopupPrefab().Get() : nullptr;
    if (popupTemplate == nullptr)
    {
        while (!_queue.empty())
            DismissHead();
        return;
    }
    DIVovoziDozo::UI::UICoreRoot* root = DIVovoziDozo::UI::UICoreRoot::Active();
    DIVovoziDozo::UI::UIPopupManager* manager = root != nullptr ? root->PopupManager() : nullptr;
    if (manager == nullptr || manager->HasOpenPopup())
        return;
    const std::string sceneName = ActiveSceneName();
    // One call drops at most one entry here and returns, so three requests from a scene that has
    // been left take three calls to clear.
    if (!_queue.front().CanShowInScene(sceneName))
    {
        DismissHead();
        return;
    }
    // Unlike CanShowInScene, this test ignores letter case. While the level is not ready the head
    // stays in place and holds back those behind it.
    if (Engine::Core::Strings::Equals(Trim(sceneName), GameplaySceneName,
                                      Engine::Core::StringComparison::OrdinalIgnoreCase) &&
        !IsGameplayReady())
        return;

    TutorialInstructionPopupData data = _queue.front().Entry.ToPopupData();
    _popupInFlight = true;
    PauseGameplayForPopup();
    Engine::World::Ref<TutorialPopupDirector> self(this);
    manager->ShowPopup(popupTemplate, std::any(std::move(data)),
                       [self](DIVovoziDozo::UI::UIPopupResult result)
                       {
                           if (TutorialPopupDirector* director = self.Get())
                               director->OnPopupClosed(result);
                       });
    // Kept so the check at the top can tell a popup that vanished from one still open.
    _shownPopup = manager->CurrentPopup();
}

// A HUDTimer on an inactive object is enough, and so is a disabled interaction or input component;
// the objects of those two, though, must be active.
bool TutorialPopupDirector::IsGameplayReady() const
{
    if (FindFirst<Runtime::HUDTimer>(Inactive::Include) == nullptr)
        return false;
    if (FindFirst<Runtime::LevelRuntimeLoader>() == nullptr)
        return false;
    return FindInteraction() != nullptr && FindInput() != nullptr;
}

// The result is ignored: however the popup was closed, a show-once tutorial is reported as seen,
// and another is only dismissed.
void TutorialPopupDirector::OnPopupClosed(DIVovoziDozo::UI::UIPopupResult)
{
    ResumeGameplayForPopup();
    _popupInFlight = false;
    _shownPopup = nullptr;
    if (!_queue.empty())
    {
        const TutorialPopupEntry entry = _queue.front().Entry;
        _queue.pop_front();
        if (_tutorialService != nullptr)
        {
            if (entry.ShowOnce())
                _tutorialService->TryMarkSeen(entry.TutorialId());
            else
                _tutorialService->DismissPending(entry.TutorialId());
        }
    }
    // The manager still counts its popup as open here, so the next tutorial comes at the next frame's check.
    TryShowNext();
}

// Records what was running before stopping it, so that the resume touches nothing the popup did
// not stop. Nested calls only raise the depth: after two pauses the first resume lowers it from 2
// to 1 and the second restores the level.
void TutorialPopupDirector::PauseGameplayForPopup()
{
    if (_gameplayPauseDepth > 0)
    {
        ++_gameplayPauseDepth;
        return;
    }
    Runtime::HUDTimer* timer = FindFirst<Runtime::HUDTimer>(Inactive::Include);
    if (_pausedTimer.Get() != nullptr && _pausedTimer.Get() != timer)
        ReleaseGameplayPause();
    _pausedTimer = timer;
    if (timer != nullptr)
    {
        // A timer that something else had paused gives false here, is not paused again and stays
        // paused after the popup.
        _resumeTimer = timer->IsRunning();
        if (_resumeTimer)
        {
            timer->Pause();
            _timerPauseDepth = 1;
        }
    }
    Component* interaction = FindInteraction();
    _pausedInteractionController = interaction;
    if (interaction != nullptr)
    {
        // Read before SetEnabled(false), after which it would be false every time and the
        // component would stay off.
        _resumeInteraction = interaction->IsActiveAndEnabled();
        if (interaction->Enabled())
            interaction->SetEnabled(false);
    }
    Component* input = FindInput();
    _pausedGameplayInput = input;
    if (input != nullptr)
    {
        _resumeInput = input->IsActiveAndEnabled();
        if (input->Enabled())
            input->SetEnabled(false);
    }
    _gameplayPauseDepth = 1;
}

void TutorialPopupDirector::ResumeGameplayForPopup()
{
    if (_gameplayPauseDepth <= 0)
        return;
    if (--_gameplayPauseDepth > 0)
        return;
    if (Component* interaction = _pausedInteractionController.Get(); interaction != nullptr && _resumeInteraction)
        interaction->SetEnabled(true);
    if (Runtime::HUDTimer* timer = _pausedTimer.Get(); timer != nullptr && _resumeTimer && _timerPauseDepth > 0)
        timer->Resume();
    if (Component* input = _pausedGameplayInput.Get(); input != nullptr && _resumeInput)
        input->SetEnabled(true);
    _resumeTimer = _resumeInteraction = _resumeInput = false;
    _pausedTimer = nullptr;
    _pausedInteractionController = nullptr;
    _pausedGameplayInput = nullptr;
    _timerPauseDepth = 0;
}

// Undoes the hold at once whatever the depth, for when the director is disabled. Leaving the depth
// at 0 turns a ResumeGameplayForPopup from a later popup close into a no-op, so nothing is resumed
// twice.
void TutorialPopupDirector::ReleaseGameplayPause()
{
    if (Runtime::HUDTimer* timer = _pausedTimer.Get(); timer != nullptr && _resumeTimer)
        for (int i = 0; i < _timerPauseDepth; ++i)
            timer->Resume();
    if (Component* interaction = _pausedInteractionController.Get(); interaction != nullptr && _resumeInteraction)
        interaction->SetEnabled(true);
    if (Component* input = _pausedGameplayInput.Get(); input != nullptr && _resumeInput)
        input->SetEnabled(true);
    _pausedTimer = nullptr;
    _pausedInteractionController = nullptr;
    _pausedGameplayInput = nullptr;
    _timerPauseDepth = 0;
    _gameplayPauseDepth = 0;
    _resumeTimer = _resumeInteraction = _resumeInput = false;
}

// Creates nothing when a director exists, even on an inactive object, or when the catalog cannot
// be loaded. A director that arrives later with a scene is removed by its own OnCreate while this
// one lives.
void TutorialPopupDirectorBootstrap::Bootstrap()
{
    if (FindFirst<TutorialPopupDirector>(Inactive::Include) != nullptr)
        return;
    auto loaded = Engine::Assets::Resources::Load<TutorialPopupCatalog>(TutorialPopupCatalog::ResourcesPath);
    TutorialPopupCatalog* shipped = loaded.Get();
    if (shipped == nullptr)
        return;
    auto& object = Engine::World::SceneObject::Create("TutorialPopupDirector");
    auto* director = object.AddComponent<TutorialPopupDirector>();
    if (director != nullptr)
        director->Initialize(shipped);
}

} // namespace QLX::Tutorials
