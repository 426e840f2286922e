/*
 * Declares the component that joins a HUD's controls to the save, save slot, sign-in and audio
 * services. The controls are public references that outside code fills in, while the services sit
 * in private shared pointers. Button, slot and sign-in work is declared as tasks, so it can span
 * frames, and its results live in members such as the coin count and the cached blob. Bus events
 * for sign-in and audio come in through the On... handlers. One static reference names the current
 * instance, and Active hands it out.
 */
#pragma once

#include "framework/core/DIVovoziDozoSettings.h"
#include "framework/services/save/CloudSavePlatformConfig.h"
#include "framework/services/save/CloudSaveSettings.h"
#include "platform/assets/AssetRef.h"
#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"
#include "platform/l10n/LocalArgument.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Audio
{
class AudioClip;
}
namespace Engine::UI
{
// The controls are named here only as template arguments and pointers, so forward declarations are
// enough; code that calls into a control needs its full header.
class Button;
class Dropdown;
class Slider;
class TextInput;
class TextLabel;
class Toggle;
} // namespace Engine::UI

namespace DIVovoziDozo
{
namespace Audio
{
class IAudioService;
struct AudioChannelMuteChangedEvent;
struct AudioChannelVolumeChangedEvent;
struct AudioMusicChangedEvent;
} // namespace Audio
namespace SaveSystem
{
class ISaveSystem;
class SaveSlotInfo;
} // namespace SaveSystem
namespace Services::Auth
{
class AuthSignedInEvent;
class AuthSignedOutEvent;
class IAuthService;
class PlayerIdentity;
} // namespace Services::Auth
namespace Services::Save
{
class ICloudSaveProvider;
class ISaveService;
class SaveBlob;
} // namespace Services::Save
} // namespace DIVovoziDozo

namespace DIVovoziDozo::Samples
{

class SandboxLocalizedText;

// The one component behind the framework's sample app. It makes sure the services it shows exist (also without the
// framework's boot scene), starts them, and runs the HUD's controls: a coin counter that is saved and loaded, the
// save slots, guest sign-in with an optional cloud sync of the coins, and an audio demo on two generated tones.
// The HUD screen lends it the controls while it is shown; every control may be missing.
class CoreSandboxDriver : public Engine::World::Component
{
  public:
    static constexpr const char* SaveKey = "sandbox/core-demo/v1";
    // Samples per second: at this rate half a second of mono sound takes 22050 samples.
    static constexpr int ToneSampleRate = 44100;

    // The coin record.
    struct SandboxSaveData
    {
        // A fresh record holds zero coins. Gems have no field here, so this record cannot carry
        // them through a save and load.
        int coins = 0;
        static const Engine::Core::FieldList& Fields();
    };

    CoreSandboxDriver();
    // Defined out of line, which keeps the destruction of the members out of the files that
    // include this header.
    ~CoreSandboxDriver() override;

    // Can return null, for instance after ResetState, so check before use. The raw pointer gives
    // the caller no ownership.
    static CoreSandboxDriver* Active() { return _active.Get(); }

    // Reads the counter in memory and asks no service, so it can differ from the coins last saved.
    int CurrentCoins() const { return _coins; }
    int CurrentGems() const { return _gems; }
    // Returns a reference to the member: copy the string if it must outlive the component or a
    // later change of name.
    const std::string& DisplayName() const { return _displayName; }

    void RefreshUiBindings();
    void ClearUiBindings();
    void RefreshCurrencyUi();
    // The overload without arguments is the public one; the private one takes the identity to
    // show.
    void RefreshAuthStatus();

    // The first-frame sequence (started when the component starts); exposed so tests can await it.
    const Engine::World::Task<>& FirstFrameTask() const { return _firstFrame; }

    // A mono tone of `seconds` at `frequency`, amplitude 0.25, in single precision.
    static std::shared_ptr<Engine::Audio::AudioClip> SynthesizeTone(const std::string& name, float frequency,
                                                                    float seconds);
    // The local time of a Unix time stamp as "yyyy-MM-dd HH:mm".
    static std::string FormatTimestamp(std::int64_t unixSeconds);

    static const Engine::Core::FieldList& Fields();
    // Empties only the static reference. An instance that still exists keeps its services,
    // subscriptions and counters. Statics outlive a component, so without this call a later run in
    // the same process could start with an old value.
    static void ResetState() { _active = nullptr; }

    Engine::World::Ref<Engine::UI::TextLabel> CurrencyText;
    Engine::World::Ref<Engine::UI::Button> AddButton;
    Engine::World::Ref<Engine::UI::Button> SaveButton;
    Engine::World::Ref<Engine::UI::Button> LoadButton;
    Engine::World::Ref<Engine::UI::Dropdown> SlotDropdown;
    Engine::World::Ref<Engine::UI::TextInput> SlotNameInput;
    Engine::World::Ref<Engine::UI::Button> CreateSlotButton;
    Engine::World::Ref<Engine::UI::Button> SetActiveSlotButton;
    Engine::World::Ref<Engine::UI::Button> DeleteSlotButton;
    Engine::World::Ref<Engine::UI::TextLabel> ActiveSlotLabel;
    Engine::World::Ref<Engine::UI::TextLabel> SlotDetailsLabel;
    Engine::World::Ref<Engine::UI::Button> GuestLoginButton;
    Engine::World::Ref<Engine::UI::Button> SignOutButton;
    Engine::World::Ref<Engine::UI::TextLabel> AuthStatusText;
    Engine::World::Ref<Engine::UI::Button> PlayMusicButton;
    Engine::World::Ref<Engine::UI::Button> StopMusicButton;
    Engine::World::Ref<Engine::UI::Button> PlaySfxButton;
    Engine::World::Ref<Engine::UI::Slider> MusicVolumeSlider;
    Engine::World::Ref<Engine::UI::Slider> SfxVolumeSlider;
    Engine::World::Ref<Engine::UI::Toggle> MusicMuteToggle;
    Engine::World::Ref<Engine::UI::Toggle> SfxMuteToggle;
    Engine::World::Ref<Engine::UI::TextLabel> MusicStatusText;

    // These keys are defaults: both are plain public members, so an instance can be given others.
    std::string MusicKey = "sandbox/bgm";
    std::string SfxKey = "sandbox/click";

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    // Remembers the text component that belongs to one label. Each label needs its own cache,
    // since a shared one would point to another label's component.
    struct LabelCache
    {
        Engine::World::Ref<SandboxLocalizedText> component;
    };

    static void EnsureEventSystem();
    void EnsureServices();
    std::shared_ptr<Services::Save::ICloudSaveProvider> CreateCloudSaveProvider() const;
    Engine::World::Task<> FirstFrameAsync();
    // Static, so what it remembers between calls has to go through the cache, which is passed by
    // non-const reference for that reason. Leave out the arguments for a key whose text takes
    // none.
    static void SetLocalizedLabel(Engine::UI::TextLabel* label, LabelCache& cache, const std::string& key,
                                  Engine::L10n::LocalArguments arguments = {});

    // Coins.
    void OnAddClicked();
    Engine::World::Task<> OnSaveClickedAsync();
    Engine::World::Task<> OnLoadClickedAsync();
    Engine::World::Task<> SaveCoinsAsync();
    Engine::World::Task<> LoadCoinsAsync();

    // Save slots.
    void BindSlotControls();
    Engine::World::Task<> InitializeSaveSystemAsync();
    void DisableSlotControls();
    void FillSlotDropdown();
    void UpdateSlotButtons();
    void UpdateSlotStatus(const std::string& selectedSlotId);
    std::string SelectedSlotId() const;
    // The result shares ownership and is read-only; test it for empty before use, as an id need
    // not match a slot.
    std::shared_ptr<const SaveSystem::SaveSlotInfo> FindSlot(const std::string& slotId) const;
    static std::string SlotOptionLabel(const SaveSystem::SaveSlotInfo* slot);
    void OnSlotDropdownChanged(int value);
    Engine::World::Task<> OnCreateSlotAsync();
    Engine::World::Task<> OnSetActiveSlotAsync();
    Engine::World::Task<> OnDeleteSlotAsync();

    // Sign-in and cloud sync.
    void EnsureAuthService();
    void LookUpAuthService();
    void SubscribeAuthEvents();
    void UnsubscribeAuthEvents();
    void BindAuthButtons();
    // Taking the pointer by value keeps the identity alive for the whole call, even if the service
    // drops its own copy meanwhile.
    void RefreshAuthStatus(std::shared_ptr<const Services::Auth::PlayerIdentity> identity);
    void RefreshAuthButtons();
    std::string ServiceProviderLabel() const;
    bool IsGuestService() const;
    Engine::World::Task<> OnLoginClickedAsync();
    Engine::World::Task<> OnSignOutClickedAsync();
    void OnSignedIn(const Services::Auth::AuthSignedInEvent& e);
    void OnSignedOut(const Services::Auth::AuthSignedOutEvent& e);
    Engine::World::Task<> PostSignInAsync();
    Engine::World::Task<> StartCloudServicesAsync();
    Engine::World::Task<> TryEnableCloudSyncAsync(bool pushLocal);

    // Audio demo.
    void BindAudioControls();
    Engine::World::Task<> InitializeAudioDemoAsync();
    void RefreshAudioControls();
    void OnVolumeChanged(const Audio::AudioChannelVolumeChangedEvent& e);
    void OnMuteChanged(const Audio::AudioChannelMuteChangedEvent& e);
    void OnMusicChanged(const Audio::AudioMusicChangedEvent& e);

    int _coins = 0;
    // Starts at 20 for each new instance, unlike the coins, which start at 0.
    int _gems = 20;
    std::shared_ptr<Services::Save::ISaveService> _saveService;
    std::shared_ptr<SaveSystem::ISaveSystem> _saveSystem;
    std::shared_ptr<Services::Auth::IAuthService> _authService;
    std::shared_ptr<Audio::IAudioService> _audioService;
    Engine::Assets::AssetRef<DIVovoziDozoSettings> _settings;
    std::shared_ptr<const Services::Save::SaveBlob> _cachedBlob;
    std::shared_ptr<Engine::Audio::AudioClip> _runtimeBgmClip;
    std::shared_ptr<Engine::Audio::AudioClip> _runtimeSfxClip;
    bool _audioInitialized = false;
    bool _cloudSyncEnabled = false;
    std::string _displayName;
    LabelCache _currencyLocalized;
    LabelCache _activeSlotLocalized;
    LabelCache _slotDetailsLocalized;
    LabelCache _authStatusLocalized;
    LabelCache _musicStatusLocalized;
    LabelCache _loginButtonLocalized;
    LabelCache _signOutButtonLocalized;
    Engine::Assets::AssetRef<Services::Save::CloudSaveSettings> _cloudSettings;
    // Empty until a configuration is assigned, which keeps "none yet" apart from a default one. An
    // optional needs the complete type, hence the include at the top.
    std::optional<Services::Save::CloudSavePlatformConfig> _cloudConfig;
    std::shared_ptr<Services::Save::ICloudSaveProvider> _cloudProvider;

    bool _isDuplicate = false;
    bool _saveSystemReady = false;
    // FirstFrameTask returns a reference to this member, so whoever awaits it must not outlast the
    // component.
    Engine::World::Task<> _firstFrame;
    // Each entry takes no arguments, so it must capture what it has to undo. Members are destroyed
    // in reverse order, so this list and the subscriptions below go before the services declared
    // above them.
    std::vector<std::function<void()>> _unbinders;
    std::vector<Engine::Core::Subscription> _busSubscriptions;

    // Shared by all instances and not inline, so exactly one source file has to define it.
    static Engine::World::Ref<CoreSandboxDriver> _active;
};

} // namespace DIVovoziDozo::Samples
