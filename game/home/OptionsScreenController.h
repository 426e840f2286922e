#pragma once

#include "framework/ui/UIPopup.h"
#include "game/state/LevelProgressData.h"
#include "platform/engine/CancellationTokenSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"
#include "platform/ui/EventHandlers.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::UI
{
class Button;
class Dropdown;
class RichDropdown;
class RichTextLabel;
class Slider;
} // namespace Engine::UI

namespace QLX::Playground
{

// The outcome of the cloud bootstrap's manual Google sign-in, as the options popup sees it.
struct OptionsGoogleSignInOutcome
{
    // "Success", "Cancelled", "NotAvailable" or "Failed".
    std::string status;
    std::string error;
    bool IsSuccess() const { return status == "Success"; }
};

// The options popup: music and effects volume and the language take effect at once; Save writes them into the
// progress record, Cancel puts back what the popup showed once it had loaded, Close leaves both as they are. It
// shows the cloud player id with a copy button that offers the manual Google sign-in while the player is not
// signed in with Google Play Games, and it carries six developer buttons that exist only in debug and --dev runs.
class OptionsScreenController : public DIVovoziDozo::UI::UIPopup
{
  public:
    // The cloud bootstrap sits above the home; the boot composition hands its manual sign-in over. Empty means the
    // bootstrap was not found.
    using GoogleSignIn = std::function<std::optional<Engine::World::Task<OptionsGoogleSignInOutcome>>()>;
    static void SetGoogleSignIn(GoogleSignIn signIn);

    static constexpr int32_t TestCoins = 100;
    static constexpr int32_t UnlockStars = 3;
    static constexpr size_t UnlockBatchSize = 200;

    // A click receiver on the player id label: the primary button copies the id, like the copy button.
    class PlayerIdCopyClickProxy : public Engine::World::Component, public Engine::UI::IPointerClickHandler
    {
      public:
        void Initialize(OptionsScreenController* owner) { _owner = owner; }
        void OnPointerClick(Engine::UI::PointerEventData& data) override;

      private:
        Engine::World::Ref<OptionsScreenController> _owner;
    };

    OptionsScreenController();
    ~OptionsScreenController() override;

    static const Engine::Core::FieldList& Fields();

    Engine::World::Ref<Engine::UI::RichDropdown> languageDropdown;
    Engine::World::Ref<Engine::UI::Dropdown> legacyLanguageDropdown;
    std::vector<std::string> languageDropdownLocaleCodes;
    Engine::World::Ref<Engine::UI::Slider> musicSlider;
    Engine::World::Ref<Engine::UI::Slider> sfxSlider;
    Engine::World::Ref<Engine::UI::Button> cancelButton;
    Engine::World::Ref<Engine::UI::Button> closeButton;
    Engine::World::Ref<Engine::UI::Button> saveButton;
    Engine::World::Ref<Engine::UI::Button> testCoinsButton;
    Engine::World::Ref<Engine::UI::Button> resetProgressButton;
    Engine::World::Ref<Engine::UI::Button> resetTutorialButton;
    Engine::World::Ref<Engine::UI::Button> unlockAllLevelsButton;
    Engine::World::Ref<Engine::UI::Button> dailyNextButton;
    Engine::World::Ref<Engine::UI::RichTextLabel> playerIdLabel;
    Engine::World::Ref<Engine::UI::Button> copyPlayerIdButton;
    std::string copyPlayerIdButtonName = "CopyID";
    std::string copyPlayerIdButtonDefaultCaption = "Copy ID";
    std::string googleLoginButtonCaption = "Accedi con Google";
    std::string googleLoginInProgressCaption = "Login Google...";
    std::string playerIdPrefix = "Player ID: ";
    Engine::World::Ref<Engine::UI::Button> editorModeButton;
    std::string editorModeButtonName = "Button - BackDoor";
    std::string unlockAllLevelsButtonName = "Button - FreeLEvels";
    std::string resetTutorialButtonName = "Button - Reset Tutorial";
    std::string dailyNextButtonName = "Button - DailyNext";
    std::string editorSceneName = "ConfigPlayground";
    std::string mainSceneName = "Main";

    // Control handlers.
    void HandleMusicChanged(float value);
    void HandleSfxChanged(float value);
    void HandleLanguageChanged(int index);
    void HandleCancel();
    void HandleClose();
    void HandleSave();
    void HandleCopyPlayerId();
    // Developer buttons.
    void HandleTestCoins();
    void HandleResetProgress();
    void HandleResetTutorial();
    void HandleUnlockAllLevels();
    void HandleDailyNext();
    void HandleEditorMode();

    // Debug builds, --dev runs and the editor.
    static bool ShouldShowDeveloperButtons();
    int ResolveLocaleIndex(const std::string& localeCode) const;
    std::string GetConfiguredLocaleCode(int index) const;
    bool ShouldOfferGoogleLoginFromCopyButton() const;
    // Every level id the loaded rooms know of, else 1..N from the shipped level count.
    Engine::World::Task<std::vector<int32_t>> ResolveAllLevelIdsAsync();
    Engine::World::Task<int> ResolveTotalLevelsCountAsync();

    Engine::World::Task<> LoadAndApplyAsync(Engine::World::CancellationToken token);
    Engine::World::Task<> SaveAsync();
    Engine::World::Task<> ApplySnapshotAsync();
    Engine::World::Task<> ApplyLocaleCodeAsync(std::string code);
    Engine::World::Task<> ApplyLocaleByIndexAsync(int index);
    Engine::World::Task<> HandleGoogleLoginFromOptionsAsync();
    Engine::World::Task<> ResetProgressAsync();
    Engine::World::Task<> UnlockAllLevelsAsync();
    Engine::World::Task<> DailyNextAsync();

    const Runtime::LevelProgressData& Progress() const { return _progress; }
    bool ProgressLoaded() const { return _progressLoaded; }
    bool HasSnapshot() const { return _snapshotTaken; }
    float InitialMusic() const { return _initialMusic; }
    float InitialSfx() const { return _initialSfx; }
    const std::string& InitialLocaleCode() const { return _initialLocaleCode; }
    const std::string& CurrentPlayerId() const { return _currentPlayerId; }
    bool GoogleLoginInProgress() const { return _googleLoginInProgress; }
    // The last load started by a showing.
    const Engine::World::Task<>& LoadTask() const { return _loadTask; }
    // The last task a button started (save, cancel, a developer action).
    const Engine::World::Task<>& LastActionTask() const { return _lastAction; }

  protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnShow(const std::any& context) override;
    void OnHide() override;

  private:
    void BindIfNeeded();
    void ApplyDeveloperButtonsVisibility();
    void AddListeners();
    void RemoveListeners();
    Engine::UI::Button* FindButtonByName(const std::string& name) const;
    int OptionCount() const;
    void ApplyUiFromValues(float music, float sfx, const std::string& localeCode);
    void RefreshPlayerIdUi();
    float CurrentVolume(int channel) const;
    void CancelLoad();
    Engine::World::Task<> EnsureLocalizationReadyAsync();
    Engine::World::Task<> ApplyLocalProgressResetAsync();
    Engine::World::Task<> SaveThenCompleteAsync();
    Engine::World::Task<> CancelThenCompleteAsync();
    Engine::World::Task<> EditorModeAsync();
    Engine::World::Task<> AddTestCoinsAsync();
    void ReloadMainScene();
    void StartEditorMode();

    Runtime::LevelProgressData _progress;
    bool _bindingsReady = false;
    bool _suppressEvents = false;
    bool _progressLoaded = false;
    bool _resetInProgress = false;
    bool _unlockAllInProgress = false;
    bool _dailyNextInProgress = false;
    bool _googleLoginInProgress = false;
    bool _snapshotTaken = false;
    std::string _currentPlayerId;
    Engine::World::Ref<PlayerIdCopyClickProxy> _playerIdCopyProxy;
    Engine::World::Ref<Engine::UI::RichTextLabel> _copyPlayerIdButtonLabel;
    float _initialMusic = 0.0f;
    float _initialSfx = 0.0f;
    std::string _initialLocaleCode;
    std::unique_ptr<Engine::World::CancellationTokenSource> _loadCts;
    Engine::World::Task<> _loadTask;
    Engine::World::Task<> _lastAction;
};

} // namespace QLX::Playground
