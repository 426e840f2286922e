/*
 * Builds the framework sample in code and makes it known to the engine by name. RegisterTypes
 * registers the framework modules, then the sample's component types, then a builder function for
 * each template and scene. A screen builder receives an empty root object, adds background, group
 * and screen component through ScreenRoot, then creates widgets under the root and stores their
 * addresses in the screen's fields. BuildBoot assembles the framework and UI root objects, while
 * BuildMain assembles the driver and the fixed bars around the screens. Objects whose components
 * depend on each other are filled while inactive and activated last.
 */
#include "framework/sample/SampleModule.h"

#include "framework/audio/AudioModule.h"
#include "framework/boot/BootModule.h"
#include "framework/boot/CoreBootstrap.h"
#include "framework/core/CoreModule.h"
#include "framework/sample/CoreSandboxDriver.h"
#include "framework/sample/CoreSandboxEventViewer.h"
#include "framework/sample/CoreSandboxScreens.h"
#include "framework/sample/CoreSandboxWidgets.h"
#include "framework/sample/SandboxLocalization.h"
#include "framework/sample/SandboxLocalizedText.h"
#include "framework/sceneflow/SceneFlowBootstrap.h"
#include "framework/sceneflow/SceneFlowModule.h"
#include "framework/services/ServicesModule.h"
#include "framework/services/save/CloudSaveSettings.h"
#include "framework/services/save/ICloudSaveProvider.h"
#include "framework/services/save/NimboCloudSaveProvider.h"
#include "framework/services/save/SaveModule.h"
#include "framework/ui/BottomNavigationController.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIModule.h"
#include "framework/ui/UIPopupManager.h"
#include "framework/ui/UIScreenNavigator.h"
#include "platform/assets/Resources.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Templates.h"
#include "platform/l10n/Locale.h"
#include "platform/l10n/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/VerticalLayout.h"

namespace DIVovoziDozo::Samples
{

using Engine::Core::TypeRegistry;
using Engine::Math::Vector2;
using Engine::World::SceneObject;
using SceneFlow::AppState;
namespace W = Widgets;

namespace
{

// Registers a component that needs nothing beyond the Component base and a factory without
// arguments. Types that need an execution order, a single-instance rule or another base are
// registered by hand in RegisterTypes.
template <class T> void RegisterComponent(const char* name)
{
    TypeRegistry::Register<T>(name, SampleModule::ModuleName).template Bases<Engine::World::Component>().Factory();
}

// Differs from RegisterComponent in also naming UIScreen as a base, so T must derive from
// UIScreen.
template <class T> void RegisterScreen(const char* name)
{
    TypeRegistry::Register<T>(name, SampleModule::ModuleName)
        .template Bases<UI::UIScreen, Engine::World::Component>()
        .Factory();
}

// Where a screen's content goes: above the navigation bar, below the event viewer.
constexpr float kContentTop = 1530.0f;

// A full-screen root that hides and shows through its own group.
template <class T> T& ScreenRoot(SceneObject& root, const std::string& screenId, Engine::Math::Color background)
{
    // The rect is ensured and stretched first, so the background image added next covers the whole
    // area given to the screen.
    Engine::UI::UiRect::Ensure(root).StretchToFill();
    root.AddComponent<Engine::UI::Image>()->SetColor(background);
    // The group sits on the same object as the screen and is handed to it below, so one group
    // covers the background and all widgets the builder adds under this root afterwards.
    auto* group = root.AddComponent<Engine::UI::UiGroup>();
    auto* screen = root.AddComponent<T>();
    // This id is what callers use to name the screen: the options button in BuildMain passes
    // "options", and the bottom bar items carry "home", "map" and so on. Changing an id in a
    // builder means changing it there too.
    screen->_screenId = screenId;
    screen->_canvasGroup = group;
    return *screen;
}

// Places a heading in the top slot of the content area. With kContentTop at 1530 the centre is at
// 1470, so the 100 high label spans 1420 to 1520 and stays 10 units under the limit. The text is
// fixed when the label is built; KeyedLabel is the variant that is tied to a table key.
Engine::UI::TextLabel& Title(SceneObject& root, const std::string& name, const std::string& text)
{
    return W::Label(root, name, text, {540.0f, kContentTop - 60.0f}, {1000.0f, 100.0f}, 64.0f);
}

// A label that always shows its key, whatever the screen does.
Engine::UI::TextLabel& KeyedLabel(SceneObject& root, const std::string& name, const std::string& key, Vector2 centre,
                                  Vector2 size, float fontSize)
{
    // The label gets its text from the table straight away, and the same key then goes to a
    // SandboxLocalizedText on the label's own object. A key that is not in the table shows up as
    // the key itself, because Get falls back to it.
    Engine::UI::TextLabel& label = W::Label(root, name, SandboxLocalization::Get(key), centre, size, fontSize);
    label.Object().AddComponent<SandboxLocalizedText>()->SetEntry(key, {});
    return label;
}

const Engine::Math::Color kScreenBackground{0.16f, 0.10f, 0.07f, 1.0f};

// The screen returned by ScreenRoot is not needed, since this screen has no widget to bind. Three
// texts and the title follow table keys; the hint at the bottom is a literal and has no
// SandboxLocalizedText.
void BuildHomeScreen(SceneObject& root)
{
    ScreenRoot<CoreSandboxHomeScreen>(root, "home", kScreenBackground);
    KeyedLabel(root, "HomeTitle", "home_welcome_title", {540.0f, kContentTop - 60.0f}, {1000.0f, 100.0f}, 64.0f);
    KeyedLabel(root, "HomeDaily", "home_daily_reward_hint", {540.0f, 1200.0f}, {960.0f, 200.0f}, 40.0f);
    KeyedLabel(root, "HomeEvent", "home_event_hint", {540.0f, 1000.0f}, {960.0f, 80.0f}, 40.0f);
    KeyedLabel(root, "HomeStory", "home_story_teaser", {540.0f, 820.0f}, {960.0f, 200.0f}, 40.0f);
    W::Label(root, "HomeHint", "Use the bar below to move between the sample's screens.", {540.0f, 560.0f},
             {960.0f, 120.0f}, 32.0f, {1.0f, 0.95f, 0.86f, 0.7f});
}

// The two buttons are handed to the screen as plain pointers. They point to components that live
// in the object tree under root, so the screen does not own them.
void BuildMainMenuScreen(SceneObject& root)
{
    auto& screen = ScreenRoot<CoreSandboxMainMenuScreen>(root, "mainmenu", {0.12f, 0.16f, 0.14f, 1.0f});
    W::Label(root, "MainMenuTitle", "DIVovoziDozo", {540.0f, 1300.0f}, {1000.0f, 140.0f}, 96.0f);
    W::Label(root, "MainMenuSubtitle", "Framework sample", {540.0f, 1170.0f}, {1000.0f, 80.0f}, 44.0f);
    screen._startButton =
        &W::Button(root, "MainMenuStart", "GIOCA", {540.0f, 900.0f}, {620.0f, 140.0f}, W::kButton, 52.0f);
    screen._showPopupButton =
        &W::Button(root, "MainMenuPopup", "Popup", {540.0f, 720.0f}, {620.0f, 140.0f}, W::kButtonAlt, 52.0f);
    // The popup is referred to by template name rather than built here. The same PopupTemplate
    // constant is used when BuildPopup is registered, which keeps the two in step.
    screen._popupPrefab = Engine::World::TemplateRef(SampleModule::PopupTemplate);
}

// Lays out the densest screen in bands from top to bottom: coins and saving, profiles, sign-in,
// audio. Every widget the screen has to read, change or listen to is stored in one of its fields;
// captions that stay as they are get no field. The texts are literal starting values, not table
// keys.
void BuildHudScreen(SceneObject& root)
{
    auto& s = ScreenRoot<CoreSandboxHudScreen>(root, "hud", {0.13f, 0.11f, 0.16f, 1.0f});
    // Three buttons of this width at x 200, 540 and 880 span 50 to 350, 390 to 690 and 730 to
    // 1030, which leaves 40 units between neighbours on the 1080 wide layout.
    const Vector2 wide{300.0f, 84.0f};
    s._coinsLabel = &W::Label(root, "HudCoins", "Coins: 0", {300.0f, 1480.0f}, {540.0f, 80.0f}, 48.0f, W::kCream, true);
    s._backButton = &W::Button(root, "HudBack", "INDIETRO", {880.0f, 1480.0f}, {320.0f, 84.0f});
    s._addCoinButton = &W::Button(root, "HudAddCoin", "+1 MONETA", {200.0f, 1385.0f}, wide, W::kButtonAlt);
    s._saveButton = &W::Button(root, "HudSave", "SALVA", {540.0f, 1385.0f}, wide, W::kButtonAlt);
    s._loadButton = &W::Button(root, "HudLoad", "CARICA", {880.0f, 1385.0f}, wide, W::kButtonAlt);

    W::Label(root, "HudProfilesTitle", "Profili", {150.0f, 1290.0f}, {240.0f, 70.0f}, 40.0f, W::kCream, true);
    // The dropdown is created without options, so its list of slots has to be supplied through
    // this pointer. The name input next to it takes a placeholder text, not a starting value.
    s._slotDropdown = &W::Dropdown(root, "HudSlots", {650.0f, 1290.0f}, {760.0f, 80.0f});
    s._slotNameInput = &W::Input(root, "HudSlotName", "Nome profilo...", {370.0f, 1195.0f}, {680.0f, 80.0f});
    s._createSlotButton = &W::Button(root, "HudCreateSlot", "CREA", {880.0f, 1195.0f}, {320.0f, 80.0f});
    s._setActiveSlotButton = &W::Button(root, "HudSetActive", "ATTIVA", {370.0f, 1105.0f}, {680.0f, 80.0f});
    s._deleteSlotButton = &W::Button(root, "HudDeleteSlot", "ELIMINA", {880.0f, 1105.0f}, {320.0f, 80.0f});
    s._activeSlotLabel = &W::Label(root, "HudActiveSlot", "Slot attivo: <nessuno>", {540.0f, 1025.0f}, {1000.0f, 60.0f},
                                   36.0f, W::kCream, true);
    auto& details = W::Label(root, "HudSlotDetails", "Dettagli slot: <crea uno slot per iniziare>", {540.0f, 905.0f},
                             {1000.0f, 170.0f}, 32.0f, {1.0f, 0.95f, 0.86f, 0.85f}, true);
    s._slotDetailsLabel = &details;

    // This label and the two buttons below form the sign-in band. The text assumes nobody is
    // signed in yet, and the pointer lets the screen replace it.
    s._authStatusText = &W::Label(root, "HudAuthStatus", "Ospite: <non connesso>", {540.0f, 770.0f}, {1000.0f, 90.0f},
                                  34.0f, W::kCream, true);
    s._loginButton = &W::Button(root, "HudLogin", "LOGIN (Ospite)", {300.0f, 680.0f}, {520.0f, 84.0f});
    s._signOutButton = &W::Button(root, "HudSignOut", "ESCI", {800.0f, 680.0f}, {400.0f, 84.0f});

    W::Label(root, "HudAudioTitle", "Controlli audio", {250.0f, 590.0f}, {440.0f, 60.0f}, 40.0f, W::kCream, true);
    s._musicStatusText =
        &W::Label(root, "HudMusicStatus", "Musica: <ferma>", {760.0f, 590.0f}, {560.0f, 60.0f}, 34.0f, W::kCream, true);
    s._playMusicButton = &W::Button(root, "HudPlayMusic", "SUONA MUSICA", {250.0f, 500.0f}, {440.0f, 84.0f});
    s._stopMusicButton = &W::Button(root, "HudStopMusic", "STOP", {630.0f, 500.0f}, {280.0f, 84.0f});
    s._playSfxButton = &W::Button(root, "HudPlaySfx", "CLIC", {900.0f, 500.0f}, {220.0f, 84.0f});
    W::Label(root, "HudMusicVolumeLabel", "Volume musica", {170.0f, 410.0f}, {300.0f, 60.0f}, 32.0f, W::kCream, true);
    // Neither the sliders nor the mute toggles receive a value here, just a place and a size, so
    // the current volumes and mute states must come in through these pointers.
    s._musicVolumeSlider = &W::Slider(root, "HudMusicVolume", {530.0f, 410.0f}, {380.0f, 36.0f});
    s._musicMuteToggle = &W::Toggle(root, "HudMuteMusic", "Muta musica", {870.0f, 410.0f}, {300.0f, 64.0f});
    W::Label(root, "HudSfxVolumeLabel", "Volume effetti", {170.0f, 320.0f}, {300.0f, 60.0f}, 32.0f, W::kCream, true);
    s._sfxVolumeSlider = &W::Slider(root, "HudSfxVolume", {530.0f, 320.0f}, {380.0f, 36.0f});
    s._sfxMuteToggle = &W::Toggle(root, "HudMuteSfx", "Muta effetti", {870.0f, 320.0f}, {300.0f, 64.0f});
}

// The zone line, the tip and both buttons are bound to fields. The two shelf lines and the lock
// line are fixed texts with no field behind them.
void BuildMapScreen(SceneObject& root)
{
    auto& s = ScreenRoot<CoreSandboxMapScreen>(root, "map", {0.10f, 0.15f, 0.20f, 1.0f});
    Title(root, "MapTitle", "MAPPA");
    s._zoneLabel = &W::Label(root, "MapZone", "Zona: Sala Lettura", {540.0f, 1330.0f}, {1000.0f, 70.0f}, 44.0f);
    W::Label(root, "MapShelfOne", "📚 Scaffale 1 — ★★☆ (Player)", {540.0f, 1180.0f}, {1000.0f, 70.0f}, 40.0f);
    W::Label(root, "MapShelfTwo", "📚 Scaffale 2 — ★★★ (Player)", {540.0f, 1090.0f}, {1000.0f, 70.0f}, 40.0f);
    W::Label(root, "MapLock", "🔒 Ottieni ★★★ per aprire il prossimo scaffale", {540.0f, 1000.0f}, {1000.0f, 70.0f},
             36.0f);
    s._tipLabel = &W::Label(root, "MapTip", "Completa ogni livello per sbloccare il prossimo archivio.",
                            {540.0f, 860.0f}, {1000.0f, 120.0f}, 36.0f);
    s._playFromMapButton =
        &W::Button(root, "MapPlay", "GIOCA IL PROSSIMO LIVELLO", {540.0f, 660.0f}, {760.0f, 120.0f}, W::kButtonAlt);
    s._homeButton = &W::Button(root, "MapHome", "HOME", {540.0f, 500.0f}, {420.0f, 100.0f});
}

// The list of offers is a fixed label, while the info label below is bound to a field and can be
// rewritten by the screen. The literal text serves as its first content.
void BuildShopScreen(SceneObject& root)
{
    auto& s = ScreenRoot<CoreSandboxShopScreen>(root, "shop", {0.18f, 0.12f, 0.08f, 1.0f});
    Title(root, "ShopTitle", "Negozio della Biblioteca");
    W::Label(root, "ShopOffers", "• Booster x3\n• Pacchetto iniziale\n• Rimuovi pubblicità", {540.0f, 1250.0f},
             {900.0f, 200.0f}, 40.0f);
    s._infoLabel = &W::Label(root, "ShopInfo", "Demo Negozio\n- Booster x3\n- Pacchetto iniziale\n- Rimuovi pubblicità",
                             {540.0f, 960.0f}, {900.0f, 260.0f}, 38.0f, {1.0f, 0.95f, 0.86f, 0.85f});
    s._playButton = &W::Button(root, "ShopPlay", "GIOCA ORA", {540.0f, 660.0f}, {560.0f, 120.0f}, W::kButtonAlt);
    s._homeButton = &W::Button(root, "ShopHome", "HOME", {540.0f, 500.0f}, {420.0f, 100.0f});
}

// The message label starts empty and is handed to the screen through _messagesLabel, so nothing
// appears in that area until a text is set. The hint above it is fixed.
void BuildInboxScreen(SceneObject& root)
{
    auto& s = ScreenRoot<CoreSandboxInboxScreen>(root, "inbox", {0.09f, 0.13f, 0.11f, 1.0f});
    Title(root, "InboxTitle", "Posta in arrivo");
    W::Label(root, "InboxHint", "• Regalo quotidiano\n• Compensazione evento\n• Messaggio Tarnwick Labs",
             {540.0f, 1230.0f}, {900.0f, 200.0f}, 40.0f);
    s._messagesLabel =
        &W::Label(root, "InboxMessages", "", {540.0f, 930.0f}, {900.0f, 260.0f}, 38.0f, {1.0f, 0.95f, 0.86f, 0.85f});
    s._homeButton = &W::Button(root, "InboxHome", "HOME", {540.0f, 600.0f}, {420.0f, 100.0f});
}

// Follows the same pattern as the inbox: a fixed hint, an empty info label for the screen to fill,
// and a home button.
void BuildCollectionsScreen(SceneObject& root)
{
    auto& s = ScreenRoot<CoreSandboxCollectionsScreen>(root, "collections", {0.14f, 0.09f, 0.15f, 1.0f});
    Title(root, "CollectionsTitle", "Collezioni");
    W::Label(root, "CollectionsHint", "Raccogli segnalibri e decorazioni per la tua biblioteca.", {540.0f, 1260.0f},
             {960.0f, 120.0f}, 38.0f);
    s._infoLabel =
        &W::Label(root, "CollectionsInfo", "", {540.0f, 950.0f}, {900.0f, 260.0f}, 38.0f, {1.0f, 0.95f, 0.86f, 0.85f});
    s._homeButton = &W::Button(root, "CollectionsHome", "HOME", {540.0f, 600.0f}, {420.0f, 100.0f});
}

// Both labels here lack the screen prefix the other builders use, and no pointer to them is
// stored. The screen therefore has to find them in some other way, so treat the names "Title" and
// "Objectives" as part of its contract and do not rename them alone.
void BuildPreLevelScreen(SceneObject& root)
{
    auto& s = ScreenRoot<CoreSandboxPreLevelScreen>(root, "prelevel", {0.11f, 0.11f, 0.17f, 1.0f});
    // Plain labels: the screen turns them into rich-text labels when it is first shown.
    W::Label(root, "Title", "Obiettivi del livello", {540.0f, kContentTop - 80.0f}, {1000.0f, 110.0f}, 64.0f);
    W::Label(root, "Objectives", "• Punteggio: 30.000\n• Combo: x3\n• Tempo: 2:00", {540.0f, 1170.0f}, {900.0f, 260.0f},
             44.0f);
    s._playButton =
        &W::Button(root, "PreLevelPlay", "INIZIA LIVELLO", {540.0f, 880.0f}, {620.0f, 120.0f}, W::kButtonAlt);
    s._rewardedButton = &W::Button(root, "PreLevelRewarded", "GUARDA VIDEO", {540.0f, 720.0f}, {620.0f, 110.0f});
    s._backButton = &W::Button(root, "PreLevelBack", "TORNA ALLA HOME", {540.0f, 570.0f}, {620.0f, 110.0f});
}

// Prepares a column for language buttons together with one hidden button as a pattern, then passes
// all parts to Configure in one call instead of setting fields. The title and language caption
// follow table keys; the current-locale label starts as a dash.
void BuildOptionsScreen(SceneObject& root)
{
    auto& s = ScreenRoot<CoreSandboxOptionsScreen>(root, "options", {0.10f, 0.10f, 0.10f, 1.0f});
    KeyedLabel(root, "OptionsTitle", "options_title", {540.0f, kContentTop - 60.0f}, {1000.0f, 100.0f}, 64.0f);
    KeyedLabel(root, "OptionsLanguageLabel", "options_language_label", {540.0f, 1330.0f}, {1000.0f, 70.0f}, 44.0f);
    auto& current = W::Label(root, "OptionsCurrentLocale", "-", {540.0f, 1250.0f}, {1000.0f, 70.0f}, 40.0f,
                             {0.96f, 0.74f, 0.36f, 1.0f});
    // The column is 500 high. Rows of 100 with 16 between them take 448 for the four languages of
    // EnsureLocales; a fifth row would need 564 and run past the lower edge towards the close
    // button.
    SceneObject& list = W::Place(root, "OptionsLocales", {540.0f, 930.0f}, {560.0f, 500.0f});
    auto* layout = list.AddComponent<Engine::UI::VerticalLayout>();
    layout->SetSpacing(16.0f);
    // The layout takes over the width of its children and stretches it, but leaves their height
    // alone, so each row keeps the 100 units given to the button itself.
    layout->SetControlChildWidth(true);
    layout->SetControlChildHeight(false);
    layout->SetForceExpandWidth(true);
    layout->SetForceExpandHeight(false);
    auto& templateButton =
        W::Button(list, "LocaleButtonTemplate", "Language", {280.0f, 45.0f}, {560.0f, 100.0f}, W::kButtonAlt);
    // The pattern button stays in the tree so that its pointer remains usable, but is switched off
    // so that it does not show as a language of its own.
    templateButton.Object().SetActive(false);
    auto& close =
        W::Button(root, "OptionsClose", SandboxLocalization::Get("options_close"), {540.0f, 560.0f}, {420.0f, 100.0f});
    // The caption of a button is a separate label object below it, so the key has to be attached
    // to that child and not to the button. The check skips this step if no label is found.
    if (auto* label = close.Object().GetInChildren<Engine::UI::TextLabel>())
        label->Object().AddComponent<SandboxLocalizedText>()->SetEntry("options_close", {});
    s.Configure(&close, &Engine::UI::UiRect::Ensure(list), &templateButton, &current);
}

// Unlike the screens, the popup keeps a fixed size and does not stretch, so its children are
// placed within 860 by 640. The message is centred at x 430, half the width. The buttons span 60
// to 400 and 460 to 800, which gives a margin of 60 on both sides and the same gap in the middle.
void BuildPopup(SceneObject& root)
{
    Engine::UI::UiRect& rect = Engine::UI::UiRect::Ensure(root);
    rect.SetSizeOffset({860.0f, 640.0f});
    root.AddComponent<Engine::UI::Image>()->SetColor(W::kPaper);
    auto* group = root.AddComponent<Engine::UI::UiGroup>();
    auto* popup = root.AddComponent<CoreSandboxSimplePopup>();
    popup->_canvasGroup = group;
    popup->_messageLabel = &W::Label(root, "PopupMessage", "Popup", {430.0f, 430.0f}, {780.0f, 260.0f}, 46.0f, W::kInk);
    popup->_confirmButton =
        &W::Button(root, "PopupConfirm", "CONFERMA", {230.0f, 120.0f}, {340.0f, 110.0f}, W::kButtonAlt);
    popup->_cancelButton = &W::Button(root, "PopupCancel", "ANNULLA", {630.0f, 120.0f}, {340.0f, 110.0f});
}

// Sets up the part of the sample that MainScene can do without: framework bootstrap, scene flow
// and UI root. The scene parameter is unused because the objects are made through
// SceneObject::Create.
void BuildBoot(Engine::World::Scene&)
{
    SampleModule::EnsureLocales();
    auto* settings = Engine::Assets::Resources::Load<DIVovoziDozoSettings>(SampleModule::SettingsResource).Get();

    SceneObject& framework = SceneObject::Create("Framework");
    // Both bootstraps must have their settings before they start working. Adding them to an
    // inactive object leaves room to assign the fields; activating earlier would let them run with
    // empty references. Both refer to the same settings asset.
    framework.SetActive(false);
    framework.AddComponent<CoreBootstrap>()->_settings = Engine::Assets::AssetRef<DIVovoziDozoSettings>(settings);
    framework.AddComponent<SceneFlow::SceneFlowBootstrap>()->_settings =
        Engine::Assets::AssetRef<DIVovoziDozoSettings>(settings);
    // Marked before activation, so the object is already persistent when its bootstraps begin to
    // run. It has to outlive this scene because the sample moves on to MainScene.
    Engine::World::Scenes::MarkPersistent(framework);
    framework.SetActive(true);

    SceneObject& ui = SceneObject::Create("UICoreRoot");
    // The same order applies here: the root receives its navigator and popup manager while the
    // object is off, so both links are set when the root becomes active.
    ui.SetActive(false);
    auto* root = ui.AddComponent<UI::UICoreRoot>();
    root->_screenNavigator = ui.AddComponent<UI::UIScreenNavigator>();
    auto* popups = ui.AddComponent<UI::UIPopupManager>();
    popups->blockerColor = {0.0f, 0.0f, 0.0f, 0.55f};
    root->_popupManager = popups;
    ui.SetActive(true);
}

// Assembles the driver and the bars that stay around the screens. It calls EnsureLocales itself
// because this scene can be started without BuildBoot, and the texts below are resolved while the
// scene is being built.
void BuildMain(Engine::World::Scene&)
{
    SampleModule::EnsureLocales();
    SceneObject& driverObject = SceneObject::Create("CoreSandboxDriver");
    driverObject.AddComponent<CoreSandboxDriver>();

    SceneObject& chrome = SceneObject::Create("SandboxChrome");
    auto* canvas = chrome.AddComponent<Engine::UI::Canvas>();
    // With sorting of its own, the canvas is ordered against others by the number 20 and not by
    // its place in the tree.
    canvas->SetOwnSorting(true);
    canvas->SetSortingOrder(20);
    chrome.AddComponent<Engine::UI::CanvasScaler>();
    chrome.AddComponent<Engine::UI::UiRaycaster>();
    Engine::UI::UiRect::Ensure(chrome);

    W::Panel(chrome, "TopBar", {540.0f, 1860.0f}, {1080.0f, 120.0f}, {0.08f, 0.05f, 0.04f, 1.0f});
    W::Label(chrome, "TopTitle", "DIVovoziDozo sample", {330.0f, 1860.0f}, {620.0f, 100.0f}, 44.0f, W::kCream, true);
    auto& options = W::Button(chrome, "OptionsButton", SandboxLocalization::Get("options_title"), {880.0f, 1860.0f},
                              {320.0f, 90.0f}, W::kButtonAlt);
    if (auto* label = options.Object().GetInChildren<Engine::UI::TextLabel>())
        label->Object().AddComponent<SandboxLocalizedText>()->SetEntry("options_title", {});
    // Authored listener of the scene: the options screen goes on top of the history, so Close returns.
    options.OnClick().AddListener(
        []
        {
            // The root is looked up at each click and nothing is captured, so the listener cannot
            // hold on to an old one. When there is no active root or no navigator, the click does
            // nothing.
            if (UI::UICoreRoot* root = UI::UICoreRoot::Active())
                if (UI::UIScreenNavigator* navigator = root->Navigator())
                    navigator->ShowScreen("options", true, {}, true);
        });

    // The panel spans 1565 to 1795: it ends 5 units under the top bar, which starts at 1800, and
    // leaves 35 units above kContentTop, where the screens begin.
    W::Panel(chrome, "EventViewerPanel", {540.0f, 1680.0f}, {1080.0f, 230.0f}, {0.0f, 0.0f, 0.0f, 0.75f});
    auto& output = W::Label(chrome, "EventViewerText", "", {540.0f, 1680.0f}, {1040.0f, 220.0f}, 24.0f,
                            {0.75f, 0.95f, 0.75f, 1.0f}, true);
    // Aligned to the lower left, the text rests on the bottom edge, so a short log leaves its free
    // space at the top.
    output.SetAlignment(Engine::UI::TextAlignment::LowerLeft);
    auto* viewer = output.Object().AddComponent<CoreSandboxEventViewer>();
    viewer->_output = &output;
    // Seven lines share the 220 high label, about 31 units each for text of size 24. Raising the
    // limit calls for a higher label or smaller text.
    viewer->_maxLines = 7;

    SceneObject& nav = W::Place(chrome, "BottomNav", {540.0f, 75.0f}, {1080.0f, 150.0f});
    // The bar stays off while it is being filled. If it were active, the initializer and the
    // controller could start before the loop has stored any entry. It is switched on after the
    // last item.
    nav.SetActive(false);
    nav.AddComponent<Engine::UI::Image>()->SetColor({0.08f, 0.05f, 0.04f, 1.0f});
    // One row per button. The state is the one the button stands for; the associated states are
    // further ones tied to it, such as MainMenu for the home item and PreLevel for the map item.
    struct Item
    {
        const char* name;
        const char* id;
        const char* text;
        AppState state;
        std::vector<AppState> associated;
    };
    // The order of the rows is the order on the bar from left to right. Each id equals the
    // _screenId set by the matching builder.
    const Item items[] = {
        {"NavHome", "home", "HOME", AppState::Home, {AppState::MainMenu}},
        {"NavMap", "map", "MAPPA", AppState::Map, {AppState::PreLevel}},
        {"NavShop", "shop", "NEGOZIO", AppState::Shop, {}},
        {"NavCollections", "collections", "COLLEZ.", AppState::Collections, {}},
        {"NavInbox", "inbox", "POSTA", AppState::Inbox, {}},
    };
    // The initializer runs first (its execution order), so the bindings exist when the controller collects them.
    auto* initializer = nav.AddComponent<CoreSandboxBottomNavigationInitializer>();
    nav.AddComponent<UI::BottomNavigationController>();
    // Five items share 1080 units, so each gets a cell of 216 with its centre at half a cell: 108,
    // 324, 540, 756 and 972. Buttons 200 wide leave 16 between them. A sixth item would land at
    // 1188, outside the bar, so start and step must change with the number of items.
    float x = 108.0f;
    for (const Item& item : items)
    {
        auto& button =
            W::Button(nav, item.name, item.text, {x, 75.0f}, {200.0f, 130.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, 30.0f);
        // The item's icon is what the bar tints; the label below it follows the same colour.
        auto& icon = W::Panel(button.Object(), "Icon", {100.0f, 90.0f}, {44.0f, 44.0f}, Engine::Math::Color::White());
        // The icon lies on top of the button, so it is taken out of hit testing to let a press on
        // it reach the button.
        icon.SetTakesRaycasts(false);
        button.SetTargetGraphic(&icon);
        // The anchors limit the caption to the lower half of the button, up to 65 of its 130
        // units. The icon spans 68 to 112, so the two do not overlap.
        if (auto* label = button.Object().GetInChildren<Engine::UI::TextLabel>())
            Engine::UI::UiRect::Ensure(label->Object()).SetAnchors({0.0f, 0.0f}, {1.0f, 0.5f});
        CoreSandboxBottomNavigationInitializer::Entry entry;
        entry.button = &button;
        entry.id = item.id;
        entry.targetState = item.state;
        entry.associatedStates = item.associated;
        initializer->_entries.push_back(entry);
        x += 216.0f;
    }
    nav.SetActive(true);
}

} // namespace

// Can be called repeatedly, as both scene builders do: a locale that exists is kept, and a
// language that has been selected is not replaced. The codes match the columns of
// SandboxLocalization's table; a further code added here alone would show the English texts.
void SampleModule::EnsureLocales()
{
    for (const char* code : {"en", "it", "fr", "es"})
        if (Engine::L10n::Localization::GetLocale(code) == nullptr)
            Engine::L10n::Localization::AddLocale(Engine::L10n::Locale::FromCode(code));
    // Must follow the loop, which makes sure that "en" can be found.
    if (Engine::L10n::Localization::SelectedLocale() == nullptr)
        Engine::L10n::Localization::SetSelectedLocale(Engine::L10n::Localization::GetLocale("en"));
}

// Has to run before either scene is loaded by name, since scenes, templates and the types they use
// are all entered here. The framework modules go first because the sample's types name framework
// types as their bases.
void SampleModule::RegisterTypes()
{
    CoreModule::RegisterTypes();
    BootModule::RegisterTypes();
    Services::ServicesModule::RegisterTypes();
    Services::Save::SaveModule::RegisterTypes();
    SceneFlow::SceneFlowModule::RegisterTypes();
    UI::UIModule::RegisterTypes();
    Audio::AudioModule::RegisterTypes();

    // The driver makes the cloud save provider by its type name, with the cloud-save settings as its argument.
    if (TypeRegistry::Find("DIVovoziDozo.Services.Save.NimboCloudSaveProvider") == nullptr)
        TypeRegistry::Register<Services::Save::NimboCloudSaveProvider>(
            "DIVovoziDozo.Services.Save.NimboCloudSaveProvider", Services::Save::SaveModule::ModuleName)
            .Bases<Services::Save::ICloudSaveProvider>()
            .Factory<const Services::Save::CloudSaveSettings*>();
    // Registered as a plain data type, with neither bases nor a factory.
    TypeRegistry::Register<CoreSandboxDriver::SandboxSaveData>("DIVovoziDozo.Samples.CoreSandboxDriver.SandboxSaveData",
                                                               ModuleName);

    RegisterComponent<CoreSandboxDriver>("DIVovoziDozo.Samples.CoreSandboxDriver");
    RegisterComponent<SandboxLocalizedText>("DIVovoziDozo.Samples.SandboxLocalizedText");
    RegisterComponent<CoreSandboxEventViewer>("DIVovoziDozo.Samples.CoreSandboxEventViewer");
    // Written out because it needs two settings the helper lacks. The execution order places it
    // ahead of the navigation controller on the same object, which relies on the bindings it
    // makes, and SingleInstance allows one per object.
    TypeRegistry::Register<CoreSandboxBottomNavigationInitializer>(
        "DIVovoziDozo.Samples.CoreSandboxBottomNavigationInitializer", ModuleName)
        .Bases<Engine::World::Component>()
        .Factory()
        .ExecutionOrder(CoreSandboxBottomNavigationInitializer::ExecutionOrderValue)
        .SingleInstance();
    RegisterScreen<CoreSandboxHomeScreen>("DIVovoziDozo.Samples.CoreSandboxHomeScreen");
    RegisterScreen<CoreSandboxMainMenuScreen>("DIVovoziDozo.Samples.CoreSandboxMainMenuScreen");
    RegisterScreen<CoreSandboxHudScreen>("DIVovoziDozo.Samples.CoreSandboxHudScreen");
    RegisterScreen<CoreSandboxMapScreen>("DIVovoziDozo.Samples.CoreSandboxMapScreen");
    RegisterScreen<CoreSandboxShopScreen>("DIVovoziDozo.Samples.CoreSandboxShopScreen");
    RegisterScreen<CoreSandboxInboxScreen>("DIVovoziDozo.Samples.CoreSandboxInboxScreen");
    RegisterScreen<CoreSandboxCollectionsScreen>("DIVovoziDozo.Samples.CoreSandboxCollectionsScreen");
    RegisterScreen<CoreSandboxPreLevelScreen>("DIVovoziDozo.Samples.CoreSandboxPreLevelScreen");
    RegisterScreen<CoreSandboxOptionsScreen>("DIVovoziDozo.Samples.CoreSandboxOptionsScreen");
    // The base is UIPopup and not UIScreen, so RegisterScreen does not fit.
    TypeRegistry::Register<CoreSandboxSimplePopup>("DIVovoziDozo.Samples.CoreSandboxSimplePopup", ModuleName)
        .Bases<UI::UIPopup, Engine::World::Component>()
        .Factory();

    // The template names are separate from the screen ids: "CoreSandbox/MainMenuScreen" yields a
    // screen whose id is "mainmenu". Anything that refers to a template by name, including
    // settings assets, must use exactly these strings.
    Engine::World::Templates::Register("CoreSandbox/HomeScreen", &BuildHomeScreen);
    Engine::World::Templates::Register("CoreSandbox/MainMenuScreen", &BuildMainMenuScreen);
    Engine::World::Templates::Register("CoreSandbox/HudScreen", &BuildHudScreen);
    Engine::World::Templates::Register("CoreSandbox/MapScreen", &BuildMapScreen);
    Engine::World::Templates::Register("CoreSandbox/ShopScreen", &BuildShopScreen);
    Engine::World::Templates::Register("CoreSandbox/InboxScreen", &BuildInboxScreen);
    Engine::World::Templates::Register("CoreSandbox/CollectionsScreen", &BuildCollectionsScreen);
    Engine::World::Templates::Register("CoreSandbox/PreLevelScreen", &BuildPreLevelScreen);
    Engine::World::Templates::Register("CoreSandbox/OptionsScreen", &BuildOptionsScreen);
    Engine::World::Templates::Register(PopupTemplate, &BuildPopup);

    Engine::World::Scenes::Register(BootScene, &BuildBoot);
    Engine::World::Scenes::Register(MainScene, &BuildMain);
}

// Clears the two static stores the sample keeps, so that state from one test does not leak into
// the next. The next text lookup loads the table again.
void SampleModule::ResetStatics()
{
    CoreSandboxDriver::ResetState();
    SandboxLocalization::ResetForTests();
}

} // namespace DIVovoziDozo::Samples
