#pragma once

#include "framework/audio/AudioTypes.h"
#include "platform/assets/Asset.h"
#include "platform/assets/AssetRef.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Audio
{
class AudioClip;
}

namespace DIVovoziDozo::Audio
{

// One named sound of the catalog. One entry may carry both an engine clip and a middleware event path, so the same
// catalog serves either backend.
struct AudioEntry
{
    std::string Key;
    AudioChannel Channel = AudioChannel::Sfx;
    // What the engine backend plays; set at run time (the repository carries no recorded audio).
    std::shared_ptr<Engine::Audio::AudioClip> VantorClip;
    // What the middleware backend plays.
    std::string FmodEventPath;
    AudioPlaybackOptions options;

    // The stored options filled from the defaults.
    AudioPlaybackOptions Options() const { return options.WithDefaults(AudioPlaybackOptions::Default()); }

    static const Engine::Core::FieldList& Fields();
};

// The authored map from keys to sounds. Keys compare ordinally (case-sensitive); of two entries with one key the
// later wins.
class AudioCatalog : public Engine::Assets::Asset
{
  public:
    const std::vector<AudioEntry>& Entries() const { return entries; }

    // An empty key gives false and an empty entry.
    bool TryGetEntry(const std::string& key, AudioEntry& entry);
    // Appends, or with overwrite replaces the first entry of that key; false for an empty key or an existing key
    // without overwrite.
    bool AddOrUpdateEntry(const AudioEntry& entry, bool overwrite);

    // A new, empty catalog that is neither saved nor shown.
    static Engine::Assets::AssetRef<AudioCatalog> CreateRuntimeCatalog();

    static const Engine::Core::FieldList& Fields();

    // Authored.
    std::vector<AudioEntry> entries;

  protected:
    void OnEnable() override;

  private:
    void RebuildIfStale();
    void Rebuild();

    std::map<std::string, AudioEntry> _lookup;
};

// Diagnostics kept by the audio service: the last events and warnings, oldest dropped first.
class AudioEventHistory
{
  public:
    struct AudioEventDebugEntry
    {
        std::string Name;
        std::string Context;
        // Unscaled time in seconds when recorded.
        float Time = 0.0f;
    };

    // Each capacity at least 1.
    AudioEventHistory(int eventCapacity, int warningCapacity);

    void AddEvent(const std::string& name, const std::string& context);
    // An empty message is ignored.
    void AddWarning(const std::string& message);

    const std::vector<AudioEventDebugEntry>& Events() const { return _events; }
    const std::vector<std::string>& Warnings() const { return _warnings; }
    int EventCapacity() const { return _eventCapacity; }
    int WarningCapacity() const { return _warningCapacity; }

  private:
    int _eventCapacity;
    int _warningCapacity;
    std::vector<AudioEventDebugEntry> _events;
    std::vector<std::string> _warnings;
};

// Optional settings of the audio diagnostics, loaded from the resources folder under "AudioRuntimeSettings".
class AudioRuntimeSettings : public Engine::Assets::Asset
{
  public:
    bool EnableDebugOverlay() const { return enableDebugOverlay; }
    bool ShowInEditor() const { return showInEditor; }
    bool ShowOnStart() const { return showOnStart; }
    const std::string& ToggleKey() const { return toggleKey; }
    int MaxRecentEvents() const { return maxRecentEvents < 5 ? 5 : maxRecentEvents; }
    int MaxRecentWarnings() const { return maxRecentWarnings < 5 ? 5 : maxRecentWarnings; }

    static AudioRuntimeSettings* LoadFromResources();
    static const Engine::Core::FieldList& Fields();

    bool enableDebugOverlay = true;
    bool showInEditor = true;
    bool showOnStart = false;
    std::string toggleKey = "F9";
    int maxRecentEvents = 40;
    int maxRecentWarnings = 20;
};

// The text lines of the audio debug overlay. The delivered configuration never shows it, so EnsureCreated makes
// nothing; the list format is kept for whoever turns it on.
class AudioDebugOverlay
{
  public:
    static constexpr const char* ObjectName = "DIVovoziDozo.AudioDebugOverlay";

    static void EnsureCreated(const AudioRuntimeSettings* settings);
    // A title line, then one line per item, or "(none)".
    static std::vector<std::string> DrawList(const std::string& title, const std::vector<std::string>& items);
    // Each event as "12.50s  ui/click [Sfx]".
    static std::vector<std::string> DrawEvents(const std::string& title,
                                               const std::vector<AudioEventHistory::AudioEventDebugEntry>& items);
};

} // namespace DIVovoziDozo::Audio
