/*
 * Implements the sample's screens and its popup, mostly as matching OnShow and OnHide pairs that
 * attach and detach button listeners. Clicks that change the application state are published as
 * transition requests on the event bus, while the main menu and the options screen talk to the
 * active UI root's navigator directly. The HUD holds no game logic: it lends its widgets to
 * CoreSandboxDriver while shown and takes them back when hidden. The pre-level screen may first
 * replace plain labels by rich ones, and the options screen builds a button per available locale.
 * A listener added in OnShow has to be removed in OnHide, or showing the screen again would make
 * one click act twice.
 */
#include "framework/sample/CoreSandboxScreens.h"

#include "framework/core/EventBus.h"
#include "framework/core/LocaleManager.h"
#include "framework/records/SceneTransitionRequestEvent.h"
#include "framework/sample/CoreSandboxDriver.h"
#include "framework/sample/SandboxLocalization.h"
#include "framework/sample/SandboxLocalizationBootstrap.h"
#include "framework/sample/SandboxLocalizedText.h"
#include "framework/ui/BottomNavigationItemBinding.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopupManager.h"
#include "framework/ui/UIScreenNavigator.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Templates.h"
#include "platform/l10n/Locale.h"
#include "platform/l10n/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiRect.h"

namespace DIVovoziDozo::Samples
{

using Engine::World::Ref;
using SceneFlow::AppState;

namespace
{

// Only publishes the request; the state change itself is up to whoever listens for the event.
void Request(AppState state)
{
    EventBus::Publish(SceneFlow::SceneTransitionRequestEvent(state));
}

// A label with a SandboxLocalizedText component is given the key, so the component stays in charge
// of the text. A plain label gets the text looked up at this moment and keeps it until it is set
// again. A null label is ignored, which lets screens leave optional labels unset.
void Localize(Engine::UI::TextLabel* label, const std::string& key)
{
    if (label == nullptr)
        return;
    if (auto* localized = label->Object().GetComponent<SandboxLocalizedText>())
        localized->SetEntry(key, {});
    else
        label->SetText(SandboxLocalization::Get(key));
}

// The same rule for rich labels, which are a separate type with their own SetText.
void Localize(Engine::UI::RichTextLabel* label, const std::string& key)
{
    if (label == nullptr)
        return;
    if (auto* localized = label->Object().GetComponent<SandboxLocalizedText>())
        localized->SetEntry(key, {});
    else
        label->SetText(SandboxLocalization::Get(key));
}

// A home button that is also a navigation item is left to the navigation bar.
bool IsNavigationItem(const Engine::UI::Button* button)
{
    return button != nullptr && button->Object().GetComponent<UI::BottomNavigationItemBinding>() != nullptr;
}

// Keeps no token for the listener, so UnbindHome has to remove listeners wholesale. Both functions
// must apply the same navigation item test.
void BindHome(const Ref<Engine::UI::Button>& button)
{
    if (button && !IsNavigationItem(button.Get()))
        button->OnClick().AddListener([] { Request(AppState::Home); });
}

// Removes every listener on the button, including those added by other code, so it suits only
// buttons that belong to the screen alone.
void UnbindAll(const Ref<Engine::UI::Button>& button)
{
    if (button)
        button->OnClick().RemoveAllListeners();
}

void UnbindHome(const Ref<Engine::UI::Button>& button)
{
    // Clearing a navigation item here would also strip the listeners the navigation bar relies on,
    // and the bar would stop reacting to that button.
    if (button && !IsNavigationItem(button.Get()))
        button->OnClick().RemoveAllListeners();
}

template <class T> Engine::Core::FieldListOf<T> ScreenFields()
{
    // Starts a screen's list with the fields of the UIScreen base, so the screens below add just
    // their own. The template keyword is needed because the type of Of<T>() depends on T.
    return Engine::Core::FieldList::Of<T>().template Include<UI::UIScreen>();
}

} // namespace

// ---- home -------------------------------------------------------------------------------------------------------

const Engine::Core::FieldList& CoreSandboxHomeScreen::Fields()
{
    static const Engine::Core::FieldList list = ScreenFields<CoreSandboxHomeScreen>();
    return list;
}

// ---- main menu --------------------------------------------------------------------------------------------------

const Engine::Core::FieldList& CoreSandboxMainMenuScreen::Fields()
{
    using S = CoreSandboxMainMenuScreen;
    static const Engine::Core::FieldList list = ScreenFields<S>()
                                                    .Add("_startButton", &S::_startButton)
                                                    .Add("_showPopupButton", &S::_showPopupButton)
                                                    .Add("_gameplayScreenId", &S::_gameplayScreenId)
                                                    .Add("_popupPrefab", &S::_popupPrefab);
    return list;
}

// Binds the two menu buttons and keeps their tokens, so OnHide can remove exactly these listeners.
// The handlers capture this and must not outlive the screen.
void CoreSandboxMainMenuScreen::OnShow(const std::any&)
{
    SandboxLocalizationBootstrap::Apply(&Object());
    if (_startButton)
        _startToken = _startButton->OnClick().AddListener(
            [this]
            {
                // The root and its navigator are looked up at click time, so they may be created
                // after the screen is shown. If either is missing, the click does nothing.
                if (UI::UICoreRoot* root = UI::UICoreRoot::Active())
                    if (UI::UIScreenNavigator* navigator = root->Navigator())
                        navigator->ShowScreen(_gameplayScreenId, true, {}, true);
            });
    if (_showPopupButton)
        _popupToken = _showPopupButton->OnClick().AddListener(
            [this]
            {
                Engine::World::Template* popup = _popupPrefab.Get();
                if (popup == nullptr)
                    return;
                // The message is passed as a std::string on purpose: CoreSandboxSimplePopup reads
                // its context with any_cast<std::string>, and a bare literal stored in a std::any
                // would be a const char* and would not match.
                if (UI::UICoreRoot* root = UI::UICoreRoot::Active())
                    if (UI::UIPopupManager* popups = root->PopupManager())
                        popups->ShowPopup(popup, std::string("mainmenu_popup_message"));
            });
}

void CoreSandboxMainMenuScreen::OnHide()
{
    if (_startButton)
        _startButton->OnClick().RemoveListener(_startToken);
    if (_showPopupButton)
        _showPopupButton->OnClick().RemoveListener(_popupToken);
    // Reset so that a stale token is not used again if a button is unset the next time the screen
    // is shown.
    _startToken = {};
    _popupToken = {};
}

// ---- HUD --------------------------------------------------------------------------------------------------------

const Engine::Core::FieldList& CoreSandboxHudScreen::Fields()
{
    using S = CoreSandboxHudScreen;
    static const Engine::Core::FieldList list = ScreenFields<S>()
                                                    .Add("_coinsLabel", &S::_coinsLabel)
                                                    .Add("_backButton", &S::_backButton)
                                                    .Add("_addCoinButton", &S::_addCoinButton)
                                                    .Add("_saveButton", &S::_saveButton)
                                                    .Add("_loadButton", &S::_loadButton)
                                                    .Add("_slotDropdown", &S::_slotDropdown)
                                                    .Add("_slotNameInput", &S::_slotNameInput)
                                                    .Add("_createSlotButton", &S::_createSlotButton)
                                                    .Add("_setActiveSlotButton", &S::_setActiveSlotButton)
                                                    .Add("_deleteSlotButton", &S::_deleteSlotButton)
                                                    .Add("_activeSlotLabel", &S::_activeSlotLabel)
                                                    .Add("_slotDetailsLabel", &S::_slotDetailsLabel)
                                                    .Add("_authStatusText", &S::_authStatusText)
                                                    .Add("_loginButton", &S::_loginButton)
                                                    .Add("_signOutButton", &S::_signOutButton)
                                                    .Add("_playMusicButton", &S::_playMusicButton)
                                                    .Add("_stopMusicButton", &S::_stopMusicButton)
                                                    .Add("_playSfxButton", &S::_playSfxButton)
                                                    .Add("_musicVolumeSlider", &S::_musicVolumeSlider)
                                                    .Add("_sfxVolumeSlider", &S::_sfxVolumeSlider)
                                                    .Add("_musicMuteToggle", &S::_musicMuteToggle)
                                                    .Add("_sfxMuteToggle", &S::_sfxMuteToggle)
                                                    .Add("_musicStatusText", &S::_musicStatusText);
    return list;
}

// Hands the HUD's widgets to the driver, then lets the driver bind and fill them. A widget added
// to the HUD needs a line in Fields, one here and one in OnHide; without the last, the driver
// would keep a reference to a widget of a hidden screen.
void CoreSandboxHudScreen::OnShow(const std::any&)
{
    SandboxLocalizationBootstrap::Apply(&Object());
    CoreSandboxDriver* driver = CoreSandboxDriver::Active();
    // Falls back to a search that includes inactive objects, so a driver that has not become the
    // active one yet is still found.
    if (driver == nullptr)
        driver = Engine::World::FindFirst<CoreSandboxDriver>(Engine::World::Inactive::Include);
    // Remembered so that OnHide takes the widgets back from this same driver, even if another has
    // become active meanwhile.
    _driver = driver;
    if (driver != nullptr)
    {
        driver->CurrencyText = _coinsLabel;
        driver->AddButton = _addCoinButton;
        driver->SaveButton = _saveButton;
        driver->LoadButton = _loadButton;
        driver->SlotDropdown = _slotDropdown;
        driver->SlotNameInput = _slotNameInput;
        driver->CreateSlotButton = _createSlotButton;
        driver->SetActiveSlotButton = _setActiveSlotButton;
        driver->DeleteSlotButton = _deleteSlotButton;
        driver->ActiveSlotLabel = _activeSlotLabel;
        driver->SlotDetailsLabel = _slotDetailsLabel;
        driver->GuestLoginButton = _loginButton;
        driver->SignOutButton = _signOutButton;
        driver->AuthStatusText = _authStatusText;
        driver->PlayMusicButton = _playMusicButton;
        driver->StopMusicButton = _stopMusicButton;
        driver->PlaySfxButton = _playSfxButton;
        driver->MusicVolumeSlider = _musicVolumeSlider;
        driver->SfxVolumeSlider = _sfxVolumeSlider;
        driver->MusicMuteToggle = _musicMuteToggle;
        driver->SfxMuteToggle = _sfxMuteToggle;
        driver->MusicStatusText = _musicStatusText;
        // The calls come after all the assignments because they work on the driver's fields; a
        // widget assigned later would be missed until the next refresh.
        driver->RefreshUiBindings();
        driver->RefreshAuthStatus();
        if (_coinsLabel)
        {
            // A localized label receives just the number as its argument and keeps its own
            // wording. A plain one gets fixed text, for example "Coins: 12" for 12 coins.
            if (auto* localized = _coinsLabel->Object().GetComponent<SandboxLocalizedText>())
                localized->SetArguments({driver->CurrentCoins()});
            else
                _coinsLabel->SetText("Coins: " + std::to_string(driver->CurrentCoins()));
        }
    }
    // Stands outside the driver block, so the player can leave the HUD even when no driver was
    // found.
    if (_backButton)
        _backToken = _backButton->OnClick().AddListener([] { Request(AppState::Home); });
}

// Undoes OnShow: removes the back listener, then has the driver drop its bindings before its
// widget references are cleared.
void CoreSandboxHudScreen::OnHide()
{
    if (_backButton)
        _backButton->OnClick().RemoveListener(_backToken);
    _backToken = {};
    // The reference gives null if the driver was destroyed while the HUD was shown; then there is
    // nothing to hand back.
    if (CoreSandboxDriver* driver = _driver.Get())
    {
        // Called while the driver still holds the widgets, so it must stay ahead of the
        // assignments below.
        driver->ClearUiBindings();
        driver->CurrencyText = nullptr;
        driver->AddButton = nullptr;
        driver->SaveButton = nullptr;
        driver->LoadButton = nullptr;
        driver->SlotDropdown = nullptr;
        driver->SlotNameInput = nullptr;
        driver->CreateSlotButton = nullptr;
        driver->SetActiveSlotButton = nullptr;
        driver->DeleteSlotButton = nullptr;
        driver->ActiveSlotLabel = nullptr;
        driver->SlotDetailsLabel = nullptr;
        driver->GuestLoginButton = nullptr;
        driver->SignOutButton = nullptr;
        // From here on RefreshAuthStatus still updates the driver's display name but stops before
        // it touches the status label or the buttons.
        driver->AuthStatusText = nullptr;
        driver->PlayMusicButton = nullptr;
        driver->StopMusicButton = nullptr;
        driver->PlaySfxButton = nullptr;
        driver->MusicVolumeSlider = nullptr;
        driver->SfxVolumeSlider = nullptr;
        driver->MusicMuteToggle = nullptr;
        driver->SfxMuteToggle = nullptr;
        driver->MusicStatusText = nullptr;
    }
    _driver = nullptr;
}

// ---- map, shop, inbox, collections ------------------------------------------------------------------------------

const Engine::Core::FieldList& CoreSandboxMapScreen::Fields()
{
    using S = CoreSandboxMapScreen;
    static const Engine::Core::FieldList list = ScreenFields<S>()
                                                    .Add("_homeButton", &S::_homeButton)
                                                    .Add("_playFromMapButton", &S::_playFromMapButton)
                                                    .Add("_zoneLabel", &S::_zoneLabel)
                                                    .Add("_tipLabel", &S::_tipLabel);
    return list;
}

// Both buttons lead out through state requests: home to Home, play to PreLevel. The labels are set
// on each showing, so a plain label picks up a language changed while the screen was hidden.
void CoreSandboxMapScreen::OnShow(const std::any&)
{
    SandboxLocalizationBootstrap::Apply(&Object());
    BindHome(_homeButton);
    if (_playFromMapButton)
        _playFromMapButton->OnClick().AddListener([] { Request(AppState::PreLevel); });
    Localize(_zoneLabel.Get(), "map_zone_label");
    Localize(_tipLabel.Get(), "map_tip");
}

void CoreSandboxMapScreen::OnHide()
{
    UnbindHome(_homeButton);
    // The play button's listener was added without keeping a token, so it is removed by clearing
    // the button.
    UnbindAll(_playFromMapButton);
}

const Engine::Core::FieldList& CoreSandboxShopScreen::Fields()
{
    using S = CoreSandboxShopScreen;
    static const Engine::Core::FieldList list = ScreenFields<S>()
                                                    .Add("_homeButton", &S::_homeButton)
                                                    .Add("_playButton", &S::_playButton)
                                                    .Add("_infoLabel", &S::_infoLabel);
    return list;
}

// Works like the map screen; play leads to PreLevel here as well, not straight into the game.
void CoreSandboxShopScreen::OnShow(const std::any&)
{
    SandboxLocalizationBootstrap::Apply(&Object());
    BindHome(_homeButton);
    if (_playButton)
        _playButton->OnClick().AddListener([] { Request(AppState::PreLevel); });
    Localize(_infoLabel.Get(), "shop_demo_info");
}

// Must cover the same buttons as OnShow, since no tokens are kept to show what is still bound.
void CoreSandboxShopScreen::OnHide()
{
    UnbindHome(_homeButton);
    UnbindAll(_playButton);
}

const Engine::Core::FieldList& CoreSandboxInboxScreen::Fields()
{
    using S = CoreSandboxInboxScreen;
    static const Engine::Core::FieldList list =
        ScreenFields<S>().Add("_homeButton", &S::_homeButton).Add("_messagesLabel", &S::_messagesLabel);
    return list;
}

// Has no way out but the home button, and if that is a navigation item, the navigation bar handles
// it instead.
void CoreSandboxInboxScreen::OnShow(const std::any&)
{
    SandboxLocalizationBootstrap::Apply(&Object());
    BindHome(_homeButton);
    Localize(_messagesLabel.Get(), "inbox_demo_info");
}

void CoreSandboxInboxScreen::OnHide()
{
    UnbindHome(_homeButton);
}

const Engine::Core::FieldList& CoreSandboxCollectionsScreen::Fields()
{
    using S = CoreSandboxCollectionsScreen;
    static const Engine::Core::FieldList list =
        ScreenFields<S>().Add("_homeButton", &S::_homeButton).Add("_infoLabel", &S::_infoLabel);
    return list;
}

// Follows the inbox screen's pattern with its own text key.
void CoreSandboxCollectionsScreen::OnShow(const std::any&)
{
    SandboxLocalizationBootstrap::Apply(&Object());
    BindHome(_homeButton);
    Localize(_infoLabel.Get(), "collections_demo_info");
}

void CoreSandboxCollectionsScreen::OnHide()
{
    UnbindHome(_homeButton);
}

// ---- pre-level --------------------------------------------------------------------------------------------------

const Engine::Core::FieldList& CoreSandboxPreLevelScreen::Fields()
{
    using S = CoreSandboxPreLevelScreen;
    static const Engine::Core::FieldList list = ScreenFields<S>()
                                                    .Add("_titleLabel", &S::_titleLabel)
                                                    .Add("_objectivesLabel", &S::_objectivesLabel)
                                                    .Add("_playButton", &S::_playButton)
                                                    .Add("_backButton", &S::_backButton)
                                                    .Add("_rewardedButton", &S::_rewardedButton);
    return list;
}

// Fills an empty rich label field by putting a rich label next to an existing plain one and
// copying its look. It searches by object name first and then takes the first plain label under
// the screen, hidden ones included. Once the field is set, later calls return at once, so showing
// the screen again does not add another component.
void CoreSandboxPreLevelScreen::PromoteLabel(Ref<Engine::UI::RichTextLabel>& field, const char* objectName)
{
    if (field)
        return;
    Engine::UI::TextLabel* plain = nullptr;
    if (Engine::World::SceneObject* named = Engine::World::FindObject(objectName))
        plain = named->GetComponent<Engine::UI::TextLabel>();
    if (plain == nullptr)
        plain = Object().GetInChildren<Engine::UI::TextLabel>(Engine::World::Inactive::Include, false);
    if (plain == nullptr)
        return;
    auto* rich = plain->Object().AddComponent<Engine::UI::RichTextLabel>();
    // If the component cannot be added, the plain label stays enabled and the field stays empty;
    // Localize then skips it.
    if (rich == nullptr)
        return;
    rich->SetText(plain->Text());
    rich->SetColor(plain->Color());
    rich->SetFontSize(plain->FontSize());
    rich->SetAlignment(plain->Alignment());
    // Keeps the text from catching clicks meant for something beneath it.
    rich->SetTakesRaycasts(false);
    // Both labels sit on the same object, so the plain one is switched off or the text would be
    // drawn twice. This happens after its properties have been copied.
    plain->SetEnabled(false);
    field = rich;
}

void CoreSandboxPreLevelScreen::OnShow(const std::any&)
{
    SandboxLocalizationBootstrap::Apply(&Object());
    // The labels are promoted before the Localize calls further down, because those write to the
    // fields filled here.
    PromoteLabel(_titleLabel, "Title");
    PromoteLabel(_objectivesLabel, "Objectives");
    if (_playButton)
        _playButton->OnClick().AddListener(
            []
            {
                Engine::Core::Log::Info("[CoreSandboxPreLevelScreenDBG] Play clicked -> request Gameplay.");
                Request(AppState::Gameplay);
            });
    if (_backButton)
        _backButton->OnClick().AddListener(
            []
            {
                Engine::Core::Log::Info("[CoreSandboxPreLevelScreenDBG] Back clicked -> request Home.");
                Request(AppState::Home);
            });
    if (_rewardedButton)
        _rewardedButton->OnClick().AddListener(
            [] { Engine::Core::Log::Info("[CoreSandbox] Rewarded Ad simulato (placeholder)."); });
    Localize(_titleLabel.Get(), "prelevel_objectives_title");
    Localize(_objectivesLabel.Get(), "prelevel_objectives_hint");
    Engine::Core::Log::Info("[CoreSandboxPreLevelScreenDBG] OnShow: bind and update text.");
}

// The three buttons are cleared completely, since OnShow keeps no tokens for them.
void CoreSandboxPreLevelScreen::OnHide()
{
    Engine::Core::Log::Info("[CoreSandboxPreLevelScreenDBG] OnHide: unbind.");
    UnbindAll(_playButton);
    UnbindAll(_backButton);
    UnbindAll(_rewardedButton);
}

// ---- options ----------------------------------------------------------------------------------------------------

const Engine::Core::FieldList& CoreSandboxOptionsScreen::Fields()
{
    using S = CoreSandboxOptionsScreen;
    static const Engine::Core::FieldList list = ScreenFields<S>()
                                                    .Add("_closeButton", &S::_closeButton)
                                                    .Add("_localeListRoot", &S::_localeListRoot)
                                                    .Add("_localeButtonTemplate", &S::_localeButtonTemplate)
                                                    .Add("_currentLocaleLabel", &S::_currentLocaleLabel);
    return list;
}

// Supplies the widgets from code instead of through the field list. It only stores them: call it
// before OnShow, because listeners and locale buttons are set up there from the values present at
// that time. Null is accepted, and the part that needs the missing widget is left out.
void CoreSandboxOptionsScreen::Configure(Engine::UI::Button* closeButton, Engine::UI::UiRect* localeListRoot,
                                         Engine::UI::Button* localeButtonTemplate,
                                         Engine::UI::TextLabel* currentLocaleLabel)
{
    _closeButton = closeButton;
    _localeListRoot = localeListRoot;
    _localeButtonTemplate = localeButtonTemplate;
    _currentLocaleLabel = currentLocaleLabel;
}

void CoreSandboxOptionsScreen::OnShow(const std::any&)
{
    if (_closeButton)
        _closeToken = _closeButton->OnClick().AddListener(
            []
            {
                if (UI::UICoreRoot* root = UI::UICoreRoot::Active())
                    if (UI::UIScreenNavigator* navigator = root->Navigator())
                        navigator->GoBack();
            });
    // The locale event is global and can outlive the screen, so the handler holds a checked
    // reference and not a bare this.
    Ref<CoreSandboxOptionsScreen> self(this);
    _localeToken = Engine::L10n::Localization::SelectedLocaleChanged.Add(
        [self](const Engine::L10n::LocalePtr&)
        {
            if (!self)
                return;
            self->UpdateCurrentLocaleLabel();
            // Rebuilding replaces the buttons, including the one whose click caused the locale
            // change. The click handler below is written with that in mind.
            self->BuildLocaleButtons();
        });
    BuildLocaleButtons();
    UpdateCurrentLocaleLabel();
}

void CoreSandboxOptionsScreen::OnHide()
{
    if (_closeButton)
        _closeButton->OnClick().RemoveListener(_closeToken);
    _closeToken = {};
    // Unsubscribed before the buttons are destroyed, so a locale change cannot build new ones for
    // a hidden screen.
    Engine::L10n::Localization::SelectedLocaleChanged.Remove(_localeToken);
    _localeToken = {};
    DestroyLocaleButtons();
}

void CoreSandboxOptionsScreen::DestroyLocaleButtons()
{
    for (const auto& button : _spawnedButtons)
        if (button)
            Engine::World::Destroy(button->Object());
    _spawnedButtons.clear();
}

// Recreates the list from the available locales. Old buttons go first, so two builds with three
// locales leave three buttons, not six. With no list root, template or locales, the list ends up
// empty.
void CoreSandboxOptionsScreen::BuildLocaleButtons()
{
    DestroyLocaleButtons();
    if (!_localeListRoot || !_localeButtonTemplate)
        return;
    const std::vector<Engine::L10n::LocalePtr> locales = Engine::L10n::Localization::AvailableLocales();
    if (locales.empty())
        return;
    // The template serves only as a pattern and must not appear in the list itself. Copies made
    // from it start inactive too, so each is activated below.
    _localeButtonTemplate->Object().SetActive(false);
    for (const Engine::L10n::LocalePtr& locale : locales)
    {
        if (!locale)
            continue;
        Engine::World::SceneObject& copy =
            Engine::World::Instantiate(_localeButtonTemplate->Object(), &_localeListRoot->Object().Transform(), false);
        // The locale code makes the objects easy to tell apart in the scene: code "en" gives
        // "LocaleButton_en".
        copy.SetName("LocaleButton_" + locale->Code());
        // Must come before the label lookup, which is made without asking for inactive objects.
        copy.SetActive(true);
        auto* button = copy.GetComponent<Engine::UI::Button>();
        if (auto* label = copy.GetInChildren<Engine::UI::TextLabel>())
            label->SetText(locale->DisplayName());
        if (button != nullptr)
        {
            // Clears listeners that may have come along from the template, so that a click does
            // nothing but switch the locale.
            button->OnClick().RemoveAllListeners();
            Ref<CoreSandboxOptionsScreen> self(this);
            button->OnClick().AddListener(
                [self, locale]
                {
                    // The screen and the locale are parameters, not captures, because by-value
                    // parameters are copied into the coroutine's frame. Captures would live in the
                    // lambda object, which is gone once the click handler returns, while the
                    // coroutine may still be suspended.
                    auto switchLocale = [](Ref<CoreSandboxOptionsScreen> screen,
                                           Engine::L10n::LocalePtr chosen) -> Engine::World::Task<>
                    {
                        // The manager is preferred when there is one; otherwise the locale is set
                        // directly, without waiting.
                        if (std::shared_ptr<LocaleManager> manager = LocaleManager::Instance())
                            co_await manager->SetLocaleAsync(chosen, true);
                        else
                            Engine::L10n::Localization::SetSelectedLocale(chosen);
                        // The screen may have been destroyed during the switch, so it is tested
                        // before the label is updated.
                        if (screen)
                            screen->UpdateCurrentLocaleLabel();
                    };
                    switchLocale(self, locale).ForgetLogged();
                });
            _spawnedButtons.emplace_back(button);
        }
    }
}

void CoreSandboxOptionsScreen::UpdateCurrentLocaleLabel()
{
    if (!_currentLocaleLabel)
        return;
    const Engine::L10n::LocalePtr selected = Engine::L10n::Localization::SelectedLocale();
    // A dash stands in when no locale is selected.
    _currentLocaleLabel->SetText(selected ? selected->DisplayName() : "-");
}

// ---- popup ------------------------------------------------------------------------------------------------------

const Engine::Core::FieldList& CoreSandboxSimplePopup::Fields()
{
    using S = CoreSandboxSimplePopup;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<S>()
                                                    .Include<UI::UIPopup>()
                                                    .Add("_messageLabel", &S::_messageLabel)
                                                    .Add("_confirmButton", &S::_confirmButton)
                                                    .Add("_cancelButton", &S::_cancelButton);
    return list;
}

// Shows the message passed as context and turns the two buttons into popup results. The handlers
// capture this, so OnHide has to remove them.
void CoreSandboxSimplePopup::OnShow(const std::any& context)
{
    SandboxLocalizationBootstrap::Apply(&Object());
    // The pointer form of any_cast returns null for an empty context or another type instead of
    // throwing, and the default title is used then.
    const std::string* text = std::any_cast<std::string>(&context);
    if (_messageLabel)
    {
        // With a localized text component the string serves as an entry key, and an empty one is
        // replaced by "popup_title". Without it, the string is shown as it is, even when empty.
        if (auto* localized = _messageLabel->Object().GetComponent<SandboxLocalizedText>())
            localized->SetEntry(text != nullptr && !text->empty() ? *text : std::string("popup_title"), {});
        else
            _messageLabel->SetText(text != nullptr ? *text : SandboxLocalization::Get("popup_title"));
    }
    if (_confirmButton)
        _confirmToken = _confirmButton->OnClick().AddListener([this] { Complete(UI::UIPopupResult::Confirm); });
    if (_cancelButton)
        _cancelToken = _cancelButton->OnClick().AddListener([this] { Complete(UI::UIPopupResult::Cancel); });
}

void CoreSandboxSimplePopup::OnHide()
{
    // This override replaces the base version, so the base clean-up has to be called explicitly.
    UIPopup::OnHide();
    if (_confirmButton)
        _confirmButton->OnClick().RemoveListener(_confirmToken);
    if (_cancelButton)
        _cancelButton->OnClick().RemoveListener(_cancelToken);
    _confirmToken = {};
    _cancelToken = {};
}

} // namespace DIVovoziDozo::Samples
