/*
 * Declares a set of screens and one popup, each giving public references to its widgets and a
 * static field list. Apart from the home screen, each class overrides a show and a hide hook. The
 * menu, HUD, options and popup classes hold subscriptions as private members, so a binding can
 * outlast the OnShow call that makes it. The HUD also hands out a driver pointer, and the options
 * screen exposes its list of locale buttons. Widget types are only forward declared, so code that
 * uses a control must include that widget's own header.
 */
#pragma once

#include "framework/ui/UIPopup.h"
#include "framework/ui/UIScreen.h"
#include "platform/core/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TemplateRef.h"

#include <string>
#include <vector>

namespace Engine::UI
{
class Button;
class Dropdown;
class RichTextLabel;
class Slider;
class TextInput;
class TextLabel;
class Toggle;
class UiRect;
} // namespace Engine::UI

namespace DIVovoziDozo::Samples
{

// Declared by name only, which is enough for Driver() to return a pointer. A caller that goes
// through the pointer needs the full definition.
class CoreSandboxDriver;

// The sample's screens: thin views that localise their labels, bind their buttons while shown and ask the scene
// flow for other states. The HUD screen lends its controls to the sample driver.

class CoreSandboxHomeScreen : public UI::UIScreen
{
  public:
    // Static, so it is not dispatched on the object: the caller must name the class whose list it
    // wants.
    static const Engine::Core::FieldList& Fields();
};

class CoreSandboxMainMenuScreen : public UI::UIScreen
{
  public:
    static const Engine::Core::FieldList& Fields();

    Engine::World::Ref<Engine::UI::Button> _startButton;
    Engine::World::Ref<Engine::UI::Button> _showPopupButton;
    // A text id rather than a type, so the compiler cannot catch a mismatch if the screen it names
    // is registered under something other than "hud".
    std::string _gameplayScreenId = "hud";
    Engine::World::TemplateRef _popupPrefab;

  protected:
    // The context is type-erased, so a caller and this hook must agree on the stored type. A wrong
    // std::any_cast fails at run time, not when compiling.
    void OnShow(const std::any& context) override;
    void OnHide() override;

  private:
    // One member per binding, since assigning a second subscription to the same member would
    // replace the first. Both come after the button references, so C++ destroys them before those
    // references.
    Engine::Core::Subscription _startToken;
    Engine::Core::Subscription _popupToken;
};

class CoreSandboxHudScreen : public UI::UIScreen
{
  public:
    static const Engine::Core::FieldList& Fields();
    // Hands out a raw pointer read from _driver at the time of the call. It does not extend the
    // driver's lifetime, so fetch it again rather than storing it.
    CoreSandboxDriver* Driver() const { return _driver.Get(); }

    Engine::World::Ref<Engine::UI::TextLabel> _coinsLabel;
    Engine::World::Ref<Engine::UI::Button> _backButton;
    Engine::World::Ref<Engine::UI::Button> _addCoinButton;
    Engine::World::Ref<Engine::UI::Button> _saveButton;
    Engine::World::Ref<Engine::UI::Button> _loadButton;
    Engine::World::Ref<Engine::UI::Dropdown> _slotDropdown;
    Engine::World::Ref<Engine::UI::TextInput> _slotNameInput;
    Engine::World::Ref<Engine::UI::Button> _createSlotButton;
    Engine::World::Ref<Engine::UI::Button> _setActiveSlotButton;
    Engine::World::Ref<Engine::UI::Button> _deleteSlotButton;
    Engine::World::Ref<Engine::UI::TextLabel> _activeSlotLabel;
    Engine::World::Ref<Engine::UI::TextLabel> _slotDetailsLabel;
    Engine::World::Ref<Engine::UI::TextLabel> _authStatusText;
    Engine::World::Ref<Engine::UI::Button> _loginButton;
    Engine::World::Ref<Engine::UI::Button> _signOutButton;
    Engine::World::Ref<Engine::UI::Button> _playMusicButton;
    Engine::World::Ref<Engine::UI::Button> _stopMusicButton;
    Engine::World::Ref<Engine::UI::Button> _playSfxButton;
    Engine::World::Ref<Engine::UI::Slider> _musicVolumeSlider;
    Engine::World::Ref<Engine::UI::Slider> _sfxVolumeSlider;
    Engine::World::Ref<Engine::UI::Toggle> _musicMuteToggle;
    Engine::World::Ref<Engine::UI::Toggle> _sfxMuteToggle;
    Engine::World::Ref<Engine::UI::TextLabel> _musicStatusText;

  protected:
    void OnShow(const std::any& context) override;
    void OnHide() override;

  private:
    Engine::World::Ref<CoreSandboxDriver> _driver;
    // The only subscription this screen stores, although it exposes twelve buttons.
    Engine::Core::Subscription _backToken;
};

class CoreSandboxMapScreen : public UI::UIScreen
{
  public:
    static const Engine::Core::FieldList& Fields();

    Engine::World::Ref<Engine::UI::Button> _homeButton;
    Engine::World::Ref<Engine::UI::Button> _playFromMapButton;
    Engine::World::Ref<Engine::UI::TextLabel> _zoneLabel;
    Engine::World::Ref<Engine::UI::TextLabel> _tipLabel;

  protected:
    void OnShow(const std::any& context) override;
    void OnHide() override;
};

class CoreSandboxShopScreen : public UI::UIScreen
{
  public:
    static const Engine::Core::FieldList& Fields();

    Engine::World::Ref<Engine::UI::Button> _homeButton;
    Engine::World::Ref<Engine::UI::Button> _playButton;
    Engine::World::Ref<Engine::UI::TextLabel> _infoLabel;

  protected:
    void OnShow(const std::any& context) override;
    void OnHide() override;
};

class CoreSandboxInboxScreen : public UI::UIScreen
{
  public:
    static const Engine::Core::FieldList& Fields();

    Engine::World::Ref<Engine::UI::Button> _homeButton;
    Engine::World::Ref<Engine::UI::TextLabel> _messagesLabel;

  protected:
    void OnShow(const std::any& context) override;
    void OnHide() override;
};

class CoreSandboxCollectionsScreen : public UI::UIScreen
{
  public:
    static const Engine::Core::FieldList& Fields();

    Engine::World::Ref<Engine::UI::Button> _homeButton;
    Engine::World::Ref<Engine::UI::TextLabel> _infoLabel;

  protected:
    void OnShow(const std::any& context) override;
    void OnHide() override;
};

class CoreSandboxPreLevelScreen : public UI::UIScreen
{
  public:
    static const Engine::Core::FieldList& Fields();

    Engine::World::Ref<Engine::UI::RichTextLabel> _titleLabel;
    Engine::World::Ref<Engine::UI::RichTextLabel> _objectivesLabel;
    Engine::World::Ref<Engine::UI::Button> _playButton;
    Engine::World::Ref<Engine::UI::Button> _backButton;
    Engine::World::Ref<Engine::UI::Button> _rewardedButton;

  protected:
    void OnShow(const std::any& context) override;
    void OnHide() override;

  private:
    // Takes the reference member itself, not a copy, so the call can repoint the screen's own
    // field.
    void PromoteLabel(Engine::World::Ref<Engine::UI::RichTextLabel>& field, const char* objectName);
};

class CoreSandboxOptionsScreen : public UI::UIScreen
{
  public:
    static const Engine::Core::FieldList& Fields();

    // The parameters follow the order of the four public references below. Two of them are Button
    // pointers, so swapping the close button and the template would still compile.
    void Configure(Engine::UI::Button* closeButton, Engine::UI::UiRect* localeListRoot,
                   Engine::UI::Button* localeButtonTemplate, Engine::UI::TextLabel* currentLocaleLabel);
    // Returns the live vector, not a copy. Code that loops over it must not trigger a change to
    // the list, because adding or removing entries can invalidate the iterators.
    const std::vector<Engine::World::Ref<Engine::UI::Button>>& LocaleButtons() const { return _spawnedButtons; }

    Engine::World::Ref<Engine::UI::Button> _closeButton;
    Engine::World::Ref<Engine::UI::UiRect> _localeListRoot;
    Engine::World::Ref<Engine::UI::Button> _localeButtonTemplate;
    Engine::World::Ref<Engine::UI::TextLabel> _currentLocaleLabel;

  protected:
    void OnShow(const std::any& context) override;
    void OnHide() override;

  private:
    void BuildLocaleButtons();
    void DestroyLocaleButtons();
    void UpdateCurrentLocaleLabel();

    // Declared before the two tokens, so on destruction the tokens go first and this list is still
    // intact while they do.
    std::vector<Engine::World::Ref<Engine::UI::Button>> _spawnedButtons;
    Engine::Core::Subscription _closeToken;
    Engine::Core::Subscription _localeToken;
};

// The sample popup: a message and confirm / cancel.
class CoreSandboxSimplePopup : public UI::UIPopup
{
  public:
    static const Engine::Core::FieldList& Fields();

    Engine::World::Ref<Engine::UI::TextLabel> _messageLabel;
    Engine::World::Ref<Engine::UI::Button> _confirmButton;
    Engine::World::Ref<Engine::UI::Button> _cancelButton;

  protected:
    void OnShow(const std::any& context) override;
    void OnHide() override;

  private:
    // Confirm and cancel have a token each, so either binding can be replaced or dropped without
    // touching the other.
    Engine::Core::Subscription _confirmToken;
    Engine::Core::Subscription _cancelToken;
};

} // namespace DIVovoziDozo::Samples
