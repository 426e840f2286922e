#pragma once

#include <string>
#include <vector>

namespace Engine::Audio
{

enum class AudioOutputKind
{
    // No device: the frame loop advances playback by frame time (headless runs and tests).
    Null,
    // SDL audio device; falls back to Null with a warning when no device opens.
    Sdl
};

// The one mixer under engine audio sources and the event middleware. Output is interleaved stereo float.
class AudioMixer
{
  public:
    static constexpr int Channels = 2;
    static constexpr int DefaultSampleRate = 48000;

    // Opens the output. Null keeps DefaultSampleRate; Sdl takes the device's rate (44.1 or 48 kHz).
    static void StartOutput(AudioOutputKind kind);
    static void StopOutput();
    static AudioOutputKind OutputKind();
    static int SampleRate();

    // Renders frames into out (frames * Channels floats) and advances every sound by that time. Tests call it
    // directly to mix deterministically without a device.
    static void Render(float* out, int frames);
    static std::vector<float> Render(int frames);

    // Once per frame from the frame loop: with no device, advances playback by the unscaled frame time; always
    // follows attached middleware instances and frees finished, released ones.
    static void Update(double unscaledDeltaSeconds);

    // Keeps a copy of everything rendered from now on (interleaved stereo at SampleRate; at most ten minutes),
    // whichever output renders it. StopCapture hands the copy over and ends the capture.
    static void StartCapture();
    static std::vector<float> StopCapture();
    static bool IsCapturing();
    // Writes interleaved stereo float samples as a 16-bit PCM WAV file; false with the reason on failure.
    static bool WriteWav(const std::string& path, const std::vector<float>& interleaved, int sampleRate,
                         std::string& error);

    // App pause: nothing plays and nothing advances while paused.
    static void SetPaused(bool paused);
    static bool IsPaused();

    // Stops the output and forgets every source, instance, bus and VCA setting (per-test reset).
    static void ResetForTests();
};

} // namespace Engine::Audio
