/*
 * Runs the pre-level popup: it fills the labels, rule picture and booster buttons, keeps the
 * booster counts current while purchases arrive, and leads on to gameplay, the store or home. Data
 * enters through OnShow and is stored by Apply, from which Summary can rebuild it at any time. A
 * store visit closes this popup and carries that snapshot through a routine on the popup manager
 * to a hook on the store popup, which shows the summary again when the store goes away. The play
 * and back handlers are separate components that wait out the close animation and then complete
 * the popup.
 */
#include "game/rooms/PreLevelSummaryView.h"

#include "framework/core/EventBus.h"
#include "framework/records/SceneTransitionRequestEvent.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopupManager.h"
#include "game/board/RuleId.h"
#include "game/play/BoostersConfig.h"
#include "game/rooms/RoomHooks.h"
#include "game/shared/SceneFlowInterludeRequester.h"
#include "game/shared/StorePurchaseEvents.h"
#include "game/state/PlayerStateCache.h"

#include "platform/anim/Animator.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Wait.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/Sprite.h"

#include <algorithm>

namespace QLX::Playground
{

using Engine::Core::Log;

namespace
{

// An unresolved label is skipped, so the callers can write every value without checking which
// labels the layout has.
void SetText(const Engine::World::Ref<Engine::UI::RichTextLabel>& label, const std::string& text)
{
    if (auto* l = label.Get())
        l->SetText(text);
}

// Switches the button's whole object, so a booster that is not offered disappears instead of
// showing as disabled.
void ShowButton(const Engine::World::Ref<Engine::UI::Button>& button, bool shown)
{
    if (auto* b = button.Get())
        b->Object().SetActive(shown);
}

// Fallback for OpenStore when the popup has no manager of its own. Null when no UI root is active.
DIVovoziDozo::UI::UIPopupManager* ActiveManager()
{
    auto* root = DIVovoziDozo::UI::UICoreRoot::Active();
    return root != nullptr ? root->PopupManager() : nullptr;
}

// Parks Gameplay behind the interlude and asks for the interlude: the level waits parked in the one-shot store.
void RequestGameplayThroughInterlude()
{
    SceneFlowInterludeRequester::RequestGameplay();
}

// Runs on the popup manager, so it outlives the summary that started it: shows the store, then hooks the store
// popup so the summary comes back when it closes.
Engine::World::Routine StoreVisitRoutine(Engine::World::Ref<DIVovoziDozo::UI::UIPopupManager> manager,
                                         Engine::World::TemplateRef storeTemplate,
                                         Engine::World::TemplateRef summaryTemplate, PreLevelSummaryData context)
{
    // OpenStore starts this routine before it completes the summary, so the wait leaves a frame
    // for the summary to close before the store is shown.
    co_await Engine::World::Wait::NextFrame();
    // The manager is held through a handle and checked again after each wait, because it can be
    // gone by the time the routine resumes.
    if (!manager)
        co_return;
    manager->ShowPopup(storeTemplate.Get());
    // The store popup may not be findable right after ShowPopup, so the search is repeated for up
    // to five frames, one try per frame.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        co_await Engine::World::Wait::NextFrame();
        if (!manager)
            co_return;
        DIVovoziDozo::UI::UIPopup* store = RoomHooks::FindStorePopup(*manager);
        if (store == nullptr)
            continue;
        // An existing hook is taken over instead of adding another, since two hooks on one store
        // would each ask for a summary.
        auto* hook = store->GetComponent<StoreReturnHook>();
        if (hook == nullptr)
            hook = store->Object().AddComponent<StoreReturnHook>();
        hook->Configure(manager.Get(), summaryTemplate, context);
        co_return;
    }
    // The store never showed: the summary does not come back, so the home must not wait for it to close.
    Log::Warning("[PreLevelSummaryView] Store popup not found; the summary is not shown again.");
    RoomHooks::NotifyPreLevelPopupClosed(DIVovoziDozo::UI::UIPopupResult::Cancel);
}

Engine::World::Routine ReopenRoutine(Engine::World::Ref<DIVovoziDozo::UI::UIPopupManager> manager,
                                     Engine::World::TemplateRef summaryTemplate, PreLevelSummaryData context)
{
    // The request comes from inside the store's disable or destroy step, so the new popup waits
    // until the next frame, when that step is over.
    co_await Engine::World::Wait::NextFrame();
    if (!manager)
        co_return;
    // Opened is reported before the popup shows, and the result callback reports the matching
    // close with whatever result the popup ends in.
    RoomHooks::NotifyPreLevelPopupOpened();
    manager->ShowPopup(summaryTemplate.Get(), context,
                       [](DIVovoziDozo::UI::UIPopupResult result) { RoomHooks::NotifyPreLevelPopupClosed(result); });
}

} // namespace

// Rule pictures -------------------------------------------------------------------------------------------------

const Engine::Core::FieldList& RuleComboSpriteMap::Entry::Fields()
{
    // The list is built on the first call and shared afterwards. The quoted names are independent
    // of the members, so renaming a member does not change the name it is listed under.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<Entry>()
                                                    .Add("PrimaryRule", &Entry::PrimaryRule)
                                                    .Add("SecondaryRule", &Entry::SecondaryRule)
                                                    .Add("Sprite", &Entry::Sprite);
    return list;
}

const Engine::Core::FieldList& RuleComboSpriteMap::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<RuleComboSpriteMap>().Add("entries", &RuleComboSpriteMap::entries);
    return list;
}

// Finds the picture for a pair of rules through an index built from the entries on the first call.
// Entries changed after that are not picked up. The order of the pair matters as far as KeyOf
// tells the two rules apart.
bool RuleComboSpriteMap::TryGetSprite(int32_t primaryRule, int32_t secondaryRule, Engine::UI::Sprite*& sprite)
{
    if (!_lookup)
    {
        // The index is created before the loop, so a map without usable entries also counts as
        // built and is not scanned on each call.
        _lookup.emplace();
        // Entries without a sprite are left out, and try_emplace keeps the first entry for a key.
        // If two entries both name rules 1 and 2, the earlier one's sprite is used.
        for (const auto& entry : entries)
            if (entry.Sprite.Get() != nullptr)
                _lookup->try_emplace(KeyOf(entry.PrimaryRule, entry.SecondaryRule), entry.Sprite);
    }
    auto found = _lookup->find(KeyOf(primaryRule, secondaryRule));
    // The output is overwritten on a miss too, so the caller gets null and not its old value. A
    // stored reference that no longer resolves also counts as a miss.
    sprite = found == _lookup->end() ? nullptr : found->second.Get();
    return sprite != nullptr;
}

// Animator ------------------------------------------------------------------------------------------------------

PopupAnimatorOnly::PopupAnimatorOnly() = default;
PopupAnimatorOnly::~PopupAnimatorOnly() = default;

const Engine::Core::FieldList& PopupAnimatorOnly::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<PopupAnimatorOnly>()
                                                    .Add("animator", &PopupAnimatorOnly::animator)
                                                    .Add("openState", &PopupAnimatorOnly::openState)
                                                    .Add("closeState", &PopupAnimatorOnly::closeState);
    return list;
}

void PopupAnimatorOnly::PlayOpen()
{
    if (auto* a = animator.Get())
        a->Play(openState, 0.0f);
    else
        Log::Warning("[PopupAnimatorOnlyDBG] Animator is missing.");
}

// Starts the close state and returns at once. The play and back routines do the waiting with their
// own closeAnimationDelay, so that delay has to cover the length of the clip.
void PopupAnimatorOnly::PlayClose()
{
    if (auto* a = animator.Get())
        a->Play(closeState, 0.0f);
    else
        Log::Warning("[PopupAnimatorOnlyDBG] Animator is missing.");
}

// Summary -------------------------------------------------------------------------------------------------------

PreLevelSummaryView::PreLevelSummaryView() = default;
PreLevelSummaryView::~PreLevelSummaryView() = default;

const Engine::Core::FieldList& PreLevelSummaryView::Fields()
{
    using V = PreLevelSummaryView;
    // The base popup's fields are included first, so this list describes the whole popup and not
    // just the members added here.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<V>()
                                                    .Include<DIVovoziDozo::UI::UIPopup>()
                                                    .Add("levelLabel", &V::levelLabel)
                                                    .Add("timeSecondsLabel", &V::timeSecondsLabel)
                                                    .Add("timeExtendCountLabel", &V::timeExtendCountLabel)
                                                    .Add("timeStopCountLabel", &V::timeStopCountLabel)
                                                    .Add("autoShelfCountLabel", &V::autoShelfCountLabel)
                                                    .Add("secondaryRuleContainer", &V::secondaryRuleContainer)
                                                    .Add("ruleComboSpriteMap", &V::ruleComboSpriteMap)
                                                    .Add("ruleComboImage", &V::ruleComboImage)
                                                    .Add("hideComboImageWhenMissing", &V::hideComboImageWhenMissing)
                                                    .Add("timeExtendButton", &V::timeExtendButton)
                                                    .Add("timeStopButton", &V::timeStopButton)
                                                    .Add("autoShelfButton", &V::autoShelfButton)
                                                    .Add("storePopupTemplate", &V::storePopupTemplate)
                                                    .Add("preLevelPopupTemplate", &V::preLevelPopupTemplate);
    return list;
}

// Copies the current state, including counts changed by purchases since the popup was shown.
// OnShow uses it to show the same level again, and OpenStore sends it along on the store visit.
PreLevelSummaryData PreLevelSummaryView::Summary() const
{
    return PreLevelSummaryData(_levelId, _timeSeconds, _primaryRule, _secondaryRule, _timeExtendCount, _timeStopCount,
                               _autoShelfCount);
}

// Picks its data in order: a PreLevelSummaryData in the context, else the data applied last. The
// any_cast needs exactly that type, so another type counts as no context. With neither source the
// view is left as it is.
void PreLevelSummaryView::OnShow(const std::any& context)
{
    PreLevelSummaryData summary;
    if (const auto* given = std::any_cast<PreLevelSummaryData>(&context))
        summary = *given;
    else if (_hasData)
        summary = Summary();
    else
        return;
    // A cached wallet wins over the counts in the context, which may be out of date after a store
    // visit. If the context says 3 time extends and the wallet holds 5, 5 is shown; a negative
    // wallet count becomes 0. Without a cached wallet the context's counts stay.
    CloudWallet wallet;
    if (PlayerStateCache::TryGetWallet(wallet))
    {
        summary.TimeExtendCount = std::max(0, wallet.timeExtend);
        summary.TimeStopCount = std::max(0, wallet.timeStop);
        summary.AutoShelfCount = std::max(0, wallet.autoShelf);
    }
    Apply(summary.LevelId, summary.TimeSeconds, summary.PrimaryRule, summary.SecondaryRule, summary.TimeExtendCount,
          summary.TimeStopCount, summary.AutoShelfCount);
}

// Stores the values and redraws everything. The members must be set first, because WriteCounts and
// ApplyPicture read them instead of the parameters. Nothing is floored here, so callers pass
// counts and time that are already in range.
void PreLevelSummaryView::Apply(int32_t levelId, int32_t timeSeconds, int32_t primaryRule, int32_t secondaryRule,
                                int32_t timeExtendCount, int32_t timeStopCount, int32_t autoShelfCount)
{
    _levelId = levelId;
    _timeSeconds = timeSeconds;
    _primaryRule = primaryRule;
    _secondaryRule = secondaryRule;
    _timeExtendCount = timeExtendCount;
    _timeStopCount = timeStopCount;
    _autoShelfCount = autoShelfCount;
    // From here on HandlePurchase accepts updates, and OnShow can work without a context.
    _hasData = true;
    SetText(levelLabel, std::to_string(levelId));
    SetText(timeSecondsLabel, std::to_string(timeSeconds));
    if (auto* container = secondaryRuleContainer.Get())
        container->SetActive(secondaryRule != static_cast<int32_t>(Runtime::RuleId::None));
    WriteCounts();
    const BoostersConfig* config = BoostersConfig::ActiveConfig();
    // Visibility depends on the level, not on the count: an unlocked booster with 0 left keeps its
    // button, and pressing it opens the store.
    ShowButton(timeExtendButton, BoostersConfig::IsTimeExtendUnlockedForLevel(levelId, config));
    ShowButton(timeStopButton, BoostersConfig::IsTimeStopUnlockedForLevel(levelId, config));
    ShowButton(autoShelfButton, BoostersConfig::IsAutoShelfUnlockedForLevel(levelId, config));
    ApplyPicture();
}

void PreLevelSummaryView::WriteCounts()
{
    SetText(timeExtendCountLabel, std::to_string(_timeExtendCount));
    SetText(timeStopCountLabel, std::to_string(_timeStopCount));
    SetText(autoShelfCountLabel, std::to_string(_autoShelfCount));
}

// Shows the picture for the stored rule pair. Without a match the image is hidden if
// hideComboImageWhenMissing is set; otherwise its previous sprite and visibility remain.
void PreLevelSummaryView::ApplyPicture()
{
    Engine::UI::Image* image = ruleComboImage.Get();
    if (image == nullptr)
        return;
    Engine::UI::Sprite* sprite = nullptr;
    if (auto* map = ruleComboSpriteMap.Get(); map != nullptr && map->TryGetSprite(_primaryRule, _secondaryRule, sprite))
    {
        image->SetSprite(sprite);
        // An earlier miss or Clear may have hidden the image, so setting the sprite alone would
        // not be enough.
        image->Object().SetActive(true);
        return;
    }
    if (hideComboImageWhenMissing)
        image->Object().SetActive(false);
}

// Empties the view and drops its data. Afterwards purchases are ignored and OnShow needs a context
// again, until the next Apply.
void PreLevelSummaryView::Clear()
{
    _hasData = false;
    _levelId = _timeSeconds = _primaryRule = _secondaryRule = 0;
    _timeExtendCount = _timeStopCount = _autoShelfCount = 0;
    for (auto* label :
         {&levelLabel, &timeSecondsLabel, &timeExtendCountLabel, &timeStopCountLabel, &autoShelfCountLabel})
        SetText(*label, "");
    ShowButton(timeExtendButton, false);
    ShowButton(timeStopButton, false);
    ShowButton(autoShelfButton, false);
    if (auto* container = secondaryRuleContainer.Get())
        container->SetActive(false);
    if (hideComboImageWhenMissing)
        if (auto* image = ruleComboImage.Get())
            image->Object().SetActive(false);
}

void PreLevelSummaryView::OnEnable()
{
    // The event outlives every scene: the handler goes through a weak handle, so a popup destroyed without being
    // disabled (a torn-down world) is never called.
    Engine::World::Ref<PreLevelSummaryView> self(this);
    // Only the id is kept, and OnDisable needs it to take the handler off the shared event again.
    _purchaseSubscription = UI::Store::StorePurchaseEvents::Purchased()
                                .Add(
                                    [self](UI::Store::StorePurchaseUpdate update)
                                    {
                                        if (auto* view = self.Get())
                                            view->HandlePurchase(std::move(update));
                                    })
                                .Id();
    _storeListeners.clear();
    // All three booster buttons do the same thing: they open the store. Each listener id is stored
    // with its button so that OnDisable can pair them up again.
    for (auto* button : {&timeExtendButton, &timeStopButton, &autoShelfButton})
        if (auto* b = button->Get())
            _storeListeners.emplace_back(*button, b->OnClick().AddListener([this] { OpenStore(); }).Id());
}

// Undoes OnEnable, so switching the popup off and on does not leave a second set of handlers
// behind. Buttons that no longer resolve are skipped.
void PreLevelSummaryView::OnDisable()
{
    UI::Store::StorePurchaseEvents::Purchased().Remove(Engine::Core::Subscription(_purchaseSubscription));
    _purchaseSubscription = 0;
    for (const auto& [button, id] : _storeListeners)
        if (auto* b = button.Get())
            b->OnClick().RemoveListener(Engine::Core::Subscription(id));
    _storeListeners.clear();
}

// Brings the held counts up to date while the popup is open. Before the first Apply and after
// Clear there is nothing to update, so the event is dropped.
void PreLevelSummaryView::HandlePurchase(UI::Store::StorePurchaseUpdate update)
{
    if (!_hasData)
        return;
    // An absolute count takes precedence over a change. Holding 2, a count of 7 gives 7 and a
    // change of +3 gives 5; holding 1, a change of -4 gives 0. An item the update does not mention
    // keeps its value.
    auto follow = [&update](const char* item, int32_t& held)
    {
        int32_t value = 0;
        if (update.TryGetItemCount(item, value))
            held = std::max(0, value);
        else if (update.TryGetItemDelta(item, value) && value != 0)
            held = std::max(0, held + value);
    };
    follow("TIME_EXTEND", _timeExtendCount);
    // The store's item name for the time stop booster is TIME_PAUSE, so the two names differ here
    // on purpose of the lookup.
    follow("TIME_PAUSE", _timeStopCount);
    follow("AUTO_SHELF", _autoShelfCount);
    // Rewriting the counts is enough, because button visibility and the rule picture do not depend
    // on them.
    WriteCounts();
}

// Swaps the summary for the store. It checks everything it needs before it commits, so a failed
// attempt leaves the summary open and the buttons usable.
void PreLevelSummaryView::OpenStore()
{
    if (_openingStore)
        return;
    DIVovoziDozo::UI::UIPopupManager* manager = Manager();
    if (manager == nullptr)
        manager = ActiveManager();
    if (manager == nullptr)
    {
        Log::Warning("[PreLevelSummaryView] PopupManager not available; cannot open store.");
        return;
    }
    if (storePopupTemplate.Get() == nullptr)
    {
        Log::Warning("[PreLevelSummaryView] Store popup template is not assigned.");
        return;
    }
    // Templates are named, never live objects, so the summary can be shown again from its template after the
    // manager has destroyed this instance.
    Engine::World::TemplateRef again =
        preLevelPopupTemplate.IsSet() ? preLevelPopupTemplate : Engine::World::TemplateRef();
    // Set only after the checks have passed. It stops a second press from starting another store
    // visit.
    _openingStore = true;
    // The routine belongs to the manager because this popup is about to end. Summary() is
    // evaluated here, so the routine owns a copy and does not need this instance later.
    manager->StartRoutine(StoreVisitRoutine(Engine::World::Ref<DIVovoziDozo::UI::UIPopupManager>(manager),
                                            storePopupTemplate, again, Summary()));
    // Must come last, since completing can destroy this instance. Custom sets a store visit apart
    // from Confirm, used for play, and Cancel, used for going back.
    Complete(DIVovoziDozo::UI::UIPopupResult::Custom);
}

// Store return --------------------------------------------------------------------------------------------------

StoreReturnHook::StoreReturnHook() = default;
StoreReturnHook::~StoreReturnHook() = default;

// Arms the hook. Until a manager and a summary template have been set, RequestReopen does nothing,
// so a hook that has just been added cannot trigger a summary.
void StoreReturnHook::Configure(DIVovoziDozo::UI::UIPopupManager* popupManager,
                                Engine::World::TemplateRef preLevelPopup, PreLevelSummaryData context)
{
    _popupManager = popupManager;
    _preLevelPopup = std::move(preLevelPopup);
    _context = context;
}

void StoreReturnHook::OnDisable()
{
    RequestReopen();
}

void StoreReturnHook::OnDestroy()
{
    RequestReopen();
}

// Called from both OnDisable and OnDestroy, because a closing store may go through either or both.
// The flag lets only the first call through, so a store that is disabled and then destroyed brings
// back one summary.
void StoreReturnHook::RequestReopen()
{
    if (_reopenRequested || !_popupManager || _preLevelPopup.Get() == nullptr)
        return;
    _reopenRequested = true;
    // Started on the manager, as the hook's own object is being switched off or destroyed. The
    // routine receives the handle, template and data as arguments and does not need the hook any
    // more.
    _popupManager->StartRoutine(ReopenRoutine(_popupManager, _preLevelPopup, _context));
}

// Play and back -------------------------------------------------------------------------------------------------

PreLevelPlayHandler::PreLevelPlayHandler() = default;
PreLevelPlayHandler::~PreLevelPlayHandler() = default;

const Engine::Core::FieldList& PreLevelPlayHandler::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<PreLevelPlayHandler>()
            .Add("playButton", &PreLevelPlayHandler::playButton)
            .Add("popupAnimator", &PreLevelPlayHandler::popupAnimator)
            .Add("playCloseAnimation", &PreLevelPlayHandler::playCloseAnimation)
            .Add("closeAnimationDelay", &PreLevelPlayHandler::closeAnimationDelay);
    return list;
}

void PreLevelPlayHandler::OnStart()
{
    if (auto* button = playButton.Get())
    {
        button->OnClick().AddListener(this, &PreLevelPlayHandler::Play);
        _listening = true;
    }
    else
    {
        Log::Warning("[PreLevelPlayHandlerDBG] Play button reference is missing.");
    }
}

// Removes the listener only if OnStart added it and the button still resolves, since the button
// can be gone first.
void PreLevelPlayHandler::OnDestroy()
{
    if (_listening)
        if (auto* button = playButton.Get())
            button->OnClick().RemoveListener(this, &PreLevelPlayHandler::Play);
    _listening = false;
}

// Presses are ignored while a start is already under way; otherwise tapping during the close
// animation would request gameplay more than once.
void PreLevelPlayHandler::Play()
{
    if (_firing)
        return;
    _firing = true;
    StartRoutine(PlayRoutine());
}

Engine::World::Routine PreLevelPlayHandler::PlayRoutine()
{
    if (playCloseAnimation)
        if (auto* animator = popupAnimator.Get())
            animator->PlayClose();
    // Without the animation, or with a delay of 0 or less, there is no wait and the routine goes
    // straight on.
    if (playCloseAnimation && closeAnimationDelay > 0.0f)
        co_await Engine::World::Wait::Seconds(closeAnimationDelay);
    // Completing destroys the popup (and this routine with it), so the request goes out first.
    _firing = false;
    // The request does not depend on the popup lookup below, so gameplay is asked for even when
    // this object carries no popup component.
    RequestGameplayThroughInterlude();
    if (auto* popup = GetComponent<DIVovoziDozo::UI::UIPopup>())
        popup->Complete(DIVovoziDozo::UI::UIPopupResult::Confirm);
}

PreLevelBackToHome::PreLevelBackToHome() = default;
PreLevelBackToHome::~PreLevelBackToHome() = default;

const Engine::Core::FieldList& PreLevelBackToHome::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<PreLevelBackToHome>()
            .Add("backButton", &PreLevelBackToHome::backButton)
            .Add("popupAnimator", &PreLevelBackToHome::popupAnimator)
            .Add("playCloseAnimation", &PreLevelBackToHome::playCloseAnimation)
            .Add("closeAnimationDelay", &PreLevelBackToHome::closeAnimationDelay);
    return list;
}

void PreLevelBackToHome::OnStart()
{
    if (auto* button = backButton.Get())
    {
        button->OnClick().AddListener(this, &PreLevelBackToHome::ShowHome);
        _listening = true;
    }
}

void PreLevelBackToHome::OnDestroy()
{
    if (_listening)
        if (auto* button = backButton.Get())
            button->OnClick().RemoveListener(this, &PreLevelBackToHome::ShowHome);
    _listening = false;
}

// Only the first press starts the closing routine; later ones are ignored until it has finished
// waiting.
void PreLevelBackToHome::ShowHome()
{
    if (_closing)
        return;
    _closing = true;
    StartRoutine(CloseRoutine());
}

// Follows the same steps as the play routine but requests no scene: completing with Cancel is all
// that happens, and reacting to it is left to whoever receives the popup's result.
Engine::World::Routine PreLevelBackToHome::CloseRoutine()
{
    if (playCloseAnimation)
        if (auto* animator = popupAnimator.Get())
            animator->PlayClose();
    if (playCloseAnimation && closeAnimationDelay > 0.0f)
        co_await Engine::World::Wait::Seconds(closeAnimationDelay);
    // Cleared before Complete, which may destroy this component. If no popup is found, the object
    // stays and the back button can be pressed again.
    _closing = false;
    if (auto* popup = GetComponent<DIVovoziDozo::UI::UIPopup>())
        popup->Complete(DIVovoziDozo::UI::UIPopupResult::Cancel);
    else
        Log::Warning("[PreLevelBackToHomeDBG] UIPopup not found. Cannot close popup.");
}

} // namespace QLX::Playground
