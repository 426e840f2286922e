#include "platform/audio/detail/SdlOutput.h"

#include "platform/audio/detail/MixerState.h"

#include <SDL.h>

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

} // namespace

bool SdlOutput::Open(int& rate, std::string& error)
{
    if (g_device != 0)
        return true;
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
