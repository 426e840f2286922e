/*
 * Turns component, pointer and settings events into middleware sound: one-shots, held loops and
 * snapshots, bus and VCA levels. The trigger components check their asset reference and look up
 * the audio runtime at the moment of use, and stay silent when either is missing. Loop and
 * snapshot components keep the handle they were given, because stopping needs it later. Dropdown
 * sounds depend on a short routine that finds the opened list and a per-frame check that notices
 * it has gone. QLFmodBusController works on the middleware bus directly and mirrors its controls
 * into the preferences, while UiAudioTrigger asks ServicesLocator for the runtime and falls back
 * to a keyed sound from the audio service.
 */
#include "framework/audio/SoundComponents.h"

#include "framework/audio/IAudioRuntime.h"
#include "framework/core/ServicesLocator.h"
#include "platform/audio/Bus.h"
#include "platform/audio/Middleware.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/DropdownBase.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>

namespace DIVovoziDozo::Audio
{

using Engine::Prefs::Preferences;

namespace
{

bool Runtime(IAudioRuntime*& runtime)
{
    return AudioRuntimeUtility::TryGetRuntime(runtime);
}

// The reference itself is tested first, because IsValid is called through it.
bool IsSet(const Engine::Assets::AssetRef<AudioEventRef>& ref)
{
    return ref && ref->IsValid();
}

// NaN and both infinities give 0, so a broken number means silence and not full volume; std::clamp
// alone would let NaN through. For example 1.7 gives 1, -0.2 gives 0 and positive infinity gives
// 0.
float Clamp01(float v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// An unset event or an absent runtime means no sound and no log entry, so callers need no checks
// of their own.
void Play2D(const Engine::Assets::AssetRef<AudioEventRef>& ref, const AudioPlaybackOptions& options)
{
    IAudioRuntime* runtime = nullptr;
    if (IsSet(ref) && Runtime(runtime))
        runtime->PlayOneShot2D(ref->EventPath(), options);
}

} // namespace

// ---- QLFmodAudioTrigger ----

const Engine::Core::FieldList& QLFmodAudioTrigger::Fields()
{
    using T = QLFmodAudioTrigger;
    // Built once on the first call and shared by all instances; it holds pointers to members, not
    // values.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<T>()
                                                    .Add("eventRef", &T::eventRef)
                                                    .Add("use3D", &T::use3D)
                                                    .Add("attachToObject", &T::attachToObject)
                                                    .Add("cooldown", &T::cooldown)
                                                    .Add("options", &T::options);
    return list;
}

// Gate for the three play methods. It has side effects on success: it stamps the play time and
// stores the runtime that the caller then uses. A refusal changes nothing, so calls made during
// the cooldown do not prolong it.
bool QLFmodAudioTrigger::MayPlay()
{
    if (!IsSet(eventRef))
        return false;
    const float now = Engine::World::Time::GameTime();
    // With a cooldown of 0.5 and the last play at 10.0, a call at 10.4 is refused and one at 10.5
    // passes. The starting time of -999 lets the first play through for cooldowns up to 999. Zero
    // or a negative cooldown turns the limit off.
    if (cooldown > 0.0f && now < _lastPlayTime + cooldown)
        return false;
    IAudioRuntime* runtime = nullptr;
    if (!Runtime(runtime))
        return false;
    _lastPlayTime = now;
    // Fetched anew for each allowed play; read it only straight after MayPlay has returned true.
    _runtime = runtime;
    return true;
}

void QLFmodAudioTrigger::Play()
{
    if (!MayPlay())
        return;
    // Attaching wins over use3D, so with both set the sound follows the object instead of staying
    // at the position it had at the start.
    if (attachToObject)
        _runtime->PlayAttached(eventRef->EventPath(), &Object(), options);
    else if (use3D)
        _runtime->PlayOneShot(eventRef->EventPath(), Object().Transform().Position(), options);
    else
        _runtime->PlayOneShot2D(eventRef->EventPath(), options);
}

// The position comes from the caller, so use3D and attachToObject have no say here. The cooldown
// is shared with Play, and a sound from one holds back the other.
void QLFmodAudioTrigger::PlayAt(const Engine::Math::Vector3& worldPosition)
{
    if (MayPlay())
        _runtime->PlayOneShot(eventRef->EventPath(), worldPosition, options);
}

void QLFmodAudioTrigger::PlayAttached(Engine::World::SceneObject* target)
{
    if (MayPlay() && target != nullptr)
        _runtime->PlayAttached(eventRef->EventPath(), target, options);
}

// ---- AudioEmitter ----

const Engine::Core::FieldList& AudioEmitter::Fields()
{
    using T = AudioEmitter;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<T>()
                                                    .Add("eventRef", &T::eventRef)
                                                    .Add("playOnEnable", &T::playOnEnable)
                                                    .Add("use3DPosition", &T::use3DPosition)
                                                    .Add("attachToObject", &T::attachToObject)
                                                    .Add("options", &T::options);
    return list;
}

void AudioEmitter::OnEnable()
{
    if (playOnEnable)
        Play();
}

// Has no cooldown, so each call starts another sound. No handle is kept, which leaves this
// component no means of stopping what it started.
void AudioEmitter::Play()
{
    IAudioRuntime* runtime = nullptr;
    if (!IsSet(eventRef) || !Runtime(runtime))
        return;
    if (attachToObject)
        runtime->PlayAttached(eventRef->EventPath(), &Object(), options);
    else if (use3DPosition)
        runtime->PlayOneShot(eventRef->EventPath(), Object().Transform().Position(), options);
    else
        runtime->PlayOneShot2D(eventRef->EventPath(), options);
}

// ---- AudioLoopInstance ----

const Engine::Core::FieldList& AudioLoopInstance::Fields()
{
    using T = AudioLoopInstance;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<T>()
                                                    .Add("eventRef", &T::eventRef)
                                                    .Add("playOnEnable", &T::playOnEnable)
                                                    .Add("attachToObject", &T::attachToObject)
                                                    .Add("options", &T::options)
                                                    .Add("releaseOnDisable", &T::releaseOnDisable);
    return list;
}

void AudioLoopInstance::OnEnable()
{
    if (playOnEnable)
        Play();
}

// Also stops a loop that was started by hand with playOnEnable off; what counts is the handle, not
// how the loop began.
void AudioLoopInstance::OnDisable()
{
    if (_handle.IsValid())
        Stop();
}

void AudioLoopInstance::Play()
{
    IAudioRuntime* runtime = nullptr;
    if (!IsSet(eventRef) || !Runtime(runtime))
        return;
    if (attachToObject)
        _handle = runtime->PlayAttached(eventRef->EventPath(), &Object(), options);
    else
    {
        // Creating and starting are two steps for an unattached loop, and the handle must be
        // stored before it can be started. The attached branch gets its handle from a single call.
        _handle = runtime->CreateInstance(eventRef->EventPath(), options);
        runtime->StartInstance(_handle);
    }
}

// Without a runtime nothing changes and the handle is kept, so a later call can still stop the
// loop.
void AudioLoopInstance::Stop()
{
    IAudioRuntime* runtime = nullptr;
    if (!Runtime(runtime))
        return;
    // The fade comes from the playback options. The releaseOnDisable flag is passed on every stop,
    // including one made by hand while the component stays enabled.
    runtime->StopInstance(_handle, options.FadeOutSeconds(), releaseOnDisable);
    // A released instance must not be addressed again, so its handle is dropped and a following
    // OnDisable finds nothing to stop. If it was not released, Handle() still returns it.
    if (releaseOnDisable)
        _handle = AudioInstanceHandle::Invalid();
}

// ---- AudioSnapshotTrigger ----

const Engine::Core::FieldList& AudioSnapshotTrigger::Fields()
{
    using T = AudioSnapshotTrigger;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<T>()
                                                    .Add("snapshotRef", &T::snapshotRef)
                                                    .Add("pushOnEnable", &T::pushOnEnable)
                                                    .Add("fadeInSeconds", &T::fadeInSeconds)
                                                    .Add("fadeOutSeconds", &T::fadeOutSeconds);
    return list;
}

void AudioSnapshotTrigger::OnEnable()
{
    if (pushOnEnable)
        Push();
}

// Runs whatever pushOnEnable says, so a snapshot pushed by hand ends here too; Stop itself copes
// with there being none.
void AudioSnapshotTrigger::OnDisable()
{
    Stop();
}

// If the reference or the runtime is missing, the handle stays as it was.
void AudioSnapshotTrigger::Push()
{
    IAudioRuntime* runtime = nullptr;
    if (snapshotRef && snapshotRef->IsValid() && Runtime(runtime))
        _handle = runtime->PushSnapshot(snapshotRef->SnapshotPath(), fadeInSeconds);
}

void AudioSnapshotTrigger::Stop()
{
    IAudioRuntime* runtime = nullptr;
    // An invalid handle makes a repeated Stop harmless, for instance a call by hand followed by
    // OnDisable. When only the runtime is missing, the handle survives for another try.
    if (!_handle.IsValid() || !Runtime(runtime))
        return;
    runtime->StopSnapshot(_handle, fadeOutSeconds);
    _handle = AudioSnapshotHandle::Invalid();
}

// ---- AudioBusController ----

const Engine::Core::FieldList& AudioBusController::Fields()
{
    using T = AudioBusController;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<T>()
                                                    .Add("bus", &T::bus)
                                                    .Add("vca", &T::vca)
                                                    .Add("useVca", &T::useVca)
                                                    .Add("applyOnEnable", &T::applyOnEnable)
                                                    .Add("useDb", &T::useDb)
                                                    .Add("volumeLinear", &T::volumeLinear)
                                                    .Add("volumeDb", &T::volumeDb)
                                                    .Add("mute", &T::mute)
                                                    .Add("pause", &T::pause);
    return list;
}

void AudioBusController::OnEnable()
{
    if (applyOnEnable)
        Apply();
}

// Sets either the VCA or the bus, never both in one call. If useVca is on but the VCA is unset or
// invalid, the bus is used instead.
void AudioBusController::Apply()
{
    IAudioRuntime* runtime = nullptr;
    if (!Runtime(runtime))
        return;
    if (useVca && vca && vca->IsValid())
    {
        // Only the field in the chosen unit is read; the other volume field has no effect.
        if (useDb)
            runtime->SetVcaVolumeDb(vca->VcaPath(), volumeDb);
        else
            runtime->SetVcaVolume(vca->VcaPath(), volumeLinear);
        // Leaving here means mute and pause are not applied when a VCA is in use, as they are set
        // on the bus alone.
        return;
    }
    if (bus && bus->IsValid())
    {
        if (useDb)
            runtime->SetBusVolumeDb(bus->BusPath(), volumeDb);
        else
            runtime->SetBusVolume(bus->BusPath(), volumeLinear);
        // Both flags are sent even when false, so Apply also lifts a mute or pause that something
        // else had put on this bus.
        runtime->SetBusMute(bus->BusPath(), mute);
        runtime->SetBusPaused(bus->BusPath(), pause);
    }
}

// ---- QLFmodUiButtonAudio ----

const Engine::Core::FieldList& QLFmodUiButtonAudio::Fields()
{
    using T = QLFmodUiButtonAudio;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<T>()
                                                    .Add("positiveEvent", &T::positiveEvent)
                                                    .Add("negativeEvent", &T::negativeEvent)
                                                    .Add("clickOutcome", &T::clickOutcome)
                                                    .Add("options", &T::options);
    return list;
}

void QLFmodUiButtonAudio::OnCreate()
{
    // May find nothing; OnPointerDown then treats the button as usable.
    _selectable = GetComponent<Engine::UI::Selectable>();
}

// Sounds on the press, so it does not wait for a completed click. A Selectable that is not
// interactable silences it, and the outcome None matches neither branch.
void QLFmodUiButtonAudio::OnPointerDown(Engine::UI::PointerEventData&)
{
    Engine::UI::Selectable* selectable = _selectable.Get();
    if (selectable != nullptr && !selectable->IsInteractable())
        return;
    if (clickOutcome == ClickOutcome::Positive)
        Play2D(positiveEvent, options);
    else if (clickOutcome == ClickOutcome::Negative)
        Play2D(negativeEvent, options);
}

// ---- dropdown ----

void QLFmodLettraDropdownAudioItemHover::SetOwner(QLFmodLettraDropdownAudio* owner)
{
    _owner = owner;
}

// The owner is looked up on each enter, since the item may outlive it or the owner may be disabled
// while the list is showing.
void QLFmodLettraDropdownAudioItemHover::OnPointerEnter(Engine::UI::PointerEventData&)
{
    QLFmodLettraDropdownAudio* owner = _owner.Get();
    if (owner != nullptr && owner->IsActiveAndEnabled())
        owner->NotifyItemHover();
}

const Engine::Core::FieldList& QLFmodLettraDropdownAudio::Fields()
{
    using T = QLFmodLettraDropdownAudio;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<T>()
                                                    .Add("openEvent", &T::openEvent)
                                                    .Add("closeEvent", &T::closeEvent)
                                                    .Add("selectEvent", &T::selectEvent)
                                                    .Add("itemHoverEvent", &T::itemHoverEvent)
                                                    .Add("options", &T::options);
    return list;
}

void QLFmodLettraDropdownAudio::OnCreate()
{
    _dropdown = GetComponent<Engine::UI::DropdownBase>();
}

// The listener captures this, so it must be paired with the removal in OnDisable. Without that,
// enabling again would add a second listener and double the select sound.
void QLFmodLettraDropdownAudio::OnEnable()
{
    if (Engine::UI::DropdownBase* dropdown = _dropdown.Get())
        _valueChanged = dropdown->OnValueChanged().AddListener([this](int value) { OnValueChanged(value); });
}

// Puts the component back into its closed state, so the next enable starts afresh. Because _isOpen
// is cleared without a sound, disabling with the list open does not play the close event.
void QLFmodLettraDropdownAudio::OnDisable()
{
    if (Engine::UI::DropdownBase* dropdown = _dropdown.Get(); dropdown != nullptr && _valueChanged.IsValid())
        dropdown->OnValueChanged().RemoveListener(_valueChanged);
    _valueChanged = {};
    // The handle is valid only while WaitForList is still looking, as the routine clears it at
    // both of its exits. Stopping it keeps a late result from marking a disabled component as
    // open.
    if (_wait.IsValid())
        StopRoutine(_wait);
    _wait = {};
    _list = nullptr;
    _isOpen = false;
    _openRequested = false;
}

// An object without a dropdown counts as interactable, so its sounds are not blocked.
bool QLFmodLettraDropdownAudio::Interactable() const
{
    Engine::UI::DropdownBase* dropdown = _dropdown.Get();
    return dropdown == nullptr || dropdown->Interactable();
}

void QLFmodLettraDropdownAudio::PlayEvent(const Engine::Assets::AssetRef<AudioEventRef>& ref)
{
    Play2D(ref, options);
}

// Finds the open list by its object name. The search starts at the parent of the dropdown's
// template, or at this object if the dropdown, the template or that parent is missing.
Engine::World::SceneObject* QLFmodLettraDropdownAudio::FindList() const
{
    Engine::World::SceneObject* root = &Object();
    if (Engine::UI::DropdownBase* dropdown = _dropdown.Get())
        if (Engine::UI::UiRect* templ = dropdown->Template())
            if (Engine::World::Transform* parent = templ->Object().Transform().Parent())
                root = &parent->Object();
    // The direct child is tried first, being the cheaper and nearer match; the search through all
    // descendants is only the fallback.
    if (Engine::World::Transform* child = root->Transform().FindChild("Dropdown List"))
        return &child->Object();
    return root->FindDescendant("Dropdown List");
}

// Only asks for the open sound; WaitForList plays it once the list is really there. Clicks are
// ignored while the list is open or being waited for, so two waits never run side by side.
void QLFmodLettraDropdownAudio::OnPointerClick(Engine::UI::PointerEventData&)
{
    if (!Interactable() || _isOpen || _openRequested)
        return;
    _openRequested = true;
    _wait = StartRoutine(WaitForList());
}

// Looks for the list once a frame, at most six times. On success it stores the list for OnUpdate,
// hooks up the items and plays the open sound. If no active list turns up, it clears the request
// without a sound, and the next click can try again.
Engine::World::Routine QLFmodLettraDropdownAudio::WaitForList()
{
    for (int frame = 0; frame < 6; ++frame)
    {
        // The wait comes before the look, so the list has a frame to appear after the click.
        co_await Engine::World::Wait::NextFrame();
        Engine::World::SceneObject* list = FindList();
        if (list != nullptr && list->ActiveInHierarchy())
        {
            _list = list;
            _isOpen = true;
            _openRequested = false;
            // Inactive toggles are included so that items shown later also report hovering.
            for (Engine::UI::Toggle* toggle :
                 list->GetAllInChildren<Engine::UI::Toggle>(Engine::World::Inactive::Include))
            {
                // An existing reporter is reused. A list object that is shown again would
                // otherwise gather several, each playing the hover sound.
                auto* hover = toggle->GetComponent<QLFmodLettraDropdownAudioItemHover>();
                if (hover == nullptr)
                    hover = toggle->Object().AddComponent<QLFmodLettraDropdownAudioItemHover>();
                if (hover != nullptr)
                    hover->SetOwner(this);
            }
            PlayEvent(openEvent);
            _wait = {};
            co_return;
        }
    }
    _openRequested = false;
    _wait = {};
}

// Closing is noticed by watching the list, not by an event, so the sound comes however the list
// was closed: destroyed or merely made inactive.
void QLFmodLettraDropdownAudio::OnUpdate()
{
    if (!_isOpen)
        return;
    Engine::World::SceneObject* list = _list.Get();
    if (list == nullptr || !list->ActiveInHierarchy())
    {
        // Clearing the flag ends the watch, so one closing gives one sound.
        _isOpen = false;
        _list = nullptr;
        PlayEvent(closeEvent);
    }
}

// The new value does not matter, only that it changed. This is separate from the close sound, so a
// pick that also closes the list can produce both.
void QLFmodLettraDropdownAudio::OnValueChanged(int)
{
    if (Interactable())
        PlayEvent(selectEvent);
}

void QLFmodLettraDropdownAudio::NotifyItemHover()
{
    if (Interactable())
        PlayEvent(itemHoverEvent);
}

// ---- QLFmodBusController ----

const Engine::Core::FieldList& QLFmodBusController::Fields()
{
    using T = QLFmodBusController;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<T>()
                                                    .Add("busPath", &T::busPath)
                                                    .Add("toggle", &T::toggle)
                                                    .Add("mutePrefsKey", &T::mutePrefsKey)
                                                    .Add("defaultOn", &T::defaultOn)
                                                    .Add("slider", &T::slider)
                                                    .Add("volumePrefsKey", &T::volumePrefsKey)
                                                    .Add("defaultVolume", &T::defaultVolume);
    return list;
}

// Despite the key's name, the stored value means audible: 1 is on and any other number is off, so
// a stored 0 or 2 both mute. An empty key or a missing entry yields the default.
bool QLFmodBusController::ReadOn(const std::string& key, bool defaultOn)
{
    if (key.empty())
        return defaultOn;
    return Preferences::GetInt(key, defaultOn ? 1 : 0) == 1;
}

// The result lies in 0 to 1 on both paths: a stored 1.4 reads as 1, and an out-of-range default is
// limited in the same way.
float QLFmodBusController::ReadVolume(const std::string& key, float defaultVolume)
{
    if (key.empty())
        return Clamp01(defaultVolume);
    return Clamp01(Preferences::GetFloat(key, defaultVolume));
}

void QLFmodBusController::ApplyMute(const std::string& path, bool on)
{
    if (path.empty())
    {
        Engine::Core::Log::Warning("QLFmodBusController: bus path is empty.");
        return;
    }
    // The parameter says audible while the bus expects muted, hence the negation.
    Engine::Audio::Middleware::GetBus(path).setMute(!on);
}

void QLFmodBusController::ApplyVolume(const std::string& path, float volume)
{
    if (path.empty())
    {
        Engine::Core::Log::Warning("QLFmodBusController: bus path is empty.");
        return;
    }
    // Limited here as well, so the bus gets a value from 0 to 1 whatever the caller passes.
    Engine::Audio::Middleware::GetBus(path).setVolume(Clamp01(volume));
}

// Needs no component or control, so saved settings can take effect without a settings screen. It
// only reads the preferences and writes nothing back. An empty path logs two warnings, one from
// each apply step.
void QLFmodBusController::ApplySavedPreferences(const std::string& path, const std::string& mutePrefsKey,
                                                bool defaultOn, const std::string& volumePrefsKey, float defaultVolume)
{
    const bool on = ReadOn(mutePrefsKey, defaultOn);
    const float volume = ReadVolume(volumePrefsKey, defaultVolume);
    ApplyMute(path, on);
    ApplyVolume(path, volume);
}

// Controls left unset are looked up on the same object. Listeners are attached already here, but
// their handlers do nothing until OnStart has set _initialized.
void QLFmodBusController::OnCreate()
{
    if (!toggle)
        toggle = GetComponent<Engine::UI::Toggle>();
    if (!slider)
        slider = GetComponent<Engine::UI::Slider>();
    if (Engine::UI::Toggle* t = toggle.Get())
        _toggleSub = t->OnValueChanged().AddListener([this](bool on) { OnToggle(on); });
    if (Engine::UI::Slider* s = slider.Get())
        _sliderSub = s->OnValueChanged().AddListener([this](float v) { OnSlider(v); });
    // One control is enough; a toggle without a slider, or the reverse, is a valid setup. With
    // neither there is nothing to bind, so the component switches itself off.
    if (!toggle && !slider)
    {
        Engine::Core::Log::Warning("QLFmodBusController: missing Toggle or Slider reference.");
        SetEnabled(false);
    }
}

// Loads the saved state into the controls and the bus. A setting is applied only if its control
// exists, so with a toggle alone the saved volume is not sent from here.
void QLFmodBusController::OnStart()
{
    if (Engine::UI::Toggle* t = toggle.Get())
    {
        const bool on = ReadOn(mutePrefsKey, defaultOn);
        // Set silently so that showing the saved state does not come back through OnToggle as if
        // the player had changed it.
        t->SetOnSilently(on);
        ApplyMute(busPath, on);
    }
    if (Engine::UI::Slider* s = slider.Get())
    {
        const float volume = ReadVolume(volumePrefsKey, defaultVolume);
        s->SetValueSilently(volume);
        ApplyVolume(busPath, volume);
    }
    // Set last: from here on, changes of the controls count as real input and are saved.
    _initialized = true;
}

// Takes effect on the bus first and is then stored. With an empty key the change still works but
// is not remembered.
void QLFmodBusController::OnToggle(bool on)
{
    if (!_initialized)
        return;
    ApplyMute(busPath, on);
    if (mutePrefsKey.empty())
        return;
    Preferences::SetInt(mutePrefsKey, on ? 1 : 0);
    Preferences::Save();
}

// The same limited value goes to the bus and to the preferences, so what is heard now is what is
// restored later. Each reported change is written out, including those in the middle of a drag.
void QLFmodBusController::OnSlider(float value)
{
    if (!_initialized)
        return;
    const float volume = Clamp01(value);
    ApplyVolume(busPath, volume);
    if (volumePrefsKey.empty())
        return;
    Preferences::SetFloat(volumePrefsKey, volume);
    Preferences::Save();
}

// The listeners capture this and the controls may sit on other objects that live on, so they must
// be removed here. They were added in OnCreate, so merely disabling the component does not unhook
// them.
void QLFmodBusController::OnDestroy()
{
    if (Engine::UI::Toggle* t = toggle.Get(); t != nullptr && _toggleSub.IsValid())
        t->OnValueChanged().RemoveListener(_toggleSub);
    if (Engine::UI::Slider* s = slider.Get(); s != nullptr && _sliderSub.IsValid())
        s->OnValueChanged().RemoveListener(_sliderSub);
}

} // namespace DIVovoziDozo::Audio

namespace DIVovoziDozo::UI::Audio
{

using DIVovoziDozo::Audio::AudioPlaybackOptions;
using DIVovoziDozo::Audio::IAudioRuntime;
using DIVovoziDozo::Audio::IAudioService;

const Engine::Core::FieldList& UiAudioTrigger::Fields()
{
    using T = UiAudioTrigger;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<T>()
                                                    .Add("hoverKey", &T::hoverKey)
                                                    .Add("clickKey", &T::clickKey)
                                                    .Add("selectKey", &T::selectKey)
                                                    .Add("hoverEvent", &T::hoverEvent)
                                                    .Add("clickEvent", &T::clickEvent)
                                                    .Add("selectEvent", &T::selectEvent)
                                                    .Add("channel", &T::channel)
                                                    .Add("playHover", &T::playHover)
                                                    .Add("playClick", &T::playClick)
                                                    .Add("playSelect", &T::playSelect)
                                                    .Add("attachToObject", &T::attachToObject)
                                                    .Add("force2D", &T::force2D)
                                                    .Add("options", &T::options);
    return list;
}

void UiAudioTrigger::OnPointerEnter(Engine::UI::PointerEventData&)
{
    if (playHover)
        PlayPair(hoverKey, hoverEvent);
}

void UiAudioTrigger::OnPointerClick(Engine::UI::PointerEventData&)
{
    if (playClick)
        PlayPair(clickKey, clickEvent);
}

// Shares the click switch, key and event, so confirming without a pointer sounds the same as
// clicking.
void UiAudioTrigger::OnSubmit(Engine::UI::UiEventData&)
{
    if (playClick)
        PlayPair(clickKey, clickEvent);
}

void UiAudioTrigger::OnSelect(Engine::UI::UiEventData&)
{
    if (playSelect)
        PlayPair(selectKey, selectEvent);
}

// Tries the middleware event first and the catalog key second, and plays at most one of them. The
// key is used when the asset is unset, has no readable path, or the runtime is absent or lacks
// runtime features.
void UiAudioTrigger::PlayPair(const std::string& key, const Engine::Assets::AssetRef<Engine::Assets::Asset>& reference)
{
    std::string path;
    if (Engine::Assets::Asset* asset = reference.Get())
    {
        try
        {
            // The property is read by name, so the asset may be of any registered type that has
            // it.
            if (auto value = Engine::Core::TypeRegistry::GetField<std::string>(*asset, "EventPath"))
                path = *value;
        }
        catch (...)
        {
            // A failed read counts as having no path, so the control falls back to its key and the
            // error does not reach the UI event.
            path.clear();
        }
    }
    // Trimming serves only to detect a blank path; the runtime receives the path as it was stored.
    if (!Engine::Core::Strings::Trim(path).empty())
    {
        std::shared_ptr<IAudioRuntime> runtime;
        if (ServicesLocator::TryGet(runtime) && runtime->SupportsRuntimeFeatures())
        {
            // Attaching wins over force2D; with both off, the sound plays at the object's
            // position.
            if (attachToObject)
                runtime->PlayAttached(path, &Object(), options);
            else if (force2D)
                runtime->PlayOneShot2D(path, options);
            else
                runtime->PlayOneShot(path, Object().Transform().Position(), options);
            return;
        }
    }
    std::shared_ptr<IAudioService> service;
    // Of the component's playback settings only the channel is used here; options, attachToObject
    // and force2D apply to the middleware event alone. A blank key means silence.
    if (ServicesLocator::TryGet(service) && !Engine::Core::Strings::Trim(key).empty())
        service->PlaySfx(key, channel, AudioPlaybackOptions());
}

} // namespace DIVovoziDozo::UI::Audio
