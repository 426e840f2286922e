/*
 * Runs the store popup: it pauses the level while shown, builds a row for each catalog entry it
 * can sell, and carries out coin and real-money purchases. OnShow starts RefreshAsync, which waits
 * for sign-in, prepares the services the entries need and rebuilds the rows. Pressing a row starts
 * a purchase coroutine, whose result goes into PlayerStateCache, then out through
 * StorePurchaseEvents, and ends in another refresh. _refreshGeneration retires a refresh once a
 * newer one starts, and _busy turns away a purchase while another runs. After a co_await, code
 * must check that the popup is alive before it touches the screen.
 */
#include "game/store/StorePopupController.h"

#include "platform/engine/Template.h"

#include "framework/core/ServicesLocator.h"
#include "framework/services/economy/EconomyTypes.h"
#include "framework/services/economy/IEconomyService.h"
#include "framework/services/iap/IIapService.h"
#include "framework/services/iap/IapServiceRegistrar.h"
#include "framework/services/iap/IapTypes.h"
#include "game/board/BoardInteractionController.h"
#include "game/board/HUDTimer.h"
#include "game/board/QLXGameplayInput.h"
#include "game/play/BoosterEconomyConfigProvider.h"
#include "game/play/BoostersConfig.h"
#include "game/shared/EconomyProgressSync.h"
#include "game/shared/GameAdsProductIds.h"
#include "game/shared/GameEconomySettings.h"
#include "game/shared/PopupInputIsolationScope.h"
#include "game/shared/StorePurchaseEvents.h"
#include "game/state/CloudCodeApi.h"
#include "game/state/LevelProgressData.h"
#include "game/state/LevelProgressStore.h"
#include "game/state/PlayerStateCache.h"
#include "game/store/StoreArt.h"
#include "game/store/StoreItemView.h"
#include "platform/cloud/Economy.h"
#include "platform/core/Culture.h"
#include "platform/core/Decimal.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/CancellationTokenSource.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Tasks.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/UiRaycaster.h"

#include <algorithm>
#include <map>

namespace QLX::Playground::UI::Store
{
namespace
{

using DIVovoziDozo::ServicesLocator;
using DIVovoziDozo::Services::Economy::EconomyItemType;
using DIVovoziDozo::Services::Iap::IapProductDefinition;
using DIVovoziDozo::Services::Iap::IapProductInfo;
using DIVovoziDozo::Services::Iap::IapProductType;
using DIVovoziDozo::Services::Iap::IIapService;
using Engine::Core::Log;
using Engine::Core::Strings::IsNullOrWhiteSpace;
using Engine::Core::Strings::Trim;

constexpr int kSignInPollMilliseconds = 100;
constexpr float kSignInTimeoutSeconds = 6.0f;
constexpr int kIapInitTimeoutMilliseconds = 8000;

std::string Bool(bool value)
{
    return value ? "True" : "False";
}

// The inventory id a booster purchase changes; empty for every other id.
std::string InventoryIdOfPurchase(const std::string& purchaseId)
{
    if (purchaseId == "BUY_EXTENDER_TIME")
        return CloudItemIds::TimeExtend;
    if (purchaseId == "BUY_TIME_PAUSE")
        return CloudItemIds::TimeStop;
    // BUY_AUTO_SHELF ends here too, so ApplyDurationTag gives its row an empty tag.
    return {};
}

// The three bookmark packs have one id as a product and another in the economy configuration,
// where ResolvePackTag looks up their rewards. Any other product is looked up under its own id.
std::string EconomyIdOfProduct(const std::string& productId)
{
    if (productId == "001_bookmarks_pack_small")
        return "BOOKMARKS-PACK-SMALL";
    if (productId == "002_bookmarks_pack_medium")
        return "BOOKMARKS-PACK-MEDIUM";
    if (productId == "003_bookmarks_pack_large")
        return "BOOKMARKS-PACK-LARGE";
    return productId;
}

// Compares ids exactly, so the caller trims them first. An id that is not one of the three
// boosters counts as unlocked, which keeps other coin offers from being filtered out at any level.
bool IsUnlockedBoosterPurchase(const std::string& id, int32_t level)
{
    const BoostersConfig* config = BoostersConfig::ActiveConfig();
    if (id == "BUY_EXTENDER_TIME")
        return BoostersConfig::IsTimeExtendUnlockedForLevel(level, config);
    if (id == "BUY_TIME_PAUSE")
        return BoostersConfig::IsTimeStopUnlockedForLevel(level, config);
    if (id == "BUY_AUTO_SHELF")
        return BoostersConfig::IsAutoShelfUnlockedForLevel(level, config);
    return true;
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647.
int32_t ClampToInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Works out the booster counts after a purchase from the wallet before it. A booster without a
// delta keeps its count, and a result below zero becomes 0: a count of 2 with a delta of -3 gives
// 0.
StorePurchaseUpdate::ItemMap WalletCounts(const CloudWallet& wallet, const std::map<std::string, int32_t>& deltas)
{
    const auto after = [&deltas](int32_t before, const char* id)
    {
        const auto found = deltas.find(id);
        const int64_t delta = found == deltas.end() ? 0 : found->second;
        // Added in 64 bits, so a count near the int32 limit cannot overflow before it is clamped.
        return ClampToInt32(std::max<int64_t>(static_cast<int64_t>(before) + delta, 0));
    };
    return {{CloudItemIds::TimeExtend, after(wallet.timeExtend, CloudItemIds::TimeExtend)},
            {CloudItemIds::TimeStop, after(wallet.timeStop, CloudItemIds::TimeStop)},
            {CloudItemIds::AutoShelf, after(wallet.autoShelf, CloudItemIds::AutoShelf)}};
}

} // namespace

StorePopupController::StorePopupController() = default;
StorePopupController::~StorePopupController() = default;

const std::string& StorePopupController::CurrencyId() const
{
    // An override made only of spaces counts as unset.
    return IsNullOrWhiteSpace(currencyIdOverride) ? GameEconomySettings::CurrencyId() : currencyIdOverride;
}

StorePopupController::SpriteRef StorePopupController::IconOf(const StoreCatalog::Entry& entry) const
{
    const std::string& name = IsNullOrWhiteSpace(entry.Icon) ? itemIconOverride : entry.Icon;
    return StoreArt::Icon(name);
}

// ---- show and hide

void StorePopupController::OnShow(const std::any&)
{
    IsolateInput();
    PauseLevel();
    // Showing the popup again without a hide in between must not register it twice, or each
    // purchase event would be handled twice.
    if (!_subscribed)
    {
        StorePurchaseEvents::Purchased().Add(this, &StorePopupController::HandlePurchaseUpdate);
        _subscribed = true;
    }
    // Not awaited, so the popup appears at once and its rows follow when the refresh gets that
    // far.
    RefreshAsync().ForgetLogged();
}

void StorePopupController::OnHide()
{
    if (_subscribed)
    {
        StorePurchaseEvents::Purchased().Remove(this, &StorePopupController::HandlePurchaseUpdate);
        _subscribed = false;
    }
    // The scope is missing when IsolateInput found no raycaster, so its absence is normal here.
    if (auto* scope = GetComponent<QLX::Playground::UI::PopupInputIsolationScope>())
        scope->Release();
    ResumeLevel();
}

void StorePopupController::OnDestroy()
{
    // A store destroyed without being hidden must not stay in the game-wide listener list.
    if (_subscribed)
    {
        StorePurchaseEvents::Purchased().Remove(this, &StorePopupController::HandlePurchaseUpdate);
        _subscribed = false;
    }
    // Moves the number on, so a refresh still waiting on a co_await counts as superseded and stops
    // at its next check.
    ++_refreshGeneration;
}

void StorePopupController::RequestClose()
{
    // A close request during a purchase is dropped, not remembered; the player has to ask again
    // once the purchase has ended.
    if (_busy)
        return;
    // With a manager, Complete passes the result on, and the callback StoreOpenButton gave the
    // manager frees the store lock. Without one, the popup hides and destroys itself, and the hook
    // components on the instance do that work on disable.
    if (Manager() != nullptr)
    {
        Complete(DIVovoziDozo::UI::UIPopupResult::Cancel);
        return;
    }
    HideImmediate();
    Engine::World::Destroy(Object());
}

void StorePopupController::IsolateInput()
{
    auto* raycaster = Object().GetInParent<Engine::UI::UiRaycaster>(Engine::World::Inactive::Include);
    if (raycaster == nullptr)
    {
        Log::Warning("[STORE] Popup input isolation skipped: GraphicRaycaster not found.");
        // Not fatal: the store still opens, only without input isolation.
        return;
    }
    auto* scope = GetComponent<QLX::Playground::UI::PopupInputIsolationScope>();
    // The component stays on the object between shows; OnHide only releases it, and Initialize is
    // called again on each show.
    if (scope == nullptr)
        scope = Object().AddComponent<QLX::Playground::UI::PopupInputIsolationScope>();
    scope->Initialize(raycaster);
}

// Stops the timer, the board interaction and the gameplay input, and records for each whether this
// popup was the one to stop it. ResumeLevel restarts only what was recorded, so a timer that was
// already paused before the store opened stays paused afterwards. Until ResumeLevel runs, further
// calls do nothing.
void StorePopupController::PauseLevel()
{
    if (_pauseApplied)
        return;
    _pauseApplied = true;
    // The search runs only while the Ref is empty, so objects found on an earlier show are used
    // again. Outside a level nothing may be found, and the matching step below is then skipped.
    if (!_timer)
        _timer = Engine::World::FindFirst<QLX::Runtime::HUDTimer>();
    if (!_interaction)
        _interaction = Engine::World::FindFirst<QLX::Runtime::BoardInteractionController>();
    if (!_gameplayInput)
        _gameplayInput = Engine::World::FindFirst<QLX::Runtime::QLXGameplayInput>();
    if (auto* timer = _timer.Get(); timer != nullptr && timer->IsRunning())
    {
        timer->Pause();
        _resumeTimer = true;
    }
    if (auto* interaction = _interaction.Get(); interaction != nullptr && interaction->IsActiveAndEnabled())
    {
        interaction->SetEnabled(false);
        _resumeInteraction = true;
    }
    if (auto* input = _gameplayInput.Get(); input != nullptr && input->IsActiveAndEnabled())
    {
        input->SetEnabled(false);
        _resumeInput = true;
    }
}

void StorePopupController::ResumeLevel()
{
    // Each object may have been destroyed while the store was open, so its Ref is checked again
    // before use.
    if (_resumeInteraction)
        if (auto* interaction = _interaction.Get())
            interaction->SetEnabled(true);
    if (_resumeTimer)
        if (auto* timer = _timer.Get())
            timer->Resume();
    if (_resumeInput)
        if (auto* input = _gameplayInput.Get())
            input->SetEnabled(true);
    // Reset even for objects that are gone, so the next PauseLevel starts with a fresh record.
    _resumeTimer = false;
    _resumeInteraction = false;
    _resumeInput = false;
    _pauseApplied = false;
}

// ---- refresh

Engine::World::Task<bool> StorePopupController::WaitForSignInAsync()
{
    // The common case returns without waiting. Otherwise the loop polls until the player is signed
    // in, the time limit is reached, or the popup is hidden or destroyed; all but the first give
    // false.
    if (CloudCodeApi::IsSignedIn())
        co_return true;
    float elapsed = 0.0f;
    while (IsActiveAndEnabled())
    {
        co_await Engine::World::Delay(kSignInPollMilliseconds);
        // Counts nominal time, not measured time: 0.1 stands for the 100 ms delay above, so the
        // two must be changed together. The 6 second limit is reached after about 60 polls.
        elapsed += 0.1f;
        // The popup can be hidden or destroyed during the delay, so both are checked before the
        // sign-in state counts.
        if (!IsAlive() || !IsActiveAndEnabled())
            co_return false;
        if (CloudCodeApi::IsSignedIn())
            co_return true;
        if (!(elapsed < kSignInTimeoutSeconds))
            co_return false;
    }
    co_return false;
}

// The level the player is due to play next: one above the highest completed level that either the
// local save or the cached summary knows. Local 4 and summary 6 give 7, and with nothing completed
// the result is 1.
int32_t StorePopupController::StoreProgressionLevel() const
{
    int32_t last = std::max(Runtime::LevelProgressStore::LoadLocalOnly().lastCompletedLevelId, 0);
    CloudProgressSummary summary;
    if (PlayerStateCache::TryGetProgressSummary(summary))
        last = std::max(last, summary.lastCompletedLevelId);
    return std::max(last + 1, 1);
}

// Takes the catalog's entries or, if the catalog is missing or empty, builds a single coin
// purchase from the popup's override fields. Boosters not yet unlocked at the player's level are
// then dropped. The result may be empty, and RefreshAsync then clears the list.
std::vector<StoreCatalog::Entry> StorePopupController::ResolveEntries() const
{
    std::vector<StoreCatalog::Entry> entries;
    if (const StoreCatalog* catalog = storeCatalog.Get(); catalog != nullptr && !catalog->Entries().empty())
    {
        entries = catalog->Entries();
    }
    else
    {
        StoreCatalog::Entry fallback;
        fallback.PurchaseType = StorePurchaseType::EconomyVirtualPurchase;
        fallback.PurchaseId = IsNullOrWhiteSpace(virtualPurchaseIdOverride)
                                  ? GameEconomySettings::TimeExtendPurchaseId()
                                  : virtualPurchaseIdOverride;
        fallback.Title = titleOverride;
        fallback.DescriptionKey = descriptionOverride;
        fallback.Icon = itemIconOverride;
        if (IsNullOrWhiteSpace(fallback.PurchaseId))
            return {};
        entries.push_back(fallback);
    }
    const int32_t level = StoreProgressionLevel();
    std::vector<StoreCatalog::Entry> kept;
    for (const auto& entry : entries)
    {
        // Only coin purchases are tied to a level; real-money entries pass whatever the level is.
        if (entry.PurchaseType == StorePurchaseType::EconomyVirtualPurchase &&
            !IsUnlockedBoosterPurchase(Trim(entry.PurchaseId), level))
            continue;
        kept.push_back(entry);
    }
    return kept;
}

// Returns no status: failure shows only in _economy being null or unavailable, so callers have to
// check it after the await.
Engine::World::Task<> StorePopupController::EnsureEconomyAsync()
{
    if (_economy && _economy->IsAvailable())
        co_return;
    // A service that is no longer available is dropped before the lookup, so a failed lookup
    // leaves null and not the old service.
    _economy.reset();
    EconomyProgressSync::EconomyServicePtr service;
    if (EconomyProgressSync::TryGetEconomyService(service) && service)
    {
        _economy = service;
        co_await service->InitializeAsync({});
        co_return;
    }
    Log::Warning("[STORE] Economy service not available via ServicesLocator.");
}

// The entries come by value, because a reference parameter of a coroutine could dangle once the
// caller's vector is gone. The other coroutines here take their strings by value for the same
// reason.
Engine::World::Task<bool> StorePopupController::EnsureIapInitializedAsync(std::vector<StoreCatalog::Entry> entries)
{
    if (_iap && _iap->IsInitialized())
    {
        Log::Info(Engine::Core::Format("{0} IAP already initialized type={1} available={2}.", LogTag,
                                       Engine::Core::TypeRegistry::TypeNameOf(*_iap), Bool(_iap->IsAvailable())));
        co_return _iap->IsAvailable();
    }
    // Has to come before the lookup, since the locator can only return a service that has been
    // registered.
    DIVovoziDozo::Services::Iap::IapServiceRegistrar::EnsureRegistered(true);
    std::shared_ptr<IIapService> service;
    if (!ServicesLocator::TryGet(service) || !service)
    {
        Log::Warning("[STORE] IAP service not available via ServicesLocator.");
        co_return false;
    }
    // Stored before initialization, so BuildIapRow can ask the service for product info even when
    // this method ends with false.
    _iap = service;
    Log::Info(Engine::Core::Format("{0} IAP service resolved type={1} available={2} initialized={3}.", LogTag,
                                   Engine::Core::TypeRegistry::TypeNameOf(*service), Bool(service->IsAvailable()),
                                   Bool(service->IsInitialized())));
    std::vector<IapProductDefinition> products;
    std::string ids;
    for (const auto& entry : entries)
    {
        if (entry.PurchaseType != StorePurchaseType::IapProduct)
            continue;
        const std::string id = Trim(entry.PurchaseId);
        // Entries with a blank id are left out of the product list; if none remain, initialization
        // is skipped.
        if (id.empty())
            continue;
        products.emplace_back(id, IapProductType::Consumable);
        ids += (ids.empty() ? "" : ",") + id;
    }
    if (products.empty())
    {
        Log::Warning("[STORE] IAP initialization skipped: no products in catalog.");
        co_return false;
    }
    Log::Info(
        Engine::Core::Format("{0} IAP products count={1} ids={2}.", LogTag, static_cast<int>(products.size()), ids));
    // Limits initialization to 8 seconds. A cancellation arrives as OperationCanceledError and is
    // turned into an ordinary false; other errors go on to the caller.
    Engine::World::CancellationTokenSource timeout;
    timeout.CancelAfter(kIapInitTimeoutMilliseconds);
    bool result = false;
    try
    {
        result = co_await service->InitializeAsync(products, timeout.Token());
    }
    catch (const Engine::Core::OperationCanceledError&)
    {
        result = false;
    }
    Log::Info(Engine::Core::Format("{0} IAP InitializeAsync completed result={1} available={2} initialized={3}.",
                                   LogTag, Bool(result), Bool(service->IsAvailable()), Bool(service->IsInitialized())));
    // Both are needed: initialization has to report success and the service has to be available
    // afterwards.
    co_return result && service->IsAvailable();
}

// Rebuilds the whole list. Each run takes a new generation number and checks it after each wait.
// If run 4 is still waiting when run 5 starts, run 4 stops at its next check and only run 5 goes
// on to build rows.
Engine::World::Task<> StorePopupController::RefreshAsync()
{
    const uint64_t generation = ++_refreshGeneration;
    // Also true for a destroyed popup, whatever the number says.
    const auto superseded = [this, generation] { return !IsAlive() || generation != _refreshGeneration; };
    if (!contentRoot || !storeItemPrefab.Get())
    {
        Log::Warning("[STORE] Missing contentRoot or storeItemPrefab.");
        co_return;
    }
    const bool signedIn = co_await WaitForSignInAsync();
    if (superseded())
        co_return;
    Log::Info(Engine::Core::Format("{0} Refresh start signedIn={1} authSignedIn={2}.", LogTag, Bool(signedIn),
                                   Bool(CloudCodeApi::IsSignedIn())));
    if (!signedIn)
    {
        Log::Warning("[STORE] Nimbo sign-in not completed; store content unavailable.");
        // Rows from an earlier refresh go as well, so none of them stays pressable while the
        // player is not signed in.
        ClearList();
        co_return;
    }
    std::vector<StoreCatalog::Entry> entries = ResolveEntries();
    Log::Info(Engine::Core::Format("{0} Catalog entries={1}.", LogTag, static_cast<int>(entries.size())));
    if (entries.empty())
    {
        Log::Warning("[STORE] Store catalog has no entries.");
        ClearList();
        co_return;
    }
    CloudWallet cached;
    // A wallet already in the cache saves the request; the online check below applies in both
    // cases.
    if (!PlayerStateCache::TryGetWallet(cached))
    {
        co_await PlayerStateCache::RefreshAsync({}, false, {}, false);
        if (superseded())
            co_return;
    }
    if (!PlayerStateCache::IsOnline())
    {
        Log::Warning("[STORE] PlayerStateCache offline; store content unavailable.");
        ClearList();
        co_return;
    }
    // Only the services that the entries call for are started, so a catalog with coin offers alone
    // never initializes the purchase service.
    const bool anyEconomy = std::any_of(entries.begin(), entries.end(),
                                        [](const StoreCatalog::Entry& e)
                                        { return e.PurchaseType == StorePurchaseType::EconomyVirtualPurchase; });
    const bool anyIap =
        std::any_of(entries.begin(), entries.end(),
                    [](const StoreCatalog::Entry& e) { return e.PurchaseType == StorePurchaseType::IapProduct; });
    if (anyEconomy)
    {
        Log::Info("[STORE] Economy required; initializing.");
        co_await EnsureEconomyAsync();
        if (superseded())
            co_return;
        // Being available is not enough: a service that is not backed by the cloud is refused as
        // well.
        if (!_economy || !_economy->IsCloudBacked() || !_economy->IsAvailable())
        {
            const std::string type = _economy ? Engine::Core::TypeRegistry::TypeNameOf(*_economy) : "null";
            const std::string cloud = _economy ? Bool(_economy->IsCloudBacked()) : "";
            const std::string available = _economy ? Bool(_economy->IsAvailable()) : "";
            Log::Warning(Engine::Core::Format("{0} Economy service unavailable (type={1}, cloud={2}, available={3}).",
                                              LogTag, type, cloud, available));
            ClearList();
            co_return;
        }
        const bool synced = co_await EconomyProgressSync::TrySyncEconomyConfigOnceAsync();
        if (superseded())
            co_return;
        Log::Info(Engine::Core::Format("{0} Economy config sync result={1}.", LogTag, Bool(synced)));
        // A failed sync only warns. The rows are still built from the definitions that can be
        // found.
        if (!synced)
            Log::Warning("[STORE] Economy configuration sync failed; check Nimbo environment/publish state.");
    }
    if (anyIap)
    {
        // The quantity tags of packs read their rewards from the same configuration, so it is
        // needed without coin offers too. With coin offers, the block above has already tried the
        // sync.
        if (!anyEconomy)
        {
            const bool synced = co_await EconomyProgressSync::TrySyncEconomyConfigOnceAsync();
            if (superseded())
                co_return;
            Log::Info(Engine::Core::Format("{0} Economy config sync for IAP result={1}.", LogTag, Bool(synced)));
            if (!synced)
                Log::Warning(
                    "[STORE] Economy configuration sync failed for IAP; check Nimbo environment/publish state.");
        }
        const bool iapReady = co_await EnsureIapInitializedAsync(entries);
        if (superseded())
            co_return;
        Log::Info(Engine::Core::Format("{0} IAP init result={1} serviceAvailable={2}.", LogTag, Bool(iapReady),
                                       _iap ? Bool(_iap->IsAvailable()) : std::string()));
        // Failure does not end the refresh: products without info get a row with the entry's own
        // price text and no action. On success, leftover deliveries are credited in a separate
        // task, which can set _busy while the rows below are being built; BuildIapRow allows for
        // that.
        if (!iapReady)
            Log::Warning("[STORE] IAP initialization failed; prices may be unavailable.");
        else
            CreditPendingPurchasesAsync().ForgetLogged();
    }
    // Read once, so all coin rows of this refresh are judged against the same balance.
    const std::optional<int32_t> balance = UpdateWalletUi();
    Log::Info(std::string("[STORE] Wallet balance=") + (balance ? std::to_string(*balance) : "null") + ".");
    // Cleared only after the long waits above, so the old rows stay on screen until new ones can
    // be built.
    ClearList();
    _filteredEntries = entries;
    for (const auto& entry : entries)
    {
        if (entry.PurchaseType == StorePurchaseType::EconomyVirtualPurchase)
        {
            // Awaited one at a time, which keeps the rows in catalog order even when one
            // definition takes longer to arrive than the next.
            co_await BuildEconomyRowAsync(entry, balance, generation);
            if (superseded())
                co_return;
        }
        else if (entry.PurchaseType == StorePurchaseType::IapProduct)
        {
            BuildIapRow(entry);
        }
    }
    // Possible even with entries to show, for example when no definition was found or the row
    // prefab has no StoreItemView.
    if (_itemViews.empty())
    {
        Log::Warning("[STORE] No store items created.");
        ClearList();
    }
}

// Setting the busy state does not disable rows; the purchase handlers check _busy themselves.
// Ending it enables the packs that BuildIapRow listed while something was running.
void StorePopupController::SetBusy(bool busy)
{
    _busy = busy;
    if (busy)
        return;
    // A held row may have been destroyed since it was listed, so each Ref is checked.
    for (const auto& view : _heldUntilIdle)
        if (auto* row = view.Get())
            row->SetPurchaseInteractable(true);
    _heldUntilIdle.clear();
}

void StorePopupController::ClearList()
{
    _itemViews.clear();
    // These rows are among those destroyed below, so a later SetBusy(false) has nothing left to
    // enable in them.
    _heldUntilIdle.clear();
    if (auto* root = contentRoot.Get())
    {
        // Collected first, because detaching a child changes ChildCount and the indexes of the
        // others during the loop.
        std::vector<Engine::World::SceneObject*> children;
        for (int i = 0; i < root->Transform().ChildCount(); ++i)
            children.push_back(&root->Transform().GetChild(i).Object());
        for (auto it = children.rbegin(); it != children.rend(); ++it)
        {
            // Gone from the list at once, so a rebuild in the same frame does not count it.
            (*it)->SetActive(false);
            (*it)->Transform().SetParent(nullptr, false);
            Engine::World::Destroy(**it);
        }
    }
}

// Returns null when the prefab or the content root is missing, or when the prefab has no
// StoreItemView. Callers then skip the entry.
StoreItemView* StorePopupController::CreateRow(const std::string& purchaseId)
{
    Engine::World::Template* prefab = storeItemPrefab.Get();
    auto* root = contentRoot.Get();
    if (prefab == nullptr || root == nullptr)
        return nullptr;
    Engine::World::SceneObject& row = Engine::World::Instantiate(*prefab, &root->Transform(), false);
    // Named after what it sells, so scripts and tests find a row by path.
    row.SetName("Item_" + Trim(purchaseId));
    auto* view = row.GetComponent<StoreItemView>();
    if (view == nullptr)
    {
        // An instance that cannot be configured must not stay behind in the list as an empty row.
        Engine::World::Destroy(row);
        return nullptr;
    }
    return view;
}

// Finds the definition in the cache or, failing that, through the economy service, and creates the
// row only after that wait. generation is the number of the calling refresh: if a newer one has
// started meanwhile, nothing is added to the list that the newer one is building.
Engine::World::Task<> StorePopupController::BuildEconomyRowAsync(StoreCatalog::Entry entry,
                                                                 std::optional<int32_t> balance, uint64_t generation)
{
    const std::string purchaseId = Trim(entry.PurchaseId);
    if (purchaseId.empty() || !_economy)
    {
        Log::Warning(Engine::Core::Format("{0} Economy entry skipped purchaseId='{1}' economyServiceNull={2}.", LogTag,
                                          purchaseId, Bool(!_economy)));
        co_return;
    }
    PurchasePtr definition;
    if (!EconomyProgressSync::TryGetCachedVirtualPurchase(purchaseId, definition) || !definition)
    {
        definition = co_await _economy->GetVirtualPurchaseAsync(purchaseId, {});
        if (!IsAlive() || generation != _refreshGeneration)
            co_return;
        EconomyProgressSync::CacheVirtualPurchase(definition);
    }
    if (!definition)
    {
        Log::Warning("[STORE] Virtual purchase '" + purchaseId + "' not found.");
        co_return;
    }
    StoreItemView* view = CreateRow(purchaseId);
    if (view == nullptr)
        co_return;
    // Only a cost in the store's currency counts as the price. Without one it stays 0.
    int32_t price = 0;
    for (const auto& cost : definition->Costs)
        if (cost.ItemType == EconomyItemType::Currency && cost.ItemId == CurrencyId())
        {
            price = cost.Amount;
            break;
        }
    Log::Info(Engine::Core::Format("{0} Economy item id='{1}' name='{2}' price={3}.", LogTag, purchaseId,
                                   definition->Name, price));
    const std::string priceText = price > 0 ? std::to_string(price) : std::string();
    // With a price of 50, a balance of 50 is enough and 49 is not. An unknown balance refuses
    // anything with a price, while a price of 0 needs no balance and shows no price text.
    const bool purchasable = price <= 0 || (balance && *balance >= price);
    const std::string descriptionKey = !entry.DescriptionKey.empty() ? entry.DescriptionKey : descriptionOverride;
    // The action holds a Ref, not this, so a press that arrives after the popup is gone finds null
    // and does nothing.
    view->Configure(definition->Name, descriptionKey, IconOf(entry), priceText, purchasable,
                    [self = Engine::World::Ref<StorePopupController>(this), purchaseId]
                    {
                        if (auto* store = self.Get())
                            store->HandlePurchaseAsync(purchaseId).ForgetLogged();
                    });
    ApplyDurationTag(*view, purchaseId);
    _itemViews.emplace_back(view);
}

// A product the service has no info for still gets a row, but it is not purchasable and has no
// action.
void StorePopupController::BuildIapRow(const StoreCatalog::Entry& entry)
{
    StoreItemView* view = CreateRow(entry.PurchaseId);
    if (view == nullptr)
        return;
    _itemViews.emplace_back(view);
    const std::string productId = Trim(entry.PurchaseId);
    if (productId.empty())
    {
        Log::Warning("[STORE] IAP entry missing product id.");
        return;
    }
    std::string priceText = entry.PriceTextOverride;
    bool purchasable = false;
    bool available = false;
    IapProductInfo info;
    if (_iap && _iap->TryGetProductInfo(productId, info))
    {
        // The live price replaces the entry's text only when there is one; an empty string leaves
        // the override in place.
        if (!info.LocalizedPriceString().empty())
            priceText = info.LocalizedPriceString();
        available = info.IsAvailableToPurchase();
        // Two separate conditions: available is the service's answer, purchasable also needs the
        // popup to be idle. A pack that is available while the popup is busy gets its action but
        // starts disabled, goes into _heldUntilIdle below and is enabled by SetBusy(false).
        purchasable = available && !_busy;
        Log::Info(Engine::Core::Format("{0} IAP item id='{1}' price='{2}' available={3} currency={4}.", LogTag,
                                       productId, priceText, Bool(info.IsAvailableToPurchase()),
                                       info.IsoCurrencyCode()));
    }
    else
    {
        Log::Warning("[STORE] IAP product info missing id='" + productId + "'.");
    }
    const std::string title = !entry.Title.empty() ? entry.Title : titleOverride;
    const std::string descriptionKey = !entry.DescriptionKey.empty() ? entry.DescriptionKey : descriptionOverride;
    std::function<void()> action;
    // A pack listed by the refresh that ends a purchase is held back only until that purchase ends.
    if (available)
        action = [self = Engine::World::Ref<StorePopupController>(this), productId]
        {
            if (auto* store = self.Get())
                store->HandleIapPurchaseAsync(productId).ForgetLogged();
        };
    view->Configure(title, descriptionKey, IconOf(entry), priceText, purchasable, std::move(action));
    if (available && !purchasable)
        _heldUntilIdle.emplace_back(view);
    const std::string tag = ResolvePackTag(productId);
    Log::Info("[STORE] IAP quantity tag id='" + productId + "' text='" + tag + "'.");
    view->SetDurationTag(tag);
}

// Shows how long a time booster lasts, so an effect of 30 seconds reads "30s". Only the cached
// configuration is used and no request is made; without a payload or with a duration of 0 the tag
// is empty.
void StorePopupController::ApplyDurationTag(StoreItemView& view, const std::string& purchaseId) const
{
    const std::string itemId = InventoryIdOfPurchase(purchaseId);
    BoosterEconomyItemPayload payload;
    if (!itemId.empty() && BoosterEconomyConfigProvider::TryGetCachedPayload(itemId, payload) &&
        payload.effectSeconds > 0)
    {
        view.SetDurationTag(Engine::Core::Format("{0:0.#}s", payload.effectSeconds));
        return;
    }
    view.SetDurationTag("");
}

// Adds up the pack's rewards in game currency: two rewards of 100 and 20 give "+120". Each way of
// failing logs its reason and returns an empty tag, so the row is still listed, only without a
// quantity.
std::string StorePopupController::ResolvePackTag(const std::string& productId) const
{
    if (IsNullOrWhiteSpace(productId))
    {
        Log::Warning("[STORE] IAP quantity resolve skipped: empty purchaseId.");
        return {};
    }
    // The lookup below depends on this configuration, so before the sync there is nothing to look
    // up.
    if (!Engine::Cloud::Economy::IsConfigSynced())
    {
        Log::Warning("[STORE] IAP quantity resolve skipped: economy config not available.");
        return {};
    }
    const std::string economyId = EconomyIdOfProduct(productId);
    const auto purchase = Engine::Cloud::Economy::GetRealMoneyPurchase(economyId);
    if (!purchase || purchase->Rewards.empty())
    {
        Log::Warning("[STORE] IAP quantity resolve skipped: purchase not found or empty rewards id='" + economyId +
                     "'.");
        return {};
    }
    // Rewards of other kinds are left out of the sum. The comparison uses the game-wide currency
    // id, so currencyIdOverride has no effect on this tag.
    int64_t total = 0;
    for (const auto& reward : purchase->Rewards)
        if (reward.ItemId && *reward.ItemId == GameEconomySettings::CurrencyId())
            total += reward.Amount;
    Log::Info(Engine::Core::Format("{0} IAP quantity resolved id='{1}' total={2}.", LogTag, productId,
                                   static_cast<int64_t>(total)));
    return total > 0 ? "+" + std::to_string(total) : std::string();
}

// ---- labels

std::optional<int32_t> StorePopupController::UpdateWalletUi()
{
    CloudWallet wallet;
    // Without a cached wallet the labels keep their text, and the empty result tells the caller
    // that the balance is unknown, which is not the same as 0.
    if (!PlayerStateCache::TryGetWallet(wallet))
        return std::nullopt;
    const int32_t coins = std::max(wallet.coins, 0);
    if (auto* label = coinsLabel.Get())
        label->SetText(std::to_string(coins));
    UpdateOwnedLabels(wallet.timeExtend, wallet.timeStop, wallet.autoShelf);
    return coins;
}

// Shows an owned count only for boosters unlocked at the player's level. The label's parent is
// switched on or off, so anything placed beside the label goes with it; a label without a parent
// is switched itself.
void StorePopupController::UpdateOwnedLabels(int32_t timeExtend, int32_t timeStop, int32_t autoShelf)
{
    const int32_t level = StoreProgressionLevel();
    const BoostersConfig* config = BoostersConfig::ActiveConfig();
    const struct
    {
        Engine::UI::RichTextLabel* label;
        bool visible;
        int32_t count;
    } owned[] = {
        {timeExtendOwnedLabel.Get(), BoostersConfig::IsTimeExtendUnlockedForLevel(level, config), timeExtend},
        {timeStopOwnedLabel.Get(), BoostersConfig::IsTimeStopUnlockedForLevel(level, config), timeStop},
        {autoShelfOwnedLabel.Get(), BoostersConfig::IsAutoShelfUnlockedForLevel(level, config), autoShelf},
    };
    for (const auto& entry : owned)
    {
        // Labels are optional; one that is not assigned is skipped without affecting the others.
        if (entry.label == nullptr)
            continue;
        Engine::World::Transform* parent = entry.label->Transform().Parent();
        Engine::World::SceneObject& hintRoot = parent != nullptr ? parent->Object() : entry.label->Object();
        hintRoot.SetActive(entry.visible);
        entry.label->SetText(entry.visible ? std::to_string(std::max(entry.count, 0)) : std::string());
    }
}

// Runs for each purchase raised while the popup is subscribed, its own included. The coins come
// from the update, with the cache offered as a source, but the booster counts are read from the
// cache alone. Whoever raises the event must therefore have updated the cache first.
void StorePopupController::HandlePurchaseUpdate(StorePurchaseUpdate update)
{
    if (auto* label = coinsLabel.Get())
    {
        if (const auto coins = update.ResolveCoins([] { return PlayerStateCache::GetCoins(); }))
            label->SetText(std::to_string(*coins));
    }
    UpdateOwnedLabels(PlayerStateCache::GetItemCount(CloudItemIds::TimeExtend),
                      PlayerStateCache::GetItemCount(CloudItemIds::TimeStop),
                      PlayerStateCache::GetItemCount(CloudItemIds::AutoShelf));
}

// ---- coin purchases

Engine::World::Task<StorePopupController::PurchasePtr>
StorePopupController::ResolveVirtualPurchaseAsync(std::string purchaseId)
{
    // Null is a normal answer here, for a blank id, an unavailable service or an unknown purchase.
    // BuildPurchaseUpdateAsync then reports no changes.
    if (IsNullOrWhiteSpace(purchaseId))
        co_return nullptr;
    PurchasePtr cached;
    if (EconomyProgressSync::TryGetCachedVirtualPurchase(purchaseId, cached) && cached)
        co_return cached;
    co_await EnsureEconomyAsync();
    if (!_economy || !_economy->IsAvailable())
        co_return nullptr;
    PurchasePtr definition = co_await _economy->GetVirtualPurchaseAsync(purchaseId, {});
    if (definition)
        EconomyProgressSync::CacheVirtualPurchase(definition);
    co_return definition;
}

// Works out from the definition what a purchase changes, counting costs as minus and rewards as
// plus. A purchase that costs 50 coins and gives one TimeExtend, made from a wallet with 120 coins
// and 2 of them, yields 70 coins, a coin delta of -50, a count of 3 and an item delta of +1.
Engine::World::Task<StorePurchaseUpdate>
StorePopupController::BuildPurchaseUpdateAsync(std::string purchaseId, std::optional<CloudWallet> preWallet)
{
    int64_t coinDelta = 0;
    std::map<std::string, int64_t> itemDeltas;
    const PurchasePtr definition = co_await ResolveVirtualPurchaseAsync(purchaseId);
    if (definition)
    {
        const auto add = [&](const auto& quantities, int sign)
        {
            for (const auto& q : quantities)
            {
                const int64_t amount = static_cast<int64_t>(sign) * q.Amount;
                if (amount == 0)
                    continue;
                // Amounts for the same item add up, so a cost of 1 and a reward of 3 leave +2.
                // Items with a blank id and currencies other than the store's are ignored.
                if (q.ItemType == EconomyItemType::Inventory)
                {
                    if (!IsNullOrWhiteSpace(q.ItemId))
                        itemDeltas[q.ItemId] += amount;
                }
                else if (q.ItemType == EconomyItemType::Currency && q.ItemId == CurrencyId())
                {
                    coinDelta += amount;
                }
            }
        };
        add(definition->Costs, -1);
        add(definition->Rewards, +1);
    }
    StorePurchaseUpdate::ItemMap deltas;
    std::map<std::string, int32_t> clampedDeltas;
    for (const auto& [id, delta] : itemDeltas)
    {
        deltas[id] = ClampToInt32(delta);
        clampedDeltas[id] = ClampToInt32(delta);
    }
    const int32_t coinsDelta = ClampToInt32(coinDelta);
    // Without the earlier wallet only the changes are known, not the new totals. CoinsNotCarried
    // marks this, and HandlePurchaseAsync fills the totals from the server's wallet.
    if (!preWallet)
        co_return StorePurchaseUpdate(purchaseId, StorePurchaseUpdate::CoinsNotCarried, coinsDelta, {},
                                      std::move(deltas));
    // Never below zero: 30 coins with a delta of -50 give 0, while the update still carries -50 as
    // its delta.
    const int32_t coins = ClampToInt32(std::max<int64_t>(static_cast<int64_t>(preWallet->coins) + coinDelta, 0));
    co_return StorePurchaseUpdate(purchaseId, coins, coinsDelta, WalletCounts(*preWallet, clampedDeltas),
                                  std::move(deltas));
}

// Buys with coins. An answer without a wallet ends the purchase with nothing applied. Otherwise
// the order matters: the cache is updated first, then the event is raised, since listeners such as
// HandlePurchaseUpdate read the cache, and the refresh comes last.
Engine::World::Task<> StorePopupController::HandlePurchaseAsync(std::string purchaseId)
{
    if (_busy)
        co_return;
    SetBusy(true);
    // Ends the busy state on each way out of the coroutine, an exception included. The pin is a
    // member of the same object and is therefore released only after the destructor body has used
    // self.
    struct ClearBusy
    {
        StorePopupController* self;
        std::shared_ptr<const void> pin;
        ~ClearBusy() { self->SetBusy(false); }
    } clearBusy{this, PinForAsync()};

    // Taken before the request, because the changes are later added to the state before the
    // purchase.
    std::optional<CloudWallet> preWallet = PlayerStateCache::Wallet();
    const std::optional<PurchaseVirtualResponse> answer = co_await CloudCodeApi::PurchaseVirtualAsync(purchaseId);
    if (!answer || !answer->wallet)
        co_return;
    StorePurchaseUpdate record = co_await BuildPurchaseUpdateAsync(Trim(purchaseId), preWallet);
    // A negative value marks an update without totals. They are taken from the server's wallet,
    // while the changes worked out from the definition are kept.
    if (record.Coins() < 0)
    {
        const CloudWallet& server = *answer->wallet;
        auto counts = std::make_shared<const StorePurchaseUpdate::ItemMap>(
            StorePurchaseUpdate::ItemMap{{CloudItemIds::TimeExtend, std::max(server.timeExtend, 0)},
                                         {CloudItemIds::TimeStop, std::max(server.timeStop, 0)},
                                         {CloudItemIds::AutoShelf, std::max(server.autoShelf, 0)}});
        record = StorePurchaseUpdate(record.PurchaseId(), std::max(server.coins, 0), record.CoinsDelta(),
                                     std::move(counts), record.ItemDeltas());
    }
    // Exactly one of the two branches runs. With an earlier wallet, the changes carried by the
    // event are added to the cache; without one, the cache takes over the server's answer.
    if (preWallet)
    {
        std::map<std::string, int32_t> deltas(record.ItemDeltas()->begin(), record.ItemDeltas()->end());
        PlayerStateCache::ApplyLocalWalletDelta(record.CoinsDelta(), &deltas);
    }
    else
    {
        PlayerStateCache::ApplyPurchaseResponse(answer);
    }
    StorePurchaseEvents::Raise(record);
    // If the popup is gone, the purchase has still been recorded and announced, and only the
    // refresh is left out. The refresh runs with _busy still set, so packs it lists wait in
    // _heldUntilIdle until clearBusy ends the purchase.
    if (IsAlive())
        co_await RefreshAsync();
}

// ---- real-money purchases

int StorePopupController::ResolveCurrencyMinorUnits(std::string_view isoCurrencyCode)
{
    // Two digits is the answer for a blank code, for a code the lookup does not know and for a
    // lookup that throws, so the caller needs no error path.
    if (IsNullOrWhiteSpace(isoCurrencyCode))
        return 2;
    try
    {
        return Engine::Core::Culture::CurrencyDecimalDigits(Trim(isoCurrencyCode)).value_or(2);
    }
    catch (...)
    {
        return 2;
    }
}

// Converts a price into whole minor units: 4.99 in a currency with two decimal digits becomes 499,
// and 500 in one with none stays 500. False means that no positive cost came out; localCurrency is
// filled in even then.
bool StorePopupController::TryResolveLocalCost(const IapProductInfo& productInfo, int32_t& localCost,
                                               std::string& localCurrency)
{
    localCurrency = productInfo.IsoCurrencyCode();
    localCost = 0;
    const Engine::Core::Decimal& price = productInfo.LocalizedPrice();
    if (price <= Engine::Core::Decimal(0) || IsNullOrWhiteSpace(localCurrency))
        return false;
    Engine::Core::Decimal factor(1);
    for (int i = 0; i < ResolveCurrencyMinorUnits(localCurrency); ++i)
        factor = factor * Engine::Core::Decimal(10);
    // Rounded before the cut to an integer: 4.995 with two digits is 499.5 and becomes 500, where
    // cutting alone would give 499.
    const Engine::Core::Decimal minor = (price * factor).Round(0, Engine::Core::MidpointRounding::HalfAwayFromZero);
    localCost = std::max(ClampToInt32(minor.TruncateToInt64()), 0);
    return localCost > 0;
}

// Takes the coin change from the wallets before and after, not from a definition: 100 before and
// 600 after give a delta of +500. Without an earlier wallet the delta is 0 but the new total is
// still carried. The item maps stay empty.
StorePurchaseUpdate StorePopupController::BuildIapPurchaseUpdate(const std::string& productId,
                                                                 const std::optional<CloudWallet>& preWallet,
                                                                 const std::optional<CloudWallet>& postWallet)
{
    if (!postWallet)
        return StorePurchaseUpdate(productId, StorePurchaseUpdate::CoinsNotCarried, 0, StorePurchaseUpdate::ItemMap{},
                                   StorePurchaseUpdate::ItemMap{});
    const int32_t delta = preWallet ? ClampToInt32(static_cast<int64_t>(postWallet->coins) - preWallet->coins) : 0;
    return StorePurchaseUpdate(productId, std::max(postWallet->coins, 0), delta, StorePurchaseUpdate::ItemMap{},
                               StorePurchaseUpdate::ItemMap{});
}

Engine::World::Task<> StorePopupController::TryUnlockRemoveAdsAsync(std::string productId)
{
    if (!GameAdsProductIds::IsRemoveAdsProduct(productId))
        co_return;
    Runtime::LevelProgressData progress = Runtime::LevelProgressStore::LoadLocalOnly();
    // Already unlocked, so a repeated delivery does not save the progress again.
    if (progress.adsRemoved)
        co_return;
    progress.adsRemoved = true;
    co_await Runtime::LevelProgressStore::SaveAsync(progress, {}, false);
    Log::Info("[STORE] Remove Ads unlocked via IAP '" + productId + "'.");
}

// Buys with real money in two stages: the purchase service completes the payment, then the cloud
// credits it and answers with the new wallet. Only after that are the delivery confirmed, the
// cache updated and the event raised.
Engine::World::Task<> StorePopupController::HandleIapPurchaseAsync(std::string productId)
{
    if (_busy || !_iap || IsNullOrWhiteSpace(productId))
        co_return;
    IapProductInfo info;
    if (!_iap->TryGetProductInfo(productId, info))
    {
        Log::Warning("[STORE] IAP product info missing for '" + productId + "'.");
        co_return;
    }
    int32_t localCost = 0;
    std::string localCurrency;
    // The cost goes to the cloud together with the receipt, so the purchase does not start without
    // it. This check comes before SetBusy and has no state to undo.
    if (!TryResolveLocalCost(info, localCost, localCurrency))
    {
        Log::Warning("[STORE] IAP price metadata missing for '" + productId + "'.");
        co_return;
    }
    Log::Info(Engine::Core::Format("{0} IAP purchase start id='{1}' localCost={2} localCurrency={3}.", LogTag,
                                   productId, localCost, localCurrency));
    SetBusy(true);
    struct ClearBusy
    {
        StorePopupController* self;
        std::shared_ptr<const void> pin;
        ~ClearBusy() { self->SetBusy(false); }
    } clearBusy{this, PinForAsync()};

    const std::optional<CloudWallet> preWallet = PlayerStateCache::Wallet();
    // A reference of its own, so the same service that made the purchase also confirms it, even if
    // _iap is replaced during the waits.
    const std::shared_ptr<IIapService> iap = _iap;
    const DIVovoziDozo::Services::Iap::IapPurchaseResult result = co_await iap->PurchaseAsync(productId, {});
    if (!result.IsSuccess())
    {
        Log::Warning("[STORE] IAP purchase failed '" + productId + "' reason='" + result.FailureReason() + "'.");
        co_return;
    }
    Log::Info(Engine::Core::Format("{0} IAP purchase success id='{1}' requiresConfirmation={2}.", LogTag, productId,
                                   Bool(result.RequiresConfirmation())));
    const std::optional<PurchaseIapResponse> answer = co_await CloudCodeApi::PurchaseIapAsync(
        productId, result.TransactionId(), result.Receipt(), localCost, localCurrency);
    if (!answer || !answer->wallet)
    {
        Log::Warning("[STORE] PurchaseIap cloud response missing for '" + productId + "'.");
        co_return;
    }
    // Confirmed only now that the cloud has answered with a wallet. On the early return above the
    // delivery stays unconfirmed, so CreditPendingPurchasesAsync can pick it up if the service
    // still lists it as pending.
    if (result.RequiresConfirmation())
    {
        iap->ConfirmPendingPurchase(productId);
        Log::Info("[STORE] IAP purchase confirmed id='" + productId + "'.");
    }
    Log::Info(Engine::Core::Format("{0} IAP cloud wallet coins={1}.", LogTag, answer->wallet->coins));
    PlayerStateCache::ApplyIapResponse(answer);
    co_await TryUnlockRemoveAdsAsync(productId);
    if (IsAlive())
        UpdateWalletUi();
    StorePurchaseEvents::Raise(BuildIapPurchaseUpdate(productId, preWallet, answer->wallet));
    if (IsAlive())
        co_await RefreshAsync();
}

// The cloud stage of HandleIapPurchaseAsync for a delivery whose payment was completed earlier.
// False means that the cloud gave no wallet; the delivery is then not confirmed and can be tried
// again.
Engine::World::Task<bool> StorePopupController::CreditDeliveryAsync(std::string productId, std::string transactionId,
                                                                    std::string receipt)
{
    int32_t localCost = 0;
    std::string localCurrency;
    IapProductInfo info;
    // Missing price data does not stop this, unlike a new purchase, because the payment has
    // already been made. The cost is then sent as 0.
    if (_iap && _iap->TryGetProductInfo(productId, info))
        TryResolveLocalCost(info, localCost, localCurrency);
    const std::optional<CloudWallet> preWallet = PlayerStateCache::Wallet();
    const std::optional<PurchaseIapResponse> answer =
        co_await CloudCodeApi::PurchaseIapAsync(productId, transactionId, receipt, localCost, localCurrency);
    if (!answer || !answer->wallet)
    {
        Log::Warning("[STORE] PurchaseIap cloud response missing for '" + productId + "'.");
        co_return false;
    }
    if (_iap)
        _iap->ConfirmPendingPurchase(productId);
    Log::Info("[STORE] IAP pending purchase credited and confirmed id='" + productId + "'.");
    PlayerStateCache::ApplyIapResponse(answer);
    co_await TryUnlockRemoveAdsAsync(productId);
    if (IsAlive())
        UpdateWalletUi();
    StorePurchaseEvents::Raise(BuildIapPurchaseUpdate(productId, preWallet, answer->wallet));
    co_return true;
}

// Credits the deliveries that earlier purchases left unconfirmed, one after another, and refreshes
// the list once at the end if at least one of them succeeded.
Engine::World::Task<> StorePopupController::CreditPendingPurchasesAsync()
{
    // A purchase in flight credits its own delivery; the deliveries left over are picked up by the refresh that
    // ends it.
    if (_busy || _crediting || !_iap)
        co_return;
    // A copy, because confirming a delivery may change the service's own list while the loop is
    // running.
    const auto pending = _iap->PendingPurchases();
    if (pending.empty())
        co_return;
    _crediting = true;
    SetBusy(true);
    struct ClearBusy
    {
        StorePopupController* self;
        std::shared_ptr<const void> pin;
        ~ClearBusy()
        {
            self->_crediting = false;
            self->SetBusy(false);
        }
    } clearBusy{this, PinForAsync()};
    bool credited = false;
    for (const auto& delivery : pending)
    {
        // Failed deliveries and those without a product id are passed over without being
        // confirmed.
        if (!delivery.IsSuccess() || IsNullOrWhiteSpace(delivery.ProductId()))
            continue;
        Log::Info("[STORE] IAP pending purchase found id='" + delivery.ProductId() + "'; crediting it.");
        // The call stands on the left of the || so that it runs for each delivery. With credited
        // first, the first success would short-circuit the rest and leave them pending.
        credited = (co_await CreditDeliveryAsync(delivery.ProductId(), delivery.TransactionId(), delivery.Receipt())) ||
                   credited;
        // The popup may have been destroyed during the wait; the remaining deliveries are left for
        // a later pass, and clearBusy still resets both flags.
        if (!IsAlive())
            co_return;
    }
    if (credited)
    {
        // Both flags are cleared before the refresh, so its packs are built pressable and its own
        // crediting pass is not turned away. These passes come to an end, since one that credits
        // nothing starts no further refresh.
        SetBusy(false);
        _crediting = false;
        co_await RefreshAsync();
    }
}

const Engine::Core::FieldList& StorePopupController::Fields()
{
    using S = StorePopupController;
    // Built on the first call and then reused. Include brings in the fields of the base popup, and
    // RequestClose is listed by name beside the data members.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<S>()
                                                    .Include<DIVovoziDozo::UI::UIPopup>()
                                                    .Add("coinsLabel", &S::coinsLabel)
                                                    .Add("timeExtendOwnedLabel", &S::timeExtendOwnedLabel)
                                                    .Add("timeStopOwnedLabel", &S::timeStopOwnedLabel)
                                                    .Add("autoShelfOwnedLabel", &S::autoShelfOwnedLabel)
                                                    .Add("contentRoot", &S::contentRoot)
                                                    .Add("storeItemPrefab", &S::storeItemPrefab)
                                                    .Add("storeCatalog", &S::storeCatalog)
                                                    .Add("currencyIdOverride", &S::currencyIdOverride)
                                                    .Add("virtualPurchaseIdOverride", &S::virtualPurchaseIdOverride)
                                                    .Add("itemIconOverride", &S::itemIconOverride)
                                                    .Add("titleOverride", &S::titleOverride)
                                                    .Add("descriptionOverride", &S::descriptionOverride)
                                                    .Method("RequestClose", &S::RequestClose);
    return list;
}

} // namespace QLX::Playground::UI::Store
