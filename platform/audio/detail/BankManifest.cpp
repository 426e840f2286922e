/*
 * Turns a bank's JSON text into a manifest of buses, VCAs, events and snapshots, and later
 * produces the clips an event needs. Parsing fails as a whole only when the root is not a JSON
 * object; lesser faults cost an entry or fall back to a default. No audio is made while parsing:
 * each event keeps its clip sources until LoadEventSamples renders or decodes them. That step
 * draws on a sample budget shared across the bank and publishes the clips under the mixer lock.
 */
#include "platform/audio/detail/BankManifest.h"

#include "platform/audio/detail/WavReader.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace Engine::Audio::detail
{

namespace
{

using Json = nlohmann::json;

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool StartsWith(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

// Manifest numbers are held to [low, high] before they become floats: 1e300 would be an infinite volume.
float FloatOr(const Json& obj, const char* key, float fallback, float low, float high)
{
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_number())
        return fallback;
    const double v = it->get<double>();
    // The finite test comes first because clamp would pass NaN through. Clamping happens in
    // double, before the narrowing, so a volume of 50 with a high of 16 gives 16 and a huge value
    // cannot overflow the float.
    return std::isfinite(v) ? static_cast<float>(std::clamp(v, static_cast<double>(low), static_cast<double>(high)))
                            : fallback;
}

// The loudest an event or a bus may be set; far above any mix, and far below what overflows a sample.
constexpr float kMaxGain = 16.0f;
constexpr float kMaxSeconds = 3600.0f;
constexpr float kMaxDistance = 1.0e6f;

// Only a JSON true or false counts; 1 or "true" gives the fallback.
bool BoolOr(const Json& obj, const char* key, bool fallback)
{
    auto it = obj.find(key);
    return it != obj.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::string StringOr(const Json& obj, const char* key, const std::string& fallback)
{
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Bus and VCA lists accept plain paths or objects with a "path".
std::vector<std::string> PathList(const Json& root, const char* key, const char* prefix,
                                  std::vector<std::string>& warnings)
{
    std::vector<std::string> paths;
    auto it = root.find(key);
    // A missing or wrongly typed list is taken as empty, without a warning.
    if (it == root.end() || !it->is_array())
        return paths;
    for (const Json& e : *it)
    {
        // An entry that is neither a string nor an object becomes an empty path, which fails the
        // prefix test below and is skipped with a warning.
        std::string path = e.is_string() ? e.get<std::string>() : (e.is_object() ? StringOr(e, "path", "") : "");
        if (!StartsWith(path, prefix))
        {
            warnings.push_back(std::string("skipped a ") + key + " entry without a '" + prefix + "' path");
            continue;
        }
        paths.push_back(path);
    }
    return paths;
}

// A relative path inside the bank's folder; anything that could climb out of it is refused.
bool IsSafeRelativePath(const std::string& file)
{
    if (file.empty() || file[0] == '/' || file.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    // The bound includes file.size() so that a trailing slash is seen: "a/" leaves start at 2, the
    // last part is empty and the path is refused.
    while (start <= file.size())
    {
        const size_t end = file.find('/', start);
        const std::string part = file.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Whole parts are compared, so "sfx/../x.wav" is refused at its second part while
        // "a..b.wav" passes.
        if (part == ".." || part.empty())
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

// Fills out from one clip entry; "synth" wins when both keys hold strings. On false, problem holds
// the reason and out may be half filled, so the caller must drop it.
bool ReadClipSource(const Json& e, ClipSource& out, std::string& problem)
{
    if (!e.is_object())
    {
        problem = "a clip entry is not an object";
        return false;
    }
    if (auto synth = e.find("synth"); synth != e.end() && synth->is_string())
    {
        out.Recipe.Name = synth->get<std::string>();
        if (!SoundSynth::IsKnownRecipe(out.Recipe.Name))
        {
            problem = "unknown synth recipe '" + out.Recipe.Name + "'";
            return false;
        }
        // Every numeric or array field becomes a recipe parameter under its own key, with no check
        // that the recipe uses it. Other types, including the "synth" string itself, are passed
        // over.
        for (const auto& [k, v] : e.items())
        {
            if (v.is_number())
                out.Recipe.Numbers[k] = v.get<double>();
            else if (v.is_array())
            {
                std::vector<double> list;
                // Non-numbers are dropped and later values move up: [1, "x", 3] becomes 1, 3.
                for (const Json& x : v)
                    if (x.is_number())
                        list.push_back(x.get<double>());
                out.Recipe.Lists[k] = list;
            }
        }
        return true;
    }
    if (auto file = e.find("file"); file != e.end() && file->is_string())
    {
        out.File = file->get<std::string>();
        if (!IsSafeRelativePath(out.File))
        {
            problem = "clip file '" + out.File + "' must be a relative path inside the bank folder";
            return false;
        }
        return true;
    }
    problem = "a clip entry names neither \"synth\" nor \"file\"";
    return false;
}

// Builds one event or snapshot and appends it to out.Events. Only a missing or wrong path rejects
// the entry.
void ReadEvent(const Json& e, const std::string& bank, bool snapshot, BankManifest& out)
{
    const char* prefix = snapshot ? "snapshot:/" : "event:/";
    const std::string path = e.is_object() ? StringOr(e, "path", "") : "";
    // A non-object entry has an empty path and leaves here, so the lookups below can rely on e
    // being an object.
    if (!StartsWith(path, prefix))
    {
        out.Warnings.push_back(std::string("skipped an entry without a '") + prefix + "' path");
        return;
    }
    EventEntry entry;
    auto def = std::make_shared<EventDef>();
    def->Path = path;
    def->Guid = StringOr(e, "guid", "");
    if (def->Guid.empty())
        def->Guid = DerivedGuid(path);
    def->Bank = bank;
    def->IsSnapshot = snapshot;
    def->Loop = BoolOr(e, "loop", false);
    def->FadeOutSeconds = FloatOr(e, "fadeOut", 0.0f, 0.0f, kMaxSeconds);
    def->Volume = FloatOr(e, "volume", 1.0f, 0.0f, kMaxGain);
    def->Bus = StringOr(e, "bus", "bus:/");
    if (!StartsWith(def->Bus, "bus:/"))
    {
        out.Warnings.push_back(path + ": bus '" + def->Bus + "' is not a bus path; using the master bus");
        def->Bus = "bus:/";
    }
    if (auto vcas = e.find("vcas"); vcas != e.end() && vcas->is_array())
        for (const Json& v : *vcas)
            if (v.is_string() && StartsWith(v.get<std::string>(), "vca:/"))
                def->Vcas.push_back(v.get<std::string>());
    // Giving either distance makes the event 3D unless "is3D" says otherwise.
    def->Is3D = BoolOr(e, "is3D", e.contains("minDistance") || e.contains("maxDistance"));
    def->MinDistance = FloatOr(e, "minDistance", 1.0f, 0.0f, kMaxDistance);
    // The maximum is never below the minimum: a minDistance of 30 with no maxDistance gives 30,
    // not the default 20.
    def->MaxDistance = std::max(def->MinDistance, FloatOr(e, "maxDistance", 20.0f, 0.0f, kMaxDistance));
    // Snapshots carry bus gains and events carry clips; a "clips" list on a snapshot is not read.
    if (snapshot)
    {
        def->SnapshotFadeInSeconds = FloatOr(e, "fadeIn", 0.0f, 0.0f, kMaxSeconds);
        if (auto buses = e.find("buses"); buses != e.end() && buses->is_object())
            for (const auto& [bus, gain] : buses->items())
                if (StartsWith(bus, "bus:/") && gain.is_number())
                    def->SnapshotBusGains[bus] = FloatOr(*buses, bus.c_str(), 1.0f, 0.0f, kMaxGain);
    }
    else if (auto clips = e.find("clips"); clips != e.end() && clips->is_array())
    {
        for (const Json& c : *clips)
        {
            ClipSource source;
            std::string problem;
            // A bad clip costs only itself: the event is kept, even if no source remains.
            if (ReadClipSource(c, source, problem))
                entry.Sources.push_back(std::move(source));
            else
                out.Warnings.push_back(path + ": " + problem);
        }
    }
    entry.Def = std::move(def);
    out.Events.push_back(std::move(entry));
}

uint64_t Fnv1a(const std::string& s, uint64_t seed)
{
    uint64_t h = seed;
    // Reading bytes as unsigned keeps those above 127 from being sign-extended into the upper bits
    // of the hash. The multiplication wraps modulo 2^64, which unsigned arithmetic allows.
    for (unsigned char c : s)
    {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

// Makes a GUID-shaped id from the path alone, so an event without a "guid" gets the same one on
// every load. The second hash is seeded from the first, and together they supply the 128 bits
// printed.
std::string DerivedGuid(const std::string& path)
{
    const uint64_t a = Fnv1a(path, 14695981039346656037ull);
    const uint64_t b = Fnv1a(path, a ^ 0x9E3779B97F4A7C15ull);
    char text[40];
    // The first three groups take all 64 bits of a (32, 16, 16) and the last two all of b (16,
    // 48). The text is 36 characters plus the terminator, which fits the buffer.
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
                  static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return text;
}

bool ParseBankManifest(const std::string& text, const std::string& name, const std::string& folder, BankManifest& out,
                       std::string& error)
{
    // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
    Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object())
    {
        error = "bank file is not a JSON object";
        return false;
    }
    // Cleared only once the root is accepted, so a failed parse leaves the caller's manifest as it
    // was.
    out = {};
    out.Name = name;
    out.Folder = folder;
    out.Buses = PathList(root, "buses", "bus:/", out.Warnings);
    out.Vcas = PathList(root, "vcas", "vca:/", out.Warnings);
    if (auto events = root.find("events"); events != root.end() && events->is_array())
        for (const Json& e : *events)
            ReadEvent(e, name, false, out);
    // Snapshots go into the same list as events, after them, and are told apart by IsSnapshot.
    if (auto snapshots = root.find("snapshots"); snapshots != root.end() && snapshots->is_array())
        for (const Json& e : *snapshots)
            ReadEvent(e, name, true, out);
    return true;
}

// Makes clips in source order. A source that fails adds a warning and is left out, so the result
// can be shorter than sources and indexes need not match.
std::vector<std::shared_ptr<ClipData>> RenderEventClips(const std::string& folder, const std::string& eventPath,
                                                        const std::vector<ClipSource>& sources,
                                                        const std::shared_ptr<std::atomic<std::int64_t>>& budget,
                                                        std::vector<std::string>& warnings)
{
    std::vector<std::shared_ptr<ClipData>> clips;
    for (const ClipSource& source : sources)
    {
        auto clip = std::make_shared<ClipData>();
        // ReadClipSource refuses an empty file path, so a non-empty File marks a file clip and an
        // empty one a recipe.
        if (!source.File.empty())
        {
            const std::string file = IO::Path::Combine(folder, source.File);
            clip->Name = source.File;
            // An exception from reading the file is turned into a warning, so one unreadable file
            // does not stop the remaining clips.
            try
            {
                std::string problem;
                if (!DecodeWav(IO::File::ReadAllBytes(file), *clip, problem))
                {
                    warnings.push_back(eventPath + ": clip '" + source.File + "': " + problem);
                    continue;
                }
            }
            catch (const std::exception& e)
            {
                warnings.push_back(eventPath + ": clip '" + source.File + "': " + e.what());
                continue;
            }
        }
        else
        {
            clip->Name = source.Recipe.Name;
            clip->Frequency = SoundSynth::SampleRate;
            // A long loop is kept as its notes and rendered as it plays; it takes nothing from the budget.
            if (auto score = SynthStream::Compose(source.Recipe))
            {
                // The frame count is taken before the score is moved into the clip.
                clip->ScoreFrames = SynthStream::Frames(*score);
                clip->Score = std::move(score);
                clips.push_back(std::move(clip));
                continue;
            }
            SoundSynth::TryRender(source.Recipe, clip->Samples);
            // A small manifest can name many long clips: the bank renders at most its budget of samples in all.
            const auto rendered = static_cast<std::int64_t>(clip->Samples.size());
            // fetch_sub returns the amount before the subtraction. With 1000 left and a clip of
            // 1500, 1000 < 1500, so the 1500 is added back and the clip is skipped; a later,
            // shorter one may still fit. A null budget means no limit, and file clips are not
            // charged.
            if (budget && budget->fetch_sub(rendered) < rendered)
            {
                budget->fetch_add(rendered);
                warnings.push_back(eventPath + ": clip '" + source.Recipe.Name +
                                   "' is skipped: the bank has used up its budget of synthesized samples.");
                continue;
            }
        }
        clips.push_back(std::move(clip));
    }
    return clips;
}

void LoadEventSamples(const BankManifest& bank, EventEntry& entry, std::vector<std::string>& warnings)
{
    if (entry.SamplesRequested)
        return;
    // Set before rendering and not cleared here, so later calls return at once and clips that
    // failed are not tried again.
    entry.SamplesRequested = true;
    // Decoding and synthesis run before the mixer lock is taken, so they do not hold up others
    // waiting for it.
    auto clips = RenderEventClips(bank.Folder, entry.Def->Path, entry.Sources, bank.SynthSamplesLeft, warnings);
    MixerState& mixer = Mixer();
    std::lock_guard<std::mutex> lock(mixer.Mutex);
    // Clips and SamplesReady change under one lock, so a reader holding it never sees the flag set
    // without the clips.
    entry.Def->Clips = std::move(clips);
    entry.Def->SamplesReady = true;
}

} // namespace Engine::Audio::detail
