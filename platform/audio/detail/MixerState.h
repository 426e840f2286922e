#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Engine::Audio
{
struct SynthScore;
class SynthStream;
} // namespace Engine::Audio

// The one mixer's state. Every field is guarded by MixerState::Mutex: the main thread changes it through the
// public audio classes, the device thread (or the null output on the main thread) renders from it.
namespace Engine::Audio::detail
{

struct Vec3
{
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
};

// Interleaved sample data of a clip; shared by the clip and every voice that plays it. A streamed clip holds its
// score instead (mono), and each voice playing it renders the samples as it goes.
struct ClipData
{
    std::string Name;
    std::vector<float> Samples;
    std::shared_ptr<const SynthScore> Score;
    int64_t ScoreFrames = 0;
    int Channels = 1;
    int Frequency = 48000;
    bool Destroyed = false;

    int64_t Frames() const
    {
        if (Score)
            return ScoreFrames;
        return Channels > 0 ? static_cast<int64_t>(Samples.size()) / Channels : 0;
    }
};

// A cursor playing one clip.
struct Voice
{
    std::shared_ptr<ClipData> Clip;
    double Position = 0.0;
    bool Loop = false;
    bool Ended = false;
    // The rendering of a streamed clip, made when the voice first sounds; it goes with the voice.
    std::shared_ptr<SynthStream> Stream;
};

struct OneShot
{
    Voice V;
    float VolumeScale = 1.0f;
};

enum class SourcePlayState
{
    Stopped,
    Playing,
    Paused
};

// An engine audio source as the mixer sees it.
struct SourceState
{
    std::shared_ptr<ClipData> Clip;
    float Volume = 1.0f;
    float Pitch = 1.0f;
    bool Loop = false;
    bool Mute = false;
    float SpatialBlend = 0.0f;
    float MinDistance = 1.0f;
    float MaxDistance = 500.0f;
    Vec3 Position;
    SourcePlayState State = SourcePlayState::Stopped;
    Voice Main;
    std::vector<OneShot> OneShots;
    bool HasLastGain = false;
    float LastL = 0.0f;
    float LastR = 0.0f;
};

enum class InstanceState
{
    Stopped,
    Starting,
    Playing,
    Stopping
};

// What a bank says about one event or snapshot.
struct EventDef
{
    std::string Path;
    std::string Guid;
    std::string Bank;
    std::vector<std::shared_ptr<ClipData>> Clips;
    // Clips holds the rendered sound; until then instances wait in Starting (set by the sample loader).
    bool SamplesReady = false;
    bool Loop = false;
    float FadeOutSeconds = 0.0f;
    float Volume = 1.0f;
    std::string Bus = "bus:/";
    std::vector<std::string> Vcas;
    bool Is3D = false;
    float MinDistance = 1.0f;
    float MaxDistance = 20.0f;
    bool IsSnapshot = false;
    float SnapshotFadeInSeconds = 0.0f;
    std::map<std::string, float> SnapshotBusGains;
};

struct EventInstanceState
{
    std::shared_ptr<const EventDef> Def;
    std::vector<Voice> Layers;
    InstanceState State = InstanceState::Stopped;
    float Volume = 1.0f;
    float Pitch = 1.0f;
    Vec3 Position;
    Vec3 Velocity;
    Vec3 Forward{0.0f, 0.0f, 1.0f};
    Vec3 Up{0.0f, 1.0f, 0.0f};
    bool Released = false;
    // Started before the event's samples were rendered: the layers are made once they are.
    bool AwaitingSamples = false;
    // Stop fade envelope (1 while not stopping) and snapshot intensity.
    float Fade = 1.0f;
    float Intensity = 0.0f;
    bool HasLastGain = false;
    float LastL = 0.0f;
    float LastR = 0.0f;
};

struct BusState
{
    float Volume = 1.0f;
    bool Mute = false;
    bool Paused = false;
};

struct Listener
{
    Vec3 Position;
    Vec3 Forward{0.0f, 0.0f, 1.0f};
    Vec3 Up{0.0f, 1.0f, 0.0f};
};

class MixerState
{
  public:
    static constexpr int OutputChannels = 2;
    static constexpr int Chunk = 64;

    std::mutex Mutex;
    int SampleRate = 48000;

    // Engine audio.
    std::map<uint64_t, SourceState> Sources;
    uint64_t NextSourceId = 1;
    float ListenerVolume = 1.0f;
    bool ListenerPaused = false;
    Listener EngineListener;

    // Middleware.
    std::map<uint64_t, EventInstanceState> Instances;
    uint64_t NextInstanceId = 1;
    std::map<std::string, BusState> Buses;
    std::map<std::string, float> Vcas;
    Listener EventListener;

    // Whole output paused (the app is paused).
    bool OutputPaused = false;

    // While on, every rendered frame is also appended here (interleaved stereo), up to CaptureLimitFrames.
    bool Capturing = false;
    std::vector<float> Captured;
    static constexpr size_t CaptureLimitFrames = static_cast<size_t>(48000) * 60 * 10;

    // Renders frames of interleaved stereo and advances everything. Caller holds Mutex.
    void RenderLocked(float* out, int frames);

    // Effective gain of a bus path (own volume and mute, its parents, playing snapshots); caller holds Mutex.
    float BusGainLocked(const std::string& busPath) const;
    bool BusPausedLocked(const std::string& busPath) const;
    // Stops and frees what must go: released instances that stopped.
    void SweepLocked();
    void ResetLocked();
    // Makes the layers of an instance from its event's clips.
    static void MakeLayersLocked(EventInstanceState& inst);

  private:
    void RenderSourceLocked(SourceState& s, float* acc, int frames);
    void RenderInstanceLocked(EventInstanceState& inst, float* acc, int frames);
    void AdvanceSnapshotLocked(EventInstanceState& inst, int frames);
    // Per rendered chunk: the playing snapshots and the bus gains already worked out.
    float ChunkBusGain(const std::string& busPath);
    std::vector<float> _acc;
    std::vector<const EventInstanceState*> _chunkSnapshots;
    std::map<std::string, float> _chunkBusGains;
    bool _inChunk = false;
};

// Parent path of a bus path ("bus:/A/B" -> "bus:/A" -> "bus:/"); empty for the master.
std::string ParentBusPath(const std::string& busPath);

// Mixes a voice into the stereo accumulator with a gain ramp from (l0, r0) to (l1, r1) over the frames.
// rate = clip frames per output frame. Returns false once the voice has ended.
bool MixVoice(Voice& v, float* acc, int frames, double rate, float l0, float r0, float l1, float r1);

MixerState& Mixer();

} // namespace Engine::Audio::detail
