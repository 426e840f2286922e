#include "platform/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace Engine::Audio
{

namespace
{

struct Range
{
    double Low;
    double High;
};

// Every number a recipe reads comes from a bank manifest, so each is held to what a sound can use before any of
// it becomes a sample count, an index or an integer. Names without an entry are only compared, never converted.
// The tables below are never destroyed: the sample loader's worker threads may still be rendering while the
// process exits and runs static destructors.
const std::map<std::string, Range>& NumberRanges()
{
    static const auto& ranges = *new const std::map<std::string, Range>{
        {"freq", {1.0, 24000.0}},      {"cutoff", {1.0, 24000.0}},     {"note", {0.0, 127.0}},
        {"key", {0.0, 127.0}},         {"seconds", {0.0, 120.0}},      {"lastSeconds", {0.0, 60.0}},
        {"decay", {0.0, 60.0}},        {"spacing", {0.0, 10.0}},       {"step", {0.0, 10.0}},
        {"gap", {0.0, 10.0}},          {"gain", {0.0, 8.0}},           {"noise", {0.0, 8.0}},
        {"seed", {0.0, 4294967295.0}}, {"tempo", {30.0, 300.0}},       {"bars", {1.0, 64.0}},
        {"barsPerChord", {1.0, 64.0}}, {"chordBeats", {0.0, 64.0}},    {"clinks", {1.0, 64.0}},
        {"value", {-1.0e6, 1.0e6}},    {"amplitude", {-1.0e6, 1.0e6}},
    };
    return ranges;
}

// Note lists are semitone offsets (or scale degrees), beat lists lengths in beats.
const std::map<std::string, Range>& ListRanges()
{
    static const auto& ranges = *new const std::map<std::string, Range>{{"notes", {-128.0, 128.0}},
                                                                        {"chord", {-128.0, 128.0}},
                                                                        {"progression", {-128.0, 128.0}},
                                                                        {"beats", {0.0, 64.0}}};
    return ranges;
}

constexpr size_t kMaxListEntries = 256;

} // namespace

double SynthRecipe::Number(const std::string& key, double fallback) const
{
    auto it = Numbers.find(key);
    if (it == Numbers.end() || !std::isfinite(it->second))
        return fallback;
    const auto range = NumberRanges().find(key);
    return range == NumberRanges().end() ? it->second : std::clamp(it->second, range->second.Low, range->second.High);
}

std::vector<double> SynthRecipe::List(const std::string& key, const std::vector<double>& fallback) const
{
    auto it = Lists.find(key);
    if (it == Lists.end() || it->second.empty())
        return fallback;
    const auto range = ListRanges().find(key);
    std::vector<double> values;
    for (double value : it->second)
    {
        if (values.size() == kMaxListEntries)
            break;
        if (!std::isfinite(value))
            continue;
        values.push_back(range == ListRanges().end() ? value
                                                     : std::clamp(value, range->second.Low, range->second.High));
    }
    return values.empty() ? fallback : values;
}

namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = SoundSynth::SampleRate;

// Small deterministic noise source, so every run renders the same samples.
class Noise
{
  public:
    explicit Noise(uint32_t seed) : _state(seed == 0 ? 0x9E3779B9u : seed) {}

    uint32_t Next()
    {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return _state;
    }
    // Uniform in [-1, 1).
    double Signed() { return (Next() >> 8) * (2.0 / 16777216.0) - 1.0; }
    // Uniform in [0, 1).
    double Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }

  private:
    uint32_t _state;
};

double MidiToHz(double note)
{
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

size_t SamplesFor(double seconds)
{
    return static_cast<size_t>(std::clamp(seconds, 0.001, 120.0) * kRate);
}

// Samples the voices of one render may still produce, whatever its notes ask: long note lists of long notes would
// otherwise take minutes of work. Twice what the longest authored loop takes.
constexpr size_t kWorkSamplesPerRender = static_cast<size_t>(600.0 * kRate);
thread_local size_t tWorkLeft = kWorkSamplesPerRender;

size_t TakeWork(size_t count)
{
    const size_t granted = std::min(count, tWorkLeft);
    tWorkLeft -= granted;
    return granted;
}

// A start in samples; beyond the longest clip nothing lands anyway, and the product must stay representable.
size_t StartSample(double seconds)
{
    return static_cast<size_t>(std::clamp(seconds, 0.0, 1.0e6) * kRate);
}

// Mixes one sample into the buffer; with wrap the index folds back, so a loop's tails land at its start.
void Add(std::vector<float>& out, size_t index, double value, bool wrap)
{
    if (index >= out.size())
    {
        if (!wrap || out.empty())
            return;
        index %= out.size();
    }
    out[index] = static_cast<float>(out[index] + value);
}

// A struck tone: partials with their own amplitudes and decay times, a short attack.
struct Partial
{
    double Ratio;
    double Amplitude;
    double Decay;
};

void Strike(std::vector<float>& out, double startSeconds, double freq, const std::vector<Partial>& partials,
            double gain, double lengthSeconds, bool wrap = false)
{
    const size_t start = StartSample(startSeconds);
    const size_t count = TakeWork(SamplesFor(lengthSeconds));
    const double attack = 0.002 * kRate;
    // Each partial is a decaying phasor advanced by one complex multiply per sample.
    struct Phasor
    {
        double Re, Im, C, S, Amp;
    };
    std::vector<Phasor> ph;
    for (const Partial& p : partials)
    {
        const double w = 2.0 * kPi * freq * p.Ratio / kRate;
        if (w >= kPi)
            continue;
        const double d = std::exp(-1.0 / (std::max(p.Decay, 1e-4) * kRate));
        ph.push_back({1.0, 0.0, d * std::cos(w), d * std::sin(w), p.Amplitude});
    }
    for (size_t i = 0; i < count; ++i)
    {
        double v = 0.0;
        double level = 0.0;
        for (Phasor& p : ph)
        {
            v += p.Amp * p.Im;
            level += std::fabs(p.Amp) * (std::fabs(p.Re) + std::fabs(p.Im));
            const double re = p.Re * p.C - p.Im * p.S;
            p.Im = p.Re * p.S + p.Im * p.C;
            p.Re = re;
        }
        if (level < 1e-6)
            break;
        const double a = i < attack ? i / attack : 1.0;
        Add(out, start + i, gain * a * v, wrap);
    }
}

// A sustained note with a soft attack and release: harmonics fall off by 1/k^tilt.
void Tone(std::vector<float>& out, double startSeconds, double seconds, double freq, int harmonics, double tilt,
          double gain, double attackSeconds, double releaseSeconds, double vibrato, double bendSemitones, bool wrap)
{
    const size_t start = StartSample(startSeconds);
    const double total = seconds + releaseSeconds;
    const size_t count = TakeWork(SamplesFor(total));
    std::vector<double> weights;
    for (int k = 1; k <= harmonics && freq * k < kRate * 0.45; ++k)
        weights.push_back(1.0 / std::pow(static_cast<double>(k), tilt));
    const bool steady = vibrato == 0.0 && bendSemitones == 0.0;
    const double rc = std::cos(2.0 * kPi * freq / kRate);
    const double rs = std::sin(2.0 * kPi * freq / kRate);
    double re = 1.0, im = 0.0;
    double phase = 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        const double t = i / kRate;
        double env = 1.0;
        if (t < attackSeconds)
            env = t / attackSeconds;
        if (t > seconds)
            env *= std::max(0.0, 1.0 - (t - seconds) / std::max(releaseSeconds, 1e-4));
        double v = 0.0;
        if (steady)
        {
            // Harmonics of one phasor by the Chebyshev recurrence: sin(k x) from sin((k-1) x) and sin((k-2) x).
            double s1 = im, s0 = 0.0;
            const double twoCos = 2.0 * re;
            for (size_t k = 0; k < weights.size(); ++k)
            {
                v += weights[k] * s1;
                const double s2 = twoCos * s1 - s0;
                s0 = s1;
                s1 = s2;
            }
            const double nr = re * rc - im * rs;
            im = re * rs + im * rc;
            re = nr;
        }
        else
        {
            const double bend = bendSemitones * std::min(1.0, t / std::max(total, 1e-4));
            const double vib = vibrato * std::min(1.0, t / 0.25) * std::sin(2.0 * kPi * 5.5 * t);
            phase += 2.0 * kPi * freq * std::exp2((bend + vib) / 12.0) / kRate;
            // One sine and cosine a sample; the harmonics follow by the same recurrence as the steady voice.
            double s1 = std::sin(phase), s0 = 0.0;
            const double twoCos = 2.0 * std::cos(phase);
            for (size_t k = 0; k < weights.size(); ++k)
            {
                v += weights[k] * s1;
                const double s2 = twoCos * s1 - s0;
                s0 = s1;
                s1 = s2;
            }
        }
        Add(out, start + i, gain * env * v, wrap);
    }
}

// Removes clicks at both ends of a one-shot sound.
void EdgeFade(std::vector<float>& s, double seconds)
{
    const size_t n = std::min(s.size() / 2, static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < n; ++i)
    {
        const float g = static_cast<float>(i) / static_cast<float>(n);
        s[s.size() - 1 - i] *= g;
    }
}

void LowPass(std::vector<float>& s, double cutoffHz, bool wrap)
{
    const double a = 1.0 - std::exp(-2.0 * kPi * cutoffHz / kRate);
    double y = 0.0;
    // A loop is filtered twice round so its end runs into its start without a seam.
    const int passes = wrap ? 2 : 1;
    for (int p = 0; p < passes; ++p)
        for (float& x : s)
        {
            y += a * (x - y);
            if (p == passes - 1)
                x = static_cast<float>(y);
        }
}

void Limit(std::vector<float>& s, double peakLimit)
{
    float peak = 0.0f;
    for (float x : s)
        peak = std::max(peak, std::fabs(x));
    if (peak > peakLimit)
    {
        const float g = static_cast<float>(peakLimit) / peak;
        for (float& x : s)
            x *= g;
    }
}

using Renderer = std::function<void(const SynthRecipe&, std::vector<float>&)>;

void WoodTap(const SynthRecipe& r, std::vector<float>& s)
{
    const double freq = r.Number("freq", 520.0);
    const double decay = r.Number("decay", 0.035);
    const double gain = r.Number("gain", 0.6);
    const double noise = r.Number("noise", 0.35);
    s.assign(SamplesFor(r.Number("seconds", 0.14)), 0.0f);
    Strike(s, 0.0, freq, {{1.0, 0.8, decay}, {2.31, 0.35, decay * 0.55}, {3.9, 0.12, decay * 0.3}}, gain,
           r.Number("seconds", 0.14));
    Noise rng(static_cast<uint32_t>(r.Number("seed", 11)));
    double lp = 0.0;
    for (size_t i = 0; i < s.size(); ++i)
    {
        lp += 0.35 * (rng.Signed() - lp);
        s[i] += static_cast<float>(gain * noise * lp * std::exp(-(i / kRate) / 0.004));
    }
    EdgeFade(s, 0.005);
}

void Chime(const SynthRecipe& r, std::vector<float>& s)
{
    const double root = r.Number("note", 84.0);
    const double spacing = r.Number("spacing", 0.085);
    const double decay = r.Number("decay", 0.55);
    const double gain = r.Number("gain", 0.32);
    const std::vector<double> notes = r.List("notes", {0.0, 4.0, 7.0});
    s.assign(SamplesFor(r.Number("seconds", 1.6)), 0.0f);
    const std::vector<Partial> bell = {{1.0, 1.0, decay},
                                       {2.0, 0.4, decay * 0.7},
                                       {2.76, 0.3, decay * 0.5},
                                       {5.4, 0.14, decay * 0.25},
                                       {8.93, 0.06, decay * 0.12}};
    for (size_t i = 0; i < notes.size(); ++i)
        Strike(s, i * spacing, MidiToHz(root + notes[i]), bell, gain, r.Number("seconds", 1.6));
    EdgeFade(s, 0.05);
}

// Notes given as semitone offsets and beat lengths, played by a bright brass-like voice, then a held chord.
void Fanfare(const SynthRecipe& r, std::vector<float>& s)
{
    const double root = r.Number("note", 60.0);
    const double beat = 60.0 / std::clamp(r.Number("tempo", 150.0), 30.0, 300.0);
    const double gain = r.Number("gain", 0.16);
    const std::vector<double> notes = r.List("notes", {7.0, 7.0, 12.0, 16.0});
    const std::vector<double> beats = r.List("beats", {0.5, 0.5, 1.0, 0.5});
    const std::vector<double> chord = r.List("chord", {12.0, 16.0, 19.0, 24.0});
    const double chordBeats = r.Number("chordBeats", 3.0);
    double t = 0.0;
    std::vector<std::pair<double, size_t>> starts;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        starts.emplace_back(t, i);
        t += beat * (i < beats.size() ? beats[i] : 1.0);
    }
    const double chordStart = t;
    s.assign(SamplesFor(chordStart + chordBeats * beat + 0.35), 0.0f);
    for (auto [start, i] : starts)
    {
        const double len = beat * (i < beats.size() ? beats[i] : 1.0) * 0.85;
        Tone(s, start, len, MidiToHz(root + notes[i]), 8, 1.1, gain, 0.015, 0.06, 0.0, 0.0, false);
    }
    for (double c : chord)
        Tone(s, chordStart, chordBeats * beat, MidiToHz(root + c), 8, 1.2, gain * 0.7, 0.02, 0.3, 0.12, 0.0, false);
    LowPass(s, 5200.0, false);
    EdgeFade(s, 0.02);
}

// A slow descending line on a muted voice; the last note sags in pitch.
void FallingPhrase(const SynthRecipe& r, std::vector<float>& s)
{
    const double root = r.Number("note", 67.0);
    const double step = r.Number("step", 0.38);
    const double gain = r.Number("gain", 0.22);
    const std::vector<double> notes = r.List("notes", {0.0, -1.0, -2.0, -3.0});
    const double last = r.Number("lastSeconds", 1.1);
    s.assign(SamplesFor(step * (notes.size() - 1) + last + 0.3), 0.0f);
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const bool isLast = i + 1 == notes.size();
        Tone(s, i * step, isLast ? last : step * 0.82, MidiToHz(root + notes[i]), 5, 2.0, gain, 0.03, 0.12,
             isLast ? 0.25 : 0.0, isLast ? -1.0 : 0.0, false);
    }
    LowPass(s, 2400.0, false);
    EdgeFade(s, 0.03);
}

void ClockTick(const SynthRecipe& r, std::vector<float>& s)
{
    const double freq = r.Number("freq", 3200.0);
    const double gain = r.Number("gain", 0.5);
    s.assign(SamplesFor(r.Number("seconds", 0.05)), 0.0f);
    Strike(s, 0.0, freq, {{1.0, 0.7, 0.006}, {1.58, 0.3, 0.004}}, gain, r.Number("seconds", 0.05));
    Noise rng(static_cast<uint32_t>(r.Number("seed", 5)));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] += static_cast<float>(gain * 0.4 * rng.Signed() * std::exp(-(i / kRate) / 0.0015));
    EdgeFade(s, 0.003);
}

// Two quick metallic strikes, the second a fourth higher.
void CoinClink(const SynthRecipe& r, std::vector<float>& s)
{
    const double freq = r.Number("freq", 2637.0);
    const double gain = r.Number("gain", 0.3);
    const double decay = r.Number("decay", 0.11);
    s.assign(SamplesFor(r.Number("seconds", 0.45)), 0.0f);
    const std::vector<Partial> metal = {
        {1.0, 1.0, decay}, {2.41, 0.45, decay * 0.6}, {3.93, 0.22, decay * 0.4}, {5.62, 0.1, decay * 0.25}};
    Strike(s, 0.0, freq, metal, gain, 0.3);
    Strike(s, r.Number("gap", 0.07), freq * 1.3348, metal, gain, 0.35);
    EdgeFade(s, 0.02);
}

void Clinks(std::vector<float>& s, Noise& rng, int count, double spanSeconds, double gain, double lowHz, double highHz)
{
    for (int i = 0; i < count; ++i)
    {
        const double at = rng.Unit() * spanSeconds;
        const double f = lowHz + rng.Unit() * (highHz - lowHz);
        const double d = 0.025 + rng.Unit() * 0.035;
        const double g = gain * (0.55 + 0.45 * rng.Unit());
        Strike(s, at, f, {{1.0, 1.0, d}, {1.73, 0.5, d * 0.7}, {2.89, 0.3, d * 0.5}}, g, 0.15);
    }
}

void ChainRattle(const SynthRecipe& r, std::vector<float>& s)
{
    const double seconds = r.Number("seconds", 0.6);
    s.assign(SamplesFor(seconds), 0.0f);
    Noise rng(static_cast<uint32_t>(r.Number("seed", 3)));
    Clinks(s, rng, static_cast<int>(std::clamp(r.Number("clinks", 9.0), 1.0, 64.0)), std::max(0.0, seconds - 0.15),
           r.Number("gain", 0.28), 1800.0, 3400.0);
    EdgeFade(s, 0.03);
}

// A snap, a low thud and links falling apart at shrinking intervals.
void ChainBreak(const SynthRecipe& r, std::vector<float>& s)
{
    const double gain = r.Number("gain", 0.4);
    s.assign(SamplesFor(r.Number("seconds", 0.85)), 0.0f);
    Noise rng(static_cast<uint32_t>(r.Number("seed", 7)));
    double prev = 0.0;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double n = rng.Signed();
        const double hp = n - prev;
        prev = n;
        const double t = i / kRate;
        s[i] += static_cast<float>(gain * 0.5 * hp * std::exp(-t / 0.012));
        s[i] += static_cast<float>(gain * 0.7 * std::sin(2.0 * kPi * 90.0 * t) * std::exp(-t / 0.12));
    }
    double at = 0.05;
    double gap = 0.12;
    for (int i = 0; i < 6; ++i)
    {
        const double f = 1500.0 + rng.Unit() * 1800.0;
        Strike(s, at, f, {{1.0, 1.0, 0.05}, {1.73, 0.5, 0.035}, {2.89, 0.25, 0.02}}, gain * (0.8 - i * 0.1), 0.2);
        at += gap;
        gap *= 0.72;
    }
    EdgeFade(s, 0.04);
}

void UiClick(const SynthRecipe& r, std::vector<float>& s)
{
    const double freq = r.Number("freq", 1400.0);
    const double gain = r.Number("gain", 0.35);
    s.assign(SamplesFor(r.Number("seconds", 0.045)), 0.0f);
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = i / kRate;
        const double f = freq * (0.65 + 0.35 * std::exp(-t / 0.01));
        phase += 2.0 * kPi * f / kRate;
        s[i] = static_cast<float>(gain * std::sin(phase) * std::exp(-t / 0.009));
    }
    EdgeFade(s, 0.004);
}

} // namespace

// One note of a track: a sustained tone (harmonics of one phasor) or a struck one (decaying partials).
struct SynthScore
{
    struct Partial
    {
        double Omega;
        // Per-sample decay as a natural log, so the level at any offset is one exp away.
        double LogDecay;
        double Amplitude;
    };
    struct Note
    {
        bool Struck = false;
        std::int64_t Start = 0;
        std::int64_t Count = 0;
        double Gain = 0.0;
        // Sustained: phasor step, harmonic weights and the envelope in seconds.
        double Omega = 0.0;
        std::vector<double> Weights;
        double AttackSeconds = 0.0;
        double HoldSeconds = 0.0;
        double ReleaseSeconds = 0.0;
        // Struck: attack in samples and the partials.
        double AttackSamples = 0.0;
        std::vector<Partial> Partials;
    };

    std::int64_t Frames = 0;
    std::vector<Note> Notes;
    // One-pole low-pass coefficient and how many samples of run-up let it settle as it would over a whole loop.
    double FilterA = 1.0;
    std::int64_t FilterRunUp = 0;
};

namespace
{

constexpr double kLevelFloor = 1e-6;

// Adds the notes sounding in frames [base, base + count) of the loop, tails past the end folded onto its start.
void RenderRaw(const SynthScore& score, std::int64_t base, std::int64_t count, double* out)
{
    const std::int64_t n = score.Frames;
    for (const SynthScore::Note& note : score.Notes)
    {
        // Every turn of the loop the note's span may touch.
        std::int64_t k = note.Start >= base + count ? (note.Start - base - count) / n + 1 : 0;
        for (;; ++k)
        {
            const std::int64_t from = base + k * n;
            if (from >= note.Start + note.Count)
                break;
            const std::int64_t first = std::max<std::int64_t>(0, from - note.Start);
            const std::int64_t last = std::min(note.Count, from + count - note.Start);
            if (first >= last)
                continue;
            double* dst = out + (note.Start + first - from);
            if (note.Struck)
            {
                struct Phasor
                {
                    double Re, Im, C, S, Amp;
                };
                Phasor ph[8];
                int partials = 0;
                for (const SynthScore::Partial& p : note.Partials)
                {
                    const double level = std::exp(p.LogDecay * static_cast<double>(first));
                    const double angle = p.Omega * static_cast<double>(first);
                    const double d = std::exp(p.LogDecay);
                    ph[partials++] = {level * std::cos(angle), level * std::sin(angle), d * std::cos(p.Omega),
                                      d * std::sin(p.Omega), p.Amplitude};
                }
                for (std::int64_t i = first; i < last; ++i)
                {
                    double v = 0.0;
                    for (int q = 0; q < partials; ++q)
                    {
                        Phasor& p = ph[q];
                        v += p.Amp * p.Im;
                        const double re = p.Re * p.C - p.Im * p.S;
                        p.Im = p.Re * p.S + p.Im * p.C;
                        p.Re = re;
                    }
                    const double a =
                        static_cast<double>(i) < note.AttackSamples ? static_cast<double>(i) / note.AttackSamples : 1.0;
                    *dst++ += note.Gain * a * v;
                }
            }
            else
            {
                const double rc = std::cos(note.Omega);
                const double rs = std::sin(note.Omega);
                double re = std::cos(note.Omega * static_cast<double>(first));
                double im = std::sin(note.Omega * static_cast<double>(first));
                for (std::int64_t i = first; i < last; ++i)
                {
                    const double t = static_cast<double>(i) / kRate;
                    double env = 1.0;
                    if (t < note.AttackSeconds)
                        env = t / note.AttackSeconds;
                    if (t > note.HoldSeconds)
                        env *= std::max(0.0, 1.0 - (t - note.HoldSeconds) / std::max(note.ReleaseSeconds, 1e-4));
                    // Harmonics by the Chebyshev recurrence: sin(k x) from sin((k-1) x) and sin((k-2) x).
                    double v = 0.0;
                    double s1 = im, s0 = 0.0;
                    const double twoCos = 2.0 * re;
                    for (double w : note.Weights)
                    {
                        v += w * s1;
                        const double s2 = twoCos * s1 - s0;
                        s0 = s1;
                        s1 = s2;
                    }
                    const double nr = re * rc - im * rs;
                    im = re * rs + im * rc;
                    re = nr;
                    *dst++ += note.Gain * env * v;
                }
            }
        }
    }
}

// Keeps a loud track's peaks under 0.9 without a whole-loop pass: unity up to 0.8, then a smooth knee.
float Knee(double x)
{
    const double m = std::fabs(x);
    if (m <= 0.8)
        return static_cast<float>(x);
    const double y = 0.8 + 0.1 * std::tanh((m - 0.8) / 0.1);
    return static_cast<float>(x < 0.0 ? -y : y);
}

// A sustained note with a soft attack and release: harmonics fall off by 1/k^tilt.
void ScoreTone(SynthScore& score, double startSeconds, double seconds, double freq, int harmonics, double tilt,
               double gain, double attackSeconds, double releaseSeconds)
{
    SynthScore::Note note;
    note.Start = static_cast<std::int64_t>(StartSample(startSeconds));
    note.Count = static_cast<std::int64_t>(TakeWork(SamplesFor(seconds + releaseSeconds)));
    for (int k = 1; k <= harmonics && freq * k < kRate * 0.45; ++k)
        note.Weights.push_back(1.0 / std::pow(static_cast<double>(k), tilt));
    note.Omega = 2.0 * kPi * freq / kRate;
    note.Gain = gain;
    note.AttackSeconds = attackSeconds;
    note.HoldSeconds = seconds;
    note.ReleaseSeconds = releaseSeconds;
    if (note.Count > 0 && !note.Weights.empty())
        score.Notes.push_back(std::move(note));
}

// A struck tone that ends where its loudest partial has decayed below hearing.
void ScoreStrike(SynthScore& score, double startSeconds, double freq, const std::vector<Partial>& partials, double gain,
                 double lengthSeconds)
{
    SynthScore::Note note;
    note.Struck = true;
    note.Start = static_cast<std::int64_t>(StartSample(startSeconds));
    note.Count = static_cast<std::int64_t>(TakeWork(SamplesFor(lengthSeconds)));
    note.Gain = gain;
    note.AttackSamples = 0.002 * kRate;
    double total = 0.0;
    double slowest = -1e300;
    for (const Partial& p : partials)
    {
        const double w = 2.0 * kPi * freq * p.Ratio / kRate;
        if (w >= kPi || note.Partials.size() == 8)
            continue;
        const double logDecay = -1.0 / (std::max(p.Decay, 1e-4) * kRate);
        note.Partials.push_back({w, logDecay, p.Amplitude});
        total += std::fabs(p.Amplitude) * std::sqrt(2.0);
        slowest = std::max(slowest, logDecay);
    }
    if (total < kLevelFloor || note.Partials.empty())
        return;
    const double audible = std::ceil(std::log(kLevelFloor / total) / slowest);
    note.Count = std::min(note.Count, static_cast<std::int64_t>(std::min(audible, 1.0e12)));
    if (note.Count > 0)
        score.Notes.push_back(std::move(note));
}

// A calm loop: a soft pad on the chords, a plucked arpeggio and a round bass, laid out as notes. The loop is
// seamless: tails that ring past the end are folded back onto its start.
std::shared_ptr<SynthScore> ComposeMusic(const SynthRecipe& r)
{
    static const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
    static const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
    const int* scale = r.Number("minor", 0.0) != 0.0 ? kMinor : kMajor;
    const double key = r.Number("key", 53.0);
    const double beat = 60.0 / std::clamp(r.Number("tempo", 72.0), 30.0, 200.0);
    const int bars = static_cast<int>(std::clamp(r.Number("bars", 8.0), 1.0, 64.0));
    const std::vector<double> progression = r.List("progression", {0.0, 5.0, 3.0, 4.0});
    const double barsPerChord = std::max(1.0, r.Number("barsPerChord", 2.0));
    const double gain = r.Number("gain", 1.5);
    const double barSeconds = beat * 4.0;
    auto score = std::make_shared<SynthScore>();
    score->Frames = static_cast<std::int64_t>(SamplesFor(barSeconds * bars));
    Noise rng(static_cast<uint32_t>(r.Number("seed", 1)));
    tWorkLeft = kWorkSamplesPerRender;

    auto degreeNote = [&](int degree, int octave)
    {
        const int octaves = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
        const int idx = degree - octaves * 7;
        return key + 12.0 * (octave + octaves) + scale[idx];
    };

    const int chords = static_cast<int>(std::ceil(bars / barsPerChord));
    for (int c = 0; c < chords; ++c)
    {
        const int degree = static_cast<int>(progression[c % progression.size()]);
        const double start = c * barsPerChord * barSeconds;
        const double len = std::min(barsPerChord, bars - c * barsPerChord) * barSeconds;
        for (int k = 0; k < 3; ++k)
        {
            const double note = degreeNote(degree + 2 * k, 0);
            ScoreTone(*score, start, len, MidiToHz(note), 3, 2.5, 0.045 * gain, 0.9, 0.9);
            ScoreTone(*score, start, len, MidiToHz(note) * 1.004, 2, 3.0, 0.03 * gain, 1.1, 0.9);
        }
        // Bass on beats 1 and 3 of each bar.
        for (double t = 0.0; t < len - 1e-9; t += beat * 2.0)
            ScoreStrike(*score, start + t, MidiToHz(degreeNote(degree, -1)), {{1.0, 1.0, 0.5}, {2.0, 0.25, 0.25}},
                        0.11 * gain, beat * 2.2);
        // Arpeggio in eighths over the chord tones, in a seeded order.
        const int steps = static_cast<int>(std::round(len / (beat * 0.5)));
        for (int i = 0; i < steps; ++i)
        {
            if (rng.Unit() < 0.18)
                continue;
            const int tone = static_cast<int>(rng.Next() % 4u);
            const double note = degreeNote(degree + 2 * (tone % 3), 1) + (tone == 3 ? 12.0 : 0.0);
            const double vel = 0.6 + 0.4 * rng.Unit();
            ScoreStrike(*score, start + i * beat * 0.5, MidiToHz(note),
                        {{1.0, 1.0, 0.45}, {2.0, 0.3, 0.22}, {3.0, 0.12, 0.12}}, 0.05 * gain * vel, 1.2);
        }
    }
    score->FilterA = 1.0 - std::exp(-2.0 * kPi * r.Number("cutoff", 3800.0) / kRate);
    // After this many samples the filter has forgotten where it started to within a part in a billion.
    score->FilterRunUp =
        std::min(score->Frames, static_cast<std::int64_t>(std::ceil(21.0 / std::max(score->FilterA, 1e-9))));
    return score;
}

void Music(const SynthRecipe& r, std::vector<float>& s)
{
    SynthStream stream(ComposeMusic(r));
    s.resize(static_cast<size_t>(stream.Frames()));
    for (std::int64_t i = 0; i < stream.Frames(); ++i)
        s[static_cast<size_t>(i)] = stream.At(i);
}

// Test and utility recipes: plain signals whose values are known exactly.
void Constant(const SynthRecipe& r, std::vector<float>& s)
{
    s.assign(SamplesFor(r.Number("seconds", 1.0)), static_cast<float>(r.Number("value", 1.0)));
}

void Sine(const SynthRecipe& r, std::vector<float>& s)
{
    const double f = r.Number("freq", 440.0);
    const double a = r.Number("amplitude", 0.5);
    s.assign(SamplesFor(r.Number("seconds", 1.0)), 0.0f);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float>(a * std::sin(2.0 * kPi * f * (i / kRate)));
}

void Silence(const SynthRecipe& r, std::vector<float>& s)
{
    s.assign(SamplesFor(r.Number("seconds", 1.0)), 0.0f);
}

const std::map<std::string, Renderer>& Recipes()
{
    static const auto& table = *new const std::map<std::string, Renderer>{
        {"woodTap", WoodTap},         {"chime", Chime},
        {"fanfare", Fanfare},         {"fallingPhrase", FallingPhrase},
        {"clockTick", ClockTick},     {"coinClink", CoinClink},
        {"chainRattle", ChainRattle}, {"chainBreak", ChainBreak},
        {"uiClick", UiClick},         {"music", Music},
        {"constant", Constant},       {"sine", Sine},
        {"silence", Silence},
    };
    return table;
}

} // namespace

bool SoundSynth::TryRender(const SynthRecipe& recipe, std::vector<float>& samples)
{
    samples.clear();
    auto it = Recipes().find(recipe.Name);
    if (it == Recipes().end())
        return false;
    tWorkLeft = kWorkSamplesPerRender;
    it->second(recipe, samples);
    // Authored sounds keep headroom; the plain test signals keep their exact values.
    if (recipe.Name != "constant" && recipe.Name != "sine" && recipe.Name != "silence")
        Limit(samples, 0.9);
    return true;
}

std::shared_ptr<const SynthScore> SynthStream::Compose(const SynthRecipe& recipe)
{
    if (recipe.Name != "music")
        return nullptr;
    return ComposeMusic(recipe);
}

std::int64_t SynthStream::Frames(const SynthScore& score)
{
    return score.Frames;
}

SynthStream::SynthStream(std::shared_ptr<const SynthScore> score) : _score(std::move(score)) {}

SynthStream::~SynthStream() = default;

std::int64_t SynthStream::Frames() const
{
    return _score ? _score->Frames : 0;
}

float SynthStream::At(std::int64_t frame)
{
    const std::int64_t n = Frames();
    if (n <= 0 || frame < 0 || frame >= n)
        return 0.0f;
    if (_current.Holds(frame))
        return _current.Samples[static_cast<size_t>(frame - _current.Base)];
    if (_previous.Holds(frame))
        return _previous.Samples[static_cast<size_t>(frame - _previous.Base)];
    // Reading on in order (a faster pitch skips ahead a little): render on from where the last block ended.
    for (int ahead = 0; ahead < 3 && _current.Base >= 0; ++ahead)
    {
        RenderNext();
        if (_current.Holds(frame))
            return _current.Samples[static_cast<size_t>(frame - _current.Base)];
    }
    StartAt(frame / BlockFrames * BlockFrames);
    return _current.Samples[static_cast<size_t>(frame - _current.Base)];
}

void SynthStream::RenderNext()
{
    const std::int64_t end = _current.Base + static_cast<std::int64_t>(_current.Samples.size());
    RenderBlock(end >= _score->Frames ? 0 : end);
}

void SynthStream::RenderBlock(std::int64_t base)
{
    const std::int64_t count = std::min<std::int64_t>(BlockFrames, _score->Frames - base);
    _raw.assign(static_cast<size_t>(count), 0.0);
    RenderRaw(*_score, base, count, _raw.data());
    std::swap(_previous, _current);
    _current.Base = base;
    _current.Samples.resize(static_cast<size_t>(count));
    const double a = _score->FilterA;
    double y = _filter;
    for (std::int64_t i = 0; i < count; ++i)
    {
        y += a * (_raw[static_cast<size_t>(i)] - y);
        _current.Samples[static_cast<size_t>(i)] = Knee(y);
    }
    _filter = y;
    ++_blocksRendered;
}

void SynthStream::StartAt(std::int64_t base)
{
    // The filter runs up over the samples before the block (the loop's end when it starts at the top), so a
    // stream that starts anywhere sounds as one that had played through to there.
    const std::int64_t n = _score->Frames;
    const std::int64_t runUp = _score->FilterRunUp;
    double y = 0.0;
    for (std::int64_t done = 0; done < runUp;)
    {
        const std::int64_t from = ((base - runUp + done) % n + n) % n;
        const std::int64_t count = std::min({runUp - done, n - from, static_cast<std::int64_t>(BlockFrames)});
        _raw.assign(static_cast<size_t>(count), 0.0);
        RenderRaw(*_score, from, count, _raw.data());
        for (double x : _raw)
            y += _score->FilterA * (x - y);
        done += count;
    }
    _filter = y;
    RenderBlock(base);
    _previous = {};
}

bool SoundSynth::IsKnownRecipe(const std::string& name)
{
    return Recipes().count(name) != 0;
}

std::vector<std::string> SoundSynth::RecipeNames()
{
    std::vector<std::string> names;
    for (const auto& [name, fn] : Recipes())
        names.push_back(name);
    return names;
}

} // namespace Engine::Audio
