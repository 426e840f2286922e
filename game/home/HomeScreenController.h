/*
 * Declares the home screen component: the references and tuning values it is set up with, the
 * calls other game code makes on it, and the private state behind them. Work that spans several
 * frames is held in three routine handles, one each for the refresh, the daily popup and the coin
 * count-up. The static helpers need no instance, so the options popup uses them to turn room
 * variants and the level manifest into ids and counts, and to forget the daily popup record. The
 * start-up coordinator takes the presence of this component as the sign that a home screen exists.
 */
#pragma once

#include "framework/ui/UIPopupBackdropStyle.h"
#include "framework/ui/UIPopupResult.h"
#include "game/home/HomeSceneLinks.h"
#include "game/state/LevelProgressData.h"
#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"
#include "platform/engine/TemplateRef.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Sequence.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Core
{
// A forward declaration is enough because the header only returns this type by reference. A source
// file that builds or reads the list needs the full header.
class FieldList;
}
namespace Engine::Anim
{
class ParticleSystem;
}
namespace Engine::UI
{
// These types appear here only as pointers or as arguments of Ref, so including this header does
// not pull in the UI widgets. Code that calls a method on one of them must include that widget's
// own header.
class Button;
class Canvas;
class Image;
class RichTextLabel;
class UiGroup;
class UiRect;
} // namespace Engine::UI

namespace QLX::Playground
{

namespace UI::Store
{
// Taken by const reference in HandlePurchase, so the store's header is not needed here.
class StorePurchaseUpdate;
}

// The home screen over the library room: the player's name, coins, global stars, the current environment's star
// bar with the marker of the stars that open the next one, the ads line, and the Play, options, map, store and
// quit buttons. On enable it shows the local progress at once, then refreshes from the progress store (which asks
// the server what the device lacks) and, after each refresh, decides whether the daily popup opens by itself.
class HomeScreenController : public Engine::World::Component
{
  public:
    static constexpr int32_t StarsPerLevel = 3;
    static constexpr int ActiveVariantResolveFrames = 30;
    // The options popup joins this to the shipped files directory and counts the distinct level
    // files there when the manifest yields no levels.
    static constexpr const char* LevelsFolder = "Levels";
    static constexpr const char* ManifestFileName = "levels_manifest.txt";
    static constexpr const char* TraceSource = "HomeScreenController";
    static constexpr const char* DailyPopupSeenLocalKeyPrefix = "QLX.DailyPopupSeenUtc.";
    static constexpr const char* DailyPopupDateFormat = "yyyy-MM-dd";

    HomeScreenController();
    ~HomeScreenController() override;

    static const Engine::Core::FieldList& Fields();

    Engine::World::Ref<Engine::UI::RichTextLabel> playerNameLabel;
    Engine::World::Ref<Engine::UI::RichTextLabel> coinsLabel;
    Engine::World::Ref<Engine::UI::RichTextLabel> totalStarsGlobalLabel;
    Engine::World::Ref<Engine::UI::RichTextLabel> totalStarsLabel;
    Engine::World::Ref<Engine::UI::RichTextLabel> starsOwnedLabel;
    Engine::World::Ref<Engine::UI::UiRect> starsFillAnchor;
    Engine::World::Ref<Engine::UI::UiRect> unlockDoorMarker;
    Engine::World::Ref<Engine::UI::Image> avatarImage;
    Engine::World::Ref<Engine::UI::RichTextLabel> adsStatusLabel;
    Engine::World::Ref<Engine::UI::Button> playButton;
    std::string playButtonName = "Play";
    float playHideDuration = 0.2f;
    float playShowDuration = 0.2f;
    float playPopScale = 1.05f;
    float playPopRatio = 0.3f;
    Engine::Tween::Ease playHidePopEase = Engine::Tween::Ease::OutQuad;
    Engine::Tween::Ease playHideShrinkEase = Engine::Tween::Ease::InBack;
    Engine::Tween::Ease playShowGrowEase = Engine::Tween::Ease::OutBack;
    Engine::Tween::Ease playShowSettleEase = Engine::Tween::Ease::OutQuad;
    Engine::World::Ref<Engine::UI::Button> settingsButton;
    Engine::World::TemplateRef optionsPopupPrefab;
    Engine::World::Ref<Engine::UI::Button> mapButton;
    std::string mapScreenId = "map";
    Engine::World::Ref<Engine::UI::Button> shopButton;
    Engine::World::TemplateRef storePopupPrefab;
    Engine::World::TemplateRef dailyPopupPrefab;
    bool autoOpenDailyPopupOnHomeEnter = true;
    float dailyPopupOpenDelaySeconds = 0.15f;
    float dailyPopupOpenRetryDurationSeconds = 8.0f;
    Engine::World::Ref<Engine::UI::Button> quitButton;
    Engine::World::TemplateRef quitPopupPrefab;
    Engine::World::Ref<Engine::UI::Canvas> quitPopupCanvas;
    std::string quitConfirmButtonName = "Button - Quit";
    std::string quitCancelButtonName = "Button - Cancel";
    bool enableEnvironmentGateLogs = true;
    // Black with an alpha of 1.0, so the default backdrop is opaque rather than a dimming layer.
    DIVovoziDozo::UI::UIPopupBackdropStyle popupBackdropStyle =
        DIVovoziDozo::UI::UIPopupBackdropStyle::CreateEnabled(Engine::Math::Color(0.0f, 0.0f, 0.0f, 1.0f));
    Engine::World::Ref<Engine::Anim::ParticleSystem> coinsStepPrimaryVfx;
    Engine::World::Ref<Engine::Anim::ParticleSystem> coinsStepSecondaryVfx;
    int32_t coinsStepAmount = 5;
    float coinsStepDelaySeconds = 0.06f;

    // The start-up sequence's call after its background cloud refresh; nothing while disabled.
    void RequestRefresh();
    void RequestPlay();
    void RefreshCoinsFromWallet();
    void NotifyPreLevelPopupOpened();
    void NotifyPreLevelPopupClosed(DIVovoziDozo::UI::UIPopupResult result);
    void ApplyCoinsValue(int32_t targetCoins, bool animateIncrease);
    void HandlePurchase(const UI::Store::StorePurchaseUpdate& update);

    void OpenOptions();
    void OpenStore();
    void OpenMap();
    void OpenQuitPopup();

    // The device's record of "daily popup seen today", per cloud player.
    static void MarkDailyPopupSeenTodayLocal();
    // The options popup calls this after a successful progress reset and after advancing the daily
    // day, so that a record made earlier today does not outlive the state it belonged to.
    static void ClearDailyPopupSeenLocal();
    static bool WasDailyPopupSeenTodayLocal();
    static bool WasDailyPopupSeenTodayCloud();
    static std::string GetDailyPopupSeenLocalKey();

    void TryStartDailyPopupAfterCloudRefresh(int32_t refreshId);
    void StartDailyPopupAutoOpenRoutine();
    void StopDailyPopupAutoOpenRoutine();
    bool TryOpenDailyPopup();

    // The whole numbers of a variant's range (at least one); empty without a variant.
    static std::vector<int32_t> BuildLevelIds(const std::optional<HomeRoomVariant>& variant);
    // The ids choose which levels count, so one progress record can be summed for a single
    // environment or for a wider set of levels.
    static int32_t SumStars(const Runtime::LevelProgressData& progress, const std::vector<int32_t>& levelIds);
    // The marker's place on the bar (0..1); none without a variant or a maximum.
    static std::optional<float> ComputeDoorMarker(const std::optional<HomeRoomVariant>& variant, int32_t maxStars);
    // Distinct ".qlx" lines of a manifest, ignoring case.
    static int CountManifestLevels(const std::string& manifestText);
    // The manifest's address in the shipped files ("file://" prefixed when it is a plain path).
    static std::string ManifestUrl();
    static std::string FormatVariant(const std::optional<HomeRoomVariant>& variant);

    int32_t RefreshSequence() const { return _refreshSequence; }
    int32_t LocalSnapshotSequence() const { return _localSnapshotSequence; }
    int32_t DisplayedCoins() const { return _displayedCoins; }
    // These three only read the routine handles; asking never starts or stops a routine.
    bool IsRefreshRunning() const { return _refreshRoutine.IsRunning(); }
    bool IsDailyAutoOpenRunning() const { return _dailyRoutine.IsRunning(); }
    bool IsCoinCountUpRunning() const { return _countUpRoutine.IsRunning(); }
    // Null when no quit popup is held. Read it again at each use instead of storing the pointer,
    // because the handle can change between frames.
    Engine::World::SceneObject* ActiveQuitPopup() const { return _activeQuitPopup.Get(); }
    // The last level count the refresh made when there was no environment.
    int LastCountedLevels() const { return _lastCountedLevels; }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    // The answer of ResolveActiveVariantRoutine: the variant, if there is one, and a text naming
    // where it came from.
    struct ResolvedVariant
    {
        std::optional<HomeRoomVariant> variant;
        std::string source;
    };

    void BindButtons();
    void UnbindButtons();
    Engine::UI::Button* FindButtonByName(const std::string& name) const;
    void BindVariantSwitcher();
    void UnbindVariantSwitcher();
    void HandleVariantApplied(const std::optional<HomeRoomVariant>& variant);
    void ApplyBackdropStyle();
    void ApplyLocalSnapshotImmediate();
    void RestartRefresh();
    void StopRefresh();
    Engine::World::Routine RefreshRoutine();
    // The routine hands its answer back through the reference. A coroutine keeps a reference
    // parameter as a reference, not as a copy, so the caller's object must stay alive until the
    // routine has ended or been stopped.
    Engine::World::Routine ResolveActiveVariantRoutine(ResolvedVariant& result);
    // The same lifetime rule as for ResolveActiveVariantRoutine applies: the int must outlast the
    // routine that writes it.
    Engine::World::Routine CountGameLevelsRoutine(int& result);
    Engine::World::Routine DailyPopupAutoOpenRoutine();
    Engine::World::Routine CoinsCountUpRoutine(int32_t target);
    // The handle is passed by value and so is copied into the coroutine's frame. After the wait it
    // can be asked again whether the system is still there, which a raw pointer could not tell.
    Engine::World::Routine StopLoopingEmissionNextFrame(Engine::World::Ref<Engine::Anim::ParticleSystem> system);
    // Coins and global stars are always given, while the maximum, the owned stars and the marker
    // can each be absent. An absent value is not the same as 0, so keep them optional when passing
    // them on.
    void ShowFigures(int32_t coins, int32_t globalStars, std::optional<int32_t> maxStars, std::optional<int32_t> owned,
                     float fill, std::optional<float> marker, const Runtime::LevelProgressData& progress);
    // Takes the same optional that ComputeDoorMarker returns, so an absent marker needs no special
    // number on the way here.
    void ShowDoorMarker(std::optional<float> marker);
    void SetLabel(const Engine::World::Ref<Engine::UI::RichTextLabel>& label, const std::string& text);
    void ResolveCoinStepEffects();
    void PlayCoinStepEffects();
    void PrepareButtonVisuals();
    void HidePlayButton();
    void ShowPlayButton();
    void KillPlayTween();
    bool IsBlockingPopupOpen() const;
    Engine::UI::UiRect* ResolvePopupParent() const;
    void AttachModalBackdrop(Engine::World::SceneObject& instance);
    void GateMessage(const std::string& message);
    float ElapsedSinceEnable() const;
    bool IsActiveAndEnabled() const;

    Engine::World::Ref<Engine::World::SceneObject> _activeQuitPopup;
    Engine::World::RoutineHandle _refreshRoutine;
    Engine::World::RoutineHandle _dailyRoutine;
    Engine::World::RoutineHandle _countUpRoutine;
    // May be empty, and calling an empty std::function throws, so test it before the call.
    std::function<void()> _variantUnsubscribe;
    bool _switcherBound = false;
    int32_t _refreshSequence = 0;
    float _homeEnabledAtRealtime = 0.0f;
    int32_t _localSnapshotSequence = 0;
    // Starts at -1 so that a real balance of 0 differs from the starting value.
    int32_t _displayedCoins = -1;
    Engine::World::Ref<Engine::UI::UiGroup> _playCanvasGroup;
    Engine::Tween::Sequence _playTween;
    Engine::Math::Vector3 _playRestScale{1.0f, 1.0f, 1.0f};
    // Tells a scale that was really read from the button apart from the default of 1, 1, 1, which
    // a button may also truly have.
    bool _playRestScaleTaken = false;
    int _lastCountedLevels = 0;
    std::vector<Engine::Core::Subscription> _clickSubscriptions;
    Engine::Core::Subscription _purchaseSubscription;
};

} // namespace QLX::Playground
