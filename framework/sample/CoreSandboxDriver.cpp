/*
 * Runs a demo screen for saving coins, managing save slots, signing in and playing audio, over
 * services it finds in ServicesLocator or adds there. Creation claims the place of the active
 * driver and resolves the services, enabling subscribes to the bus, and the start coroutine then
 * brings up cloud, slots, coins and audio in that order. RefreshUiBindings wires whatever controls
 * are present, dropping earlier bindings first. Handlers change state through the services and
 * then repaint labels and buttons from it. Several coroutines test a Ref to the driver after a
 * wait, because it can be destroyed meanwhile.
 */
#include "framework/sample/CoreSandboxDriver.h"

#include "framework/audio/AudioCatalog.h"
#include "framework/audio/AudioEvents.h"
#include "framework/audio/AudioService.h"
#include "framework/audio/IAudioService.h"
#include "framework/audio/VantorAudioBackend.h"
#include "framework/core/CoreUtils.h"
#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "framework/sample/SandboxLocalization.h"
#include "framework/sample/SandboxLocalizedText.h"
#include "framework/services/save/ICloudSaveProvider.h"
#include "framework/services/save/ILocalSaveProvider.h"
#include "framework/services/save/ISaveService.h"
#include "framework/services/save/ISaveSystem.h"
#include "framework/services/save/JsonLocalSaveProvider.h"
#include "framework/services/save/SaveBlob.h"
#include "framework/services/save/SaveBlobFactory.h"
#include "framework/services/save/SaveService.h"
#include "framework/services/save/SaveSlotInfo.h"
#include "framework/services/save/SaveSystemConfiguration.h"
#include "framework/services/save/SaveSystemService.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/DateTime.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/io/Json.h"
#include "platform/ui/ActionPointerModule.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/StandalonePointerModule.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiEventSystem.h"

#include <cmath>
#include <exception>
#include <vector>

namespace DIVovoziDozo::Samples
{

using Audio::AudioChannel;
using Engine::World::Ref;
using Engine::World::Task;
using SaveSystem::ISaveSystem;
using SaveSystem::SaveSlotInfo;
using Services::Save::ILocalSaveProvider;
using Services::Save::ISaveService;

// The driver that owns the screen; a second one finds this set and removes itself.
Ref<CoreSandboxDriver> CoreSandboxDriver::_active;

namespace
{

// Adds a listener and remembers how to take exactly that one off again (the control may be gone by then).
template <class Control, class Event, class Handler>
void Listen(std::vector<std::function<void()>>& unbinders, Control* control, Event& event, Handler handler)
{
    Engine::Core::Subscription token = event.AddListener(std::move(handler));
    Ref<Control> ref(control);
    // The event belongs to the control, so this raw pointer may be used just while ref is still
    // alive. The unbinder tests ref first for that reason.
    Event* target = &event;
    unbinders.push_back(
        [ref, token, target]
        {
            if (ref)
                target->RemoveListener(token);
        });
}

} // namespace

// Built on the first call and shared by later ones. "coins" is the name under which the member is
// published.
const Engine::Core::FieldList& CoreSandboxDriver::SandboxSaveData::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<SandboxSaveData>().Add("coins", &SandboxSaveData::coins);
    return list;
}

// Publishes the control references and the two audio keys by name. A new control needs an entry
// here as well as a member to show up in this list.
const Engine::Core::FieldList& CoreSandboxDriver::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<CoreSandboxDriver>()
                                                    .Add("CurrencyText", &CoreSandboxDriver::CurrencyText)
                                                    .Add("AddButton", &CoreSandboxDriver::AddButton)
                                                    .Add("SaveButton", &CoreSandboxDriver::SaveButton)
                                                    .Add("LoadButton", &CoreSandboxDriver::LoadButton)
                                                    .Add("SlotDropdown", &CoreSandboxDriver::SlotDropdown)
                                                    .Add("SlotNameInput", &CoreSandboxDriver::SlotNameInput)
                                                    .Add("CreateSlotButton", &CoreSandboxDriver::CreateSlotButton)
                                                    .Add("SetActiveSlotButton", &CoreSandboxDriver::SetActiveSlotButton)
                                                    .Add("DeleteSlotButton", &CoreSandboxDriver::DeleteSlotButton)
                                                    .Add("ActiveSlotLabel", &CoreSandboxDriver::ActiveSlotLabel)
                                                    .Add("SlotDetailsLabel", &CoreSandboxDriver::SlotDetailsLabel)
                                                    .Add("GuestLoginButton", &CoreSandboxDriver::GuestLoginButton)
                                                    .Add("SignOutButton", &CoreSandboxDriver::SignOutButton)
                                                    .Add("AuthStatusText", &CoreSandboxDriver::AuthStatusText)
                                                    .Add("PlayMusicButton", &CoreSandboxDriver::PlayMusicButton)
                                                    .Add("StopMusicButton", &CoreSandboxDriver::StopMusicButton)
                                                    .Add("PlaySfxButton", &CoreSandboxDriver::PlaySfxButton)
                                                    .Add("MusicVolumeSlider", &CoreSandboxDriver::MusicVolumeSlider)
                                                    .Add("SfxVolumeSlider", &CoreSandboxDriver::SfxVolumeSlider)
                                                    .Add("MusicMuteToggle", &CoreSandboxDriver::MusicMuteToggle)
                                                    .Add("SfxMuteToggle", &CoreSandboxDriver::SfxMuteToggle)
                                                    .Add("MusicStatusText", &CoreSandboxDriver::MusicStatusText)
                                                    .Add("MusicKey", &CoreSandboxDriver::MusicKey)
                                                    .Add("SfxKey", &CoreSandboxDriver::SfxKey);
    return list;
}

CoreSandboxDriver::CoreSandboxDriver() = default;
CoreSandboxDriver::~CoreSandboxDriver() = default;

// ---- life cycle -------------------------------------------------------------------------------------------------

void CoreSandboxDriver::OnCreate()
{
    // A second driver marks itself and asks for its own destruction. The flag is needed because
    // the other life-cycle methods can still run on it, and there it must neither subscribe nor
    // release anything.
    if (_active && _active.Get() != this)
    {
        _isDuplicate = true;
        Engine::World::Destroy(Object());
        return;
    }
    _active = this;

    // The active settings come first, then the ones in resources. Both may be absent; cloud sync
    // is then off and the cloud settings are null.
    DIVovoziDozoSettings* settings = DIVovoziDozoSettings::Active();
    if (settings == nullptr)
        settings = DIVovoziDozoSettings::LoadFromResources();
    _settings = Engine::Assets::AssetRef<DIVovoziDozoSettings>(settings);
    _cloudSyncEnabled = settings != nullptr && settings->EnableCloudSync();
    _cloudSettings = Engine::Assets::AssetRef<Services::Save::CloudSaveSettings>(
        settings != nullptr ? settings->CloudSaveSettings() : nullptr);
    ServicesLocator::TryGet(_cloudProvider);

    EnsureEventSystem();
    // Comes after the settings are stored, since it reads them, and before the look-ups below: Get
    // expects a save service to be registered by now. The slot system and audio use TryGet, and
    // the code that uses them tests for null.
    EnsureServices();

    _saveService = ServicesLocator::Get<ISaveService>();
    LookUpAuthService();
    ServicesLocator::TryGet(_saveSystem);
    ServicesLocator::TryGet(_audioService);
}

void CoreSandboxDriver::OnStart()
{
    if (_isDuplicate)
        return;
    // Start-up goes on over later frames as a coroutine that is not awaited here.
    _firstFrame = FirstFrameAsync();
    _firstFrame.ForgetLogged();
}

void CoreSandboxDriver::OnEnable()
{
    if (_isDuplicate)
        return;
    SubscribeAuthEvents();
    // The three subscriptions are pushed in a fixed order, volume, mute, music, and OnDisable
    // relies on those positions. Their lambdas capture this, so they have to come off before the
    // driver goes away.
    _busSubscriptions.push_back(EventBus::Subscribe<Audio::AudioChannelVolumeChangedEvent>(
        [this](const Audio::AudioChannelVolumeChangedEvent& e) { OnVolumeChanged(e); }));
    _busSubscriptions.push_back(EventBus::Subscribe<Audio::AudioChannelMuteChangedEvent>(
        [this](const Audio::AudioChannelMuteChangedEvent& e) { OnMuteChanged(e); }));
    _busSubscriptions.push_back(EventBus::Subscribe<Audio::AudioMusicChangedEvent>(
        [this](const Audio::AudioMusicChangedEvent& e) { OnMusicChanged(e); }));
}

void CoreSandboxDriver::OnDisable()
{
    if (_isDuplicate)
        return;
    UnsubscribeAuthEvents();
    // Tokens are matched to event types by index, so another subscription in OnEnable needs its
    // own line here and a new count. An empty list, as after a disable that follows no enable,
    // skips the block.
    if (_busSubscriptions.size() == 3)
    {
        EventBus::Unsubscribe<Audio::AudioChannelVolumeChangedEvent>(_busSubscriptions[0]);
        EventBus::Unsubscribe<Audio::AudioChannelMuteChangedEvent>(_busSubscriptions[1]);
        EventBus::Unsubscribe<Audio::AudioMusicChangedEvent>(_busSubscriptions[2]);
    }
    _busSubscriptions.clear();
}

void CoreSandboxDriver::OnDestroy()
{
    // A duplicate is not the active driver, so its destruction leaves the claim of the real one in
    // place.
    if (_active.Get() == this)
        _active = nullptr;
    if (_isDuplicate)
        return;
    // The listeners capture this, so they are taken off while the driver still exists.
    ClearUiBindings();
    // The driver made these clips and so destroys them. A clip found under an existing key is not
    // stored here and is left alone.
    if (_runtimeBgmClip)
        _runtimeBgmClip->Destroy();
    if (_runtimeSfxClip)
        _runtimeSfxClip->Destroy();
}

// Gets pointer input onto ActionPointerModule. With no current event system it creates one; with
// one already there it removes the standalone module and adds the action module if it is missing.
void CoreSandboxDriver::EnsureEventSystem()
{
    Engine::UI::UiEventSystem* eventSystem = Engine::UI::UiEventSystem::Current();
    if (eventSystem == nullptr)
    {
        auto& object = Engine::World::SceneObject::Create("EventSystem");
        eventSystem = object.AddComponent<Engine::UI::UiEventSystem>();
        object.AddComponent<Engine::UI::ActionPointerModule>();
        // Marked persistent so that the event system outlives a change of scene.
        Engine::World::Scenes::MarkPersistent(object);
    }
    if (eventSystem == nullptr)
        return;
    if (auto* legacy = eventSystem->Object().GetComponent<Engine::UI::StandalonePointerModule>())
        Engine::World::Destroy(*legacy);
    if (eventSystem->Object().GetComponent<Engine::UI::ActionPointerModule>() == nullptr)
        eventSystem->Object().AddComponent<Engine::UI::ActionPointerModule>();
}

// Fills gaps only: a service that is already registered is kept and used. The order follows the
// dependencies: local storage feeds the save service, both feed the slot system, and the save
// service also goes into audio.
void CoreSandboxDriver::EnsureServices()
{
    std::shared_ptr<ILocalSaveProvider> local;
    if (!ServicesLocator::TryGet(local))
    {
        local = std::make_shared<Services::Save::JsonLocalSaveProvider>();
        ServicesLocator::Register<ILocalSaveProvider>(local);
    }

    std::shared_ptr<ISaveService> saveService;
    if (!ServicesLocator::TryGet(saveService))
    {
        // Built without a cloud provider. One is attached next if sync is enabled, cloud settings
        // exist and a provider can be made. When a save service was registered earlier, this whole
        // step is skipped.
        auto service = std::make_shared<Services::Save::SaveService>(local, nullptr, false);
        if (_cloudSyncEnabled && _cloudSettings)
            if (std::shared_ptr<Services::Save::ICloudSaveProvider> provider = CreateCloudSaveProvider())
                service->EnableCloudSync(provider);
        saveService = service;
        ServicesLocator::Register<ISaveService>(saveService);
    }

    std::shared_ptr<ISaveSystem> saveSystem;
    if (!ServicesLocator::TryGet(saveSystem) && saveService)
    {
        const SaveSystem::SaveSystemConfiguration configuration =
            _settings ? _settings->SaveSystemConfig().ToRuntimeConfiguration()
                      : SaveSystem::SaveSystemConfiguration::Default();
        ServicesLocator::Register<ISaveSystem>(
            std::make_shared<SaveSystem::SaveSystemService>(saveService, local, configuration));
    }

    EnsureAuthService();

    std::shared_ptr<Audio::IAudioService> audio;
    // The catalog is left empty; InitializeAudioDemoAsync adds the demo's own entries later.
    if (!ServicesLocator::TryGet(audio))
        ServicesLocator::Register<Audio::IAudioService>(
            std::make_shared<Audio::AudioService>(Engine::Assets::AssetRef<Audio::AudioCatalog>(),
                                                  std::make_shared<Audio::VantorAudioBackend>(), saveService));
}

// Prefers a provider that is already registered, then builds one by type name, so this code need
// not include the provider's class. Null means no cloud saving: the settings are missing, the type
// is not registered or construction failed.
std::shared_ptr<Services::Save::ICloudSaveProvider> CoreSandboxDriver::CreateCloudSaveProvider() const
{
    if (!_cloudSettings)
        return nullptr;
    std::shared_ptr<Services::Save::ICloudSaveProvider> registered;
    if (ServicesLocator::TryGet(registered))
        return registered;
    const Engine::Core::TypeInfo* type =
        Engine::Core::TypeRegistry::Find("DIVovoziDozo.Services.Save.NimboCloudSaveProvider");
    if (type == nullptr)
        return nullptr;
    try
    {
        // Cast to a pointer to const, so that Create deduces exactly that argument type for the
        // constructor.
        return Engine::Core::TypeRegistry::Create<Services::Save::ICloudSaveProvider>(
            *type, static_cast<const Services::Save::CloudSaveSettings*>(_cloudSettings.Get()));
    }
    catch (...)
    {
        // A provider that cannot be made leaves the saves on the device.
        return nullptr;
    }
}

// Runs the start-up steps strictly one after another. Cloud sync comes before the slots are read,
// and the slots before the coins, which are loaded through the slot system when there is one. An
// exception that leaves a step ends the chain, so the later steps do not run.
Task<> CoreSandboxDriver::FirstFrameAsync()
{
    // The driver can be destroyed during a wait, so self is tested before the next member call.
    Ref<CoreSandboxDriver> self(this);
    if (_cloudSyncEnabled && _cloudSettings)
    {
        co_await StartCloudServicesAsync();
        if (!self)
            co_return;
        co_await TryEnableCloudSyncAsync(false);
        if (!self)
            co_return;
    }
    co_await InitializeSaveSystemAsync();
    if (!self)
        co_return;
    co_await LoadCoinsAsync();
    if (!self)
        co_return;
    co_await InitializeAudioDemoAsync();
}

// ---- bindings and labels ----------------------------------------------------------------------------------------

void CoreSandboxDriver::RefreshUiBindings()
{
    // Makes the method repeatable. Without it a second call would leave two listeners on
    // AddButton, and one click would add two coins.
    ClearUiBindings();
    if (AddButton)
        Listen(_unbinders, AddButton.Get(), AddButton->OnClick(), [this] { OnAddClicked(); });
    if (SaveButton)
        Listen(_unbinders, SaveButton.Get(), SaveButton->OnClick(), [this] { OnSaveClickedAsync().ForgetLogged(); });
    if (LoadButton)
        Listen(_unbinders, LoadButton.Get(), LoadButton->OnClick(), [this] { OnLoadClickedAsync().ForgetLogged(); });
    BindAuthButtons();
    BindSlotControls();
    BindAudioControls();
    RefreshAuthButtons();
}

void CoreSandboxDriver::ClearUiBindings()
{
    std::vector<std::function<void()>> unbinders;
    // The list is swapped out before the calls, so _unbinders is already empty should an unbinder
    // lead back here.
    unbinders.swap(_unbinders);
    for (auto& unbind : unbinders)
        unbind();
}

// Prefers the label's SandboxLocalizedText component, which is given the key and arguments, and
// otherwise writes the looked-up text directly. A null label or empty key is ignored, so callers
// can pass controls that are not there.
void CoreSandboxDriver::SetLocalizedLabel(Engine::UI::TextLabel* label, LabelCache& cache, const std::string& key,
                                          Engine::L10n::LocalArguments arguments)
{
    if (label == nullptr || key.empty())
        return;
    // The cached component counts just for the object it came from, so a different label causes a
    // new look-up. A label without the component is looked up on each call, since the cache stays
    // null.
    if (!cache.component || &cache.component->Object() != &label->Object())
        cache.component = label->Object().GetComponent<SandboxLocalizedText>();
    if (cache.component)
        cache.component->SetEntry(key, std::move(arguments));
    else
        label->SetText(SandboxLocalization::Get(key, arguments));
}

// ---- coins ------------------------------------------------------------------------------------------------------

void CoreSandboxDriver::RefreshCurrencyUi()
{
    SetLocalizedLabel(CurrencyText.Get(), _currencyLocalized, "hud_coins_label", {_coins});
}

void CoreSandboxDriver::OnAddClicked()
{
    // Changes the count in memory; this method stores nothing.
    _coins += 1;
    RefreshCurrencyUi();
}

// The button is off while the save runs, so a second click cannot start an overlapping one. The
// exception is held back until the button is on again and then rethrown, so the caller still
// learns of the failure.
Task<> CoreSandboxDriver::OnSaveClickedAsync()
{
    // A local Ref, so the button switched off here is the one switched on again, even if the
    // member has come to point at another.
    Ref<Engine::UI::Button> button = SaveButton;
    if (button)
        button->SetInteractable(false);
    std::exception_ptr failure;
    try
    {
        co_await SaveCoinsAsync();
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    if (button)
        button->SetInteractable(true);
    if (failure)
        std::rethrow_exception(failure);
}

// Same shape as saving, around LoadCoinsAsync, which repaints the counter itself.
Task<> CoreSandboxDriver::OnLoadClickedAsync()
{
    Ref<Engine::UI::Button> button = LoadButton;
    if (button)
        button->SetInteractable(false);
    std::exception_ptr failure;
    try
    {
        co_await LoadCoinsAsync();
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    if (button)
        button->SetInteractable(true);
    if (failure)
        std::rethrow_exception(failure);
}

// Writes through the slot system when there is one, otherwise straight to the save service under
// SaveKey. The paths exclude each other: a failure in the slot system does not fall back to the
// plain save.
Task<> CoreSandboxDriver::SaveCoinsAsync()
{
    if (_saveSystem)
    {
        // The demo's save-slot path shows no failure: the button simply comes back.
        try
        {
            // The local shared pointer keeps the slot system alive across both waits.
            std::shared_ptr<ISaveSystem> system = _saveSystem;
            co_await system->InitializeAsync();
            SandboxSaveData data;
            data.coins = _coins;
            co_await system->SaveAsync(data);
        }
        catch (...)
        {
        }
        co_return;
    }
    if (!_saveService)
        co_return;
    SandboxSaveData data;
    data.coins = _coins;
    const std::string json = Engine::IO::Json::ToJson(data);
    // The version comes from the blob last loaded or saved, or is 0 when there is none.
    Services::Save::SaveBlobPtr blob =
        Services::Save::SaveBlobFactory::Create(json, _cachedBlob ? _cachedBlob->Version() : 0);
    // Cached before the wait, so a save started meanwhile builds on this blob's version.
    _cachedBlob = blob;
    std::shared_ptr<ISaveService> service = _saveService;
    co_await service->SaveAsync(SaveKey, blob);
}

// Replaces the count in memory with the stored one, so clicks not yet saved are lost. On the slot
// path a failure leaves the count and its label as they were.
Task<> CoreSandboxDriver::LoadCoinsAsync()
{
    Ref<CoreSandboxDriver> self(this);
    if (_saveSystem)
    {
        try
        {
            std::shared_ptr<ISaveSystem> system = _saveSystem;
            co_await system->InitializeAsync();
            const SandboxSaveData data = co_await system->LoadAsync<SandboxSaveData>();
            if (!self)
                co_return;
            _coins = data.coins;
            RefreshCurrencyUi();
        }
        catch (...)
        {
        }
        co_return;
    }
    if (!_saveService)
        co_return;
    std::shared_ptr<ISaveService> service = _saveService;
    Services::Save::SaveBlobPtr blob = co_await service->LoadMergedAsync(SaveKey);
    if (!self)
        co_return;
    // No blob means nothing is stored: the count goes to 0 and the cache is dropped, so the next
    // save passes version 0 again.
    if (blob)
    {
        _cachedBlob = blob;
        SandboxSaveData data;
        // An empty payload is not parsed; the record keeps its default values while the blob's
        // version is still remembered.
        if (!blob->PayloadJson().empty())
            data = Engine::IO::Json::FromJson<SandboxSaveData>(blob->PayloadJson());
        _coins = data.coins;
    }
    else
    {
        _cachedBlob = nullptr;
        _coins = 0;
    }
    RefreshCurrencyUi();
}

// ---- save slots -------------------------------------------------------------------------------------------------

void CoreSandboxDriver::BindSlotControls()
{
    // Without a slot system the controls are switched off and get no listeners.
    if (!_saveSystem)
    {
        DisableSlotControls();
        return;
    }
    if (CreateSlotButton)
        Listen(_unbinders, CreateSlotButton.Get(), CreateSlotButton->OnClick(),
               [this] { OnCreateSlotAsync().ForgetLogged(); });
    if (SetActiveSlotButton)
        Listen(_unbinders, SetActiveSlotButton.Get(), SetActiveSlotButton->OnClick(),
               [this] { OnSetActiveSlotAsync().ForgetLogged(); });
    if (DeleteSlotButton)
        Listen(_unbinders, DeleteSlotButton.Get(), DeleteSlotButton->OnClick(),
               [this] { OnDeleteSlotAsync().ForgetLogged(); });
    if (SlotDropdown)
        Listen(_unbinders, SlotDropdown.Get(), SlotDropdown->OnValueChanged(),
               [this](int value) { OnSlotDropdownChanged(value); });
    // A dropdown lent after the slot list was read has never been filled: it shows the slots at once.
    if (_saveSystemReady)
    {
        FillSlotDropdown();
        return;
    }
    // The slot list has not been read yet, so just buttons and labels are set;
    // InitializeSaveSystemAsync fills the dropdown later.
    UpdateSlotButtons();
    UpdateSlotStatus(SelectedSlotId());
}

// Prepares the slot system and shows the outcome. Success sets _saveSystemReady, which lets a
// later BindSlotControls fill a dropdown at once; a failure leaves it false and puts the controls
// in their unavailable state.
Task<> CoreSandboxDriver::InitializeSaveSystemAsync()
{
    Ref<CoreSandboxDriver> self(this);
    if (!_saveSystem)
    {
        DisableSlotControls();
        co_return;
    }
    bool failed = false;
    try
    {
        std::shared_ptr<ISaveSystem> system = _saveSystem;
        co_await system->InitializeAsync();
    }
    catch (...)
    {
        // Just noted here, because the driver may be gone and the controls must not be touched
        // before the self test.
        failed = true;
    }
    if (!self)
        co_return;
    if (failed)
        DisableSlotControls();
    else
    {
        _saveSystemReady = true;
        FillSlotDropdown();
    }
}

// Puts the slot controls that are present into their unavailable state, used both when there is no
// slot system and when it failed to start.
void CoreSandboxDriver::DisableSlotControls()
{
    for (Engine::UI::Button* button : {CreateSlotButton.Get(), SetActiveSlotButton.Get(), DeleteSlotButton.Get()})
        if (button != nullptr)
            button->SetInteractable(false);
    if (SlotNameInput)
        SlotNameInput->SetInteractable(false);
    if (SlotDropdown)
    {
        SlotDropdown->SetInteractable(false);
        // A single explanatory option replaces the list, so value 0 has a text to show. The value
        // is set silently to keep OnSlotDropdownChanged from running, which would switch controls
        // on again if a slot system exists.
        SlotDropdown->ClearOptions();
        SlotDropdown->AddOptions(std::vector<std::string>{SandboxLocalization::Get("hud_slots_unavailable_option")});
        SlotDropdown->SetValueSilently(0);
        SlotDropdown->RefreshCaption();
    }
    SetLocalizedLabel(ActiveSlotLabel.Get(), _activeSlotLocalized, "hud_active_slot_unavailable");
    SetLocalizedLabel(SlotDetailsLabel.Get(), _slotDetailsLocalized, "hud_slot_details_unavailable");
}

// Rebuilds the options so that option i stands for slot i, the match SelectedSlotId depends on. It
// runs again after a slot is created, activated or deleted, since the list or the active slot may
// have changed.
void CoreSandboxDriver::FillSlotDropdown()
{
    if (!_saveSystem)
    {
        DisableSlotControls();
        return;
    }
    if (!SlotDropdown)
    {
        UpdateSlotButtons();
        UpdateSlotStatus({});
        return;
    }
    const auto& slots = _saveSystem->Slots();
    const auto active = _saveSystem->ActiveSlot();
    std::vector<std::string> options;
    // Stays at the first entry when there is no active slot or it is not in the list.
    int selected = 0;
    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        // A null slot gets an option too, otherwise the indexes after it would shift.
        options.push_back(SlotOptionLabel(slots[i].get()));
        if (active && slots[i] && slots[i]->SlotId() == active->SlotId())
            selected = static_cast<int>(i);
    }
    // This placeholder sits at index 0 with no slot behind it, which is why SelectedSlotId tests
    // for an empty slot list before reading the value.
    if (slots.empty())
        options.push_back(SandboxLocalization::Get("hud_slots_empty_option"));
    SlotDropdown->ClearOptions();
    SlotDropdown->AddOptions(options);
    SlotDropdown->SetValueSilently(selected);
    SlotDropdown->RefreshCaption();
    // Comes after the new value is set, because SelectedSlotId reads it from the dropdown.
    UpdateSlotStatus(SelectedSlotId());
    UpdateSlotButtons();
}

std::string CoreSandboxDriver::SlotOptionLabel(const SaveSlotInfo* slot)
{
    if (slot == nullptr)
        return SandboxLocalization::Get("hud_slot_option_invalid");
    // The label shows at most six characters of the id: "a1b2c3d4" becomes "a1b2c3", while "abc"
    // stays whole.
    const std::string& id = slot->SlotId();
    return SandboxLocalization::Get("hud_slot_option_label",
                                    {slot->DisplayName(), id.size() > 6 ? id.substr(0, 6) : id});
}

// Translates the dropdown's position into a slot id. An empty string means there is no selection:
// no slot system, no dropdown, no slots, or a null slot at that position.
std::string CoreSandboxDriver::SelectedSlotId() const
{
    if (!_saveSystem || !SlotDropdown)
        return {};
    const auto& slots = _saveSystem->Slots();
    if (slots.empty())
        return {};
    // Clamped, since the slot list may have changed after the dropdown was filled: value 4 with
    // three slots gives index 2, and a negative value gives 0.
    int index = SlotDropdown->Value();
    if (index < 0)
        index = 0;
    if (index > static_cast<int>(slots.size()) - 1)
        index = static_cast<int>(slots.size()) - 1;
    return slots[static_cast<std::size_t>(index)] ? slots[static_cast<std::size_t>(index)]->SlotId() : std::string();
}

// An empty id is refused at once, so the "no selection" result of SelectedSlotId finds nothing.
// Null entries in the list are passed over.
std::shared_ptr<const SaveSlotInfo> CoreSandboxDriver::FindSlot(const std::string& slotId) const
{
    if (!_saveSystem || slotId.empty())
        return nullptr;
    for (const auto& slot : _saveSystem->Slots())
        if (slot && slot->SlotId() == slotId)
            return slot;
    return nullptr;
}

// Derives what can be clicked from the slot system's present state, so it has to run after a
// change of the list, the active slot or the selection.
void CoreSandboxDriver::UpdateSlotButtons()
{
    if (!_saveSystem)
    {
        for (Engine::UI::Button* button : {CreateSlotButton.Get(), SetActiveSlotButton.Get(), DeleteSlotButton.Get()})
            if (button != nullptr)
                button->SetInteractable(false);
        if (SlotNameInput)
            SlotNameInput->SetInteractable(false);
        if (SlotDropdown)
            SlotDropdown->SetInteractable(false);
        return;
    }
    const bool hasSlots = !_saveSystem->Slots().empty();
    const std::string selected = SelectedSlotId();
    const auto active = _saveSystem->ActiveSlot();
    if (CreateSlotButton)
        CreateSlotButton->SetInteractable(true);
    if (SlotNameInput)
        SlotNameInput->SetInteractable(true);
    // Activating the active slot again would change nothing: with A active the button is on for B
    // and off for A. With no active slot a non-empty selection is enough.
    if (SetActiveSlotButton)
        SetActiveSlotButton->SetInteractable(hasSlots && !selected.empty() &&
                                             (!active || active->SlotId() != selected));
    // Unlike activation, deletion is also offered for the active slot.
    if (DeleteSlotButton)
        DeleteSlotButton->SetInteractable(hasSlots);
    if (SlotDropdown)
        SlotDropdown->SetInteractable(hasSlots);
}

// Converts to local time, so the same slot can read differently on devices in different time
// zones.
std::string CoreSandboxDriver::FormatTimestamp(std::int64_t unixSeconds)
{
    return CoreUtils::FromUnixTimeSeconds(unixSeconds).ToLocalTime().ToString("yyyy-MM-dd HH:mm");
}

// The first label names the active slot and the second describes the selected one; the two differ
// while the player browses the dropdown.
void CoreSandboxDriver::UpdateSlotStatus(const std::string& selectedSlotId)
{
    const auto active = _saveSystem ? _saveSystem->ActiveSlot() : nullptr;
    if (active)
        SetLocalizedLabel(ActiveSlotLabel.Get(), _activeSlotLocalized, "hud_active_slot_value",
                          {active->DisplayName()});
    else
        SetLocalizedLabel(ActiveSlotLabel.Get(), _activeSlotLocalized, "hud_active_slot_none");
    if (!SlotDetailsLabel)
        return;
    if (!_saveSystem)
    {
        SetLocalizedLabel(SlotDetailsLabel.Get(), _slotDetailsLocalized, "hud_slot_details_unavailable");
        return;
    }
    // When no slot matches, the text asks the player to create one if the list is empty and to
    // select one otherwise.
    if (const auto slot = FindSlot(selectedSlotId))
        SetLocalizedLabel(SlotDetailsLabel.Get(), _slotDetailsLocalized, "hud_slot_details_timestamps",
                          {FormatTimestamp(slot->CreatedAtUnix()), FormatTimestamp(slot->UpdatedAtUnix()),
                           FormatTimestamp(slot->LastUsedAtUnix())});
    else
        SetLocalizedLabel(SlotDetailsLabel.Get(), _slotDetailsLocalized,
                          _saveSystem->Slots().empty() ? "hud_slot_details_create" : "hud_slot_details_select");
}

// The passed index is ignored; SelectedSlotId reads the dropdown and clamps the value itself.
void CoreSandboxDriver::OnSlotDropdownChanged(int)
{
    UpdateSlotButtons();
    UpdateSlotStatus(SelectedSlotId());
}

Task<> CoreSandboxDriver::OnCreateSlotAsync()
{
    if (!_saveSystem)
        co_return;
    Ref<CoreSandboxDriver> self(this);
    Ref<Engine::UI::Button> button = CreateSlotButton;
    if (button)
        button->SetInteractable(false);
    // Blank input leaves the name empty; other text is passed on as typed, without trimming.
    std::string name;
    if (SlotNameInput && !Engine::Core::Strings::IsNullOrWhiteSpace(SlotNameInput->Text()))
        name = SlotNameInput->Text();
    std::exception_ptr failure;
    try
    {
        std::shared_ptr<ISaveSystem> system = _saveSystem;
        co_await system->CreateSlotAsync(name, true);
        // Cleared after success alone, so a failed attempt keeps the typed name.
        if (self && SlotNameInput)
            SlotNameInput->SetText("");
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    // Needed for the failure path, where the rethrow below skips the refill that would otherwise
    // set the button.
    if (button)
        button->SetInteractable(true);
    if (failure)
        std::rethrow_exception(failure);
    if (self)
        FillSlotDropdown();
}

Task<> CoreSandboxDriver::OnSetActiveSlotAsync()
{
    // Read before the wait, so a new choice in the dropdown does not redirect a call that is
    // already running.
    const std::string selected = SelectedSlotId();
    if (!_saveSystem || selected.empty())
        co_return;
    Ref<CoreSandboxDriver> self(this);
    Ref<Engine::UI::Button> button = SetActiveSlotButton;
    if (button)
        button->SetInteractable(false);
    std::exception_ptr failure;
    try
    {
        std::shared_ptr<ISaveSystem> system = _saveSystem;
        co_await system->SetActiveSlotAsync(selected);
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    // After a failure the button stays usable. After success the refill works it out again and
    // switches it off if the selected slot is now the active one.
    if (button)
        button->SetInteractable(true);
    if (failure)
        std::rethrow_exception(failure);
    if (self)
        FillSlotDropdown();
}

// Works on the slot selected at the moment of the click, which may be the active one. The refill
// afterwards shows whatever active slot the system then reports.
Task<> CoreSandboxDriver::OnDeleteSlotAsync()
{
    const std::string selected = SelectedSlotId();
    if (!_saveSystem || selected.empty())
        co_return;
    Ref<CoreSandboxDriver> self(this);
    Ref<Engine::UI::Button> button = DeleteSlotButton;
    if (button)
        button->SetInteractable(false);
    std::exception_ptr failure;
    try
    {
        std::shared_ptr<ISaveSystem> system = _saveSystem;
        co_await system->DeleteSlotAsync(selected);
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    if (button)
        button->SetInteractable(true);
    if (failure)
        std::rethrow_exception(failure);
    // The old options no longer match the slot list, so the dropdown is rebuilt before its index
    // is used again.
    if (self)
        FillSlotDropdown();
}

// ---- audio demo -------------------------------------------------------------------------------------------------

std::shared_ptr<Engine::Audio::AudioClip> CoreSandboxDriver::SynthesizeTone(const std::string& name, float frequency,
                                                                            float seconds)
{
    // Length in samples, rounded up so the tone is not cut short: 12.3 gives 13. Anything below
    // one gives 1, and so does a product that is not finite.
    const float product = seconds * static_cast<float>(ToneSampleRate);
    int count = 1;
    if (std::isfinite(product))
    {
        const float rounded = std::ceil(product);
        // The upper bound is tested before the cast, because converting a float that does not fit
        // into an int is undefined.
        count = rounded < 1.0f ? 1 : (rounded > 1.0e9f ? 1000000000 : static_cast<int>(rounded));
    }
    std::vector<float> samples(static_cast<std::size_t>(count));
    // The factor is two pi, so this is radians per second; i divided by the sample rate below is
    // the time in seconds.
    const float angular = frequency * 6.2831855f;
    for (int i = 0; i < count; ++i)
    {
        const float phase = angular * static_cast<float>(i) / static_cast<float>(ToneSampleRate);
        // Scaled to a quarter, so the samples stay between -0.25 and 0.25.
        samples[static_cast<std::size_t>(i)] = std::sin(phase) * 0.25f;
    }
    auto clip = Engine::Audio::AudioClip::Create(name, count, 1, ToneSampleRate, false);
    if (clip)
        clip->SetData(samples, 0);
    return clip;
}

// Makes both demo keys playable: a key the audio service already knows is left alone, and a
// missing one gets a synthesized tone.
Task<> CoreSandboxDriver::InitializeAudioDemoAsync()
{
    // The flag is set at the very end, so a call after success returns at once while one after a
    // failure can try again.
    if (!_audioService || _audioInitialized)
        co_return;
    Ref<CoreSandboxDriver> self(this);
    std::shared_ptr<Audio::IAudioService> audio = _audioService;
    co_await audio->InitializeAsync();
    if (!self)
        co_return;
    Audio::AudioEntry existing;
    if (!audio->TryGetEntry(MusicKey, existing))
    {
        // 220 Hz over 4 seconds is 880 full cycles, so the tone ends about where it began and can
        // repeat without a jump.
        _runtimeBgmClip = SynthesizeTone("SandboxBgm", 220.0f, 4.0f);
        Audio::AudioEntry entry;
        entry.Key = MusicKey;
        entry.Channel = AudioChannel::Music;
        entry.VantorClip = _runtimeBgmClip;
        entry.options = Audio::AudioPlaybackOptions::Default();
        audio->RegisterRuntimeEntry(entry, false);
    }
    if (!audio->TryGetEntry(SfxKey, existing))
    {
        _runtimeSfxClip = SynthesizeTone("SandboxSfx", 660.0f, 0.3f);
        Audio::AudioEntry entry;
        entry.Key = SfxKey;
        entry.Channel = AudioChannel::Sfx;
        entry.VantorClip = _runtimeSfxClip;
        entry.options = Audio::AudioPlaybackOptions::Default();
        audio->RegisterRuntimeEntry(entry, false);
    }
    RefreshAudioControls();
    _audioInitialized = true;
}

// Connects the audio controls to the service. The handlers read _audioService when they run rather
// than keeping the pointer seen at binding time, so they test it again.
void CoreSandboxDriver::BindAudioControls()
{
    if (!_audioService)
        return;
    if (PlayMusicButton)
        Listen(_unbinders, PlayMusicButton.Get(), PlayMusicButton->OnClick(),
               [this]
               {
                   if (_audioService)
                       _audioService->PlayMusic(MusicKey, Audio::AudioPlaybackOptions{});
               });
    if (StopMusicButton)
        Listen(_unbinders, StopMusicButton.Get(), StopMusicButton->OnClick(),
               [this]
               {
                   if (_audioService)
                       _audioService->StopMusic(0.2f);
               });
    if (PlaySfxButton)
        Listen(_unbinders, PlaySfxButton.Get(), PlaySfxButton->OnClick(),
               [this]
               {
                   if (_audioService)
                       _audioService->PlaySfx(SfxKey, AudioChannel::Sfx, Audio::AudioPlaybackOptions{});
               });
    if (MusicVolumeSlider)
        Listen(_unbinders, MusicVolumeSlider.Get(), MusicVolumeSlider->OnValueChanged(),
               [this](float value)
               {
                   if (_audioService)
                       _audioService->SetVolume(AudioChannel::Music, value);
               });
    if (SfxVolumeSlider)
        Listen(_unbinders, SfxVolumeSlider.Get(), SfxVolumeSlider->OnValueChanged(),
               [this](float value)
               {
                   if (_audioService)
                       _audioService->SetVolume(AudioChannel::Sfx, value);
               });
    if (MusicMuteToggle)
        Listen(_unbinders, MusicMuteToggle.Get(), MusicMuteToggle->OnValueChanged(),
               [this](bool on)
               {
                   if (_audioService)
                       _audioService->SetMuted(AudioChannel::Music, on);
               });
    if (SfxMuteToggle)
        Listen(_unbinders, SfxMuteToggle.Get(), SfxMuteToggle->OnValueChanged(),
               [this](bool on)
               {
                   if (_audioService)
                       _audioService->SetMuted(AudioChannel::Sfx, on);
               });
    // Controls that were just connected take over the service's current volume and mute values.
    RefreshAudioControls();
}

void CoreSandboxDriver::RefreshAudioControls()
{
    if (!_audioService)
        return;
    // The silent setters here and below keep the listeners from sending the values just read back
    // to the service.
    if (MusicVolumeSlider)
        MusicVolumeSlider->SetValueSilently(_audioService->GetVolume(AudioChannel::Music));
    if (SfxVolumeSlider)
        SfxVolumeSlider->SetValueSilently(_audioService->GetVolume(AudioChannel::Sfx));
    if (MusicMuteToggle)
        MusicMuteToggle->SetOnSilently(_audioService->IsMuted(AudioChannel::Music));
    if (SfxMuteToggle)
        SfxMuteToggle->SetOnSilently(_audioService->IsMuted(AudioChannel::Sfx));
    SetLocalizedLabel(MusicStatusText.Get(), _musicStatusLocalized, "hud_music_status_stopped");
}

// Keeps the sliders in step when a volume changes elsewhere. Setting them silently avoids a loop
// in which the slider calls SetVolume, the event arrives here and the slider reports a change
// again. Channels other than Music and Sfx are ignored.
void CoreSandboxDriver::OnVolumeChanged(const Audio::AudioChannelVolumeChangedEvent& e)
{
    if (!_audioService)
        return;
    if (e.Channel == AudioChannel::Music && MusicVolumeSlider)
        MusicVolumeSlider->SetValueSilently(e.Volume);
    else if (e.Channel == AudioChannel::Sfx && SfxVolumeSlider)
        SfxVolumeSlider->SetValueSilently(e.Volume);
}

// The counterpart for the mute toggles, silent for the same reason.
void CoreSandboxDriver::OnMuteChanged(const Audio::AudioChannelMuteChangedEvent& e)
{
    if (!_audioService)
        return;
    if (e.Channel == AudioChannel::Music && MusicMuteToggle)
        MusicMuteToggle->SetOnSilently(e.Muted);
    else if (e.Channel == AudioChannel::Sfx && SfxMuteToggle)
        SfxMuteToggle->SetOnSilently(e.Muted);
}

// Repaints the status line from the event alone; while music plays, its key becomes part of the
// text.
void CoreSandboxDriver::OnMusicChanged(const Audio::AudioMusicChangedEvent& e)
{
    if (!_audioService || !MusicStatusText)
        return;
    if (e.Playing)
        SetLocalizedLabel(MusicStatusText.Get(), _musicStatusLocalized, "hud_music_status_playing", {e.Key});
    else
        SetLocalizedLabel(MusicStatusText.Get(), _musicStatusLocalized, "hud_music_status_stopped");
}

} // namespace DIVovoziDozo::Samples
