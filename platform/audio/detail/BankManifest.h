#pragma once

#include "platform/audio/SoundSynth.h"
#include "platform/audio/detail/MixerState.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Audio::detail
{

// Where one clip of an event comes from: a synth recipe or a WAV file beside the bank.
struct ClipSource
{
    SynthRecipe Recipe;
    std::string File;
};

struct EventEntry
{
    std::shared_ptr<EventDef> Def;
    std::vector<ClipSource> Sources;
    // Rendering has been asked of the sample loader (EventDef::SamplesReady says when it is done).
    bool SamplesRequested = false;
};

// A bank manifest as read from its JSON file.
struct BankManifest
{
    std::string Name;
    std::string Folder;
    std::vector<EventEntry> Events;
    std::vector<std::string> Buses;
    std::vector<std::string> Vcas;
    // Entries skipped for bad data, one line each (logged by the loader).
    std::vector<std::string> Warnings;

    // Synthesized samples all clips of the bank may take together (about eleven minutes, 128 MB); shared by every
    // copy of the manifest and safe to draw on from any thread.
    static constexpr std::int64_t SynthSampleBudget = 32LL * 1024 * 1024;
    std::shared_ptr<std::atomic<std::int64_t>> SynthSamplesLeft =
        std::make_shared<std::atomic<std::int64_t>>(SynthSampleBudget);
};

// Parses a manifest text; false with an error text when it is not a JSON object.
bool ParseBankManifest(const std::string& text, const std::string& name, const std::string& folder, BankManifest& out,
                       std::string& error);

// Renders an event's clips now, on this thread, and hands them to the event (the sample loader does the same off
// the main thread); within the bank's sample budget, failures skipped with a warning line.
void LoadEventSamples(const BankManifest& bank, EventEntry& entry, std::vector<std::string>& warnings);

// Renders or reads the clips of an event; sources that fail are skipped with a warning line. Pure: safe on any
// thread, the caller hands the clips to the event.
std::vector<std::shared_ptr<ClipData>> RenderEventClips(const std::string& folder, const std::string& eventPath,
                                                        const std::vector<ClipSource>& sources,
                                                        const std::shared_ptr<std::atomic<std::int64_t>>& budget,
                                                        std::vector<std::string>& warnings);

// A stable GUID text (8-4-4-4-12, lower case) for an event path that has none authored.
std::string DerivedGuid(const std::string& path);

} // namespace Engine::Audio::detail
