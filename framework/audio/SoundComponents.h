#pragma once

#include "framework/audio/AudioRefs.h"
#include "framework/audio/AudioTypes.h"
#include "platform/assets/AssetRef.h"
#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"
#include "platform/math/Vector3.h"
#include "platform/ui/DropdownBase.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

#include <string>

namespace DIVovoziDozo::Audio
{

// Plays one middleware event: in 2D, at a position or attached, with a cooldown on game time.
class QLFmodAudioTrigger : public Engine::World::Component
{
  public:
    void Play();
    void PlayAt(const Engine::Math::Vector3& worldPosition);
    void PlayAttached(Engine::World::SceneObject* target);

    static const Engine::Core::FieldList& Fields();

    Engine::Assets::AssetRef<AudioEventRef> eventRef;
    bool use3D = false;
    bool attachToObject = false;
    float cooldown = 0.0f;
    AudioPlaybackOptions options = AudioPlaybackOptions::Default();

  private:
    bool MayPlay();
    float _lastPlayTime = -999.0f;
    IAudioRuntime* _runtime = nullptr;
};

// Plays its event once when enabled.
class AudioEmitter : public Engine::World::Component
{
  public:
    void Play();
    static const Engine::Core::FieldList& Fields();

    Engine::Assets::AssetRef<AudioEventRef> eventRef;
    bool playOnEnable = true;
    bool use3DPosition = true;
    bool attachToObject = false;
    AudioPlaybackOptions options = AudioPlaybackOptions::Default();

  protected:
    void OnEnable() override;
};

// An event instance that plays while the component is enabled.
class AudioLoopInstance : public Engine::World::Component
{
  public:
    void Play();
    void Stop();
    AudioInstanceHandle Handle() const { return _handle; }
    static const Engine::Core::FieldList& Fields();

    Engine::Assets::AssetRef<AudioEventRef> eventRef;
    bool playOnEnable = true;
    bool attachToObject = true;
    AudioPlaybackOptions options = AudioPlaybackOptions::Default();
    bool releaseOnDisable = true;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    AudioInstanceHandle _handle;
};

// A snapshot pushed while the component is enabled.
class AudioSnapshotTrigger : public Engine::World::Component
{
  public:
    void Push();
    void Stop();
    AudioSnapshotHandle Handle() const { return _handle; }
    static const Engine::Core::FieldList& Fields();

    Engine::Assets::AssetRef<AudioSnapshotRef> snapshotRef;
    bool pushOnEnable = true;
    float fadeInSeconds = 0.0f;
    float fadeOutSeconds = 0.0f;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    AudioSnapshotHandle _handle;
};

// Sets a bus (volume, mute, pause) or a VCA (volume) when enabled.
class AudioBusController : public Engine::World::Component
{
  public:
    void Apply();
    static const Engine::Core::FieldList& Fields();

    Engine::Assets::AssetRef<AudioBusRef> bus;
    Engine::Assets::AssetRef<AudioVcaRef> vca;
    bool useVca = false;
    bool applyOnEnable = true;
    bool useDb = false;
    float volumeLinear = 1.0f;
    float volumeDb = 0.0f;
    bool mute = false;
    bool pause = false;

  protected:
    void OnEnable() override;
};

// A button's sound on pointer down: the positive or the negative event, or none.
class QLFmodUiButtonAudio : public Engine::World::Component, public Engine::UI::IPointerDownHandler
{
  public:
    enum class ClickOutcome : std::int32_t
    {
        None = 0,
        Positive = 1,
        Negative = 2,
    };

    void OnPointerDown(Engine::UI::PointerEventData& data) override;
    static const Engine::Core::FieldList& Fields();

    Engine::Assets::AssetRef<AudioEventRef> positiveEvent;
    Engine::Assets::AssetRef<AudioEventRef> negativeEvent;
    ClickOutcome clickOutcome = ClickOutcome::Positive;
    AudioPlaybackOptions options = AudioPlaybackOptions::Default();

  protected:
    void OnCreate() override;

  private:
    Engine::World::Ref<Engine::UI::Selectable> _selectable;
};

class QLFmodLettraDropdownAudio;

// Put on each item toggle of an open dropdown list; reports pointer enter to its owner.
class QLFmodLettraDropdownAudioItemHover : public Engine::World::Component, public Engine::UI::IPointerEnterHandler
{
  public:
    void SetOwner(QLFmodLettraDropdownAudio* owner);
    void OnPointerEnter(Engine::UI::PointerEventData& data) override;

  private:
    Engine::World::Ref<QLFmodLettraDropdownAudio> _owner;
};

// A dropdown's open, close, select and item-hover sounds.
class QLFmodLettraDropdownAudio : public Engine::World::Component, public Engine::UI::IPointerClickHandler
{
  public:
    void OnPointerClick(Engine::UI::PointerEventData& data) override;
    void NotifyItemHover();
    bool IsOpen() const { return _isOpen; }
    bool OpenRequested() const { return _openRequested; }
    static const Engine::Core::FieldList& Fields();

    Engine::Assets::AssetRef<AudioEventRef> openEvent;
    Engine::Assets::AssetRef<AudioEventRef> closeEvent;
    Engine::Assets::AssetRef<AudioEventRef> selectEvent;
    Engine::Assets::AssetRef<AudioEventRef> itemHoverEvent;
    AudioPlaybackOptions options = AudioPlaybackOptions::Default();

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

  private:
    bool Interactable() const;
    void PlayEvent(const Engine::Assets::AssetRef<AudioEventRef>& ref);
    Engine::World::SceneObject* FindList() const;
    Engine::World::Routine WaitForList();
    void OnValueChanged(int value);

    Engine::World::Ref<Engine::UI::DropdownBase> _dropdown;
    Engine::World::Ref<Engine::World::SceneObject> _list;
    bool _isOpen = false;
    bool _openRequested = false;
    Engine::Core::Subscription _valueChanged;
    Engine::World::RoutineHandle _wait;
};

} // namespace DIVovoziDozo::Audio

namespace DIVovoziDozo::UI::Audio
{

// Hover, click and select sounds of a UI control: the middleware event when the runtime is there, else the
// catalog key through the audio service.
class UiAudioTrigger : public Engine::World::Component,
                       public Engine::UI::IPointerEnterHandler,
                       public Engine::UI::IPointerClickHandler,
                       public Engine::UI::ISubmitHandler,
                       public Engine::UI::ISelectHandler
{
  public:
    void OnPointerEnter(Engine::UI::PointerEventData& data) override;
    void OnPointerClick(Engine::UI::PointerEventData& data) override;
    void OnSubmit(Engine::UI::UiEventData& data) override;
    void OnSelect(Engine::UI::UiEventData& data) override;
    static const Engine::Core::FieldList& Fields();

    std::string hoverKey = "ui/hover";
    std::string clickKey = "ui/click";
    std::string selectKey = "ui/select";
    // Any asset with a text property EventPath, read by name.
    Engine::Assets::AssetRef<Engine::Assets::Asset> hoverEvent;
    Engine::Assets::AssetRef<Engine::Assets::Asset> clickEvent;
    Engine::Assets::AssetRef<Engine::Assets::Asset> selectEvent;
    DIVovoziDozo::Audio::AudioChannel channel = DIVovoziDozo::Audio::AudioChannel::Ui;
    bool playHover = true;
    bool playClick = true;
    bool playSelect = true;
    bool attachToObject = false;
    bool force2D = true;
    DIVovoziDozo::Audio::AudioPlaybackOptions options = DIVovoziDozo::Audio::AudioPlaybackOptions::Default();

  private:
    void PlayPair(const std::string& key, const Engine::Assets::AssetRef<Engine::Assets::Asset>& reference);
};

} // namespace DIVovoziDozo::UI::Audio

namespace DIVovoziDozo::Audio
{

// Binds a toggle (audible on/off) and a slider (volume) to a middleware bus, with the settings kept in the
// preferences.
class QLFmodBusController : public Engine::World::Component
{
  public:
    // Reads both preferences and applies the mute, then the volume. An unknown bus path raises the middleware's
    // error to the caller.
    static void ApplySavedPreferences(const std::string& busPath, const std::string& mutePrefsKey, bool defaultOn,
                                      const std::string& volumePrefsKey, float defaultVolume);
    static const Engine::Core::FieldList& Fields();

    std::string busPath = "bus:/Music";
    Engine::World::Ref<Engine::UI::Toggle> toggle;
    std::string mutePrefsKey = "divovozidozo.fmod.bus.mute.music";
    bool defaultOn = true;
    Engine::World::Ref<Engine::UI::Slider> slider;
    std::string volumePrefsKey = "divovozidozo.fmod.bus.volume.music";
    float defaultVolume = 1.0f;

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

  private:
    static bool ReadOn(const std::string& key, bool defaultOn);
    static float ReadVolume(const std::string& key, float defaultVolume);
    static void ApplyMute(const std::string& busPath, bool on);
    static void ApplyVolume(const std::string& busPath, float volume);
    void OnToggle(bool on);
    void OnSlider(float value);

    bool _initialized = false;
    Engine::Core::Subscription _toggleSub;
    Engine::Core::Subscription _sliderSub;
};

} // namespace DIVovoziDozo::Audio
