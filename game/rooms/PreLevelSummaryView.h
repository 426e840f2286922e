#pragma once

#include "framework/ui/UIPopup.h"
#include "game/rooms/PreLevelSummaryData.h"
#include "platform/assets/Asset.h"
#include "platform/assets/AssetRef.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"
#include "platform/engine/TemplateRef.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::Anim
{
class Animator;
}
namespace Engine::UI
{
class Button;
class Image;
class RichTextLabel;
class Sprite;
} // namespace Engine::UI
namespace Engine::World
{
class Routine;
class SceneObject;
} // namespace Engine::World
namespace DIVovoziDozo::UI
{
class UIPopupManager;
}

namespace QLX::Playground::UI::Store
{
class StorePurchaseUpdate;
}

namespace QLX::Playground
{

// Pictures of the rule combinations the pre-level summary shows. The first entry with a picture for a
// combination counts.
class RuleComboSpriteMap final : public Engine::Assets::Asset
{
  public:
    struct Entry
    {
        int32_t PrimaryRule = 0;
        int32_t SecondaryRule = 0;
        Engine::Assets::AssetRef<Engine::UI::Sprite> Sprite;
        static const Engine::Core::FieldList& Fields();
    };
    std::vector<Entry> entries;

    bool TryGetSprite(int32_t primaryRule, int32_t secondaryRule, Engine::UI::Sprite*& sprite);
    // Entries changed: the lookup is built again on next use.
    void Invalidate() { _lookup.reset(); }
    static int32_t KeyOf(int32_t primaryRule, int32_t secondaryRule) { return (primaryRule << 16) ^ secondaryRule; }

    static const Engine::Core::FieldList& Fields();

  private:
    std::optional<std::map<int32_t, Engine::Assets::AssetRef<Engine::UI::Sprite>>> _lookup;
};

// Plays the popup's open and close animation states.
class PopupAnimatorOnly final : public Engine::World::Component
{
  public:
    PopupAnimatorOnly();
    ~PopupAnimatorOnly() override;

    Engine::World::Ref<Engine::Anim::Animator> animator;
    std::string openState = "Open";
    std::string closeState = "Close";

    void PlayOpen();
    void PlayClose();

    static const Engine::Core::FieldList& Fields();
};

// The popup before a level: its number, time limit, the picture of its rules, and the boosters the player owns
// that are unlocked at that level. A booster press visits the store and brings the summary back afterwards.
class PreLevelSummaryView final : public DIVovoziDozo::UI::UIPopup
{
  public:
    PreLevelSummaryView();
    ~PreLevelSummaryView() override;

    Engine::World::Ref<Engine::UI::RichTextLabel> levelLabel;
    Engine::World::Ref<Engine::UI::RichTextLabel> timeSecondsLabel;
    Engine::World::Ref<Engine::UI::RichTextLabel> timeExtendCountLabel;
    Engine::World::Ref<Engine::UI::RichTextLabel> timeStopCountLabel;
    Engine::World::Ref<Engine::UI::RichTextLabel> autoShelfCountLabel;
    Engine::World::Ref<Engine::World::SceneObject> secondaryRuleContainer;
    Engine::Assets::AssetRef<RuleComboSpriteMap> ruleComboSpriteMap;
    Engine::World::Ref<Engine::UI::Image> ruleComboImage;
    bool hideComboImageWhenMissing = true;
    Engine::World::Ref<Engine::UI::Button> timeExtendButton;
    Engine::World::Ref<Engine::UI::Button> timeStopButton;
    Engine::World::Ref<Engine::UI::Button> autoShelfButton;
    Engine::World::TemplateRef storePopupTemplate;
    Engine::World::TemplateRef preLevelPopupTemplate;

    void Apply(int32_t levelId, int32_t timeSeconds, int32_t primaryRule, int32_t secondaryRule,
               int32_t timeExtendCount, int32_t timeStopCount, int32_t autoShelfCount);
    void Clear();
    void OpenStore();
    // A purchase or claimed reward changed the wallet: the counts follow it while a summary is held.
    void HandlePurchase(UI::Store::StorePurchaseUpdate update);

    bool HasData() const { return _hasData; }
    PreLevelSummaryData Summary() const;
    bool IsOpeningStore() const { return _openingStore; }

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnShow(const std::any& context) override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void ApplyPicture();
    void WriteCounts();

    bool _hasData = false;
    int32_t _levelId = 0;
    int32_t _timeSeconds = 0;
    int32_t _primaryRule = 0;
    int32_t _secondaryRule = 0;
    int32_t _timeExtendCount = 0;
    int32_t _timeStopCount = 0;
    int32_t _autoShelfCount = 0;
    bool _openingStore = false;
    uint64_t _purchaseSubscription = 0;
    std::vector<std::pair<Engine::World::Ref<Engine::UI::Button>, uint64_t>> _storeListeners;
};

// Put on the store popup by the pre-level summary: when the store closes, shows the summary again once.
class StoreReturnHook final : public Engine::World::Component
{
  public:
    StoreReturnHook();
    ~StoreReturnHook() override;

    void Configure(DIVovoziDozo::UI::UIPopupManager* popupManager, Engine::World::TemplateRef preLevelPopup,
                   PreLevelSummaryData context);
    bool IsReopenRequested() const { return _reopenRequested; }

  protected:
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void RequestReopen();

    Engine::World::Ref<DIVovoziDozo::UI::UIPopupManager> _popupManager;
    Engine::World::TemplateRef _preLevelPopup;
    PreLevelSummaryData _context;
    bool _reopenRequested = false;
};

// Play: closes the summary and starts the level through the interlude scene.
class PreLevelPlayHandler final : public Engine::World::Component
{
  public:
    PreLevelPlayHandler();
    ~PreLevelPlayHandler() override;

    Engine::World::Ref<Engine::UI::Button> playButton;
    Engine::World::Ref<PopupAnimatorOnly> popupAnimator;
    bool playCloseAnimation = true;
    float closeAnimationDelay = 0.2f;

    void Play();
    bool IsFiring() const { return _firing; }

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnStart() override;
    void OnDestroy() override;

  private:
    Engine::World::Routine PlayRoutine();
    bool _firing = false;
    bool _listening = false;
};

// Back: closes the summary; the player stays in the room with the level still parked.
class PreLevelBackToHome final : public Engine::World::Component
{
  public:
    PreLevelBackToHome();
    ~PreLevelBackToHome() override;

    Engine::World::Ref<Engine::UI::Button> backButton;
    Engine::World::Ref<PopupAnimatorOnly> popupAnimator;
    bool playCloseAnimation = true;
    float closeAnimationDelay = 0.3f;

    void ShowHome();

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnStart() override;
    void OnDestroy() override;

  private:
    Engine::World::Routine CloseRoutine();
    bool _closing = false;
    bool _listening = false;
};

} // namespace QLX::Playground
