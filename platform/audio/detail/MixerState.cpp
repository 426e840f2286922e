/*
 * Renders the mix in chunks of at most 64 frames for a caller that holds the mixer mutex. Each
 * chunk first moves the snapshot fades, since bus gains depend on them, then adds engine sources
 * and event instances into a float accumulator, clamps the sum into the output and last removes
 * released instances that have stopped. Gains are worked out once per chunk and ramped from the
 * previous chunk's values, so changes of volume, pan or distance do not click. Sources and
 * instances both play through MixVoice, which moves the voice's position and reports its end; that
 * result is what takes them to Stopped.
 */
#include "platform/audio/detail/MixerState.h"

#include "platform/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>

namespace Engine::Audio::detail
{

namespace
{

Vec3 Sub(const Vec3& a, const Vec3& b)
{
    return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}

float Dot(const Vec3& a, const Vec3& b)
{
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

// Right-hand side of a listener in our left-handed frame (Y up, Z forward): up x forward.
Vec3 Right(const Listener& l)
{
    const Vec3& u = l.Up;
    const Vec3& f = l.Forward;
    // The default up (0, 1, 0) and forward (0, 0, 1) give (1, 0, 0), so +X is to the right. The
    // result is not normalised; Pan divides by its length.
    return {u.Y * f.Z - u.Z * f.Y, u.Z * f.X - u.X * f.Z, u.X * f.Y - u.Y * f.X};
}

// Balance of a positioned sound: -1 fully left, +1 fully right.
float Pan(const Listener& l, const Vec3& position)
{
    const Vec3 d = Sub(position, l.Position);
    const float len = std::sqrt(Dot(d, d));
    // A sound at the listener's own position has no direction, so it is centred rather than
    // divided by zero. The check on rl does the same when up and forward are parallel and leave no
    // right-hand axis.
    if (len < 1e-6f)
        return 0.0f;
    const Vec3 r = Right(l);
    const float rl = std::sqrt(Dot(r, r));
    if (rl < 1e-6f)
        return 0.0f;
    return std::clamp(Dot(d, r) / (len * rl), -1.0f, 1.0f);
}

float Distance(const Vec3& a, const Vec3& b)
{
    const Vec3 d = Sub(a, b);
    return std::sqrt(Dot(d, d));
}

// The side the sound leans to keeps the full gain and only the other side drops, so a centred
// sound has full gain on both. Gain 1 with pan 0.5 gives l = 0.5 and r = 1.
void ApplyPan(float gain, float pan, float& l, float& r)
{
    l = gain * std::min(1.0f, 1.0f - pan);
    r = gain * std::min(1.0f, 1.0f + pan);
}

// NaN and infinity become 0, so a bad volume silences its sound instead of spreading NaN through
// the shared accumulator.
float Clamp01(float v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

} // namespace

// Each step returns a shorter path and the master returns an empty one, which ends the loops that
// climb the parents. In "bus:/A" the last slash is at index 4, inside the five-character master
// prefix, so the whole prefix is returned instead of "bus:".
std::string ParentBusPath(const std::string& busPath)
{
    static const std::string master = "bus:/";
    if (busPath.size() <= master.size())
        return {};
    const size_t slash = busPath.rfind('/');
    if (slash == std::string::npos || slash + 1 <= master.size())
        return master;
    return busPath.substr(0, slash);
}

namespace
{

// A streamed clip is mono; its stream renders ahead as the position moves on.
bool MixStreamedVoice(Voice& v, float* acc, int frames, double rate, float l0, float r0, float l1, float r1)
{
    // The stream belongs to the voice and not to the clip, so two voices on one clip each render
    // at their own position.
    if (!v.Stream)
        v.Stream = std::make_shared<SynthStream>(v.Clip->Score);
    SynthStream& stream = *v.Stream;
    const int64_t length = stream.Frames();
    if (length <= 0)
    {
        v.Ended = true;
        return false;
    }
    const float step = frames > 0 ? 1.0f / static_cast<float>(frames) : 0.0f;
    for (int i = 0; i < frames; ++i)
    {
        if (v.Position >= static_cast<double>(length))
        {
            if (!v.Loop)
            {
                v.Ended = true;
                return false;
            }
            v.Position = std::fmod(v.Position, static_cast<double>(length));
        }
        const int64_t i0 = static_cast<int64_t>(v.Position);
        const float frac = static_cast<float>(v.Position - static_cast<double>(i0));
        const float a0 = stream.At(i0);
        float value = a0;
        // On a whole position the next frame would have no weight, so the stream is not asked for
        // it.
        if (frac != 0.0f)
        {
            int64_t i1 = i0 + 1;
            if (i1 >= length)
                i1 = v.Loop ? 0 : length - 1;
            value = a0 + (stream.At(i1) - a0) * frac;
        }
        const float t = static_cast<float>(i) * step;
        const float gl = l0 == l1 ? l0 : l0 + (l1 - l0) * t;
        const float gr = r0 == r1 ? r0 : r0 + (r1 - r0) * t;
        acc[2 * i] += value * gl;
        acc[2 * i + 1] += value * gr;
        v.Position += rate;
    }
    return true;
}

} // namespace

// Adds to the accumulator and never clears it, so voices can be summed in any order. Ended is set
// for good once the clip is missing, destroyed or empty, or a voice that does not loop runs out.
// The length check also protects the modulo and the sample reads below.
bool MixVoice(Voice& v, float* acc, int frames, double rate, float l0, float r0, float l1, float r1)
{
    if (v.Ended || !v.Clip || v.Clip->Destroyed)
    {
        v.Ended = true;
        return false;
    }
    const ClipData& c = *v.Clip;
    const int64_t length = c.Frames();
    if (length <= 0 || c.Channels <= 0)
    {
        v.Ended = true;
        return false;
    }
    if (c.Score)
        return MixStreamedVoice(v, acc, frames, rate, l0, r0, l1, r1);
    const int ch = c.Channels;
    const float* data = c.Samples.data();
    const float step = frames > 0 ? 1.0f / static_cast<float>(frames) : 0.0f;
    for (int i = 0; i < frames; ++i)
    {
        // The end is tested before a read, not after the step, so a voice whose last frame fills
        // the block still returns true and ends on the next call.
        if (v.Position >= static_cast<double>(length))
        {
            if (!v.Loop)
            {
                v.Ended = true;
                return false;
            }
            // The remainder keeps the overshoot, so loops do not drift: with 100 frames, position
            // 100.5 becomes 0.5. It also copes with a step longer than the clip, as 250 becomes
            // 50.
            v.Position = std::fmod(v.Position, static_cast<double>(length));
        }
        const int64_t i0 = static_cast<int64_t>(v.Position);
        const float frac = static_cast<float>(v.Position - static_cast<double>(i0));
        int64_t i1 = i0 + 1;
        // On the last frame a looping voice blends towards frame 0 to join the ends, while any
        // other voice holds the last frame instead of reading past the data.
        if (i1 >= length)
            i1 = v.Loop ? 0 : length - 1;
        const float a0 = data[i0 * ch];
        const float a1 = data[i1 * ch];
        // Linear interpolation: position 2.25 gives three quarters of frame 2 and one quarter of
        // frame 3. Mono goes to both sides, and channels after the second are not read.
        float left = frac == 0.0f ? a0 : a0 + (a1 - a0) * frac;
        float right = left;
        if (ch >= 2)
        {
            const float b0 = data[i0 * ch + 1];
            const float b1 = data[i1 * ch + 1];
            right = frac == 0.0f ? b0 : b0 + (b1 - b0) * frac;
        }
        // t runs from 0 to (frames - 1) / frames, so the ramp stops one step short of its target,
        // and the next block begins exactly on it.
        const float t = static_cast<float>(i) * step;
        const float gl = l0 == l1 ? l0 : l0 + (l1 - l0) * t;
        const float gr = r0 == r1 ? r0 : r0 + (r1 - r0) * t;
        acc[2 * i] += left * gl;
        acc[2 * i + 1] += right * gr;
        v.Position += rate;
    }
    return true;
}

// Multiplies the volumes from the bus up to the master; a mute anywhere on the way gives 0 at
// once. A bus without an entry in Buses counts as volume 1, but snapshots can still change it.
float MixerState::BusGainLocked(const std::string& busPath) const
{
    float gain = 1.0f;
    std::string path = busPath.empty() ? std::string("bus:/") : busPath;
    while (!path.empty())
    {
        auto it = Buses.find(path);
        if (it != Buses.end())
        {
            if (it->second.Mute)
                return 0.0f;
            gain *= it->second.Volume;
        }
        auto apply = [&](const EventInstanceState& inst)
        {
            auto g = inst.Def->SnapshotBusGains.find(path);
            // Intensity blends from no effect to the full snapshot gain: a gain of 0.5 at
            // intensity 0.5 multiplies by 1 + (0.5 - 1) * 0.5 = 0.75.
            if (g != inst.Def->SnapshotBusGains.end())
                gain *= 1.0f + (g->second - 1.0f) * inst.Intensity;
        };
        // During a chunk the list gathered by RenderLocked saves a walk over all instances for
        // each bus. Outside one that list may be stale, so the instances are searched directly.
        if (_inChunk)
            for (const EventInstanceState* inst : _chunkSnapshots)
                apply(*inst);
        else
            for (const auto& [id, inst] : Instances)
                if (inst.Def && inst.Def->IsSnapshot && inst.State != InstanceState::Stopped)
                    apply(inst);
        path = ParentBusPath(path);
    }
    return gain;
}

bool MixerState::BusPausedLocked(const std::string& busPath) const
{
    std::string path = busPath.empty() ? std::string("bus:/") : busPath;
    while (!path.empty())
    {
        auto it = Buses.find(path);
        if (it != Buses.end() && it->second.Paused)
            return true;
        path = ParentBusPath(path);
    }
    return false;
}

void MixerState::RenderLocked(float* out, int frames)
{
    if (frames <= 0)
        return;
    // While paused, no position, fade or state advances, so sound resumes where it was. The
    // silence is still captured, which keeps the recording in step with the output.
    if (OutputPaused)
    {
        std::fill(out, out + static_cast<size_t>(frames) * OutputChannels, 0.0f);
        if (Capturing && Captured.size() < CaptureLimitFrames * OutputChannels)
            Captured.insert(Captured.end(), out, out + static_cast<size_t>(frames) * OutputChannels);
        return;
    }
    _acc.resize(static_cast<size_t>(Chunk) * OutputChannels);
    for (int done = 0; done < frames; done += Chunk)
    {
        const int n = std::min(Chunk, frames - done);
        std::fill(_acc.begin(), _acc.end(), 0.0f);
        _chunkSnapshots.clear();
        _chunkBusGains.clear();
        // Snapshots go first so that every bus gain in this chunk sees the same intensities. The
        // pointers stay valid because map nodes do not move and nothing is erased before
        // SweepLocked.
        for (auto& [id, inst] : Instances)
            if (inst.Def && inst.Def->IsSnapshot)
            {
                AdvanceSnapshotLocked(inst, n);
                if (inst.State != InstanceState::Stopped)
                    _chunkSnapshots.push_back(&inst);
            }
        _inChunk = true;
        for (auto& [id, s] : Sources)
            RenderSourceLocked(s, _acc.data(), n);
        for (auto& [id, inst] : Instances)
            if (inst.Def && !inst.Def->IsSnapshot)
                RenderInstanceLocked(inst, _acc.data(), n);
        _inChunk = false;
        float* dst = out + static_cast<size_t>(done) * OutputChannels;
        // Clamping waits until everything is summed, so loud parts that cancel each other out are
        // not cut one by one.
        for (int i = 0; i < n * OutputChannels; ++i)
            dst[i] = std::clamp(_acc[i], -1.0f, 1.0f);
        if (Capturing && Captured.size() < CaptureLimitFrames * OutputChannels)
            Captured.insert(Captured.end(), dst, dst + static_cast<size_t>(n) * OutputChannels);
        SweepLocked();
    }
}

void MixerState::RenderSourceLocked(SourceState& s, float* acc, int frames)
{
    // A paused source returns before its voices are touched, so they keep their positions. A muted
    // one goes on with gain 0 and still moves forward.
    if (s.State == SourcePlayState::Stopped || s.State == SourcePlayState::Paused || ListenerPaused)
        return;
    float gain = s.Mute ? 0.0f : Clamp01(s.Volume) * Clamp01(ListenerVolume);
    float pan = 0.0f;
    const float blend = Clamp01(s.SpatialBlend);
    if (blend > 0.0f)
    {
        // Logarithmic roll-off: full level inside the minimum distance, then min / distance.
        const float minD = std::max(s.MinDistance, 1e-3f);
        // Past the maximum distance the level stops falling but is not silent: with a minimum of 1
        // and a maximum of 500 it stays at 1/500.
        const float d = std::min(Distance(s.Position, EngineListener.Position), std::max(s.MaxDistance, minD));
        const float att = d <= minD ? 1.0f : minD / d;
        // A blend of 0.5 with an attenuation of 0.5 gives 0.75, halfway between the flat and the
        // positioned level.
        gain *= 1.0f + (att - 1.0f) * blend;
        pan = Pan(EngineListener, s.Position) * blend;
    }
    float l = 0.0f;
    float r = 0.0f;
    ApplyPan(gain, pan, l, r);
    // The first chunk has no earlier gain and starts at its target, so the attack of the sound is
    // not faded in.
    const float l0 = s.HasLastGain ? s.LastL : l;
    const float r0 = s.HasLastGain ? s.LastR : r;
    s.HasLastGain = true;
    s.LastL = l;
    s.LastR = r;
    const float pitch = std::isfinite(s.Pitch) ? std::clamp(s.Pitch, 0.0f, 10.0f) : 1.0f;
    bool mainPlays = false;
    if (s.Main.Clip && !s.Main.Ended)
    {
        // Clip frames per output frame: a 24000 Hz clip on 48000 Hz output at pitch 1 steps by
        // 0.5.
        const double rate = static_cast<double>(s.Main.Clip->Frequency) / SampleRate * pitch;
        s.Main.Loop = s.Loop;
        mainPlays = MixVoice(s.Main, acc, frames, rate, l0, r0, l, r);
    }
    for (auto it = s.OneShots.begin(); it != s.OneShots.end();)
    {
        const float k = Clamp01(it->VolumeScale);
        const double rate = it->V.Clip ? static_cast<double>(it->V.Clip->Frequency) / SampleRate * pitch : 1.0;
        if (MixVoice(it->V, acc, frames, rate, l0 * k, r0 * k, l * k, r * k))
            ++it;
        else
            it = s.OneShots.erase(it);
    }
    // One-shots keep the source playing after its main voice has ended.
    if (!mainPlays && s.OneShots.empty())
        s.State = SourcePlayState::Stopped;
}

void MixerState::AdvanceSnapshotLocked(EventInstanceState& inst, int frames)
{
    const float rate = static_cast<float>(SampleRate);
    switch (inst.State)
    {
    case InstanceState::Stopped:
        return;
    case InstanceState::Starting:
        inst.State = InstanceState::Playing;
        [[fallthrough]];
    case InstanceState::Playing:
    {
        const float fadeIn = inst.Def->SnapshotFadeInSeconds;
        // Intensity rises from where it stands, so the fade is linear in rendered time: with a
        // one-second fade at 48000 Hz, 64 frames add about 0.0013. Zero or less skips the fade and
        // avoids the division.
        inst.Intensity = fadeIn <= 0.0f ? 1.0f : std::min(1.0f, inst.Intensity + frames / (fadeIn * rate));
        return;
    }
    case InstanceState::Stopping:
    {
        const float fadeOut = inst.Def->FadeOutSeconds;
        inst.Intensity = fadeOut <= 0.0f ? 0.0f : std::max(0.0f, inst.Intensity - frames / (fadeOut * rate));
        if (inst.Intensity <= 0.0f)
            inst.State = InstanceState::Stopped;
        return;
    }
    }
}

// Instances on the same bus share one result per chunk. Call it only after the snapshots have
// advanced, or the stored gain would use old intensities until the next chunk.
float MixerState::ChunkBusGain(const std::string& busPath)
{
    auto it = _chunkBusGains.find(busPath);
    if (it != _chunkBusGains.end())
        return it->second;
    const float gain = BusGainLocked(busPath);
    _chunkBusGains.emplace(busPath, gain);
    return gain;
}

void MixerState::RenderInstanceLocked(EventInstanceState& inst, float* acc, int frames)
{
    if (inst.State == InstanceState::Stopped)
        return;
    const EventDef& def = *inst.Def;
    if (inst.State == InstanceState::Starting && inst.AwaitingSamples)
    {
        // The sound is still being rendered off this thread; the event starts once it is there.
        if (!def.SamplesReady)
            return;
        // The loader sets Clips and SamplesReady under the same mutex, so the clips are complete
        // here. An event that ends up with no clips gets no layers and stops below.
        MakeLayersLocked(inst);
        inst.AwaitingSamples = false;
    }
    if (inst.State == InstanceState::Starting)
        inst.State = InstanceState::Playing;
    // The state has already moved to Playing, but on a paused bus neither the voices nor a stop
    // fade advance.
    if (BusPausedLocked(def.Bus))
        return;
    float gain = Clamp01(inst.Volume) * std::max(0.0f, def.Volume) * ChunkBusGain(def.Bus);
    for (const std::string& vca : def.Vcas)
    {
        auto it = Vcas.find(vca);
        if (it != Vcas.end())
            gain *= it->second;
    }
    float pan = 0.0f;
    if (def.Is3D)
    {
        // Linear roll-off between the authored minimum and maximum distance, silent beyond it.
        const float d = Distance(inst.Position, EventListener.Position);
        const float minD = std::max(0.0f, def.MinDistance);
        const float maxD = std::max(def.MaxDistance, minD + 1e-3f);
        // With a minimum of 1 and a maximum of 20, distance 10.5 gives 1 - 9.5 / 19 = 0.5. The
        // small margin in maxD keeps the divisor above zero when both distances are equal.
        const float att = d <= minD ? 1.0f : (d >= maxD ? 0.0f : 1.0f - (d - minD) / (maxD - minD));
        gain *= att;
        pan = Pan(EventListener, inst.Position);
    }
    float e0 = inst.Fade;
    float e1 = inst.Fade;
    if (inst.State == InstanceState::Stopping)
    {
        // A half-second fade at 48000 Hz lowers Fade by 64 / 24000, about 0.0027, per full chunk.
        const float step = def.FadeOutSeconds > 0.0f ? frames / (def.FadeOutSeconds * SampleRate) : 1.0f;
        e1 = std::max(0.0f, e0 - step);
        inst.Fade = e1;
    }
    float l = 0.0f;
    float r = 0.0f;
    ApplyPan(gain, pan, l, r);
    const float l0 = inst.HasLastGain ? inst.LastL : l * e0;
    const float r0 = inst.HasLastGain ? inst.LastR : r * e0;
    inst.HasLastGain = true;
    inst.LastL = l * e1;
    inst.LastR = r * e1;
    const float pitch = std::isfinite(inst.Pitch) ? std::clamp(inst.Pitch, 0.0f, 10.0f) : 1.0f;
    bool anyPlays = false;
    for (Voice& v : inst.Layers)
    {
        if (v.Ended)
            continue;
        const double rate = v.Clip ? static_cast<double>(v.Clip->Frequency) / SampleRate * pitch : 1.0;
        // MixVoice stands before the ||, so it runs for every layer; the other way round, the
        // first playing layer would keep the rest from advancing.
        anyPlays = MixVoice(v, acc, frames, rate, l0, r0, inst.LastL, inst.LastR) || anyPlays;
    }
    if (!anyPlays || (inst.State == InstanceState::Stopping && inst.Fade <= 0.0f))
    {
        // A stopped instance keeps nothing it played: a streamed track's buffers go with its voices.
        inst.State = InstanceState::Stopped;
        inst.Layers.clear();
    }
}

// Only released instances go; one that stopped but is still held keeps its entry and can be
// started again.
void MixerState::SweepLocked()
{
    for (auto it = Instances.begin(); it != Instances.end();)
    {
        if (it->second.Released && it->second.State == InstanceState::Stopped)
            it = Instances.erase(it);
        else
            ++it;
    }
}

void MixerState::ResetLocked()
{
    // Ids keep counting, so a handle kept across a reset never names a new sound.
    Sources.clear();
    ListenerVolume = 1.0f;
    ListenerPaused = false;
    EngineListener = {};
    Instances.clear();
    Buses.clear();
    Vcas.clear();
    EventListener = {};
    OutputPaused = false;
    Capturing = false;
    Captured.clear();
}

// Every play gets new voices at position 0 with no stream, so a restart shares no cursor with the
// play before.
void MixerState::MakeLayersLocked(EventInstanceState& inst)
{
    inst.Layers.clear();
    for (const auto& clip : inst.Def->Clips)
        inst.Layers.push_back(Voice{clip, 0.0, inst.Def->Loop, false, nullptr});
}

MixerState& Mixer()
{
    static MixerState state;
    return state;
}

} // namespace Engine::Audio::detail
