/*
 * Runs the options popup: volumes, language, player id, Google sign-in and a set of developer
 * tools. Each showing loads the stored progress record, prefers the live audio and language values
 * over it, and keeps a snapshot of what it found. Changes to the controls act at once on the audio
 * service and the localization; Save writes them into the record, Cancel goes back to the
 * snapshot, and Close leaves them as they are. Most actions are coroutines whose task is kept in a
 * member, and the slower ones guard themselves with an in-progress flag. The record, its loaded
 * flag and the snapshot are shared by all of them.
 */
#include "game/home/OptionsScreenController.h"

#include "framework/audio/AudioTypes.h"
#include "framework/audio/IAudioService.h"
#include "framework/core/ServicesLocator.h"
#include "framework/services/auth/GuestAuthService.h"
#include "framework/services/auth/IAuthService.h"
#include "framework/services/auth/IExternalAuthTokenProvider.h"
#include "framework/services/auth/PlayerIdentity.h"
#include "framework/services/tutorial/ITutorialService.h"
#include "game/home/HomeSceneLinks.h"
#include "game/home/HomeScreenController.h"
#include "game/levels/GameplayMode.h"
#include "game/levels/GameplayModeProvider.h"
#include "game/state/CloudCodeApi.h"
#include "game/state/LevelProgressRuntime.h"
#include "game/state/LevelProgressStore.h"
#include "game/state/PlayerStateCache.h"
#include "platform/app/App.h"
#include "platform/cloud/Auth.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/core/Format.h"
#include "platform/core/Guid.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/TaskCompletionSource.h"
#include "platform/io/Directory.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"
#include "platform/io/WebRequest.h"
#include "platform/l10n/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RichDropdown.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/Slider.h"

#include <algorithm>
#include <set>

namespace QLX::Playground
{

using DIVovoziDozo::ServicesLocator;
using DIVovoziDozo::Audio::AudioChannel;
using DIVovoziDozo::Audio::IAudioService;
using Engine::Core::Format;
using Engine::Core::Log;
using Engine::L10n::Localization;
using Engine::World::Inactive;
using Engine::World::Task;
namespace Strings = Engine::Core::Strings;

namespace
{
constexpr const char* kTag = "[OptionsScreen] ";

// Holds the sign-in function installed through SetGoogleSignIn. Until one is installed it is
// empty, and the login handler tests for that before calling it.
OptionsScreenController::GoogleSignIn& GoogleSignInHook()
{
    static OptionsScreenController::GoogleSignIn hook;
    return hook;
}

std::shared_ptr<IAudioService> Audio()
{
    // The result of TryGet is not needed: without a registered service the pointer stays null, and
    // the callers test it.
    std::shared_ptr<IAudioService> audio;
    ServicesLocator::TryGet(audio);
    return audio;
}

std::string SelectedLocaleCode()
{
    // A failure to read the locale gives an empty code, the same as no selection, so callers need
    // only one test.
    try
    {
        if (auto locale = Localization::SelectedLocale())
            return locale->Code();
    }
    catch (const std::exception&)
    {
    }
    return {};
}

std::vector<Engine::L10n::LocalePtr> AvailableLocales()
{
    std::vector<Engine::L10n::LocalePtr> locales;
    try
    {
        // Null entries are dropped here so that callers can ask each locale for its code without
        // testing it. If the list throws midway, the locales gathered so far are still returned.
        for (const auto& locale : Localization::AvailableLocales())
            if (locale)
                locales.push_back(locale);
    }
    catch (const std::exception&)
    {
    }
    return locales;
}

// A Google Play Games sign-in service: registered, available, not the guest one, and a Play Games token provider.
std::shared_ptr<DIVovoziDozo::Services::Auth::IAuthService> ResolveGoogleAuthService()
{
    using namespace DIVovoziDozo::Services::Auth;
    std::shared_ptr<IAuthService> auth;
    if (!ServicesLocator::TryGet(auth) || !auth || !auth->IsAvailable())
        return nullptr;
    if (dynamic_cast<GuestAuthService*>(auth.get()) != nullptr)
        return nullptr;
    auto* provider = dynamic_cast<IExternalAuthTokenProvider*>(auth.get());
    if (provider == nullptr || provider->Provider() != AuthProvider::GooglePlayGames)
        return nullptr;
    return auth;
}

std::string ErrorText(const std::exception& error)
{
    // Engine errors give their text through Message(); other exceptions have only what().
    if (const auto* engineError = dynamic_cast<const Engine::Core::Error*>(&error))
        return engineError->Message();
    return error.what();
}
} // namespace

void OptionsScreenController::SetGoogleSignIn(GoogleSignIn signIn)
{
    GoogleSignInHook() = std::move(signIn);
}

void OptionsScreenController::PlayerIdCopyClickProxy::OnPointerClick(Engine::UI::PointerEventData& data)
{
    if (data.button != Engine::UI::PointerButton::Left)
        return;
    // The owner is looked up at the moment of the click, so a click that arrives after the popup
    // is gone does nothing.
    if (OptionsScreenController* owner = _owner.Get())
        owner->HandleCopyPlayerId();
}

OptionsScreenController::OptionsScreenController() = default;
OptionsScreenController::~OptionsScreenController() = default;

const Engine::Core::FieldList& OptionsScreenController::Fields()
{
    using O = OptionsScreenController;
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<O>()
            .Include<DIVovoziDozo::UI::UIPopup>()
            .Add("languageDropdown", &O::languageDropdown)
            .Add("legacyLanguageDropdown", &O::legacyLanguageDropdown)
            .Add("languageDropdownLocaleCodes", &O::languageDropdownLocaleCodes)
            .Add("musicSlider", &O::musicSlider)
            .Add("sfxSlider", &O::sfxSlider)
            .Add("cancelButton", &O::cancelButton)
            .Add("closeButton", &O::closeButton)
            .Add("saveButton", &O::saveButton)
            .Add("testCoinsButton", &O::testCoinsButton)
            .Add("resetProgressButton", &O::resetProgressButton)
            .Add("resetTutorialButton", &O::resetTutorialButton)
            .Add("unlockAllLevelsButton", &O::unlockAllLevelsButton)
            .Add("dailyNextButton", &O::dailyNextButton)
            .Add("playerIdLabel", &O::playerIdLabel)
            .Add("copyPlayerIdButton", &O::copyPlayerIdButton)
            .Add("copyPlayerIdButtonName", &O::copyPlayerIdButtonName)
            .Add("copyPlayerIdButtonDefaultCaption", &O::copyPlayerIdButtonDefaultCaption)
            .Add("googleLoginButtonCaption", &O::googleLoginButtonCaption)
            .Add("googleLoginInProgressCaption", &O::googleLoginInProgressCaption)
            .Add("playerIdPrefix", &O::playerIdPrefix)
            .Add("editorModeButton", &O::editorModeButton)
            .Add("editorModeButtonName", &O::editorModeButtonName)
            .Add("unlockAllLevelsButtonName", &O::unlockAllLevelsButtonName)
            .Add("resetTutorialButtonName", &O::resetTutorialButtonName)
            .Add("dailyNextButtonName", &O::dailyNextButtonName)
            .Add("editorSceneName", &O::editorSceneName)
            .Add("mainSceneName", &O::mainSceneName);
    return list;
}

// ---- lifecycle ----

void OptionsScreenController::OnCreate()
{
    BindIfNeeded();
}

void OptionsScreenController::OnDestroy()
{
    // Listeners go first, so no control can call into the popup while it is torn down. The load is
    // cancelled before its source is dropped, because the token can only be cancelled through that
    // source.
    RemoveListeners();
    CancelLoad();
    _loadCts.reset();
}

void OptionsScreenController::OnShow(const std::any&)
{
    // Does nothing when OnCreate has already bound the controls; it covers a showing that comes
    // before that.
    BindIfNeeded();
    RefreshPlayerIdUi();
    // Ends the load of an earlier showing before its source is replaced. Otherwise that load could
    // no longer be cancelled and might still write old values into the controls.
    CancelLoad();
    _loadCts = std::make_unique<Engine::World::CancellationTokenSource>();
    // The task is kept because SaveAsync waits for it.
    _loadTask = LoadAndApplyAsync(_loadCts->Token());
}

void OptionsScreenController::OnHide()
{
    CancelLoad();
}

void OptionsScreenController::CancelLoad()
{
    if (_loadCts)
        _loadCts->Cancel();
}

// ---- binding ----

Engine::UI::Button* OptionsScreenController::FindButtonByName(const std::string& name) const
{
    // A blank name means no lookup is wanted, and must not match an object whose own name is
    // empty.
    if (Strings::IsNullOrWhiteSpace(name))
        return nullptr;
    // Inactive buttons are included because the developer buttons may be hidden when the lookup
    // runs.
    for (auto* button : Object().GetAllInChildren<Engine::UI::Button>(Inactive::Include))
        if (Strings::Equals(button->Object().Name(), name, Engine::Core::StringComparison::OrdinalIgnoreCase))
            return button;
    return nullptr;
}

// Takes the first source that has entries: the rich dropdown, then the legacy one, then the list
// of locale codes. An assigned but empty dropdown is passed over, so it does not hide a filled
// one.
int OptionsScreenController::OptionCount() const
{
    if (auto* rich = languageDropdown.Get(); rich != nullptr && !rich->Options().empty())
        return static_cast<int>(rich->Options().size());
    if (auto* plain = legacyLanguageDropdown.Get(); plain != nullptr && !plain->Options().empty())
        return static_cast<int>(plain->Options().size());
    return static_cast<int>(languageDropdownLocaleCodes.size());
}

void OptionsScreenController::BindIfNeeded()
{
    // Binding runs once in the life of the popup. A second pass would add each listener again, and
    // one press would then run its handler twice.
    if (_bindingsReady)
        return;
    const int options = OptionCount();
    // A mismatch is only reported. ResolveLocaleIndex copes with it by searching no further than
    // the shorter of the two lists.
    if (options > 0 && !languageDropdownLocaleCodes.empty() &&
        static_cast<int>(languageDropdownLocaleCodes.size()) != options)
        Log::Warning(std::string(kTag) + "Language dropdown locale mapping count mismatch. " +
                         Format("options={0} mappings={1}", options, languageDropdownLocaleCodes.size()),
                     this);

    auto warnIfMissing = [this](bool missing, const char* what)
    {
        if (missing)
            Log::Warning(std::string(kTag) + what + " not assigned in Inspector.", this);
    };
    // Only an empty field is filled by name, so a button assigned in the inspector wins over the
    // lookup.
    auto lookUp = [this](Engine::World::Ref<Engine::UI::Button>& field, const std::string& name)
    {
        if (field.Get() == nullptr)
            field = FindButtonByName(name);
    };
    warnIfMissing(languageDropdown.Get() == nullptr && legacyLanguageDropdown.Get() == nullptr, "Language dropdown");
    warnIfMissing(musicSlider.Get() == nullptr, "Music slider");
    warnIfMissing(sfxSlider.Get() == nullptr, "SFX slider");
    warnIfMissing(cancelButton.Get() == nullptr, "Cancel button");
    warnIfMissing(closeButton.Get() == nullptr, "Close button");
    warnIfMissing(saveButton.Get() == nullptr, "Save button");
    lookUp(editorModeButton, editorModeButtonName);
    warnIfMissing(editorModeButton.Get() == nullptr, "Editor mode button");
    warnIfMissing(resetProgressButton.Get() == nullptr, "Reset progress button");
    lookUp(resetTutorialButton, resetTutorialButtonName);
    warnIfMissing(resetTutorialButton.Get() == nullptr, "Reset tutorial button");
    lookUp(unlockAllLevelsButton, unlockAllLevelsButtonName);
    warnIfMissing(unlockAllLevelsButton.Get() == nullptr, "Unlock all levels button");
    lookUp(dailyNextButton, dailyNextButtonName);
    warnIfMissing(dailyNextButton.Get() == nullptr, "Daily next button");
    warnIfMissing(playerIdLabel.Get() == nullptr, "Player ID label");
    if (auto* label = playerIdLabel.Get())
    {
        // A label that takes no raycasts receives no pointer clicks, and the proxy added below
        // depends on them.
        label->SetTakesRaycasts(true);
        // A proxy already on the label is reused, so one click is not handled by two of them.
        auto* proxy = label->Object().GetComponent<PlayerIdCopyClickProxy>();
        if (proxy == nullptr)
            proxy = label->Object().AddComponent<PlayerIdCopyClickProxy>();
        if (proxy != nullptr)
            proxy->Initialize(this);
        _playerIdCopyProxy = proxy;
    }
    lookUp(copyPlayerIdButton, copyPlayerIdButtonName);
    warnIfMissing(copyPlayerIdButton.Get() == nullptr, "Copy player id button");
    if (auto* copy = copyPlayerIdButton.Get())
    {
        auto* caption = copy->Object().GetInChildren<Engine::UI::RichTextLabel>(Inactive::Include, false);
        _copyPlayerIdButtonLabel = caption;
        // The caption designed in the scene replaces the configured default. It must be read here,
        // before RefreshPlayerIdUi can put a Google caption on the same label; OnShow keeps that
        // order.
        if (caption != nullptr && !Strings::IsNullOrWhiteSpace(caption->Text()))
            copyPlayerIdButtonDefaultCaption = Strings::Trim(caption->Text());
    }
    // Runs after the lookups above, so buttons found by name are shown or hidden like the assigned
    // ones.
    ApplyDeveloperButtonsVisibility();
    AddListeners();
    _bindingsReady = true;
}

bool OptionsScreenController::ShouldShowDeveloperButtons()
{
    return Engine::App::App::IsEditor() || Engine::App::App::IsDebugBuild();
}

void OptionsScreenController::ApplyDeveloperButtonsVisibility()
{
    // Developer tools show in the editor and in debug builds only. Buttons that already have the
    // right state are left alone, so they get no needless activation change.
    const bool show = ShouldShowDeveloperButtons();
    for (auto* ref : {&testCoinsButton, &resetProgressButton, &resetTutorialButton, &unlockAllLevelsButton,
                      &dailyNextButton, &editorModeButton})
        if (Engine::UI::Button* button = ref->Get(); button != nullptr && button->Object().ActiveSelf() != show)
            button->Object().SetActive(show);
}

void OptionsScreenController::AddListeners()
{
    if (auto* slider = musicSlider.Get())
        slider->OnValueChanged().AddListener(this, &OptionsScreenController::HandleMusicChanged);
    if (auto* slider = sfxSlider.Get())
        slider->OnValueChanged().AddListener(this, &OptionsScreenController::HandleSfxChanged);
    if (auto* dropdown = languageDropdown.Get())
        dropdown->OnValueChanged().AddListener(this, &OptionsScreenController::HandleLanguageChanged);
    if (auto* dropdown = legacyLanguageDropdown.Get())
        dropdown->OnValueChanged().AddListener(this, &OptionsScreenController::HandleLanguageChanged);
    struct Binding
    {
        Engine::World::Ref<Engine::UI::Button>* button;
        void (OptionsScreenController::*handler)();
    };
    // Each pair here must also stand in RemoveListeners. A pair missing there would leave the
    // button calling into a destroyed popup.
    const Binding bindings[] = {
        {&cancelButton, &OptionsScreenController::HandleCancel},
        {&closeButton, &OptionsScreenController::HandleClose},
        {&saveButton, &OptionsScreenController::HandleSave},
        {&copyPlayerIdButton, &OptionsScreenController::HandleCopyPlayerId},
        {&testCoinsButton, &OptionsScreenController::HandleTestCoins},
        {&resetProgressButton, &OptionsScreenController::HandleResetProgress},
        {&resetTutorialButton, &OptionsScreenController::HandleResetTutorial},
        {&unlockAllLevelsButton, &OptionsScreenController::HandleUnlockAllLevels},
        {&dailyNextButton, &OptionsScreenController::HandleDailyNext},
        {&editorModeButton, &OptionsScreenController::HandleEditorMode},
    };
    for (const auto& binding : bindings)
        if (Engine::UI::Button* button = binding.button->Get())
            button->OnClick().AddListener(this, binding.handler);
}

void OptionsScreenController::RemoveListeners()
{
    if (auto* slider = musicSlider.Get())
        slider->OnValueChanged().RemoveListener(this, &OptionsScreenController::HandleMusicChanged);
    if (auto* slider = sfxSlider.Get())
        slider->OnValueChanged().RemoveListener(this, &OptionsScreenController::HandleSfxChanged);
    if (auto* dropdown = languageDropdown.Get())
        dropdown->OnValueChanged().RemoveListener(this, &OptionsScreenController::HandleLanguageChanged);
    if (auto* dropdown = legacyLanguageDropdown.Get())
        dropdown->OnValueChanged().RemoveListener(this, &OptionsScreenController::HandleLanguageChanged);
    // The same pairs as in AddListeners. Both the object and the handler identify a listener, so
    // each handler must match the one that was added.
    for (auto pair :
         std::initializer_list<std::pair<Engine::World::Ref<Engine::UI::Button>*, void (OptionsScreenController::*)()>>{
             {&cancelButton, &OptionsScreenController::HandleCancel},
             {&closeButton, &OptionsScreenController::HandleClose},
             {&saveButton, &OptionsScreenController::HandleSave},
             {&copyPlayerIdButton, &OptionsScreenController::HandleCopyPlayerId},
             {&testCoinsButton, &OptionsScreenController::HandleTestCoins},
             {&resetProgressButton, &OptionsScreenController::HandleResetProgress},
             {&resetTutorialButton, &OptionsScreenController::HandleResetTutorial},
             {&unlockAllLevelsButton, &OptionsScreenController::HandleUnlockAllLevels},
             {&dailyNextButton, &OptionsScreenController::HandleDailyNext},
             {&editorModeButton, &OptionsScreenController::HandleEditorMode}})
        if (Engine::UI::Button* button = pair.first->Get())
            button->OnClick().RemoveListener(this, pair.second);
}

// ---- loading and the controls ----

Task<> OptionsScreenController::EnsureLocalizationReadyAsync()
{
    // Once localization is ready this completes without waiting, so callers can await it before
    // each use at little cost.
    if (!Localization::IsInitialized())
        co_await Localization::InitializationOp();
}

Task<> OptionsScreenController::LoadAndApplyAsync(Engine::World::CancellationToken token)
{
    try
    {
        co_await EnsureLocalizationReadyAsync();
        if (token.IsCancellationRequested())
            co_return;
        Runtime::LevelProgressData loaded = co_await Runtime::LevelProgressStore::LoadAsync(token);
        // The record is kept even when the popup was hidden during the wait, since it is still a
        // valid base for a later save. Only the snapshot and the controls are left untouched after
        // a cancel.
        _progress = std::move(loaded);
        _progressLoaded = true;
        if (token.IsCancellationRequested())
            co_return;
        // The stored values are the starting point, and live ones replace them where they can be
        // had. With 0.8 stored and the music channel playing at 0.5, both the slider and the
        // snapshot get 0.5.
        std::string localeCode = _progress.localeCode;
        float music = _progress.musicVolume;
        float sfx = _progress.sfxVolume;
        if (auto audio = Audio())
        {
            music = audio->GetVolume(AudioChannel::Music);
            sfx = audio->GetVolume(AudioChannel::Sfx);
        }
        if (const std::string selected = SelectedLocaleCode(); !selected.empty())
            localeCode = selected;
        _initialMusic = std::clamp(music, 0.0f, 1.0f);
        _initialSfx = std::clamp(sfx, 0.0f, 1.0f);
        _initialLocaleCode = localeCode;
        // Set only after all three snapshot values are in place, because ApplySnapshotAsync relies
        // on this flag alone.
        _snapshotTaken = true;
        ApplyUiFromValues(music, sfx, localeCode);
        RefreshPlayerIdUi();
    }
    catch (const std::exception& error)
    {
        Log::Warning(std::string(kTag) + "Load failed: " + ErrorText(error), this);
    }
}

void OptionsScreenController::ApplyUiFromValues(float music, float sfx, const std::string& localeCode)
{
    // Raises the flag for the length of this method and lowers it on every way out, exceptions
    // included. While it is up, the change handlers ignore events, so filling in the controls is
    // not taken for a choice by the player.
    struct Suppress
    {
        bool& flag;
        explicit Suppress(bool& f) : flag(f) { flag = true; }
        ~Suppress() { flag = false; }
    } suppress(_suppressEvents);
    if (auto* slider = musicSlider.Get())
        slider->SetValueSilently(std::clamp(music, 0.0f, 1.0f));
    if (auto* slider = sfxSlider.Get())
        slider->SetValueSilently(std::clamp(sfx, 0.0f, 1.0f));
    const int index = ResolveLocaleIndex(localeCode);
    // Keeps the index inside the dropdown: index 4 with three options gives 2, and an empty
    // dropdown or a negative index gives 0.
    auto clampTo = [index](int count) { return count <= 0 || index < 0 ? 0 : std::min(index, count - 1); };
    if (auto* rich = languageDropdown.Get())
    {
        rich->SetValueSilently(clampTo(static_cast<int>(rich->Options().size())));
        rich->RefreshCaption();
    }
    if (auto* plain = legacyLanguageDropdown.Get())
    {
        plain->SetValueSilently(clampTo(static_cast<int>(plain->Options().size())));
        plain->RefreshCaption();
    }
}

// Looks first in the configured codes, whose positions match the dropdown entries, and then in the
// available locales by their order. An unknown or empty code gives 0, the first entry.
int OptionsScreenController::ResolveLocaleIndex(const std::string& localeCode) const
{
    if (!Strings::IsNullOrWhiteSpace(localeCode) && !languageDropdownLocaleCodes.empty())
    {
        const int options = OptionCount();
        const int length = static_cast<int>(languageDropdownLocaleCodes.size());
        // Codes beyond the last option cannot be shown, so with three options and five codes only
        // the first three are compared. Without any options the whole list is searched.
        const int limit = options > 0 && options < length ? options : length;
        for (int i = 0; i < limit; ++i)
            if (Strings::Equals(Strings::Trim(languageDropdownLocaleCodes[static_cast<size_t>(i)]), localeCode,
                                Engine::Core::StringComparison::OrdinalIgnoreCase))
                return i;
    }
    const auto locales = AvailableLocales();
    if (locales.empty() || localeCode.empty())
        return 0;
    for (size_t i = 0; i < locales.size(); ++i)
        if (Strings::Equals(locales[i]->Code(), localeCode, Engine::Core::StringComparison::OrdinalIgnoreCase))
            return static_cast<int>(i);
    return 0;
}

std::string OptionsScreenController::GetConfiguredLocaleCode(int index) const
{
    // An index without a mapping gives an empty code, which tells ApplyLocaleByIndexAsync to use
    // the order of the available locales instead.
    if (index < 0 || index >= static_cast<int>(languageDropdownLocaleCodes.size()))
        return {};
    return Strings::Trim(languageDropdownLocaleCodes[static_cast<size_t>(index)]);
}

void OptionsScreenController::HandleLanguageChanged(int index)
{
    // Set while the popup fills in its own controls; reacting then would apply the locale that has
    // just been read.
    if (_suppressEvents)
        return;
    _lastAction = ApplyLocaleByIndexAsync(index);
}

Task<> OptionsScreenController::ApplyLocaleByIndexAsync(int index)
{
    co_await EnsureLocalizationReadyAsync();
    const std::string code = GetConfiguredLocaleCode(index);
    if (Strings::IsNullOrWhiteSpace(code))
    {
        const auto locales = AvailableLocales();
        if (locales.empty())
            co_return;
        // Clamped because the dropdown may have more entries than there are locales: index 7 with
        // four locales picks the one at 3.
        const int at = std::clamp(index, 0, static_cast<int>(locales.size()) - 1);
        Localization::SetSelectedLocale(locales[static_cast<size_t>(at)]);
        co_return;
    }
    co_await ApplyLocaleCodeAsync(code);
}

// The code is taken by value, so the coroutine owns it across its waits even if the caller's
// string changes. A code that matches no locale leaves the selection as it is.
Task<> OptionsScreenController::ApplyLocaleCodeAsync(std::string code)
{
    if (code.empty())
        co_return;
    co_await EnsureLocalizationReadyAsync();
    for (const auto& locale : AvailableLocales())
        if (Strings::Equals(locale->Code(), code, Engine::Core::StringComparison::OrdinalIgnoreCase))
        {
            Localization::SetSelectedLocale(locale);
            co_return;
        }
}

void OptionsScreenController::HandleMusicChanged(float value)
{
    // The new volume is heard at once but goes into the progress record only on Save. Changes made
    // while the popup sets the slider itself are ignored.
    if (_suppressEvents)
        return;
    if (auto audio = Audio())
        audio->SetVolume(AudioChannel::Music, std::clamp(value, 0.0f, 1.0f));
}

void OptionsScreenController::HandleSfxChanged(float value)
{
    if (_suppressEvents)
        return;
    if (auto audio = Audio())
        audio->SetVolume(AudioChannel::Sfx, std::clamp(value, 0.0f, 1.0f));
}

// ---- player id and the Google sign-in ----

bool OptionsScreenController::ShouldOfferGoogleLoginFromCopyButton() const
{
    // While an attempt runs, the button stays a login button, even if the service already reports
    // the player as signed in. It turns back into a copy button when the attempt ends.
    if (_googleLoginInProgress)
        return true;
    auto google = ResolveGoogleAuthService();
    // Without a usable Play Games service there is nothing to sign in to, so the button only
    // copies the id.
    if (!google)
        return false;
    auto identity = google->Current();
    // Being authenticated is not enough: the identity must come from Play Games, so a player
    // signed in by another provider is still offered the login.
    const bool authenticated = identity && identity->IsAuthenticated() &&
                               identity->Provider() == DIVovoziDozo::Services::Auth::AuthProvider::GooglePlayGames;
    return !authenticated;
}

void OptionsScreenController::RefreshPlayerIdUi()
{
    // Reading the id may throw. That is treated like a blank id: the label shows N/A and there is
    // nothing to copy.
    try
    {
        const std::string id = Engine::Cloud::Auth::PlayerId();
        _currentPlayerId = Strings::IsNullOrWhiteSpace(id) ? std::string() : id;
    }
    catch (const std::exception&)
    {
        _currentPlayerId.clear();
    }
    if (auto* label = playerIdLabel.Get())
        label->SetText(playerIdPrefix + (_currentPlayerId.empty() ? std::string("N/A") : _currentPlayerId));
    const bool offersGoogle = ShouldOfferGoogleLoginFromCopyButton();
    // As a login button it can be pressed unless an attempt is running; as a copy button it needs
    // an id to copy.
    if (auto* copy = copyPlayerIdButton.Get())
        copy->SetInteractable(offersGoogle ? !_googleLoginInProgress : !_currentPlayerId.empty());
    if (auto* caption = _copyPlayerIdButtonLabel.Get())
    {
        const std::string& text =
            offersGoogle ? (_googleLoginInProgress ? googleLoginInProgressCaption : googleLoginButtonCaption)
                         : copyPlayerIdButtonDefaultCaption;
        // The text is set only when it differs, so repeated refreshes do not touch an unchanged
        // label.
        if (caption->Text() != text)
            caption->SetText(text);
    }
}

void OptionsScreenController::HandleCopyPlayerId()
{
    // Asks the same question that chose the caption in RefreshPlayerIdUi. Both the copy button and
    // a click on the label arrive here, so either one may start the login.
    if (ShouldOfferGoogleLoginFromCopyButton())
    {
        _lastAction = HandleGoogleLoginFromOptionsAsync();
        return;
    }
    // The id may have become known since the last refresh, so it is read once more before giving
    // up.
    if (_currentPlayerId.empty())
        RefreshPlayerIdUi();
    if (_currentPlayerId.empty())
        return;
    Engine::UI::Clipboard::SetText(_currentPlayerId);
    Log::Info(std::string(kTag) + "Copied player id '" + _currentPlayerId + "' to clipboard.", this);
}

Task<> OptionsScreenController::HandleGoogleLoginFromOptionsAsync()
{
    if (_googleLoginInProgress)
        co_return;
    // Stays empty when no sign-in function is installed, which sets that case apart from an
    // attempt that ran and failed.
    std::optional<Task<OptionsGoogleSignInOutcome>> attempt;
    if (GoogleSignInHook())
        attempt = GoogleSignInHook()();
    if (!attempt)
    {
        Log::Warning(std::string(kTag) + "Google login unavailable: NimboBootstrap not found.", this);
        co_return;
    }
    // Raised before the refresh, so the button is already disabled and shows the progress caption
    // while the attempt runs. It also turns away a second press.
    _googleLoginInProgress = true;
    RefreshPlayerIdUi();
    try
    {
        const OptionsGoogleSignInOutcome outcome = co_await *attempt;
        if (outcome.IsSuccess())
            Log::Info(std::string(kTag) + "Manual Google login succeeded.", this);
        else
            Log::Warning(std::string(kTag) + Format("Manual Google login ended with status={0} error={1}",
                                                    outcome.status, outcome.error),
                         this);
    }
    catch (const std::exception& error)
    {
        Log::Warning(std::string(kTag) + "Manual Google login failed: " + ErrorText(error), this);
    }
    // Reached after success, refusal and a caught exception alike, so the button does not stay
    // locked. The refresh then picks up an id that the login may have changed.
    _googleLoginInProgress = false;
    RefreshPlayerIdUi();
}

// ---- Save, Cancel, Close ----

float OptionsScreenController::CurrentVolume(int channel) const
{
    const AudioChannel which = static_cast<AudioChannel>(channel);
    // The audio service holds the value in effect, so it comes first. Without it the slider is
    // read, and without a slider the value from the record is used.
    if (auto audio = Audio())
        return audio->GetVolume(which);
    const auto& slider = which == AudioChannel::Music ? musicSlider : sfxSlider;
    if (auto* s = slider.Get())
        return s->Value();
    return which == AudioChannel::Music ? _progress.musicVolume : _progress.sfxVolume;
}

void OptionsScreenController::HandleSave()
{
    _lastAction = SaveThenCompleteAsync();
}

Task<> OptionsScreenController::SaveThenCompleteAsync()
{
    // The popup completes only after the save has finished, so whoever receives the Confirm result
    // finds the record already written.
    co_await SaveAsync();
    Complete(DIVovoziDozo::UI::UIPopupResult::Confirm);
}

Task<> OptionsScreenController::SaveAsync()
{
    // The showing's own load ends by storing the record it read; waiting for it keeps that write from landing
    // over this one.
    if (_loadTask.IsValid() && !_loadTask.IsCompleted())
    {
        // The load catches its own failures, so awaiting it never throws.
        Task<> load = _loadTask;
        co_await load;
    }
    // Covers a load that failed or never ran. Saving without it would write a default record over
    // the player's stars and coins.
    if (!_progressLoaded)
    {
        Runtime::LevelProgressData loaded = co_await Runtime::LevelProgressStore::LoadAsync();
        _progress = std::move(loaded);
        _progressLoaded = true;
    }
    const float music = std::clamp(CurrentVolume(static_cast<int>(AudioChannel::Music)), 0.0f, 1.0f);
    const float sfx = std::clamp(CurrentVolume(static_cast<int>(AudioChannel::Sfx)), 0.0f, 1.0f);
    co_await EnsureLocalizationReadyAsync();
    const std::string selected = SelectedLocaleCode();
    // Written together after the wait: a showing's load that lands meanwhile replaces the record, and must not
    // take the volumes just read with it.
    _progress.musicVolume = music;
    _progress.sfxVolume = sfx;
    // If no locale can be read now, the code found when the popup was loaded is kept, so the
    // stored language is not blanked.
    _progress.localeCode = selected.empty() ? _initialLocaleCode : selected;
    co_await Runtime::LevelProgressStore::SaveAsync(_progress, {}, false);
}

void OptionsScreenController::HandleCancel()
{
    _lastAction = CancelThenCompleteAsync();
}

Task<> OptionsScreenController::CancelThenCompleteAsync()
{
    // The old values are back in force before the Cancel result is given out.
    co_await ApplySnapshotAsync();
    Complete(DIVovoziDozo::UI::UIPopupResult::Cancel);
}

Task<> OptionsScreenController::ApplySnapshotAsync()
{
    // Before the first load has finished there is nothing to go back to: restoring the unset snapshot would mute
    // both channels. What the player changed meanwhile stays, as after Close.
    if (!_snapshotTaken)
        co_return;
    // Restores what can be heard; the sliders follow below. Without an audio service only the
    // controls are set back.
    if (auto audio = Audio())
    {
        audio->SetVolume(AudioChannel::Music, std::clamp(_initialMusic, 0.0f, 1.0f));
        audio->SetVolume(AudioChannel::Sfx, std::clamp(_initialSfx, 0.0f, 1.0f));
    }
    co_await ApplyLocaleCodeAsync(_initialLocaleCode);
    // Done last, after the locale is back, and with events suppressed, so moving the controls does
    // not apply the values a second time.
    ApplyUiFromValues(_initialMusic, _initialSfx, _initialLocaleCode);
}

void OptionsScreenController::HandleClose()
{
    // Gives the same result as Cancel but does not go back to the snapshot. Volumes and language
    // already changed stay in force, and nothing is written to the record.
    Complete(DIVovoziDozo::UI::UIPopupResult::Cancel);
}

// ---- developer tools ----

void OptionsScreenController::HandleTestCoins()
{
    _lastAction = AddTestCoinsAsync();
}

Task<> OptionsScreenController::AddTestCoinsAsync()
{
    co_await Runtime::LevelProgressRuntime::AddCoinsAsync(TestCoins);
}

void OptionsScreenController::HandleResetProgress()
{
    _lastAction = ResetProgressAsync();
}

Task<> OptionsScreenController::ResetProgressAsync()
{
    // A second press during the reset is ignored. The flag is lowered at the end of the method,
    // which caught exceptions also reach.
    if (_resetInProgress)
        co_return;
    _resetInProgress = true;
    try
    {
        std::optional<ApplyMatchDeltasResponse> response = co_await CloudCodeApi::ResetProgressAsync();
        // Nothing local is touched until the server has answered, so a failed reset leaves the
        // device and the server in agreement.
        if (!response)
        {
            Log::Warning(std::string(kTag) + "Reset progress failed: cloud response missing.", this);
        }
        else
        {
            // The order matters: the cache is emptied first, then filled from the response, and
            // the local reset afterwards reads its wallet from that cache. Applying the response
            // first would let the emptying take it away again.
            PlayerStateCache::ResetProgressCache(1);
            PlayerStateCache::ApplyMatchResponse(response);
            HomeScreenController::ClearDailyPopupSeenLocal();
            co_await ApplyLocalProgressResetAsync();
            // Comes after the save, so the scene is rebuilt from the cleared record and not from
            // the old one.
            ReloadMainScene();
        }
    }
    catch (const std::exception& error)
    {
        Log::Warning(std::string(kTag) + "Reset progress failed: " + ErrorText(error), this);
    }
    _resetInProgress = false;
}

Task<> OptionsScreenController::ApplyLocalProgressResetAsync()
{
    // The record is loaded before it is cleared because volumes and language live in it too. They
    // are not changed below, so a progress reset keeps the player's settings.
    if (!_progressLoaded)
    {
        Runtime::LevelProgressData loaded = co_await Runtime::LevelProgressStore::LoadAsync();
        _progress = std::move(loaded);
        _progressLoaded = true;
    }
    _progress.levels.clear();
    _progress.environmentStars.clear();
    _progress.totalStars = 0;
    // No level is completed any more, while the selection goes back to level 1, the first playable
    // id.
    _progress.lastCompletedLevelId = 0;
    _progress.lastSelectedLevelId = 1;
    CloudWallet wallet;
    // Coins and boosters follow the cached wallet. When none is cached, the amounts already in the
    // record stay as they are.
    if (PlayerStateCache::TryGetWallet(wallet))
    {
        _progress.coins = wallet.coins;
        _progress.timeExtendCount = wallet.timeExtend;
        _progress.timeStopCount = wallet.timeStop;
        _progress.autoShelfCount = wallet.autoShelf;
    }
    _progress.Normalize();
    co_await Runtime::LevelProgressStore::SaveAsync(_progress, {}, true);
}

void OptionsScreenController::ReloadMainScene()
{
    if (Strings::IsNullOrWhiteSpace(mainSceneName))
    {
        Log::Warning(std::string(kTag) + "Main scene name is empty; cannot reload.", this);
        return;
    }
    // Single mode replaces the open scenes, so the main scene starts afresh.
    Engine::World::Scenes::LoadAsync(mainSceneName, Engine::World::LoadSceneMode::Single);
}

void OptionsScreenController::HandleResetTutorial()
{
    std::shared_ptr<DIVovoziDozo::Services::Tutorial::ITutorialService> tutorials;
    if (!ServicesLocator::TryGet(tutorials) || !tutorials)
    {
        Log::Warning(std::string(kTag) + "Tutorial service unavailable; cannot reset tutorials.", this);
        return;
    }
    tutorials->ClearSeenForCurrentPlayer();
    Log::Info(std::string(kTag) + "Tutorial seen state reset for current player.", this);
}

void OptionsScreenController::HandleUnlockAllLevels()
{
    _lastAction = UnlockAllLevelsAsync();
}

Task<> OptionsScreenController::UnlockAllLevelsAsync()
{
    // Only one run at a time. Every early exit below must lower the flag itself, because a
    // co_return does not reach the last line of the method.
    if (_unlockAllInProgress)
        co_return;
    _unlockAllInProgress = true;
    try
    {
        const std::vector<int32_t> levelIds = co_await ResolveAllLevelIdsAsync();
        if (levelIds.empty())
        {
            Log::Warning(std::string(kTag) + "Unlock all levels failed: no level ids found.", this);
            _unlockAllInProgress = false;
            co_return;
        }
        co_await PlayerStateCache::RefreshAsync(levelIds, true, {}, false);
        // The record is read again for exactly these levels, after the cache has been refreshed
        // for them, and it replaces the one held by the popup.
        Runtime::LevelProgressData loaded = co_await Runtime::LevelProgressStore::LoadAsync(levelIds, {});
        _progress = std::move(loaded);
        _progressLoaded = true;
        for (int32_t id : levelIds)
        {
            // Both the popup's record and the shared cache get the stars before the sign-in test,
            // so this part also happens for a player who is signed out. Only the sending is
            // skipped then.
            _progress.SetStars(id, UnlockStars);
            PlayerStateCache::ApplyLocalProgressDelta(id, UnlockStars);
        }
        _progress.Normalize();
        if (!CloudCodeApi::IsSignedIn())
        {
            Log::Warning(std::string(kTag) + "Unlock all levels skipped: user not signed in.", this);
            _unlockAllInProgress = false;
            co_return;
        }
        const std::string matchId = Engine::Core::Guid::New().ToString("D");
        // The levels are sent in slices. If the batch size were 50, 120 levels would go out as 50,
        // 50 and 20; the inner loop's second bound keeps the last slice from running past the end.
        for (size_t start = 0; start < levelIds.size(); start += UnlockBatchSize)
        {
            std::vector<ProgressDelta> batch;
            for (size_t i = start; i < levelIds.size() && i < start + UnlockBatchSize; ++i)
            {
                ProgressDelta delta;
                delta.levelId = levelIds[i];
                delta.stars = UnlockStars;
                delta.bestCoins = 0;
                batch.push_back(delta);
            }
            std::optional<ApplyMatchDeltasResponse> response =
                co_await CloudCodeApi::ApplyMatchDeltasAsync(matchId, 0, {}, std::move(batch));
            // A missing answer stops the remaining batches. Those already answered stay applied,
            // so the unlock can end partly done on the server.
            if (!response)
            {
                Log::Warning(std::string(kTag) + "Unlock all levels failed: cloud response missing.", this);
                break;
            }
            PlayerStateCache::ApplyMatchResponse(response);
        }
    }
    catch (const std::exception& error)
    {
        Log::Warning(std::string(kTag) + "Unlock all levels failed: " + ErrorText(error), this);
    }
    _unlockAllInProgress = false;
}

Task<std::vector<int32_t>> OptionsScreenController::ResolveAllLevelIdsAsync()
{
    // A set removes ids that several sources share and returns them in ascending order: ranges of
    // 1 to 5 and 4 to 8 give 1 to 8, each once.
    std::set<int32_t> ids;
    const auto& room = HomeSceneLinks::RoomHooks();
    if (room.allVariants)
        for (const auto& variant : room.allVariants())
            for (int32_t id : HomeScreenController::BuildLevelIds(variant))
                ids.insert(id);
    if (room.shelfNodeLevelIds)
        for (int32_t id : room.shelfNodeLevelIds())
            if (id > 0)
                ids.insert(id);
    if (!ids.empty())
        co_return std::vector<int32_t>(ids.begin(), ids.end());
    // Used when the room offers no ids. It assumes that levels are numbered from 1 without gaps,
    // so a count of 40 gives the ids 1 to 40.
    const int total = co_await ResolveTotalLevelsCountAsync();
    std::vector<int32_t> all;
    for (int32_t id = 1; id <= total; ++id)
        all.push_back(id);
    co_return all;
}

// Tries one source after another and stops at the first that gives a count above zero: the
// manifest, the level files on disk, the room's variants, then the shelf nodes.
Task<int> OptionsScreenController::ResolveTotalLevelsCountAsync()
{
    int count = 0;
    {
        Engine::IO::WebRequest request = Engine::IO::WebRequest::Get(HomeScreenController::ManifestUrl());
        request.Send();
        std::string text;
        // A request may finish at once, and then no wait is set up.
        if (!request.IsDone())
        {
            Engine::World::TaskCompletionSource<bool> done;
            // The lambda holds its own copy of the completion source, so it does not refer to a
            // local of this coroutine.
            request.OnCompleted([done]() mutable { done.TrySetResult(true); });
            // Tested again after the callback is registered. If the request finished in between,
            // waiting for a callback that might not come could hang the coroutine.
            if (!request.IsDone())
                co_await done.Task();
        }
        // A request that fails leaves the text empty, which holds no level lines, so the fallbacks
        // below take over.
        if (request.Result() == Engine::IO::WebRequestResult::Success)
            text = request.Text();
        // The text has been copied out above, since the request must not be read after it is
        // disposed.
        request.Dispose();
        count = HomeScreenController::CountManifestLevels(text);
    }
    if (count <= 0)
    {
        try
        {
            const std::string folder =
                Engine::IO::Path::Combine(Engine::IO::Paths::ShippedFiles(), HomeScreenController::LevelsFolder);
            std::set<std::string> names;
            if (Engine::IO::Directory::Exists(folder))
                for (const auto& file : Engine::IO::Directory::GetFiles(folder, "*.qlx"))
                    names.insert(Strings::ToLowerInvariant(Engine::IO::Path::GetFileName(file)));
            count = static_cast<int>(names.size());
        }
        catch (const std::exception&)
        {
            // Shipped files are not an ordinary folder on every platform, so an error here means
            // no count from this source and the room is asked next.
            count = 0;
        }
    }
    const auto& room = HomeSceneLinks::RoomHooks();
    if (count <= 0 && room.allVariants)
    {
        std::set<int32_t> ids;
        for (const auto& variant : room.allVariants())
            for (int32_t id : HomeScreenController::BuildLevelIds(variant))
                ids.insert(id);
        count = static_cast<int>(ids.size());
    }
    if (count <= 0 && room.shelfNodeLevelIds)
    {
        std::set<int32_t> ids;
        for (int32_t id : room.shelfNodeLevelIds())
            if (id > 0)
                ids.insert(id);
        count = static_cast<int>(ids.size());
    }
    co_return std::max(0, count);
}

void OptionsScreenController::HandleDailyNext()
{
    _lastAction = DailyNextAsync();
}

Task<> OptionsScreenController::DailyNextAsync()
{
    // Ignores a second press while the server is still advancing the day, so one press moves it by
    // one step.
    if (_dailyNextInProgress)
        co_return;
    _dailyNextInProgress = true;
    try
    {
        std::optional<MarkDailyPopupSeenResponse> response = co_await CloudCodeApi::DebugAdvanceDailyDayAsync();
        if (!response)
        {
            Log::Warning(std::string(kTag) + "Daily next failed: cloud response missing.", this);
        }
        else
        {
            // The new daily state goes into the cache first, and then the device's note that
            // today's popup was seen is dropped. That note belongs to the day just left behind.
            PlayerStateCache::ApplyMarkDailyPopupSeenResponse(response);
            HomeScreenController::ClearDailyPopupSeenLocal();
            CloudDailyState daily;
            // The index counts from 0 and the log counts days from 1, so index 0 is written as day
            // 1.
            if (PlayerStateCache::TryGetDaily(daily))
                Log::Info(std::string(kTag) + Format("Daily advanced to day={0} ", daily.claimableDayIndex + 1) +
                              Format("canClaim={0} claimMask={1} missedMask={2}.", daily.canClaimToday,
                                     daily.visibleClaimMask, daily.visibleMissedMask),
                          this);
        }
    }
    catch (const std::exception& error)
    {
        Log::Warning(std::string(kTag) + "Daily next failed: " + ErrorText(error), this);
    }
    _dailyNextInProgress = false;
}

void OptionsScreenController::HandleEditorMode()
{
    _lastAction = EditorModeAsync();
}

Task<> OptionsScreenController::EditorModeAsync()
{
    // Saves first, because the popup and its scene are about to go and changed settings would
    // otherwise be lost. It does not complete the popup with a result.
    co_await SaveAsync();
    StartEditorMode();
}

void OptionsScreenController::StartEditorMode()
{
    if (Strings::IsNullOrWhiteSpace(editorSceneName))
    {
        Log::Warning(std::string(kTag) + "Editor scene name is empty.", this);
        return;
    }
    // The mode is set before the scene load begins, so code that reads it while the editor scene
    // starts already finds the editor mode.
    Runtime::GameplayModeProvider::SetMode(Runtime::GameplayMode::Editor);
    Engine::World::Scenes::LoadAsync(editorSceneName, Engine::World::LoadSceneMode::Single);
    // The popup lives on the persistent interface root: left open, it would stand over the configurator and keep
    // its controls from taking a press. It goes without a result, as a popup that is not completed does.
    Engine::World::Destroy(Object());
}

} // namespace QLX::Playground
