#include "platform/audio/detail/SdlOutput.h"

#include "platform/audio/detail/MixerState.h"

#include <SDL.h>

#include <dlfcn.h>

namespace Engine::Audio::detail
{

namespace
{

SDL_AudioDeviceID g_device = 0;
bool g_initialisedSubsystem = false;

void Callback(void*, Uint8* stream, int len)
{
    const int frames = len / static_cast<int>(sizeof(float) * MixerState::OutputChannels);
    MixerState& mixer = Mixer();
    std::lock_guard<std::mutex> lock(mixer.Mutex);
    mixer.RenderLocked(reinterpret_cast<float*>(stream), frames);
}

// libasound's error handler signature; its lines say nothing the one warning of a failed open does not.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// On a machine without a sound card the sound library prints a screen of its own configuration errors while SDL
// probes it. Its error handler is process-wide, so setting it in the copy SDL is about to load keeps them out of
// the log; without the library there is nothing to quiet.
void QuietSoundLibraryOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Kept loaded: the handler lives in the library for as long as SDL uses it.
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr)
        return;
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler")))
        set(&QuietAlsa);
}

} // namespace

bool SdlOutput::Open(int& rate, std::string& error)
{
    if (g_device != 0)
        return true;
    QuietSoundLibraryOnce();
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0)
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        {
            error = SDL_GetError();
            return false;
        }
        g_initialisedSubsystem = true;
    }
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = MixerState::OutputChannels;
    want.samples = 1024;
    want.callback = Callback;
    SDL_AudioSpec have{};
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (g_device == 0)
    {
        error = SDL_GetError();
        if (g_initialisedSubsystem)
        {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            g_initialisedSubsystem = false;
        }
        return false;
    }
    rate = have.freq;
    return true;
}

void SdlOutput::Close()
{
    if (g_device != 0)
    {
        SDL_CloseAudioDevice(g_device);
        g_device = 0;
    }
    if (g_initialisedSubsystem)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_initialisedSubsystem = false;
    }
}

bool SdlOutput::IsOpen()
{
    return g_device != 0;
}

void SdlOutput::SetPaused(bool paused)
{
    if (g_device != 0)
        SDL_PauseAudioDevice(g_device, paused ? 1 : 0);
}

} // namespace Engine::Audio::detail
