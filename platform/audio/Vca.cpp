/*
 * Keeps VCA volumes in the shared mixer state under the handle's path, so handles with equal paths
 * read and write the same value; the mixer lock covers just the map access and is released before
 * the result is recorded.
 */
#include "platform/audio/Vca.h"

#include "platform/audio/detail/MiddlewareState.h"
#include "platform/audio/detail/MixerState.h"

#include <cmath>

namespace Engine::Audio
{

Result Vca::setVolume(float volume)
{
    Result result = Result::ErrInvalidHandle;
    // NaN, infinities and negative values are all stored as 0.
    const float v = std::isfinite(volume) && volume > 0.0f ? volume : 0.0f;
    if (!_path.empty())
    {
        detail::MixerState& mixer = detail::Mixer();
        std::lock_guard<std::mutex> lock(mixer.Mutex);
        mixer.Vcas[_path] = v;
        result = Result::Ok;
    }
    detail::Record("Vca " + _path + " setVolume " + std::to_string(v) + " -> " + ResultName(result));
    return result;
}

Result Vca::getVolume(float& volume) const
{
    Result result = Result::ErrInvalidHandle;
    if (!_path.empty())
    {
        detail::MixerState& mixer = detail::Mixer();
        std::lock_guard<std::mutex> lock(mixer.Mutex);
        auto it = mixer.Vcas.find(_path);
        // A path with no stored volume reads as 1; an invalid handle leaves volume untouched.
        volume = it == mixer.Vcas.end() ? 1.0f : it->second;
        result = Result::Ok;
    }
    detail::Record("Vca " + _path + " getVolume -> " + ResultName(result));
    return result;
}

} // namespace Engine::Audio
