#pragma once

#include "framework/ui/UIPopup.h"
#include "game/shared/StorePurchaseUpdate.h"
#include "game/state/CloudRecords.h"
#include "game/store/StoreCatalog.h"
#include "platform/assets/AssetRef.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"
#include "platform/engine/TemplateRef.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::UI
{
class RichTextLabel;
class Sprite;
} // namespace Engine::UI
namespace DIVovoziDozo::Services::Economy
{
class IEconomyService;
class EconomyVirtualPurchase;
} // namespace DIVovoziDozo::Services::Economy
namespace DIVovoziDozo::Services::Iap
{
class IIapService;
class IapProductInfo;
} // namespace DIVovoziDozo::Services::Iap
namespace QLX::Runtime
{
class BoardInteractionController;
class HUDTimer;
class QLXGameplayInput;
} // namespace QLX::Runtime

namespace QLX::Playground::UI::Store
{

class StoreItemView;

// The store: boosters for coins (virtual purchases the server runs) and coin packs for real money, with the coin
// balance and the booster counts kept current from purchase events. While shown it takes all interface input and
// pauses a running level. One purchase at a time; closing waits for it.
class StorePopupController : public DIVovoziDozo::UI::UIPopup
{
  public:
    using PurchasePtr = std::shared_ptr<DIVovoziDozo::Services::Economy::EconomyVirtualPurchase>;
    using SpriteRef = Engine::Assets::AssetRef<Engine::UI::Sprite>;

    static constexpr const char* LogTag = "[STORE]";

    StorePopupController();
    ~StorePopupController() override;

    // The close button's action; refused while a purchase runs.
    void RequestClose();
    // Rebuilds the whole list. A refresh started while another runs supersedes it: the older one stops without
    // touching the list.
    Engine::World::Task<> RefreshAsync();
    void HandlePurchaseUpdate(StorePurchaseUpdate update);
    // Refreshes the coin and owned labels from the player-state cache; the balance, none without a cached wallet.
    std::optional<int32_t> UpdateWalletUi();

    Engine::World::Task<> HandlePurchaseAsync(std::string purchaseId);
    Engine::World::Task<> HandleIapPurchaseAsync(std::string productId);
    // Sends every delivered, unconfirmed store purchase to the server and confirms those it credited; a purchase
    // delivered again after a restart is credited once (the server dedupes by transaction).
    Engine::World::Task<> CreditPendingPurchasesAsync();

    Engine::World::Task<StorePurchaseUpdate> BuildPurchaseUpdateAsync(std::string purchaseId,
                                                                      std::optional<CloudWallet> preWallet);
    Engine::World::Task<PurchasePtr> ResolveVirtualPurchaseAsync(std::string purchaseId);
    static StorePurchaseUpdate BuildIapPurchaseUpdate(const std::string& productId,
                                                      const std::optional<CloudWallet>& preWallet,
                                                      const std::optional<CloudWallet>& postWallet);
    static bool TryResolveLocalCost(const DIVovoziDozo::Services::Iap::IapProductInfo& productInfo, int32_t& localCost,
                                    std::string& localCurrency);
    static int ResolveCurrencyMinorUnits(std::string_view isoCurrencyCode);
    Engine::World::Task<> TryUnlockRemoveAdsAsync(std::string productId);

    bool IsBusy() const { return _busy; }
    const std::vector<Engine::World::Ref<StoreItemView>>& ItemViews() const { return _itemViews; }
    // The store progression level: the last completed level (device or server, the higher) plus one.
    int32_t StoreProgressionLevel() const;

    static const Engine::Core::FieldList& Fields();

    Engine::World::Ref<Engine::UI::RichTextLabel> coinsLabel;
    Engine::World::Ref<Engine::UI::RichTextLabel> timeExtendOwnedLabel;
    Engine::World::Ref<Engine::UI::RichTextLabel> timeStopOwnedLabel;
    Engine::World::Ref<Engine::UI::RichTextLabel> autoShelfOwnedLabel;
    Engine::World::Ref<Engine::World::SceneObject> contentRoot;
    Engine::World::TemplateRef storeItemPrefab;
    Engine::Assets::AssetRef<StoreCatalog> storeCatalog;
    std::string currencyIdOverride;
    std::string virtualPurchaseIdOverride;
    std::string itemIconOverride;
    std::string titleOverride;
    std::string descriptionOverride;

  protected:
    void OnShow(const std::any& context) override;
    void OnHide() override;
    void OnDestroy() override;

  private:
    struct Row;

    Engine::World::Task<bool> WaitForSignInAsync();
    Engine::World::Task<> EnsureEconomyAsync();
    Engine::World::Task<bool> EnsureIapInitializedAsync(std::vector<StoreCatalog::Entry> entries);
    std::vector<StoreCatalog::Entry> ResolveEntries() const;
    Engine::World::Task<> BuildEconomyRowAsync(StoreCatalog::Entry entry, std::optional<int32_t> balance,
                                               uint64_t generation);
    void BuildIapRow(const StoreCatalog::Entry& entry);
    StoreItemView* CreateRow(const std::string& purchaseId);
    void ApplyDurationTag(StoreItemView& view, const std::string& purchaseId) const;
    std::string ResolvePackTag(const std::string& productId) const;
    void ClearList();
    void UpdateOwnedLabels(int32_t timeExtend, int32_t timeStop, int32_t autoShelf);
    const std::string& CurrencyId() const;
    SpriteRef IconOf(const StoreCatalog::Entry& entry) const;
    Engine::World::Task<bool> CreditDeliveryAsync(std::string productId, std::string transactionId,
                                                  std::string receipt);
    void IsolateInput();
    void PauseLevel();
    void ResumeLevel();
    void SetBusy(bool busy);

    std::shared_ptr<DIVovoziDozo::Services::Economy::IEconomyService> _economy;
    std::shared_ptr<DIVovoziDozo::Services::Iap::IIapService> _iap;
    std::vector<Engine::World::Ref<StoreItemView>> _itemViews;
    // Real-money rows listed while a purchase ran: purchasable again once it ends.
    std::vector<Engine::World::Ref<StoreItemView>> _heldUntilIdle;
    std::vector<StoreCatalog::Entry> _filteredEntries;
    bool _busy = false;
    bool _crediting = false;
    // Each refresh takes the next number; one that finds a newer number after a wait stops.
    uint64_t _refreshGeneration = 0;
    Engine::World::Ref<QLX::Runtime::HUDTimer> _timer;
    Engine::World::Ref<QLX::Runtime::BoardInteractionController> _interaction;
    Engine::World::Ref<QLX::Runtime::QLXGameplayInput> _gameplayInput;
    bool _resumeTimer = false;
    bool _resumeInteraction = false;
    bool _resumeInput = false;
    bool _pauseApplied = false;
    bool _subscribed = false;
};

} // namespace QLX::Playground::UI::Store
