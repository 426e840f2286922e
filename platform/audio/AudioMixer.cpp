/*
 * Connects the shared mixer state to an output, either an SDL device or a null output that renders
 * into a scratch buffer. With the null output, Update drives rendering by frame time; with a
 * device it only advances the middleware. Captures are collected in the mixer state and can be
 * written out as 16-bit WAV. The mixer's mutex is not recursive, so methods here that lock it must
 * not be called while it is held.
 */
#include "platform/audio/AudioMixer.h"

#include "platform/audio/detail/MiddlewareState.h"
#include "platform/audio/detail/MixerState.h"
#include "platform/audio/detail/SampleLoader.h"
#include "platform/audio/detail/SdlOutput.h"
#include "platform/core/Log.h"
#include "platform/io/File.h"

#include <algorithm>
#include <cstdint>

#include <cmath>

namespace Engine::Audio
{

namespace
{

AudioOutputKind g_kind = AudioOutputKind::Null;
// Frames owed by the null output, including the fraction of a frame carried from one update to the
// next.
double g_pendingFrames = 0.0;
std::vector<float> g_scratch;

} // namespace

void AudioMixer::StartOutput(AudioOutputKind kind)
{
    // Closes an earlier device and drops its leftover frames, so StartOutput can be called again
    // to switch outputs.
    StopOutput();
    if (kind == AudioOutputKind::Sdl)
    {
        int rate = DefaultSampleRate;
        std::string error;
        if (detail::SdlOutput::Open(rate, error))
        {
            {
                std::lock_guard<std::mutex> lock(detail::Mixer().Mutex);
                // Open takes the rate by reference, so the mixer follows the rate it leaves there.
                // The lock ends with this block because IsPaused below takes the same mutex.
                detail::Mixer().SampleRate = rate;
            }
            g_kind = AudioOutputKind::Sdl;
            detail::SdlOutput::SetPaused(IsPaused());
            Core::Log::Info("[AUDIO] Output opened: SDL device at " + std::to_string(rate) + " Hz.");
            return;
        }
        Core::Log::Warning("[AUDIO] No audio device (" + error + "); playing without output.");
    }
    g_kind = AudioOutputKind::Null;
}

void AudioMixer::StopOutput()
{
    if (g_kind == AudioOutputKind::Sdl)
        detail::SdlOutput::Close();
    g_kind = AudioOutputKind::Null;
    g_pendingFrames = 0.0;
}

AudioOutputKind AudioMixer::OutputKind()
{
    return g_kind;
}

int AudioMixer::SampleRate()
{
    std::lock_guard<std::mutex> lock(detail::Mixer().Mutex);
    return detail::Mixer().SampleRate;
}

void AudioMixer::Render(float* out, int frames)
{
    std::lock_guard<std::mutex> lock(detail::Mixer().Mutex);
    detail::Mixer().RenderLocked(out, frames);
}

std::vector<float> AudioMixer::Render(int frames)
{
    std::vector<float> out(static_cast<size_t>(std::max(0, frames)) * Channels, 0.0f);
    Render(out.data(), frames);
    return out;
}

void AudioMixer::Update(double unscaledDeltaSeconds)
{
    // Runs before the early returns, so the middleware advances even when paused or with a device
    // open.
    detail::UpdateMiddlewareFrame();
    if (g_kind != AudioOutputKind::Null || IsPaused())
        return;
    // A NaN let through would stay in the pending count and spoil every later update.
    if (!std::isfinite(unscaledDeltaSeconds) || unscaledDeltaSeconds <= 0.0)
        return;
    // The null output renders by frame time, which the render threads do not follow: a capture made there waits
    // for pending sounds, so what it records does not depend on how busy the machine is.
    if (IsCapturing())
        detail::SampleLoader::Flush();
    // Locked only now, because IsCapturing above takes the same mutex.
    detail::MixerState& mixer = detail::Mixer();
    std::lock_guard<std::mutex> lock(mixer.Mutex);
    // A long stall is capped so a suspended process does not render minutes of audio at once.
    g_pendingFrames += std::min(unscaledDeltaSeconds, 1.0) * mixer.SampleRate;
    // Only whole frames are rendered: at 48000 Hz, 0.0101 s gives 484.8, so 484 are rendered and
    // 0.8 waits for the next update.
    const int frames = static_cast<int>(g_pendingFrames);
    g_pendingFrames -= frames;
    g_scratch.resize(static_cast<size_t>(frames) * Channels);
    mixer.RenderLocked(g_scratch.data(), frames);
}

void AudioMixer::StartCapture()
{
    std::lock_guard<std::mutex> lock(detail::Mixer().Mutex);
    detail::Mixer().Captured.clear();
    detail::Mixer().Capturing = true;
}

std::vector<float> AudioMixer::StopCapture()
{
    std::lock_guard<std::mutex> lock(detail::Mixer().Mutex);
    detail::Mixer().Capturing = false;
    std::vector<float> captured;
    // Swapping hands over the samples without a copy and leaves the mixer's buffer empty.
    captured.swap(detail::Mixer().Captured);
    return captured;
}

bool AudioMixer::IsCapturing()
{
    std::lock_guard<std::mutex> lock(detail::Mixer().Mutex);
    return detail::Mixer().Capturing;
}

bool AudioMixer::WriteWav(const std::string& path, const std::vector<float>& interleaved, int sampleRate,
                          std::string& error)
{
    if (sampleRate <= 0)
    {
        error = "sample rate must be positive";
        return false;
    }
    const uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * sizeof(int16_t));
    std::vector<uint8_t> bytes;
    bytes.reserve(44 + dataBytes);
    auto put32 = [&](uint32_t v)
    {
        // WAV numbers are little-endian, so the low byte goes first.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size leaves out its own 8-byte tag and size: 100 samples make 200 data bytes and a
    // size of 236 in a 244-byte file.
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    // Format 1 is integer PCM, matching the 16 bits per sample below.
    put16(1);
    put16(static_cast<uint16_t>(Channels));
    put32(static_cast<uint32_t>(sampleRate));
    put32(static_cast<uint32_t>(sampleRate * Channels * 2));
    put16(static_cast<uint16_t>(Channels * 2));
    put16(16);
    tag("data");
    put32(dataBytes);
    for (float v : interleaved)
    {
        // Without the clamp, loud samples would wrap around to the opposite sign; NaN and
        // infinities become silence.
        const float c = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
        // Scaling by 32767 keeps both ends in range: 1 gives 32767, -1 gives -32767, and 0.5
        // rounds to 16384.
        put16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    }
    try
    {
        IO::File::WriteAllBytesAtomic(path, bytes);
    }
    catch (const std::exception& e)
    {
        error = e.what();
        return false;
    }
    return true;
}

void AudioMixer::SetPaused(bool paused)
{
    {
        std::lock_guard<std::mutex> lock(detail::Mixer().Mutex);
        // The flag is kept even without a device, so Update honours it and StartOutput passes it
        // to a device opened later.
        detail::Mixer().OutputPaused = paused;
    }
    if (g_kind == AudioOutputKind::Sdl)
        detail::SdlOutput::SetPaused(paused);
}

bool AudioMixer::IsPaused()
{
    std::lock_guard<std::mutex> lock(detail::Mixer().Mutex);
    return detail::Mixer().OutputPaused;
}

void AudioMixer::ResetForTests()
{
    // Output, pending loads and middleware are stopped before the mixer is locked and cleared, so
    // the device is closed by the time its state is reset.
    StopOutput();
    detail::SampleLoader::CancelAll();
    detail::ResetMiddleware();
    std::lock_guard<std::mutex> lock(detail::Mixer().Mutex);
    detail::Mixer().ResetLocked();
    detail::Mixer().SampleRate = DefaultSampleRate;
}

} // namespace Engine::Audio
